// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the toolkit's art into PNGs in the build folder (build/gallery) and
// checks what a person looking at them must see.

#include "ImageDifference.h"
#include "UiFixture.h"

#include "ui/AnimatedValue.h"
#include "ui/ApplicationIcon.h"
#include "ui/FittedText.h"
#include "ui/GalaxyBackdropView.h"
#include "ui/GoalTargetIcon.h"
#include "ui/Symbol.h"
#include "ui/VeskTheme.h"
#include "ui/WormveskSymbol.h"

#include <QDir>
#include <QLineF>
#include <QPainter>

#include <cmath>
#include <tuple>

namespace vesk {
namespace {

// Creates the gallery folder when it is missing; a failed save fails the test and names the file.
void save(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(VESK_GALLERY_DIR "/") + name)) << name.toStdString();
}

// Small renders also go out four times enlarged, pixel for pixel, for looking at.
void saveWithZoom(const QImage& image, const QString& name)
{
    save(image, name + QStringLiteral(".png"));
    // FastTransformation scales by nearest neighbour, so each pixel becomes a sharp 4 × 4 block
    // instead of a smoothed one.
    save(image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation),
         name + QStringLiteral("@zoom4.png"));
}

QImage canvas(const QSize& size, const QColor& fill, double dpr = 1)
{
    // The size is in points; multiplying by dpr gives the device pixels, and setDevicePixelRatio
    // lets painters keep working in points, e.g. 600 × 300 points at dpr 3 is 1800 × 900 pixels.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(fill);
    return image;
}

// The symbol `size` points square at the centre of a canvas with `margin`
// points around it for the glow.
QImage renderSymbol(double size, double margin, const WormveskSymbolMotion& motion, bool ready,
                    const QColor& background = Qt::transparent)
{
    // The canvas is square: a 220-point symbol with a 60-point margin gives a 340-pixel side.
    const int side = static_cast<int>(size + 2 * margin);
    QImage image = canvas(QSize(side, side), background);
    QPainter painter(&image);
    WormveskSymbol::paint(painter, QRectF(margin, margin, size, size), motion, ready);
    return image;
}

// A canvas point given in the symbol's 480-point layout: tilted by the pose
// about the centre, scaled to `size`, at the centre of the image.
QPoint symbolPixel(const QImage& image, double size, double tilt, const QPointF& layoutPoint)
{
    // Degrees to radians, with acos(−1) as π.
    const double a = tilt * std::acos(-1.0) / 180;
    // The standard rotation of the layout point about the origin by angle a.
    const QPointF turned(layoutPoint.x() * std::cos(a) - layoutPoint.y() * std::sin(a),
                         layoutPoint.x() * std::sin(a) + layoutPoint.y() * std::cos(a));
    const QPointF center(image.width() / 2.0, image.height() / 2.0);
    // The layout is 480 points wide, so size / 480 maps it to pixels: at size 220 a point 240 out
    // lands 110 pixels from the centre.
    return (center + turned * size / 480).toPoint();
}

int alphaAt(const QImage& image, const QPoint& point)
{
    return image.pixelColor(point).alpha();
}

TEST(Gallery, EverySymbolAtFourteenPoints)
{
    const VeskTheme& theme = VeskTheme::shared();
    TextStyle caption;
    caption.font = VeskFont::interface(9);
    for (const double dpr : {1.0, 3.0}) {
        const int columns = 4;
        const QSizeF cell(150, 30);
        // Two cells beyond the symbols hold the generic application icon and the goal target icon;
        // adding columns − 1 before dividing rounds the row count up.
        const int rows = static_cast<int>((allSymbols().size() + 2 + columns - 1) / columns);
        QImage image = canvas(QSize(columns * 150, rows * 30), theme.panelTop, dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        int index = 0;
        // Cells fill row by row: with 4 columns, index 5 gives column 1, row 1, an origin of (150,
        // 30).
        const auto nextCell = [&] {
            const QPointF origin((index % columns) * cell.width(), (index / columns) * cell.height());
            ++index;
            return QRectF(origin, cell);
        };
        for (const Symbol symbol : allSymbols()) {
            const QRectF box = nextCell();
            const double side = symbolSide(14);
            paintSymbol(painter, symbol, QRectF(box.left() + 6, box.center().y() - side / 2, side, side),
                        theme.textPrimary);
            FittedText::fit(symbolName(symbol), caption, 120)
                .paint(painter, box.adjusted(30, 0, 0, 0), theme.textMuted);
        }
        QRectF box = nextCell();
        paintGenericApplicationIcon(painter, QRectF(box.left() + 4, box.top() + 3, 24, 24));
        FittedText::fit(QStringLiteral("generic application"), caption, 120)
            .paint(painter, box.adjusted(30, 0, 0, 0), theme.textMuted);
        box = nextCell();
        GoalTargetIcon::paint(painter, QRectF(box.left() + 8, box.top() + 8, 14, 14));
        FittedText::fit(QStringLiteral("GoalTargetIcon 14"), caption, 120)
            .paint(painter, box.adjusted(30, 0, 0, 0), theme.textMuted);
        painter.end();
        // The 1× sheet is also saved enlarged for looking at; the 3× sheet already has enough
        // pixels and is saved as it is.
        if (dpr == 1)
            saveWithZoom(image, QStringLiteral("symbols-14pt"));
        else
            save(image, QStringLiteral("symbols-14pt@3x.png"));

        // Each symbol left ink in its cell.
        for (std::size_t i = 0; i < allSymbols().size(); ++i) {
            // The box sits 6 points in from the cell's left and 5 below its top, one symbol side
            // square, where the ink is expected.
            const QRectF symbolBox(QPointF((i % columns) * cell.width() + 6, (i / columns) * cell.height() + 5),
                                   QSizeF(symbolSide(14), symbolSide(14)));
            int lit = 0;
            // Bounds are scaled by dpr, because the loops walk device pixels while the boxes are
            // in points.
            for (int y = static_cast<int>(symbolBox.top() * dpr); y < symbolBox.bottom() * dpr; ++y)
                for (int x = static_cast<int>(symbolBox.left() * dpr); x < symbolBox.right() * dpr; ++x)
                    lit += image.pixelColor(x, y).lightness() > 120 ? 1 : 0;
            // The required count of lit pixels grows with dpr², as the box's area in device pixels
            // does: 8 at 1×, 72 at 3×.
            EXPECT_GT(lit, 8 * dpr * dpr) << symbolName(allSymbols()[i]).toStdString();
        }
    }
}

TEST(Gallery, SymbolAtRestReadsAsItsLayers)
{
    const double size = 220, margin = 60;
    const WormveskSymbolMotion still = WormveskSymbolMotion::still();
    // The checked images keep a transparent ground, so alpha read from them belongs to the symbol
    // alone; the panelTop versions are only saved.
    const QImage ready = renderSymbol(size, margin, still, true);
    const QImage notReady = renderSymbol(size, margin, still, false);
    save(renderSymbol(size, margin, still, true, VeskTheme::shared().panelTop), "symbol-220-reduced-ready.png");
    save(renderSymbol(size, margin, still, false, VeskTheme::shared().panelTop), "symbol-220-reduced.png");

    // The throat is black around (6, 4) from the centre of the tilted core:
    // 58 points to its right it still is, 62 to its left the bowl shows.
    const QColor throat = notReady.pixelColor(symbolPixel(notReady, size, -22, {6, 4}));
    EXPECT_EQ(throat.alpha(), 255);
    EXPECT_LT(throat.lightness(), 6);
    EXPECT_LT(notReady.pixelColor(symbolPixel(notReady, size, -22, {6 + 54, 4})).lightness(), 6);
    EXPECT_GT(notReady.pixelColor(symbolPixel(notReady, size, -22, {6 - 62, 4})).lightness(), 12);
    // The hot spot shines at (−65, 34), pulse-scaled.
    const QColor hotSpot = notReady.pixelColor(symbolPixel(notReady, size, -22, QPointF(-65, 34) * 1.0175));
    EXPECT_GT(hotSpot.lightness(), 200);
    // The halo's ring sits at 0.78 of its radius, above the bowl.
    const int halo = alphaAt(notReady, symbolPixel(notReady, size, 0, {0, -0.78 * 240}));
    EXPECT_GT(halo, 18);
    EXPECT_LT(halo, 45);
    // Tilted by −22°: the bowl's left end lies lower than its mirror image above.
    const QPointF onAxis(-200 * std::cos(22 * std::acos(-1.0) / 180), 200 * std::sin(22 * std::acos(-1.0) / 180));
    const int lowerLeft = alphaAt(notReady, symbolPixel(notReady, size, 0, onAxis));
    const int upperLeft = alphaAt(notReady, symbolPixel(notReady, size, 0, {onAxis.x(), -onAxis.y()}));
    // The lower point must beat the mirrored one by more than 15 alpha levels, not just by
    // rounding.
    EXPECT_GT(lowerLeft, upperLeft + 15);

    // Not ready: nothing beyond the halo. Ready: the accent glow around it.
    const auto beyondHalo = [&](const QImage& image) {
        double alpha = 0, red = 0, blue = 0;
        const QPointF center(image.width() / 2.0, image.height() / 2.0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels inside 242 layout points of the centre are skipped: the halo's 240-point
                // radius plus 2 points, about 110.9 pixels at size 220.
                if (QLineF(center, QPointF(x + 0.5, y + 0.5)).length() < 242 * size / 480)
                    continue;
                const QColor color = image.pixelColor(x, y);
                alpha += color.alpha();
                // Red and blue are weighted by alpha, so faint pixels count for little when the
                // glow's warmth is judged.
                red += color.red() * color.alpha();
                blue += color.blue() * color.alpha();
            }
        }
        return std::tuple{alpha, red, blue};
    };
    // Without readiness the ground beyond the halo must stay fully transparent.
    EXPECT_EQ(std::get<0>(beyondHalo(notReady)), 0);
    const auto [glowAlpha, glowRed, glowBlue] = beyondHalo(ready);
    EXPECT_GT(glowAlpha, 5000);
    EXPECT_GT(glowRed, glowBlue * 1.05) << "a warm sand glow";
    // The canvas corner stays clear, so the glow fades out within the 60-point margin.
    EXPECT_EQ(alphaAt(ready, QPoint(2, 2)), 0);
}

TEST(Gallery, HotSpotSitsWhereThePulseCarriesIt)
{
    // Drawn at 480 points, one point a pixel: the hot spot's core is where
    // (−65, 34), scaled with the pulse about the centre and tilted, falls.
    for (const WormveskSymbolMotion& motion : {WormveskSymbolMotion::still(), WormveskSymbolMotion::at(1.25)}) {
        // At 480 points and no margin one layout point is one pixel and the centre falls at (240,
        // 240).
        const QImage image = renderSymbol(480, 0, motion, false);
        const double a = motion.tilt * std::acos(-1.0) / 180;
        // breathe stretches only the vertical offset, while pulseScale scales the whole offset
        // about the centre.
        const QPointF spot = QPointF(-65, 34 * motion.breathe) * motion.pulseScale();
        const QPointF expected(240 + spot.x() * std::cos(a) - spot.y() * std::sin(a),
                               240 + spot.x() * std::sin(a) + spot.y() * std::cos(a));
        QPointF sum;
        double weight = 0;
        for (int y = static_cast<int>(expected.y()) - 12; y <= expected.y() + 12; ++y) {
            for (int x = static_cast<int>(expected.x()) - 12; x <= expected.x() + 12; ++x) {
                // Only pixels lighter than 240 count, weighted by how far above 240 they are, so
                // the centroid follows the brightest core and not the surrounding glow.
                const double light = std::max(0, image.pixelColor(x, y).lightness() - 240);
                // Adding 0.5 takes each pixel's centre, matching the continuous expected position.
                sum += QPointF(x + 0.5, y + 0.5) * light;
                weight += light;
            }
        }
        ASSERT_GT(weight, 0);
        // The lit core's centroid must lie within half a pixel of where the pose puts the hot
        // spot.
        EXPECT_LT(QLineF(sum / weight, expected).length(), 0.5) << "pulse " << motion.pulse;
    }
}

TEST(Gallery, SymbolInMotionAtFiveAndAHalfSeconds)
{
    const WormveskSymbolMotion motion = WormveskSymbolMotion::at(5.5);
    const QImage image = renderSymbol(220, 60, motion, true, VeskTheme::shared().panelTop);
    save(image, "symbol-220-t5.5-ready.png");
    const QImage clear = renderSymbol(220, 60, motion, false);
    // Reads the throat with tilt −14 and breathe scaling only its vertical offset, the pose this
    // test takes for t = 5.5.
    const QColor throat = clear.pixelColor(symbolPixel(clear, 220, -14, {6 * 1.0, 4 * motion.breathe}));
    EXPECT_LT(throat.lightness(), 12);
    EXPECT_EQ(throat.alpha(), 255);
}

using GallerySymbolView = test::UiFixture;

TEST_F(GallerySymbolView, PaintsTheSymbolAtTheClocksInstant)
{
    scheduler.setDate(referenceDatePlus(5.5));
    // A ready 48-point symbol; the 30-point margin on each side makes the widget 108 points
    // square.
    WormveskSymbol symbol(scheduler, scheduler, reducedMotion, WormveskStyle::solar, 48, true);
    symbol.resize(48 + 2 * 30, 48 + 2 * 30);
    const auto grab = [&] {
        QImage image = canvas(symbol.size(), VeskTheme::shared().panelTop);
        symbol.render(&image);
        return image;
    };
    const QImage moving = grab();
    saveWithZoom(moving, "symbol-48-ready");
    // The widget at the clock's instant must match, exactly, the static paint of the motion at 5.5
    // seconds.
    EXPECT_EQ(moving, renderSymbol(48, 30, WormveskSymbolMotion::at(5.5), true, VeskTheme::shared().panelTop));

    // Turning on reduced motion must switch the widget to the still pose without the clock moving.
    desktop.setReduceMotion(true);
    EXPECT_EQ(grab(), renderSymbol(48, 30, WormveskSymbolMotion::still(), true, VeskTheme::shared().panelTop));
    // Not ready removes the glow, leaving the plain symbol for the legibility checks below.
    symbol.setReady(false);
    const QImage plain = grab();
    saveWithZoom(plain, "symbol-48");

    // Legible at 48: a dark throat inside a lighter rim of bowl, and the hot spot.
    const QColor throat = plain.pixelColor(symbolPixel(plain, 48, -22, {6, 4}));
    // 170 layout points out along the tilted axis lands on the rim of the bowl.
    const QColor bowlRing = plain.pixelColor(symbolPixel(plain, 48, -22, {170, 0}));
    const QColor hotSpot = plain.pixelColor(symbolPixel(plain, 48, -22, QPointF(-65, 34) * 1.0175));
    EXPECT_LT(throat.lightness(), 14);
    EXPECT_GT(bowlRing.lightness(), throat.lightness() + 25);
    EXPECT_GT(hotSpot.lightness(), 120);
}

class GalleryBackdrop : public test::UiFixture {
protected:
    QImage render(WormveskStyle style, int count, double t, bool reduced, QSize size = {360, 440}) const
    {
        // Same black ground and 28-point inset as the view, so these renders match the view tests.
        QImage image = canvas(size, Qt::black);
        QPainter painter(&image);
        GalaxyBackdropView::paint(painter, QRectF(QPointF(), size), makeGalaxyStars(style, count), 28, t, reduced);
        return image;
    }
};

TEST_F(GalleryBackdrop, BothStylesAtSetupScreenSize)
{
    const VeskTheme& theme = VeskTheme::shared();
    for (const WormveskStyle style : allCases<WormveskStyle>()) {
        const QImage image = render(style, 140, 5.5, false);
        save(image, QStringLiteral("backdrop-%1-360x440.png").arg(toRaw(style)));
        // The window gradient at the top, stars below the inset only.
        EXPECT_NEAR(image.pixelColor(2, 0).red(), theme.panelTop.red(), 2);
        int starPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels lighter than 45 count as stars; each must lie at least 10 pixels down.
                if (image.pixelColor(x, y).lightness() > 45) {
                    ++starPixels;
                    EXPECT_GE(y, 10) << toRaw(style).toStdString() << " star at " << x << "," << y;
                }
            }
        }
        // More than 60 such pixels, so a field was drawn at all.
        EXPECT_GT(starPixels, 60);
    }
}

TEST_F(GalleryBackdrop, ReducedMotionShowsEveryStarAtItsBrightest)
{
    const auto stars = makeGalaxyStars(WormveskStyle::cosmic, 140);
    const GalaxyBackdropStar& star = stars[0];
    // Choosing t so that delay + t is ten whole durations puts the star at the start of its cycle,
    // its minimum opacity; half a duration later it is at its maximum.
    const double dimmest = star.duration * 10 - star.delay;
    const double brightest = dimmest + star.duration / 2;
    const QPoint at = GalaxyBackdropView::starCenter(star, QSizeF(360, 440), 28).toPoint();
    // Drawing a field of one star keeps other stars from affecting the pixel at its centre.
    const int dim = render(WormveskStyle::cosmic, 1, dimmest, false).pixelColor(at).lightness();
    const int bright = render(WormveskStyle::cosmic, 1, brightest, false).pixelColor(at).lightness();
    EXPECT_GT(bright, dim + 20);
    // With reduced motion the time no longer matters; without it the two instants must differ.
    EXPECT_EQ(render(WormveskStyle::cosmic, 140, dimmest, true), render(WormveskStyle::cosmic, 140, brightest, true));
    EXPECT_NE(render(WormveskStyle::cosmic, 140, dimmest, false), render(WormveskStyle::cosmic, 140, brightest, false));
}

TEST_F(GalleryBackdrop, WithoutStarsTheGradientAndNebulaRemain)
{
    // No stars and t 0 leave only the gradient and the nebula.
    const QImage image = render(WormveskStyle::solar, 0, 0, false);
    save(image, "backdrop-no-stars.png");
    // The bottom-left corner is compared with a point near the middle of the 360 × 440 backdrop.
    const QColor corner = image.pixelColor(1, 439);
    const QColor middle = image.pixelColor(180, 234);
    EXPECT_GT(middle.lightness(), corner.lightness() + 5) << "the nebula's glow at the centre";
}

TEST_F(GalleryBackdrop, TheViewPaintsAtTheClocksInstantAndIgnoresTheMouse)
{
    scheduler.setDate(referenceDatePlus(5.5));
    GalaxyBackdropView view(scheduler, scheduler, reducedMotion, WormveskStyle::solar, 140, 28);
    view.resize(360, 440);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage image = canvas(view.size(), Qt::black);
    view.render(&image);
    // The view draws its still layers once and the stars over them: the same
    // picture, up to rounding.
    EXPECT_EQ(test::ImageDifference::between(image, render(WormveskStyle::solar, 140, 5.5, false), 8).beyondTolerance,
              0);
    // After the style change the field keeps its count; a first star of size 1.5 matches the
    // cosmic field's first star.
    view.setStyle(WormveskStyle::cosmic);
    EXPECT_EQ(view.starCount(), 140);
    EXPECT_EQ(view.stars()[0].size, 1.5) << "the cosmic field";
}

} // namespace
} // namespace vesk
