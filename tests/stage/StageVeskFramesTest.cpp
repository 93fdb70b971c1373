// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskFrames.h"
#include "stage/StageVeskPhase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;

namespace {

// A tolerance of 0.01 pt is needed because thirds such as 658.67 are not exact.
void expectNear(const Rect& actual, const Rect& expected, const std::string& label)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01) << label;
    EXPECT_NEAR(actual.y, expected.y, 0.01) << label;
    EXPECT_NEAR(actual.width, expected.width, 0.01) << label;
    EXPECT_NEAR(actual.height, expected.height, 0.01) << label;
}

} // namespace

TEST(StageVeskFramesTest, SlotCellsOfEveryLayout)
{
    // The gap is 12 pt: split columns are (1000 − 12)/2 = 494 wide; tri's left column is 988 × 2/3
    // = 658.67 and its right 988/3 = 329.33 at x = 658.67 + 12; rows are (600 − 12)/2 = 294.
    const Rect area{0, 0, 1000, 600};
    const struct {
        StageVeskPhase phase;
        int slot;
        Rect cell;
    } cases[] = {
        {StageVeskPhase::split, 0, {0, 0, 494, 600}},
        {StageVeskPhase::split, 1, {506, 0, 494, 600}},
        {StageVeskPhase::tri, 0, {0, 0, 658.67, 600}},
        {StageVeskPhase::tri, 1, {670.67, 0, 329.33, 294}},
        {StageVeskPhase::tri, 2, {670.67, 306, 329.33, 294}},
        {StageVeskPhase::quad, 0, {0, 0, 494, 294}},
        {StageVeskPhase::quad, 1, {506, 0, 494, 294}},
        {StageVeskPhase::quad, 2, {0, 306, 494, 294}},
        {StageVeskPhase::quad, 3, {506, 306, 494, 294}},
        {StageVeskPhase::focus, 0, area},
        {StageVeskPhase::focus, 3, area},
        {StageVeskPhase::freestyle, 2, area},
    };
    for (const auto& c : cases)
        expectNear(slotFrame(c.phase, c.slot, area), c.cell,
                   (toRaw(c.phase) + " " + QString::number(c.slot)).toStdString());
    // The area's origin shifts every cell.
    expectNear(slotFrame(StageVeskPhase::tri, 2, {190, 80, 1000, 600}), {860.67, 386, 329.33, 294}, "tri moved");
}

TEST(StageVeskFramesTest, ClampKeepsFramesReachable)
{
    const Rect area{0, 0, 1440, 900};
    // A frame hanging 900 pt off the left is pulled to −700, leaving 300 of its 1000 pt width
    // inside; y is raised to the area's bottom edge 0.
    EXPECT_EQ(clampFrameToVisible({-900, -50, 1000, 500}, area), (Rect{-700, 0, 1000, 500}));
    // x becomes 1440 − 300 = 1140, and y becomes 900 − 28 = 872, the highest value allowed.
    EXPECT_EQ(clampFrameToVisible({1300, 880, 1000, 500}, area), (Rect{1140, 872, 1000, 500}));
    EXPECT_EQ(clampFrameToVisible({100, 200, 300, 28}, area), (Rect{100, 200, 300, 28}));
    // An area lower than 28 pt: the upper bound wins.
    EXPECT_EQ(clampFrameToVisible({0, 50, 100, 100}, {0, 0, 500, 20}), (Rect{0, -8, 100, 100}));
}

TEST(StageVeskFramesTest, FitShrinksToTheScaledAreaAndMovesInside)
{
    // The scaled area is 1159 × 703 (0.95 × 1220, 0.95 × 740); the shrunk frame is pushed in from
    // the area's far edges: 190 + 1220 − 1159 = 251 and 80 + 740 − 703 = 117.
    EXPECT_EQ(fitScaledFrame({1000, 700, 1200, 800}, 0.95, {190, 80, 1220, 740}), (Rect{251, 117, 1159, 703}));
    // A frame that already fits keeps its size and is only moved to the area's origin.
    EXPECT_EQ(fitScaledFrame({100, 50, 300, 200}, 0.95, {190, 80, 1220, 740}), (Rect{190, 80, 300, 200}));
}

TEST(StageVeskFramesTest, PhaseNumbersLabelsAndSlotCounts)
{
    // Both 0 and 6 are rejected, while 3 maps to tri.
    EXPECT_FALSE(stageVeskPhaseFromNumber(0));
    EXPECT_FALSE(stageVeskPhaseFromNumber(6));
    EXPECT_EQ(stageVeskPhaseFromNumber(3), StageVeskPhase::tri);
    EXPECT_EQ(slotCount(StageVeskPhase::quad), 4);
    // Freestyle has no fixed slot count, so it answers nullopt.
    EXPECT_FALSE(slotCount(StageVeskPhase::freestyle));
    EXPECT_EQ(phaseLabel(StageVeskPhase::focus), "Fokus");
    EXPECT_EQ(phaseLabel(StageVeskPhase::freestyle), "Freestyle");
}
