// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskWindowCandidates.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Checks the filters that decide which windows count as stage candidates. stageCandidateRejections
// lists the tests a window snapshot fails, in a fixed order, and describeWindowCandidate formats
// the snapshot together with that list. visibleWindowRects uses the same tests to pick, for each
// requested bundle, the frontmost passing window, and converts its bounds from Quartz to Cocoa
// coordinates through a DisplayGeometry. displayNameOrder sorts bundle identifiers by their
// display names. The helpers build snapshots at layer 0 and full opacity, and a two-display layout
// in which the upper display has a negative Quartz y.
AllowedWindowSnapshot window(const QString& bundleID, Rect bounds, int layer = 0, double alpha = 1.0)
{
    // Fields are positional: bundle ID, layer, bounds, then alpha. The two optional fields stay
    // empty, so only these four values drive the tests.
    return AllowedWindowSnapshot{bundleID, layer, bounds, std::nullopt, alpha, std::nullopt};
}

// The primary display 1440 × 900 and, stacked above it, a 1920 × 1080 one
// (Quartz y negative, Cocoa y from 900).
DisplayGeometry stackedDisplays()
{
    // Each entry pairs the Cocoa frame with the Quartz frame. On the primary display the two are
    // the same.
    return DisplayGeometry({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}, {{0, 900, 1920, 1080}, {0, -1080, 1920, 1080}}});
}

} // namespace

TEST(StageVeskWindowCandidatesTest, CandidateTestsAndTheirTags)
{
    // Optional, so the same call can also be made without geometry further down.
    const std::optional<DisplayGeometry> geometry = stackedDisplays();
    const struct {
        AllowedWindowSnapshot window;
        QString tags;
    } cases[] = {
        {window("com.a", {10, 10, 400, 300}), ""},
        {window("com.a", {10, 10, 400, 300}, 0, 0.89), "alpha"},
        {window("com.a", {10, 10, 400, 300}, 0, 0.9), ""},
        {window("com.a", {10, 10, 24, 300}), "size"},
        {window("com.a", {10, 10, 25, 25}), ""},
        {window("com.apple.finder", {0, 0, 1440, 900}), "finderDesktop"},
        {window("com.apple.finder", {100, 100, 600, 400}), ""},
        {window("com.apple.finder", {0, 0, 1440, 900}, 3), "layer"},
        {window("com.a", {0, 0, 10, 10}, 25, 0.5), "layer,alpha,size"},
    };
    for (const auto& c : cases) {
        // Joining with commas turns the tag list into one string that can be compared against the
        // expected text. The description is printed only when a case fails.
        EXPECT_EQ(stageCandidateRejections(c.window, geometry).join(','), c.tags)
            << describeWindowCandidate(c.window, geometry).toStdString();
    }
    EXPECT_TRUE(stageCandidateRejections(window("com.apple.finder", {0, 0, 1440, 900}), std::nullopt).isEmpty())
        << "without displays the Finder test is not applied";
    // Alpha is printed with two decimals, so 0.955 shows as 0.95. Bounds are printed in their
    // input Quartz coordinates as {{x, y}, {w, h}}.
    EXPECT_EQ(describeWindowCandidate(window("com.a", {10, 20, 24, 300}, 0, 0.955), geometry),
              "{layer=0, alpha=0.95, bounds={{10, 20}, {24, 300}}, rejectedBy=[size]}");
    EXPECT_EQ(describeWindowCandidate(window("com.a", {10, 20, 400, 300}), geometry),
              "{layer=0, alpha=1.00, bounds={{10, 20}, {400, 300}}, rejectedBy=[]}");
}

// The list runs front to back. The first passing window of a bundle wins, and any later windows of
// that bundle are ignored.
TEST(StageVeskWindowCandidatesTest, FrontmostCandidatePerApplicationInCocoaCoordinates)
{
    const std::vector<AllowedWindowSnapshot> list{
        window("com.a", {100, 100, 50, 50}, 0, 0.5), // transparent: not the candidate
        window("com.a", {100, 200, 400, 300}),       // the front candidate
        window("com.a", {0, 0, 1400, 880}),          // larger, but behind
        window("com.b", {200, -1000, 800, 600}),     // on the display above
        window("com.other", {0, 0, 500, 500}),
    };
    // com.other is not requested and com.missing has no window, so the result holds exactly two
    // entries.
    const auto rects = visibleWindowRects(list, stackedDisplays(), {"com.a", "com.b", "com.missing"});
    ASSERT_EQ(rects.size(), 2u);
    // Primary display: Cocoa y = 900 − (200 + 300) = 400. x and size stay unchanged.
    EXPECT_EQ(rects.at("com.a"), (Rect{100, 400, 400, 300}));
    // Converted with the upper display: cocoa y = 900 + (0 - (-1000 + 600)) = 1300.
    EXPECT_EQ(rects.at("com.b"), (Rect{200, 1300, 800, 600}));
    // Without display geometry no bounds can be converted, so the result is empty even for a valid
    // candidate.
    EXPECT_TRUE(visibleWindowRects(list, std::nullopt, {"com.a"}).empty());
}

TEST(StageVeskWindowCandidatesTest, DisplayNameOrderIgnoresCase)
{
    const std::map<QString, QString> names{{"com.z", "Alpha"}, {"com.a", "beta"}};
    // Ordering follows the mapped names "Alpha" and "beta", not the identifiers, which would put
    // com.a first.
    EXPECT_TRUE(displayNameOrder("com.z", "com.a", names));
    EXPECT_FALSE(displayNameOrder("com.a", "com.z", names));
    EXPECT_TRUE(displayNameOrder("com.a", "com.y", names)) << "beta before the bare identifier com.y";
}
