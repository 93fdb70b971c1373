// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SessionStatistics.h"
#include "ClientTestScene.h"

#include <gtest/gtest.h>

using namespace vesk::telemetry;
using vesk::telemetry::testing::ClientTestScene;

namespace {

// This is the number of seconds in a day, used to place stored sessions at whole-day ages around
// the ninety-day cut-off.
constexpr qint64 kDay = 86400;

class SessionStatisticsTest : public ClientTestScene {
protected:
    // Each signal the statistics send through their callback is recorded here. The defaulted ==
    // lets whole vectors of them be compared.
    struct SentSignal {
        QString name;
        SignalParameters parameters;
        bool operator==(const SentSignal&) const = default;
    };

    // A launch: the statistics as the client builds them when it starts,
    // replacing those of the previous launch.
    SessionStatistics& launch()
    {
        // The old object is destroyed before the new one is built, so its destructor can store any
        // held duration first. The new statistics then read what it left.
        statistics.reset();
        statistics =
            std::make_unique<SessionStatistics>(environment(), [this](const QString& name, const SignalParameters& p) {
                sent.push_back({name, p});
            });
        return *statistics;
    }

    // The suite once the statistics' writes have landed.
    vesk::UserDefaults& stored()
    {
        // The statistics can hold a session length back for up to a minute, so the suite is read
        // only after the pending writes are flushed.
        if (statistics)
            statistics->flushPendingWrites();
        return *suite;
    }

    void storeSessions(const std::vector<StoredSession>& sessions)
    {
        // This writes straight to the suite, bypassing the statistics, so the next launch() treats
        // these sessions as history from earlier launches.
        suite->setData("recentSessions", StoredSession::encodeList(sessions));
    }

    std::vector<StoredSession> storedSessions()
    {
        // A missing key reads as an empty list. value() throws on an unreadable list, which fails
        // the test.
        return StoredSession::decodeList(stored().dataForKey("recentSessions").value_or("[]")).value();
    }

    QDateTime secondsAgo(qint64 seconds) { return scheduler.now().addSecs(-seconds); }

    std::unique_ptr<SessionStatistics> statistics;
    std::vector<SentSignal> sent;
    const SentSignal newInstall{"Telemetry.Acquisition.newInstallDetected",
                                {{"Telemetry.Acquisition.firstSessionDate", "2026-01-05"}}};
};

TEST_F(SessionStatisticsTest, ASessionShorterThanOneSecondIsNeverStored)
{
    // The statistics are built while Vesk is already active, so the session is measured from its
    // start.
    setVeskActive(true);
    launch();
    statistics->startNewSession();
    scheduler.advance(0.9);
    setVeskActive(false);
    EXPECT_TRUE(statistics->recentSessions().empty());
    EXPECT_FALSE(stored().objectExists("recentSessions"));
    EXPECT_FALSE(statistics->isMeasuring());
}

TEST_F(SessionStatisticsTest, TheFirstSessionAnnouncesANewInstallationOnce)
{
    setVeskActive(true);
    launch();
    statistics->startNewSession();
    EXPECT_EQ(sent, std::vector<SentSignal>{newInstall});
    EXPECT_EQ(stored().stringForKey("firstSessionDate"), QString("2026-01-05"));
    scheduler.advance(5);
    // After five seconds there is one session, started five seconds ago, with a duration of 5.
    EXPECT_EQ(storedSessions(), (std::vector<StoredSession>{{scheduler.now().addSecs(-5), 5}}));

    // A later session of the same process, and the next launch, find the stored session.
    statistics->startNewSession();
    scheduler.advance(3);
    launch();
    statistics->startNewSession();
    // Only one install signal is sent, because the second start and the next launch both find a
    // stored session.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(statistics->recentSessions().size(), 2u);
}

TEST_F(SessionStatisticsTest, SessionsOlderThanNinetyDaysAreDroppedAndCounted)
{
    suite->setInteger("deletedSessionsCount", 4);
    // Sessions aged 91, 90 and 89 days are stored. Only the 89-day one survives, so a session
    // exactly ninety days old is dropped too, and the deleted count grows from 4 to 6.
    storeSessions({{secondsAgo(91 * kDay), 30}, {secondsAgo(90 * kDay), 40}, {secondsAgo(89 * kDay), 50}});
    launch();
    EXPECT_EQ(statistics->recentSessions(), (std::vector<StoredSession>{{secondsAgo(89 * kDay), 50}}));
    // The total in the payload is 6 deleted plus 1 kept, giving 7.
    EXPECT_EQ(stored().integerForKey("deletedSessionsCount"), 6);
    // The total stays the same.
    EXPECT_EQ(statistics->payloadEntries().at("Telemetry.Retention.totalSessionsCount"), "7");
    statistics->startNewSession();
    // A kept session means this is not a new installation, so nothing is sent.
    EXPECT_TRUE(sent.empty());
}

TEST_F(SessionStatisticsTest, AUserWhoseSessionsAreAllOldCountsAsANewInstallationAgain)
{
    storeSessions({{secondsAgo(91 * kDay), 30}});
    launch();
    // The only stored session is older than ninety days, so it is dropped and counted. That leaves
    // no sessions, and the next start counts as a first one.
    EXPECT_EQ(stored().integerForKey("deletedSessionsCount"), 1);
    statistics->startNewSession();
    EXPECT_EQ(sent, std::vector<SentSignal>{newInstall});
}

TEST_F(SessionStatisticsTest, OnlyActiveTimeCounts)
{
    setVeskActive(true);
    launch();
    statistics->startNewSession();
    scheduler.advance(10.5);
    // Ten and a half active seconds are stored as 10, because stored lengths are whole seconds.
    EXPECT_EQ(storedSessions().back().durationInSeconds, 10);
    setVeskActive(false);
    EXPECT_EQ(storedSessions().back().durationInSeconds, 10);
    // The in-memory duration keeps the fraction.
    EXPECT_DOUBLE_EQ(statistics->currentSessionDuration(), 10.5);

    scheduler.advance(60);
    setVeskActive(true);
    scheduler.advance(4);
    // The 60 inactive seconds are not counted, so 10.5 + 4 = 14.5 is stored as 14. The start is
    // 10.5 + 60 + 4 = 74.5 seconds ago.
    EXPECT_EQ(storedSessions(), (std::vector<StoredSession>{{scheduler.now().addMSecs(-74500), 14}}));
}

// Stored every second, the length would rewrite the suite's file every second
// for as long as Vesk stays in front.
TEST_F(SessionStatisticsTest, WhileVeskStaysActiveTheLengthIsStoredOnceAMinuteAndAtOnceWhenItStops)
{
    setVeskActive(true);
    launch();
    statistics->startNewSession();
    scheduler.advance(1);
    // The first second is stored at once.
    EXPECT_EQ(storedSessions().back().durationInSeconds, 1);
    // This reads the suite without flushing, so it shows what has actually been written so far.
    const auto storedNow = [this] {
        return StoredSession::decodeList(suite->dataForKey("recentSessions").value_or("[]")).value().back();
    };

    // Held back: nothing waits on the queue, and the suite still has the first second.
    scheduler.advance(58);
    // At 59 seconds, less than a minute has passed since the last write.
    EXPECT_TRUE(statistics->holdsUnstoredDuration());
    EXPECT_EQ(storedNow().durationInSeconds, 1);
    // At 61 seconds, a minute since the write at 1 second has passed, so the length is stored.
    scheduler.advance(2);
    EXPECT_FALSE(statistics->holdsUnstoredDuration());
    EXPECT_EQ(storedSessions().back().durationInSeconds, 61);

    // Vesk going to the background stores what it held.
    scheduler.advance(9);
    EXPECT_TRUE(statistics->holdsUnstoredDuration());
    // At 70 seconds the length is held back, and going inactive writes it immediately.
    setVeskActive(false);
    EXPECT_FALSE(statistics->holdsUnstoredDuration());
    EXPECT_EQ(storedSessions().back().durationInSeconds, 70);

    // So does the end of the statistics, as the application quits.
    setVeskActive(true);
    scheduler.advance(5);
    ASSERT_TRUE(statistics->holdsUnstoredDuration());
    // Destroying the statistics writes the held 75 seconds, and storedNow confirms this without
    // any flush.
    statistics.reset();
    EXPECT_EQ(storedNow().durationInSeconds, 75);

    // A clock set back does not hold the length until it catches up again.
    launch();
    statistics->startNewSession();
    scheduler.advance(62);
    ASSERT_TRUE(statistics->holdsUnstoredDuration());
    // After the clock goes back 20 seconds, the next tick stores the held length instead of
    // waiting for time to pass the last write again.
    scheduler.setDate(scheduler.now().addSecs(-20));
    scheduler.advance(1);
    EXPECT_FALSE(statistics->holdsUnstoredDuration());
}

TEST_F(SessionStatisticsTest, ASessionStartedInTheBackgroundCountsFromWhenVeskBecomesActive)
{
    setVeskActive(false);
    launch();
    // The start happens while in the background, so no per-second updates run and nothing is
    // stored for the next 30 seconds.
    statistics->startNewSession();
    EXPECT_FALSE(statistics->isMeasuring()) << "no update every second while in the background";
    scheduler.advance(30);
    EXPECT_FALSE(stored().objectExists("recentSessions"));

    setVeskActive(true);
    EXPECT_TRUE(statistics->isMeasuring());
    scheduler.advance(3.5);
    // The duration counts only the 3.5 active seconds, stored as 3, while startedAt stays at the
    // session start 33.5 seconds ago.
    EXPECT_EQ(storedSessions(), (std::vector<StoredSession>{{scheduler.now().addMSecs(-33500), 3}}));
}

TEST_F(SessionStatisticsTest, AverageAndPreviousSessionLeaveOutTheSessionInProgress)
{
    SessionStatistics& empty = launch();
    // With no sessions, the average reads -1 and the previous-session key is absent.
    EXPECT_EQ(empty.payloadEntries().at("Telemetry.Retention.averageSessionSeconds"), "-1");
    EXPECT_FALSE(empty.payloadEntries().contains("Telemetry.Retention.previousSessionSeconds"));

    storeSessions({{secondsAgo(3 * kDay), 10}});
    // A single stored session still gives its own length as the average.
    EXPECT_EQ(launch().averageSessionSeconds(), 10);

    storeSessions({{secondsAgo(3 * kDay), 10}, {secondsAgo(2 * kDay), 20}, {secondsAgo(kDay), 99}});
    const SignalParameters entries = launch().payloadEntries();
    // The newest stored session, 99, is left out as the one in progress, so the average is (10 +
    // 20) / 2 = 15 and the previous session is 20.
    EXPECT_EQ(entries.at("Telemetry.Retention.averageSessionSeconds"), "15");
    EXPECT_EQ(entries.at("Telemetry.Retention.previousSessionSeconds"), "20");
    // The total counts all three stored sessions, including the one left out of the average.
    EXPECT_EQ(entries.at("Telemetry.Retention.totalSessionsCount"), "3");

    storeSessions({{secondsAgo(3 * kDay), 10}, {secondsAgo(2 * kDay), 11}, {secondsAgo(kDay), 0}});
    // The newest session, 0, is left out, and (10 + 11) / 2 = 10.5 comes out as 10.
    EXPECT_EQ(launch().averageSessionSeconds(), 10);
}

TEST_F(SessionStatisticsTest, DistinctDaysGrowOncePerLaunchOnANewDay)
{
    launch();
    launch();
    // Two launches on the same day record that day only once.
    EXPECT_EQ(stored().stringArrayForKey("distinctDaysUsed"), QStringList{"2026-01-05"});

    // A process running past midnight records the day only at its next launch.
    launch();
    scheduler.setDate(QDateTime(QDate(2026, 1, 6), QTime(9, 0), Qt::UTC));
    // Moving the clock forward inside a running process adds nothing; only the next launch
    // compares the day.
    EXPECT_EQ(stored().stringArrayForKey("distinctDaysUsed"), QStringList{"2026-01-05"});
    launch();
    EXPECT_EQ(stored().stringArrayForKey("distinctDaysUsed"), (QStringList{"2026-01-05", "2026-01-06"}));

    // Only the last day is compared: a clock set back adds a known day again.
    scheduler.setDate(QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    const SignalParameters entries = launch().payloadEntries();
    // The new day is compared only with the last entry, so a day already in the list is appended
    // again. The count in the payload is the number of entries, 3.
    EXPECT_EQ(stored().stringArrayForKey("distinctDaysUsed"), (QStringList{"2026-01-05", "2026-01-06", "2026-01-05"}));
    EXPECT_EQ(entries.at("Telemetry.Retention.distinctDaysUsed"), "3");
}

TEST_F(SessionStatisticsTest, DaysAreLocalAndTheLastMonthCutOffIsTheLocalDayToo)
{
    // 23:30 UTC is already the next day in Berlin.
    scheduler.setDate(QDateTime(QDate(2026, 2, 4), QTime(23, 30), Qt::UTC));
    suite->setStringArray("distinctDaysUsed", {"2026-01-05", "2026-01-06"});
    launch();
    // The day recorded is the local day, not the UTC date of the clock.
    EXPECT_EQ(stored().stringArrayForKey("distinctDaysUsed"), (QStringList{"2026-01-05", "2026-01-06", "2026-02-05"}));
    // Thirty days earlier is 2026-01-06 in Berlin (still 2026-01-05 in GMT).
    EXPECT_EQ(statistics->payloadEntries().at("Telemetry.Retention.distinctDaysUsedLastMonth"), "2");
    // This counts list entries whose day text is on or after the cut-off: two of the three here.
    EXPECT_EQ(SessionStatistics::countDaysOnOrAfter("2026-01-06", {"2026-01-05", "2026-01-06", "2026-02-05"}), 2);
    // An empty list counts 0.
    EXPECT_EQ(SessionStatistics::countDaysOnOrAfter("2026-03-01", {}), 0);
}

TEST_F(SessionStatisticsTest, FirstSessionDateIsTheStoredOneElseToday)
{
    // With no stored date, the payload falls back to the current day.
    EXPECT_EQ(launch().payloadEntries().at("Telemetry.Acquisition.firstSessionDate"), "2026-01-05");
    suite->setString("firstSessionDate", "2025-11-30");
    EXPECT_EQ(launch().payloadEntries().at("Telemetry.Acquisition.firstSessionDate"), "2025-11-30");
}

TEST_F(SessionStatisticsTest, BecomingActiveMeasuresEvenWithoutASessionStart)
{
    // Becoming active without startNewSession still measures a session, with a default start in
    // year 1.
    launch();
    setVeskActive(true);
    scheduler.advance(3);
    ASSERT_EQ(storedSessions().size(), 1u);
    EXPECT_EQ(storedSessions().front().startedAt, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(storedSessions().front().durationInSeconds, 3);

    // The next launch drops that session as an old one.
    setVeskActive(false);
    // That year-1 start makes the session older than ninety days, so the next launch drops and
    // counts it.
    launch();
    EXPECT_TRUE(statistics->recentSessions().empty());
    EXPECT_EQ(stored().integerForKey("deletedSessionsCount"), 1);
}

TEST_F(SessionStatisticsTest, AnUnreadableListStartsEmptyAndIsReplacedByTheNextSession)
{
    suite->setInteger("deletedSessionsCount", 2);
    // The list cannot be decoded because its "st" is text, so it starts empty and the deleted
    // count is left unchanged.
    suite->setData("recentSessions", "[{\"st\": \"yesterday\"}]");
    launch();
    EXPECT_TRUE(statistics->recentSessions().empty());
    EXPECT_EQ(stored().integerForKey("deletedSessionsCount"), 2);
    setVeskActive(true);
    statistics->startNewSession();
    scheduler.advance(2);
    // The new session's write replaces the unreadable list with a valid one.
    EXPECT_EQ(storedSessions(), (std::vector<StoredSession>{{secondsAgo(2), 2}}));
}

TEST_F(SessionStatisticsTest, WithoutASuiteNothingIsReadOrWritten)
{
    suite->setStringArray("distinctDaysUsed", {"2025-12-01"});
    // A raw pointer to the suite is kept so the test can check afterwards that the statistics
    // never touched it.
    vesk::UserDefaults* kept = suite.get();
    ClientEnvironment withoutSuite = environment();
    withoutSuite.clientSuite = nullptr;
    SessionStatistics unsaved(withoutSuite, [this](const QString& name, const SignalParameters& p) {
        sent.push_back({name, p});
    });
    setVeskActive(true);
    unsaved.startNewSession();
    scheduler.advance(5);
    EXPECT_EQ(unsaved.recentSessions().size(), 1u);
    EXPECT_EQ(sent, std::vector<SentSignal>{newInstall});
    // Only the key written before the test remains, so nothing was written.
    EXPECT_EQ(kept->dictionaryRepresentation().keys(), QStringList{"distinctDaysUsed"});
    EXPECT_EQ(kept->stringArrayForKey("distinctDaysUsed"), QStringList{"2025-12-01"});
    // No stored days are read, giving 0 days, while the total counts the one in-memory session.
    EXPECT_EQ(unsaved.payloadEntries().at("Telemetry.Retention.distinctDaysUsed"), "0");
    EXPECT_EQ(unsaved.payloadEntries().at("Telemetry.Retention.totalSessionsCount"), "1");
}

TEST(StoredSession, ListsAreWholeSecondsSince1970)
{
    const std::vector<StoredSession> sessions{
        {QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC), 12},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), 3},
    };
    // Starts are encoded as whole seconds, dropping the 999 milliseconds, and the year-1 date
    // becomes a negative number.
    EXPECT_EQ(StoredSession::encodeList(sessions), R"([{"dn":12,"st":1700000000},{"dn":3,"st":-62135596800}])");
    // Decoding accepts a fractional start but rejects a fractional duration or a missing start,
    // returning nullopt for the whole list.
    EXPECT_EQ(StoredSession::decodeList(R"([{"st":1700000000.5,"dn":12}])"),
              (std::vector<StoredSession>{{QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC), 12}}));
    EXPECT_EQ(StoredSession::decodeList(R"([{"st":1700000000,"dn":1.5}])"), std::nullopt);
    EXPECT_EQ(StoredSession::decodeList(R"([{"dn":1}])"), std::nullopt);
}

} // namespace
