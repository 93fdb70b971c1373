// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupFixture.h"

#include "setup/MetaLineButtonStyle.h"
#include "setup/SelectedAppTile.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace vesk::test {
namespace {

// Builds a test app whose icon is an opaque blue square of InstalledApp::iconSize with two white
// bars, so the whole icon has full alpha for the pixel checks.
InstalledApp editorApp()
{
    QImage icon(InstalledApp::iconSize, InstalledApp::iconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(70, 130, 230));
    QPainter painter(&icon);
    painter.fillRect(QRect(6, 6, 20, 4), Qt::white);
    painter.fillRect(QRect(6, 14, 14, 4), Qt::white);
    return {"com.example.editor", "Editor", icon, QUrl::fromLocalFile("/Applications/Editor.app")};
}

class SelectedAppTileTest : public SetupFixture {
protected:
    void SetUp() override
    {
        root.resize(360, 200);
        // The scheduler object is passed for both clock parameters, and the removal callback only
        // counts calls, so tests can check how often removal fired.
        tile = new SelectedAppTile(
            editorApp(), scheduler, scheduler, reducedMotion, [this] { ++removals; }, {}, &root);
        // With the coordinate root set, iconFrame is reported in root's coordinates. The tile sits
        // at (100, 40) with width 62, which the frame test relies on.
        tile->setCoordinateRoot(&root);
        tile->setGeometry(100, 40, 62, tile->sizeHint().height());
        root.show();
        QCoreApplication::processEvents();
    }

    void advance(double seconds) { scheduler.advance(seconds); }
    // advance(0) follows the click because the removal callback runs from the scheduler, not
    // inside the mouse event (see TheRemoveHandlerMayDestroyTheTile).
    void click(const QPointF& point)
    {
        QTest::mouseClick(tile, Qt::LeftButton, {}, point.toPoint());
        scheduler.advance(0);
    }
    QImage render() const
    {
        // Renders at four times the logical size with device pixel ratio 4 on a transparent image.
        // Alpha can then be read per pixel, and a tilt of under half a point spans about two
        // pixels.
        QImage image(tile->size() * 4, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(4);
        image.fill(Qt::transparent);
        tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget root;
    SelectedAppTile* tile = nullptr;
    int removals = 0;
};

TEST(SelectedAppTileSwing, SwingsBetweenMinusAndPlusOnePointTwoDegrees)
{
    // Each pair is elapsed seconds and the expected angle. The swing starts at -1.2, crosses 0 at
    // 0.06 s, reaches +1.2 at 0.12 s and is back at -1.2 at 0.24 s. 120 s is 500 whole 0.24 s
    // periods, so it ends at -1.2.
    const std::vector<std::pair<double, double>> cases{
        {0, -1.2}, {0.06, 0}, {0.12, 1.2}, {0.18, 0}, {0.24, -1.2}, {0.36, 1.2}, {120.0, -1.2},
    };
    for (const auto& [seconds, degrees] : cases)
        EXPECT_NEAR(SelectedAppTile::swingAngle(seconds), degrees, 1e-9) << seconds;
    // Ease in and out: a quarter through a half swing has gone less than a quarter of the way.
    EXPECT_LT(SelectedAppTile::swingAngle(0.03), -1.2 + 0.25 * 2.4);
}

TEST_F(SelectedAppTileTest, AQuietTileHasNoTiltAndNoRemoveButton)
{
    // Without hover the icon is upright, and a click where the remove button would be counts no
    // removal.
    EXPECT_EQ(tile->iconAngleAt(scheduler.now()), 0);
    click(tile->removeButtonRect().center());
    EXPECT_EQ(removals, 0);
}

TEST_F(SelectedAppTileTest, HoveringSwingsTheIconAndLeavingSettlesItInAnEaseOut)
{
    tile->handleHover(true);
    EXPECT_NEAR(tile->iconAngleAt(scheduler.now()), -1.2, 1e-9);
    advance(0.12);
    EXPECT_NEAR(tile->iconAngleAt(scheduler.now()), 1.2, 1e-9);
    // Five more half swings bring the clock to 0.72 s, six half swings from the start, which is an
    // even count and so -1.2 again.
    advance(0.12 * 5);
    EXPECT_NEAR(tile->iconAngleAt(scheduler.now()), -1.2, 1e-9) << "the swing goes on while the pointer stays";

    // At 0.84 s, seven half swings, the icon is at +1.2 when the pointer leaves. The settle starts
    // from that angle, so there is no jump.
    advance(0.12);
    tile->handleHover(false);
    EXPECT_NEAR(tile->iconAngleAt(scheduler.now()), 1.2, 1e-9) << "no jump when the pointer leaves";
    advance(0.06);
    // The settle takes 0.12 s. After 0.06 s it is halfway in time, so the angle is 1.2 × (1 −
    // easeOut(0.5)), with tolerance for millisecond rounding. After the second 0.06 s it is
    // exactly 0 and stays there.
    const double eased = 1.2 * (1 - CubicBezierCurve::easeOut().valueAt(0.5));
    EXPECT_NEAR(tile->iconAngleAt(scheduler.now()), eased, 0.02) << "the clock counts whole milliseconds";
    advance(0.06);
    EXPECT_EQ(tile->iconAngleAt(scheduler.now()), 0);
    advance(1);
    EXPECT_EQ(tile->iconAngleAt(scheduler.now()), 0);
}

TEST_F(SelectedAppTileTest, UnderReducedMotionTheIconStaysUpright)
{
    // With reduced motion on, the angle is 0 at 0.12 s even though the swing would be at +1.2
    // there.
    settings.setReducedMotion(true);
    tile->handleHover(true);
    advance(0.12);
    EXPECT_EQ(tile->iconAngleAt(scheduler.now()), 0);
}

TEST_F(SelectedAppTileTest, OnlyTheRemoveButtonActsAndOnlyOnce)
{
    tile->handleHover(true);
    advance(0.2);
    // A click in the middle of the tile, away from the remove button, counts no removal even while
    // hovered.
    click(QPointF(tile->width() / 2.0, 30));
    EXPECT_EQ(removals, 0) << "the tile itself has no tap action";
    click(tile->removeButtonRect().center());
    EXPECT_EQ(removals, 1);
}

TEST_F(SelectedAppTileTest, TheRemoveHandlerMayDestroyTheTile)
{
    // This handler deletes the tile that owns it, and QPointer tracks the deletion. The tile still
    // exists right after the click and is gone only after the scheduler runs, so the deletion
    // never happens inside the tile's own mouse handling.
    SelectedAppTile* doomed = nullptr;
    doomed = new SelectedAppTile(
        editorApp(), scheduler, scheduler, reducedMotion, [&] { delete doomed; }, {}, &root);
    doomed->setGeometry(200, 40, 62, doomed->sizeHint().height());
    doomed->show();
    QPointer<SelectedAppTile> watch(doomed);
    doomed->handleHover(true);
    QTest::mouseClick(doomed, Qt::LeftButton, {}, doomed->removeButtonRect().center().toPoint());
    EXPECT_TRUE(watch) << "not during the click";
    scheduler.advance(0);
    EXPECT_FALSE(watch);
}

TEST_F(SelectedAppTileTest, ReportsItsUpright44PointIconInTheRootsCoordinates)
{
    // The frame's centre x is the tile's left (100) plus half its width (31), giving 131. Its top
    // is 40 + topOverhang + 3.
    const QRectF frame = tile->iconFrame();
    EXPECT_EQ(frame.size(), QSizeF(44, 44));
    EXPECT_DOUBLE_EQ(frame.center().x(), 100 + 31.0);
    EXPECT_DOUBLE_EQ(frame.top(), 40 + SelectedAppTile::topOverhang + 3);
    tile->handleHover(true);
    advance(0.05);
    EXPECT_EQ(tile->iconFrame(), frame) << "the swing does not move the reported frame";

    int reports = 0;
    QObject::connect(tile, &SelectedAppTile::iconFrameChanged, [&] { ++reports; });
    // Moving from (100, 40) to (10, 10) emits iconFrameChanged at least once and shifts the
    // reported frame by (-90, -30).
    tile->move(10, 10);
    EXPECT_GE(reports, 1);
    EXPECT_EQ(tile->iconFrame().topLeft(), frame.topLeft() - QPointF(90, 30));
}

TEST_F(SelectedAppTileTest, HiddenForSuctionItDrawsNothingButKeepsItsPlaceAndFrame)
{
    // While hidden for suction every rendered pixel must be fully transparent, yet the size and
    // reported frame stay unchanged, so layout and the suction target do not move.
    const QRectF frame = tile->iconFrame();
    const QSize size = tile->size();
    tile->setHiddenForSuction(true);
    const QImage image = render();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    EXPECT_EQ(tile->size(), size);
    EXPECT_EQ(tile->iconFrame(), frame);
}

TEST_F(SelectedAppTileTest, RendersHoveredAtItsTiltWithTheRemoveButton)
{
    const QImage quiet = render();
    tile->handleHover(true);
    advance(0.12);
    const QImage hovered = render();
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    QImage canvas(hovered.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(4);
    canvas.fill(QColor(15, 15, 18));
    // The transparent render is drawn over the dark background before saving, so the gallery image
    // shows the tile as it would appear.
    QPainter(&canvas).drawImage(0, 0, hovered);
    EXPECT_TRUE(canvas.save(QStringLiteral(VESK_GALLERY_DIR "/selected-tile-hovered.png")));

    // The remove button's dark disc covers its centre only while hovered.
    const QPoint button = (tile->removeButtonRect().center() * 4).toPoint() + QPoint(0, 10);
    // The sample point is 10 device pixels (2.5 points) below the scaled button centre. It is
    // transparent when quiet and mostly opaque when hovered.
    EXPECT_EQ(qAlpha(quiet.pixel(button)), 0);
    EXPECT_GT(qAlpha(hovered.pixel(button)), 150);
    // Tilted by +1.2 degrees (clockwise) about its centre, the icon's top edge
    // rises on the left and sinks on the right: 22 points apart that is
    // 22 × tan(1.2°) ≈ 0.46 points, about 2 pixels at this scale.
    const QRectF icon = tile->iconFrame().translated(-tile->pos());
    // Returns the first row from the top, in the 4× column for x, whose alpha exceeds 128, or -1
    // if that column has none.
    const auto topEdge = [](const QImage& image, double x) {
        const int column = static_cast<int>(x * 4);
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(column, y)) > 128)
                return y;
        }
        return -1;
    };
    // Columns 11 points in from each side of the 44-point icon are 22 points apart, the distance
    // used in the tangent estimate above.
    const double left = icon.left() + 11;
    const double right = icon.right() - 11;
    EXPECT_EQ(topEdge(quiet, left), topEdge(quiet, right));
    // The expected rise of about 1.8 pixels is allowed to land between 1 and 3 pixels, to absorb
    // antialiasing.
    EXPECT_GE(topEdge(hovered, right) - topEdge(hovered, left), 1);
    EXPECT_LE(topEdge(hovered, right) - topEdge(hovered, left), 3);
}

TEST(MetaLineButtonStyle, TurnsThePrimaryColourOverAHoverAndBack)
{
    const VeskTheme& theme = VeskTheme::shared();
    // Time is passed to the style explicitly, so a fixed start makes the colour depend only on
    // elapsed milliseconds.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    MetaLineButtonStyle style;
    EXPECT_EQ(style.labelColor(start).rgba(), theme.textSecondary.rgba());
    style.setHovered(true, start);
    EXPECT_EQ(style.labelColor(start).rgba(), theme.textSecondary.rgba());
    // At 75 ms, half of the 150 ms transition, the red channel lies strictly between the secondary
    // and primary colours.
    const QColor midway = style.labelColor(start.addMSecs(75));
    EXPECT_GT(midway.red(), theme.textSecondary.red());
    EXPECT_LT(midway.red(), theme.textPrimary.red());
    EXPECT_EQ(style.labelColor(start.addMSecs(150)).rgba(), theme.textPrimary.rgba());
    EXPECT_FALSE(style.isAnimating(start.addMSecs(150)));
    // Unhovering at 1000 ms runs the same 150 ms transition back, reaching the secondary colour by
    // 1150 ms.
    style.setHovered(false, start.addMSecs(1000));
    EXPECT_EQ(style.labelColor(start.addMSecs(1150)).rgba(), theme.textSecondary.rgba());
}

} // namespace
} // namespace vesk::test
