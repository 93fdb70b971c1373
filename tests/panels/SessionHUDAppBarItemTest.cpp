// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionHUDAppBarItem.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using Visibility = AllowedAppVisibility;

// A parameter row holds a readable case name, the input snapshots, the item limit, the expected
// identifiers in order and the expected overflow count.
struct OrderCase {
    const char* name;
    std::vector<AllowedAppVisibilitySnapshot> snapshots;
    int limit;
    std::vector<QString> expectedIDs;
    int expectedOverflow;
};

// GoogleTest finds this overload by argument-dependent lookup and prints only the case name in
// failure messages.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrderedHUDAppBarItemsTest : public ::testing::TestWithParam<OrderCase> { };

TEST_P(OrderedHUDAppBarItemsTest, OrdersByRankThenIdentifierAndCutsToTheLimit)
{
    const OrderCase& c = GetParam();
    // The bar holds the kept items plus the count of snapshots cut off by the limit.
    const SessionHUDAppBar bar = orderedHUDAppBarItems(c.snapshots, c.limit);
    std::vector<QString> ids;
    for (const SessionHUDAppBarItem& item : bar.items)
        ids.push_back(item.bundleID);
    EXPECT_EQ(ids, c.expectedIDs);
    EXPECT_EQ(bar.overflowCount, c.expectedOverflow);
}

// The rank order runs occluded, minimized, onOtherSpace, notRunning, then visible, with
// identifiers breaking ties. In "rankBeforeIdentifier", c and z (occluded) lead by identifier,
// then b (minimized), then a (visible). In "fiveOfThree", five inputs with limit 3 keep a, b and c
// and count 2 over.
INSTANTIATE_TEST_SUITE_P(Cases, OrderedHUDAppBarItemsTest,
                         ::testing::Values(OrderCase{"empty", {}, 3, {}, 0},
                                           OrderCase{"fewerThanTheLimit",
                                                     {{"com.b", Visibility::visible}, {"com.a", Visibility::visible}},
                                                     3,
                                                     {"com.a", "com.b"},
                                                     0},
                                           OrderCase{"fiveOfThree",
                                                     {{"com.e", Visibility::visible},
                                                      {"com.d", Visibility::visible},
                                                      {"com.c", Visibility::visible},
                                                      {"com.b", Visibility::visible},
                                                      {"com.a", Visibility::visible}},
                                                     3,
                                                     {"com.a", "com.b", "com.c"},
                                                     2},
                                           OrderCase{"rankBeforeIdentifier",
                                                     {{"com.a", Visibility::visible},
                                                      {"com.z", Visibility::occluded},
                                                      {"com.b", Visibility::minimized},
                                                      {"com.c", Visibility::occluded}},
                                                     4,
                                                     {"com.c", "com.z", "com.b", "com.a"},
                                                     0},
                                           OrderCase{"everyRank",
                                                     {{"v", Visibility::visible},
                                                      {"n", Visibility::notRunning},
                                                      {"s", Visibility::onOtherSpace},
                                                      {"m", Visibility::minimized},
                                                      {"o", Visibility::occluded}},
                                                     5,
                                                     {"o", "m", "s", "n", "v"},
                                                     0},
                                           // Identifiers that sort against the ranks: each rank must stand
                                           // apart from its neighbours to keep this order.
                                           OrderCase{"everyRankAgainstTheIdentifiers",
                                                     {{"a", Visibility::visible},
                                                      {"b", Visibility::notRunning},
                                                      {"c", Visibility::onOtherSpace},
                                                      {"d", Visibility::minimized},
                                                      {"e", Visibility::occluded}},
                                                     5,
                                                     {"e", "d", "c", "b", "a"},
                                                     0},
                                           // Plain code-point order: upper case before lower case.
                                           OrderCase{"codePointOrder",
                                                     {{"com.b", Visibility::visible}, {"com.B", Visibility::visible}},
                                                     3,
                                                     {"com.B", "com.b"},
                                                     0},
                                           OrderCase{"negativeLimit", {{"com.a", Visibility::visible}}, -1, {}, 1}),
                         [](const ::testing::TestParamInfo<OrderCase>& testCase) {
                             // Each case's name becomes the instantiated test's suffix, so names
                             // must stay plain identifiers and unique.
                             return std::string(testCase.param.name);
                         });

// Three snapshots share one identifier. The occluded one moves ahead by rank, and the two
// minimized ones keep their input order.
TEST(OrderedHUDAppBarItemsEqualEntriesTest, EqualEntriesKeepTheirOrder)
{
    const SessionHUDAppBar bar = orderedHUDAppBarItems(
        {{"com.a", Visibility::minimized}, {"com.a", Visibility::occluded}, {"com.a", Visibility::minimized}}, 3);
    EXPECT_EQ(bar.items, (std::vector<SessionHUDAppBarItem>{{"com.a", Visibility::occluded},
                                                            {"com.a", Visibility::minimized},
                                                            {"com.a", Visibility::minimized}}));
}

} // namespace
} // namespace vesk::test
