// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ImageEffects.h"
#include "ImageDifference.h"
#include "ui/OpacityOffsetBlurEffect.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

QImage transparentImage(int width, int height)
{
    // A premultiplied image cleared to zero alpha, so any ink measured later was drawn by the
    // test.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

double alphaSum(const QImage& image)
{
    // The total alpha of every pixel, used as the amount of ink an effect must keep.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// The variance of the alpha along one row, about `centerX`.
double horizontalVariance(const QImage& image, int y, double centerX)
{
    // The alpha-weighted second moment of the row, divided by its total alpha.
    double mass = 0, moment = 0;
    for (int x = 0; x < image.width(); ++x) {
        const double a = qAlpha(image.pixel(x, y));
        mass += a;
        moment += a * (x - centerX) * (x - centerX);
    }
    return moment / mass;
}

TEST(ImageEffects, BlurSpreadsLikeAGaussianOfTheRadius)
{
    for (const double radius : {1.5, 5.0, 16.0}) {
        // A 20-pixel square: blurred, its row profile has the square's own
        // variance (20² / 12) plus the radius squared.
        QImage image = transparentImage(201, 201);
        QPainter(&image).fillRect(QRect(91, 91, 20, 20), Qt::white);
        const double before = alphaSum(image);
        gaussianBlur(image, radius);
        // The blur may lose or gain at most 2 % of the ink, allowing for rounding.
        EXPECT_NEAR(alphaSum(image), before, before * 0.02) << "blur keeps the amount of ink, radius " << radius;
        const double spread = std::sqrt(horizontalVariance(image, 100, 100.5) - 400.0 / 12);
        // The tolerance grows with the radius: 0.45 at radius 1.5, 1.9 at radius 16.
        EXPECT_NEAR(spread, radius, radius * 0.1 + 0.3) << radius;
        // Rows 40 and 161 lie 60.5 pixels either side of the square's centre 100.5, so equal alpha
        // there means the spread is symmetric.
        EXPECT_EQ(qAlpha(image.pixel(100, 40)), qAlpha(image.pixel(100, 161))) << "spread evenly both ways";
        EXPECT_EQ(qAlpha(image.pixel(40, 100)), qAlpha(image.pixel(161, 100)));
    }
}

TEST(ImageEffects, BlurOfZeroLeavesTheImage)
{
    QImage image = transparentImage(5, 5);
    image.setPixel(2, 2, qRgba(10, 20, 30, 255));
    const QImage before = image;
    gaussianBlur(image, 0);
    EXPECT_EQ(image, before);
}

TEST(ImageEffects, BrightnessOffsetLiftsColourButNotTransparency)
{
    QImage image = transparentImage(2, 1);
    image.setPixel(0, 0, qRgba(100, 100, 100, 255));
    // 0.45 × 255 = 114.75, which rounds to the 115 added to the red channel; the transparent pixel
    // stays zero because the colour is premultiplied.
    offsetBrightness(image, 0.45);
    EXPECT_EQ(qRed(image.pixel(0, 0)), 100 + 115);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
    EXPECT_EQ(qRed(image.pixel(1, 0)), 0);
    offsetBrightness(image, 1.0);
    // 100 + 115 + 255 is beyond the channel's range, so the value stops at 255.
    EXPECT_EQ(qRed(image.pixel(0, 0)), 255) << "clamped";
}

TEST(ImageEffects, TintedMaskKeepsTheShapeInOneColour)
{
    QImage image = transparentImage(2, 1);
    image.setPixelColor(0, 0, QColor(0, 0, 255, 128));
    // The mask's alpha is the shape's alpha times the tint's: 128/255 × 128/255 ≈ 0.25.
    const QImage mask = tintedMask(image, QColor(217, 210, 196, 128));
    EXPECT_NEAR(mask.pixelColor(0, 0).alphaF(), 0.25, 0.01);
    EXPECT_NEAR(mask.pixelColor(0, 0).red(), 217, 3);
    EXPECT_EQ(mask.pixelColor(1, 0).alpha(), 0);
}

// Pixels drawn at an opacity land as a painter draws them, to within a level,
// also where the image hangs over the target's edges.
TEST(ImageEffects, PixelsDrawnAtAnOpacityMatchThePaintersDrawing)
{
    QImage spot = transparentImage(9, 9);
    {
        QPainter painter(&spot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(231, 226, 214, 200));
        // The ellipse sits half a pixel inside the 9 × 9 image, so its edge is antialiased into
        // partial alpha.
        painter.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    }
    for (const double opacity : {0.16, 0.5, 0.95}) {
        // One place lies inside the 32 × 20 target; the other two hang over its top-left and its
        // right and bottom edges, so clipping is checked as well.
        for (const QPoint& at : {QPoint(5, 7), QPoint(-4, -3), QPoint(27, 14)}) {
            // An opaque target, so the result has no alpha of its own to blend.
            QImage expected(32, 20, QImage::Format_RGB32);
            expected.fill(QColor(20, 30, 60));
            // The untouched background is kept to show that drawPixelsAtOpacity wrote something.
            const QImage background = expected.copy();
            QImage drawn = background.copy();
            {
                QPainter painter(&expected);
                painter.setOpacity(opacity);
                painter.drawImage(at, spot);
            }
            drawPixelsAtOpacity(drawn, at, spot, opacity);
            // Every channel must be within one level of what QPainter draws at the same opacity.
            EXPECT_LE(test::ImageDifference::between(drawn, expected, 1).largest, 1)
                << "opacity " << opacity << " at " << at.x() << "," << at.y();
            EXPECT_NE(drawn, background) << "drawn at all";
        }
    }
}

TEST(ImageEffects, LayerAppliesOpacityToTheGroupAsAWhole)
{
    // Two overlapping squares at 50 %: as a group the overlap is no darker.
    QImage image = transparentImage(40, 20);
    QPainter painter(&image);
    LayerEffects effects;
    effects.opacity = 0.5;
    // Both squares go into one layer, and the opacity is applied when the layer is composited;
    // they overlap from x 15 to 25.
    paintLayer(painter, QRectF(0, 0, 40, 20), effects, [](QPainter& layer) {
        layer.fillRect(QRectF(0, 0, 25, 20), Qt::black);
        layer.fillRect(QRectF(15, 0, 25, 20), Qt::black);
    });
    painter.end();
    // 0.5 × 255 ≈ 128.
    EXPECT_NEAR(qAlpha(image.pixel(5, 10)), 128, 1);
    // The overlap at x 20 has the same alpha as a single square, so the opacity was applied once
    // to the group.
    EXPECT_EQ(qAlpha(image.pixel(20, 10)), qAlpha(image.pixel(5, 10)));
}

TEST(ImageEffects, LayerShadowFallsOutsideTheShapeAndFollowsTheTransform)
{
    QImage image = transparentImage(120, 120);
    // At dpr 2 and translated by 10 points, the square at 20 to 40 points lies at 30 to 50 points,
    // device pixels 60 to 100.
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.translate(10, 10);
    // A sand-coloured shadow with radius 4 and no offset, so it glows evenly round the square.
    const Shadow glow{QColor(217, 210, 196, 255), 4, {}};
    paintLayer(painter, QRectF(20, 20, 20, 20), LayerEffects::shadowed(glow),
               [](QPainter& layer) { layer.fillRect(QRectF(20, 20, 20, 20), Qt::black); });
    painter.end();
    // The square lies at device pixels 60 to 100; its glow reaches about 3 × 4 points × 2.
    EXPECT_EQ(image.pixelColor(80, 80), QColor(Qt::black));
    // Four device pixels below the square's bottom edge, inside the glow.
    const QColor glowPixel = image.pixelColor(80, 104);
    EXPECT_GT(glowPixel.alpha(), 40);
    EXPECT_GT(glowPixel.red(), 150) << "the glow is the shadow's colour";
    // Alpha falls off further out: 104, then 112, then 119.
    EXPECT_GT(glowPixel.alpha(), image.pixelColor(80, 112).alpha());
    EXPECT_GT(image.pixelColor(80, 112).alpha(), image.pixelColor(80, 119).alpha());
    // Far from the square, the image stays clear.
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}

// A child widget that fills itself red through a layer.
class LayeredSquare final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The layer is given the widget's own rect; the test below checks it lands at the child's
        // position in the window.
        paintLayer(painter, QRectF(rect()), LayerEffects::shadowed({QColor(0, 0, 0, 128), 1, {}}),
                   [this](QPainter& layer) { layer.fillRect(rect(), Qt::red); });
    }
};

TEST(ImageEffects, LayerOfAChildWidgetLandsWhereTheChildIs)
{
    QWidget window;
    window.resize(100, 100);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    auto* child = new LayeredSquare(&window);
    child->setGeometry(40, 40, 20, 20);
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(42, 42), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(57, 57), QColor(Qt::red));
    // Red outside the child's 20-point square would mean the layer was drawn away from the child's
    // place.
    EXPECT_NE(image.pixelColor(70, 70), QColor(Qt::red)) << "not moved by the child's offset a second time";
    EXPECT_NE(image.pixelColor(90, 90), QColor(Qt::red));
}

TEST(OpacityOffsetBlurEffect, DrawsTheWidgetMovedFadedAndBlurred)
{
    QWidget host;
    host.resize(100, 200);
    host.setAttribute(Qt::WA_TranslucentBackground);
    QWidget* box = new QWidget(&host);
    box->setGeometry(20, 120, 60, 40);
    box->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    // setGraphicsEffect gives the widget ownership of the effect.
    auto* effect = new OpacityOffsetBlurEffect;
    box->setGraphicsEffect(effect);

    const auto render = [&] {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        host.render(&image);
        return image;
    };
    // With its default settings the effect must leave the widget as drawn.
    EXPECT_EQ(render().pixelColor(50, 140), QColor(Qt::white)) << "unchanged with the defaults";

    effect->setOpacity(0.5);
    // Moving up 90 points takes the box from y 120–160 to 30–70, so (50, 50) falls inside it, and
    // half-opacity white over black gives red near 128.
    effect->setOffset(QPointF(0, -90));
    effect->setBlurRadius(1.5);
    const QImage moved = render();
    EXPECT_NEAR(moved.pixelColor(50, 50).red(), 128, 3) << "moved up 90 points at half opacity";
    // Where the box was, only the black ground remains.
    EXPECT_EQ(moved.pixelColor(50, 140), QColor(Qt::black));
    // The blurred edge: between full and none.
    const int edge = moved.pixelColor(50, 30).red();
    EXPECT_GT(edge, 10);
    EXPECT_LT(edge, 120);
}

// A widget that draws a blurred white rectangle with a red shadow below it.
class ShadowedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A red shadow of radius 3 shifted 8 points down, with the box itself blurred by 2.
        LayerEffects effects = LayerEffects::shadowed(Shadow{Qt::red, 3, QPointF(0, 8)});
        effects.blurRadius = 2;
        const QRectF box(10, 10, 40, 30);
        paintLayer(painter, box, effects, [&](QPainter& layer) { layer.fillRect(box, Qt::white); });
    }
};

// A repaint of part of a widget (the caret of a field over it, say) draws
// the layer there as the widget's whole repaint does.
TEST(ImageEffects, APartialRepaintDrawsTheLayerThereAsAWholeOneDoes)
{
    QWidget host;
    host.resize(100, 120);
    auto* box = new ShadowedBox(&host);
    box->setGeometry(20, 30, 60, 70);
    const auto render = [&](const QRegion& region) {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // Drawing the region at its own top-left keeps every pixel where the whole render puts it;
        // an empty region draws the whole host from (0, 0).
        host.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = render(QRegion());
    // Across the box's lower edge and into its shadow, and just beside the box.
    for (const QRect& part : {QRect(45, 60, 10, 25), QRect(72, 35, 6, 6), QRect(20, 95, 60, 3)}) {
        const QImage repainted = render(part);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x)
                ASSERT_EQ(repainted.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        }
    }
    // The box's bottom edge is at host y 70, so the shadow moved 8 points down shows at y 75.
    EXPECT_GT(qRed(whole.pixel(50, 75)), 0) << "the shadow lies below the box";
}

// The blurred widget is kept from one repaint to the next while it stays as
// it was; a change of the widget or of anything in it shows at once.
TEST(OpacityOffsetBlurEffect, ShowsTheWidgetsChangesThroughTheKeptBlur)
{
    QWidget host;
    host.resize(100, 100);
    // A translucent host, so the black render ground shows wherever the box does not paint.
    host.setAttribute(Qt::WA_TranslucentBackground);
    QWidget* box = new QWidget(&host);
    box->setGeometry(20, 20, 60, 60);
    QWidget* inner = new QWidget(box);
    inner->setGeometry(10, 10, 40, 40);
    for (QWidget* widget : {box, inner}) {
        widget->setAutoFillBackground(true);
        widget->setPalette(QPalette(Qt::white));
    }
    auto* effect = new OpacityOffsetBlurEffect;
    // A nonzero blur makes the effect keep its blurred picture between repaints.
    effect->setBlurRadius(1.5);
    box->setGraphicsEffect(effect);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const auto render = [&] {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        host.render(&image);
        return image;
    };
    const QImage first = render();
    // Nothing changed, so a second render must equal the first.
    EXPECT_EQ(render(), first);

    inner->setPalette(QPalette(Qt::red));
    // (50, 50) lies inside the inner child, which spans host 30 to 70.
    EXPECT_EQ(render().pixelColor(50, 50), QColor(Qt::red)) << "a child's change draws the widget anew";
    box->setPalette(QPalette(Qt::green));
    // (25, 25) lies in the box but outside the inner child, so it shows the box's own colour.
    EXPECT_EQ(render().pixelColor(25, 25), QColor(Qt::green)) << "the widget's own change draws it anew";
}

} // namespace
} // namespace vesk
