// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/DynamicAllowlistState.h"
#include "enforcement/AllowedWindowSpaceClassification.h"
#include "enforcement/WindowMaterializationOutcome.h"

#include <gtest/gtest.h>

using namespace vesk;

// Checks DynamicAllowlistState, built from a set of original bundle identifiers and a set of
// dynamically added ones. The allowed set is the union of both, and an identifier that is already
// original is dropped from or kept out of the dynamic set. remove succeeds only for a dynamic
// identifier and only while something else stays allowed. The last test pins the log texts of two
// small result types.
TEST(DynamicAllowlistStateTest, OriginalIdentifiersNeverCountAsDynamic)
{
    DynamicAllowlistState state({"a", "b"}, {"b", "c"});
    EXPECT_EQ(state.dynamicBundleIDs(), std::set<QString>{"c"});
    EXPECT_EQ(state.allowedBundleIDs(), (std::set<QString>{"a", "b", "c"}));
    state.insertDynamic("a");
    EXPECT_EQ(state.dynamicBundleIDs(), std::set<QString>{"c"});
}

TEST(DynamicAllowlistStateTest, RemovesOnlyDynamicIdentifiersWhileAnotherStaysAllowed)
{
    DynamicAllowlistState state({"a"}, {"c"});
    // "a" is original and "missing" is in neither set, so both removals return false and change
    // nothing.
    EXPECT_FALSE(state.remove("a"));
    EXPECT_FALSE(state.remove("missing"));
    EXPECT_TRUE(state.remove("c"));
    EXPECT_EQ(state.allowedBundleIDs(), std::set<QString>{"a"});

    DynamicAllowlistState onlyDynamic({}, {"c"});
    // Removing "c" would leave nothing allowed, so remove refuses and "c" stays.
    EXPECT_FALSE(onlyDynamic.remove("c"));
    EXPECT_TRUE(onlyDynamic.contains("c"));
}

TEST(DynamicAllowlistStateTest, LogTextsOfClassificationAndMaterialization)
{
    // The four counts print in the order given: 0, 2, 0 and 1 become onScreenWindows, allWindows,
    // minimized and axTotal. The identifier "a" does not appear in the text.
    const AllowedWindowSpaceClassification classification{"a", AllowedWindowSpaceState::onOtherSpace, 0, 2, 0, 1};
    EXPECT_EQ(classification.description(),
              "spaceState=onOtherSpace, onScreenWindows=0, allWindows=2, minimized=0, axTotal=1");
    EXPECT_EQ(WindowMaterializationOutcome::failed("no URL").text(), "failed(no URL)");
    EXPECT_EQ(WindowMaterializationOutcome::requested().text(), "requested");
}
