// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WormveskSymbol.h"

#include "ImageDifference.h"

#include "ui/VeskTheme.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using Paint = std::function<void(QPainter&, const QRectF&, const WormveskSymbolMotion&, bool)>;

// The symbol `size` points square with room for its glow around it.
QImage render(const Paint& paint, double size, const WormveskSymbolMotion& motion, bool ready, const QColor& background)
{
    // Room for the glow on every side: size 220 gives a 340×340 image.
    constexpr double margin = 60;
    const int side = static_cast<int>(size + 2 * margin);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    // The rect's left edge lies at x = 60.5, off the pixel grid, so both drawings are compared
    // where antialiasing splits edges between pixels.
    paint(painter, QRectF(margin + 0.5, margin, size, size), motion, ready);
    return image;
}

struct Pose {
    const char* name;
    WormveskSymbolMotion motion;
};

TEST(WormveskSymbolDrawing, PlacedPartsLookAsTheLayerByLayerDrawing)
{
    // Besides the still pose, the poses include far-off times (819000000.3 s), which put large
    // arguments into the motion's sines.
    const std::vector<Pose> poses{{"still", WormveskSymbolMotion::still()},
                                  {"5.5 s", WormveskSymbolMotion::at(5.5)},
                                  {"1234.56 s", WormveskSymbolMotion::at(1234.56)},
                                  {"819000000.3 s", WormveskSymbolMotion::at(819'000'000.3)}};
    // 2 sizes × 4 poses × 2 ready states × 2 backgrounds give 32 comparisons of the placed drawing
    // with the layer-by-layer one.
    for (const double size : {220.0, 130.0}) {
        for (const Pose& pose : poses) {
            for (const bool ready : {false, true}) {
                for (const QColor& background : {QColor(Qt::transparent), VeskTheme::shared().panelTop}) {
                    const QImage placed = render(&WormveskSymbol::paint, size, pose.motion, ready, background);
                    const QImage exact = render(&WormveskSymbol::paintExact, size, pose.motion, ready, background);
                    const auto difference = test::ImageDifference::between(placed, exact, 24);
                    const std::string label = std::to_string(size) + " " + pose.name + (ready ? " ready" : "") + " on "
                                              + background.name(QColor::HexArgb).toStdString();
                    // Thin bright lines land a little differently between pixels.
                    EXPECT_LT(difference.mean, 0.8) << label;
                    // At most 1/200 of the pixels may lie beyond the tolerance: 578 of the 340×340
                    // image for size 220.
                    EXPECT_LE(difference.beyondTolerance, placed.width() * placed.height() / 200)
                        << label << ": largest " << difference.largest;
                }
            }
        }
    }
}

TEST(WormveskSymbolDrawing, DrawsItsStillPartsOncePerSize)
{
    const auto frame = [](double size, double t) {
        return render(&WormveskSymbol::paint, size, WormveskSymbolMotion::at(t), true, Qt::transparent);
    };
    // The build count runs for the whole process, so only the increase since `before` is checked.
    const int before = WormveskSymbol::spriteBuilds();
    for (int tick = 0; tick < 60; ++tick)
        frame(173, tick / 60.0);
    // Sixty frames at one size, with the motion changing each tick, build the still parts once.
    EXPECT_EQ(WormveskSymbol::spriteBuilds(), before + 1);
    frame(197, 0);
    frame(173, 1.5);
    // Going back to 173 builds nothing, so the parts for 173 are still held after those for 197
    // were built.
    EXPECT_EQ(WormveskSymbol::spriteBuilds(), before + 2) << "one build for the new size only";
}

TEST(WormveskSymbolDrawing, AFrameTurnsTheCoreImageAndPutsItTogetherOnlyForAPulseStep)
{
    const auto frame = [](const WormveskSymbolMotion& motion) {
        render(&WormveskSymbol::paint, 181, motion, false, Qt::transparent);
    };
    WormveskSymbolMotion pose = WormveskSymbolMotion::still();
    // A first frame before counting, so a core for the still pose exists already.
    frame(pose);
    const int before = WormveskSymbol::coreBuilds();
    for (int tick = 0; tick < 30; ++tick) {
        // The tilt runs from -30 to -15.5 and breathe from 0.92 to 1.065, neither of which
        // rebuilds the core.
        pose.tilt = -30 + 0.5 * tick;
        pose.breathe = 0.92 + 0.005 * tick;
        frame(pose);
    }
    EXPECT_EQ(WormveskSymbol::coreBuilds(), before) << "turned and squashed, the core stays as it was drawn";
    // A pulse step of 1/16 is enough to build the core anew.
    pose.pulse += 1.0 / 16;
    frame(pose);
    EXPECT_EQ(WormveskSymbol::coreBuilds(), before + 1) << "a new step of the pulse draws it anew";
}

TEST(WormveskSymbolDrawing, ACorePutTogetherForAPulseStepLooksAsOneBuiltWhole)
{
    const auto frame = [](double size, double pulse) {
        WormveskSymbolMotion pose = WormveskSymbolMotion::still();
        pose.pulse = pulse;
        return render(&WormveskSymbol::paint, size, pose, false, Qt::transparent);
    };
    frame(203, 0);
    // This frame has the parts for size 203 at hand from the frame before, so its core is put
    // together for the new pulse step.
    const QImage stepped = frame(203, 1);
    // Other sizes push this one's parts out: the next frame builds them whole.
    for (const double other : {151.0, 163.0, 177.0, 189.0})
        frame(other, 0);
    const int builds = WormveskSymbol::spriteBuilds();
    const QImage whole = frame(203, 1);
    // Exactly one build shows the frame was drawn from scratch.
    ASSERT_EQ(WormveskSymbol::spriteBuilds(), builds + 1);
    // The put-together core must match the one built whole pixel for pixel, not only within a
    // tolerance.
    EXPECT_EQ(stepped, whole);
}

} // namespace
} // namespace vesk
