// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/AnalyticsEvent.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace vesk;

// Each pair is a number of seconds and the label of the bucket it must land in. The pairs sit on
// both sides of every edge, so 899 stays below 15 minutes while 900 moves up. A negative duration
// falls into the lowest bucket.
TEST(AnalyticsBucketTest, DurationBucketsPutEachLowerEdgeIntoTheHigherBucket)
{
    const std::pair<qint64, QString> cases[] = {
        {-5, "<15m"},     {0, "<15m"},      {899, "<15m"},  {900, "15-30m"}, {1799, "15-30m"},
        {1800, "30-60m"}, {3599, "30-60m"}, {3600, "1-2h"}, {7199, "1-2h"},  {7200, ">2h"},
    };
    // Streaming the seconds names the failing case in the test output.
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(label(analyticsDurationBucket(seconds)), text) << seconds;
}

// Setup edges lie at 10, 30 and 60 seconds, and each edge belongs to the higher bucket. Monitor
// counts 0 and 1 share the label "1", and every count from 3 up is "3+".
TEST(AnalyticsBucketTest, SetupAndMonitorBuckets)
{
    const std::pair<qint64, QString> setup[] = {
        {0, "<10s"}, {9, "<10s"}, {10, "10-30s"}, {29, "10-30s"}, {30, "30-60s"}, {59, "30-60s"}, {60, ">60s"},
    };
    for (const auto& [seconds, text] : setup)
        EXPECT_EQ(label(setupDurationBucket(seconds)), text) << seconds;

    const std::pair<qint64, QString> monitors[] = {{0, "1"}, {1, "1"}, {2, "2"}, {3, "3+"}, {4, "3+"}};
    for (const auto& [count, text] : monitors)
        EXPECT_EQ(label(monitorCountBucket(count)), text) << count;
}

// Each event case must map to its dotted signal name and render every field as text. Buckets
// appear as their labels, counts as decimal digits and Booleans as "true" or "false".
TEST(AnalyticsEventTest, SignalNamesAndParameters)
{
    const AnalyticsEvent started = AnalyticsEvent::SessionStarted{
        AnalyticsDurationBucket::from1To2Hours, 3,       true, SetupDurationBucket::over60Seconds,
        MonitorCountBucket::threeOrMore,        "split", false};
    EXPECT_EQ(started.signalName(), "session.started");
    EXPECT_EQ(started.parameters(), (std::map<QString, QString>{
                                        {"plannedDurationBucket", "1-2h"},
                                        {"allowedAppCount", "3"},
                                        {"hardcore", "true"},
                                        {"setupDurationBucket", ">60s"},
                                        {"monitorCountBucket", "3+"},
                                        {"stageMode", "split"},
                                        {"hasGoal", "false"},
                                    }));

    const AnalyticsEvent ended = AnalyticsEvent::SessionEnded{"timerExpired", AnalyticsDurationBucket::over2Hours, 2};
    EXPECT_EQ(ended.signalName(), "session.ended");
    EXPECT_EQ(ended.parameters(), (std::map<QString, QString>{
                                      {"endReason", "timerExpired"},
                                      {"actualDurationBucket", ">2h"},
                                      {"dynamicallyAddedCount", "2"},
                                  }));

    const AnalyticsEvent launched = AnalyticsEvent::AppLaunched{false};
    EXPECT_EQ(launched.signalName(), "app.launched");
    EXPECT_EQ(launched.parameters(), (std::map<QString, QString>{{"accessibilityGranted", "false"}}));
}

// An optional answer left empty adds no key, so a reflection with only the goal status has a
// single parameter.
TEST(AnalyticsEventTest, ReflectionEventsCarryOnlyTheGivenAnswers)
{
    const AnalyticsEvent onlyGoal = AnalyticsEvent::ReflectionAnswered{GoalStatus::partial, std::nullopt, std::nullopt};
    EXPECT_EQ(onlyGoal.parameters(), (std::map<QString, QString>{{"goalStatus", "partial"}}));

    const AnalyticsEvent all = AnalyticsEvent::ReflectionAnswered{GoalStatus::failed, VeskHelpful::somewhat,
                                                                  ReflectionReasonCategory::technicalProblem};
    EXPECT_EQ(all.parameters(), (std::map<QString, QString>{
                                    {"goalStatus", "failed"},
                                    {"veskHelpful", "somewhat"},
                                    {"reasonCategory", "technicalProblem"},
                                }));

    // A default-built answer carries no parameters, like a skip. The two events still compare
    // unequal because their cases differ.
    const AnalyticsEvent nothing = AnalyticsEvent::ReflectionAnswered{};
    const AnalyticsEvent skipped = AnalyticsEvent::ReflectionSkipped{};
    EXPECT_EQ(nothing.signalName(), "reflection.answered");
    EXPECT_TRUE(nothing.parameters().empty());
    EXPECT_EQ(skipped.signalName(), "reflection.skipped");
    EXPECT_TRUE(skipped.parameters().empty());
    EXPECT_NE(nothing, skipped);
}

// Raw texts must follow the order of allCases and convert both ways. The match is case-sensitive,
// so fromRaw gives an empty result for "Other" or an empty text.
TEST(ReflectionReasonCategoryTest, RawTextsRoundTripExactly)
{
    const QStringList raw = {"distractionGotThrough", "veskDisturbed", "goalUnclear", "technicalProblem", "other"};
    const auto all = allCases<ReflectionReasonCategory>();
    // Stops the test before the index loop if a case has no raw text and the sizes differ.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(raw.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(toRaw(all[i]), raw[qsizetype(i)]);
        EXPECT_EQ(fromRaw<ReflectionReasonCategory>(raw[qsizetype(i)]), all[i]);
    }
    EXPECT_FALSE(fromRaw<ReflectionReasonCategory>("Other"));
    EXPECT_FALSE(fromRaw<ReflectionReasonCategory>(""));
}
