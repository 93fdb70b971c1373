// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/PanelFillPlan.h"

#include <gtest/gtest.h>

#include <random>

using namespace vesk;

namespace {

// Paints the plan into a grid of counters: how often each pixel is written,
// and whether the last write was a hole.
struct Coverage {
    // Both grids hold one entry per pixel of the view, in row-major order, and start with no
    // writes and no holes. An empty view gives empty grids.
    explicit Coverage(const QRect& area)
        : view(area)
        , writes(area.width() * area.height(), 0)
        , hole(area.width() * area.height(), false)
    {
    }

    // Each pixel of every rect gets its write count raised and its hole flag set to isHole. So
    // when holes are painted after black, the flag shows whichever write came last.
    void paint(const std::vector<QRect>& rects, bool isHole)
    {
        for (const QRect& rect : rects) {
            // A rect reaching past the view fails here, before any of its pixels are counted,
            // because index() would otherwise point outside the grids.
            ASSERT_TRUE(view.contains(rect)) << "a rect beyond the view";
            // QRect's bottom() and right() are inclusive (top + height - 1), hence the <= bounds.
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    ++writes[index(x, y)];
                    hole[index(x, y)] = isHole;
                }
        }
    }

    // Offsets are taken from the view's top-left corner. For the view (100, 50, 20, 10), pixel
    // (105, 52) maps to 2 * 20 + 5 = 45.
    int index(int x, int y) const { return (y - view.top()) * view.width() + (x - view.left()); }

    QRect view;
    std::vector<int> writes;
    std::vector<bool> hole;
};

// Every pixel of the view written exactly once, transparent exactly where a hole lies.
void expectEachPixelOnce(const QRect& view, const std::vector<QRect>& holes, const PanelFillPlan& plan)
{
    Coverage coverage(view);
    coverage.paint(plan.blackRects(), false);
    coverage.paint(plan.holeRects(), true);
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x) {
            const bool inHole =
                std::any_of(holes.begin(), holes.end(), [x, y](const QRect& hole) { return hole.contains(x, y); });
            // A count of 0 means a gap between the plan's rects; 2 or more means two rects
            // overlap.
            ASSERT_EQ(coverage.writes[coverage.index(x, y)], 1) << x << "," << y;
            // The flag is compared with the unclipped input holes. Only pixels inside the view are
            // visited, so hole parts outside it never count.
            ASSERT_EQ(coverage.hole[coverage.index(x, y)], inHole) << x << "," << y;
        }
}

struct PlanCase {
    const char* name;
    QRect view;
    std::vector<QRect> holes;
    // Expected sizes of blackRects() and holeRects() for the case.
    size_t blackRects;
    size_t holeRects;
};

} // namespace

TEST(PanelFillPlanTest, CoversEveryPixelOnceWithFewRects)
{
    const QRect view(0, 0, 40, 30);
    // The counts follow horizontal bands cut at hole edges. In the five-band case, rows 0–4 and
    // 25–29 are one black rect each. Rows 5–9, 10–14 (the union x 5..34) and 15–24 each give a
    // hole plus a black rect on either side: 8 black, 3 holes. The zero-width hole (0, 0, 0, 10)
    // is empty and changes nothing.
    const PlanCase cases[] = {
        {"no hole", view, {}, 1, 0},
        {"one hole inside: above, left, right, below", view, {QRect(10, 5, 8, 6)}, 4, 1},
        {"the same hole twice", view, {QRect(10, 5, 8, 6), QRect(10, 5, 8, 6)}, 4, 1},
        {"a hole within another adds no rects", view, {QRect(10, 5, 8, 6), QRect(12, 7, 2, 2)}, 4, 1},
        {"a hole beyond the view is clipped", view, {QRect(30, -10, 50, 20)}, 2, 1},
        {"a hole over the whole view", view, {QRect(-5, -5, 100, 100)}, 0, 1},
        {"a hole wholly outside", view, {QRect(50, 50, 10, 10), QRect(0, 0, 0, 10)}, 1, 0},
        {"side by side holes touch", view, {QRect(0, 0, 20, 30), QRect(20, 0, 20, 30)}, 0, 1},
        {"overlapping holes: five bands", view, {QRect(5, 5, 20, 10), QRect(15, 10, 20, 15)}, 8, 3},
        {"a view not at the origin", QRect(100, 50, 20, 10), {QRect(105, 52, 4, 4)}, 4, 1},
        {"an empty view", QRect(0, 0, 0, 10), {QRect(0, 0, 5, 5)}, 0, 0},
    };
    PanelFillPlan plan; // one plan for all: what one pass leaves must not leak into the next
    for (const PlanCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Each call must replace the previous results entirely, since the counts below are exact.
        plan.plan(item.view, item.holes);
        expectEachPixelOnce(item.view, item.holes, plan);
        EXPECT_EQ(plan.blackRects().size(), item.blackRects);
        EXPECT_EQ(plan.holeRects().size(), item.holeRects);
    }
}

TEST(PanelFillPlanTest, ManyOverlappingHolesStillCoverEachPixelOnce)
{
    // A fixed seed makes every round, and so any failing round, reproducible.
    std::mt19937 random(15);
    // Positions from -10 to 70 and sizes from 0 to 30 let holes cross or miss the 64 × 48 view,
    // and some holes are empty.
    std::uniform_int_distribution<int> position(-10, 70);
    std::uniform_int_distribution<int> size(0, 30);
    const QRect view(0, 0, 64, 48);
    PanelFillPlan plan;
    for (int round = 0; round < 200; ++round) {
        // From 0 to 11 holes per round, so the hole-free case recurs too.
        std::vector<QRect> holes(round % 12);
        for (QRect& hole : holes)
            hole = QRect(position(random), position(random), size(random), size(random));
        plan.plan(view, holes);
        SCOPED_TRACE(round);
        expectEachPixelOnce(view, holes, plan);
        // A fatal failure inside the helper only ends that helper, so the loop stops here after
        // the first bad round.
        if (testing::Test::HasFatalFailure())
            return;
    }
}
