// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteFocusSessionStore.h"
#include "store/ModelContainer.h"

#include "core/FileIO.h"

#include "LogCapture.h"
#include "SmallTmpfs.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The 250 ms part makes the round trip check that stored times keep milliseconds; the logged
// endedAt values below show them as .250Z.
const QDateTime start(QDate(2026, 1, 5), QTime(9, 0, 0, 250), Qt::UTC);
const QUuid sessionID("{0f8c3b9a-1111-4222-8333-944455556666}");
// The same id written the way the store's log lines show it: upper case and without braces.
const QString sessionIDText = "0F8C3B9A-1111-4222-8333-944455556666";

// A captured message reduced to its level and text; defaulted == lets a whole sequence of log
// lines be compared at once.
struct LogLine {
    QtMsgType type;
    QString message;
    bool operator==(const LogLine&) const = default;
};

// googletest calls PrintTo to show a LogLine in failure output.
void PrintTo(const LogLine& line, std::ostream* out)
{
    *out << line.type << " " << line.message.toStdString();
}

class SqliteFocusSessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = open();
        ASSERT_TRUE(container);
        store = std::make_unique<SqliteFocusSessionStore>(container->mainContext());
    }

    std::unique_ptr<ModelContainer> open()
    {
        auto opened = ModelContainer::open(dir.filePath("VeskData.store"));
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    // The records as a fresh connection reads them from the file.
    std::vector<FocusSession> storedSessions()
    {
        // The records are copied out by value, so they stay valid after the reader container is
        // gone.
        auto reader = open();
        auto fetched = reader->mainContext().fetch<FocusSession>();
        EXPECT_TRUE(fetched.ok());
        std::vector<FocusSession> sessions;
        if (fetched.ok()) {
            for (const auto& record : fetched.value())
                sessions.push_back(*record);
        }
        return sessions;
    }

    // Only lines from the SqliteFocusSessionStore component are kept, so ModelContext warnings do
    // not disturb the exact comparisons.
    std::vector<LogLine> storeLog() const
    {
        std::vector<LogLine> lines;
        for (const auto& entry : log.entries()) {
            if (entry.component == "SqliteFocusSessionStore")
                lines.push_back({entry.type, entry.message});
        }
        return lines;
    }

    // This replaces the context's injector each call. With true every save fails with "The disk is
    // full"; with false every operation is let through.
    void failNextSaves(bool fail)
    {
        container->mainContext().setFaultInjector([fail](StoreOperation operation) -> std::optional<StoreError> {
            if (fail && operation == StoreOperation::save)
                return StoreError{"The disk is full"};
            return std::nullopt;
        });
    }

    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<SqliteFocusSessionStore> store;
    test::LogCapture log;
};

} // namespace

TEST_F(SqliteFocusSessionStoreTest, ASessionsLifeRoundTripsEveryField)
{
    // The goal has surrounding spaces and a newline, and the current list holds a duplicate.
    ASSERT_TRUE(store
                    ->createSessionRecord(sessionID, start, 1800, QString("  Finish the draft \n"),
                                          {"com.a", "com.b", "com.a"}, {"com.a", "com.b"})
                    .ok());
    ASSERT_TRUE(store->updateSessionAllowlist(sessionID, {"com.a", "com.c"}, {"com.a", "com.b", "com.c"}).ok());
    ASSERT_TRUE(store
                    ->stopSessionRecord(sessionID, start.addSecs(1800), SessionEndReason::timerExpired, {"com.c"},
                                        {"com.a", "com.b", "com.c", "com.c"})
                    .ok());
    ASSERT_TRUE(store
                    ->updateSessionReflection(sessionID, GoalStatus::partial, VeskHelpful::somewhat,
                                              QString(" Got halfway "), start.addSecs(1900))
                    .ok());

    // Read back from the file: goal and note are trimmed, both lists hold what the stop gave
    // (duplicate kept), and endReason holds the reason's raw text.
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const FocusSession& session = stored[0];
    EXPECT_EQ(session.id, sessionID);
    EXPECT_EQ(session.startedAt, start);
    EXPECT_EQ(session.endedAt, start.addSecs(1800));
    EXPECT_EQ(session.durationSeconds, 1800);
    EXPECT_EQ(session.allowedAppBundleIDs, QStringList{"com.c"});
    EXPECT_EQ(session.allAllowedAppBundleIDs, (QStringList{"com.a", "com.b", "com.c", "com.c"}));
    EXPECT_FALSE(session.isActive);
    EXPECT_EQ(session.endReason, QString("timerExpired"));
    EXPECT_EQ(session.goalText, QString("Finish the draft"));
    EXPECT_EQ(session.goalStatus, GoalStatus::partial);
    EXPECT_EQ(session.veskHelpful, VeskHelpful::somewhat);
    EXPECT_EQ(session.goalNote, QString("Got halfway"));
    EXPECT_EQ(session.goalAnsweredAt, start.addSecs(1900));

    // The counts are list sizes: allowedApps=3 counts the first current list with its duplicate,
    // and the update logs 2 current and 3 historical entries.
    EXPECT_EQ(storeLog(),
              (std::vector<LogLine>{
                  {QtInfoMsg, "Created FocusSession record — id=" + sessionIDText + ", allowedApps=3, hasGoal=true"},
                  {QtInfoMsg,
                   "Updated FocusSession allowlist — id=" + sessionIDText + ", currentApps=2, historicalApps=3"},
                  {QtInfoMsg, "Stopped FocusSession record — id=" + sessionIDText + ", reason=timerExpired"},
                  {QtInfoMsg, "Updated FocusSession reflection — id=" + sessionIDText
                                  + ", goalStatus=partial, veskHelpful=somewhat, hasNote=true"},
              }));
}

TEST_F(SqliteFocusSessionStoreTest, LaunchRecoveryClosesOrphansLeftByAnEarlierRun)
{
    // Three active records start 0, 1 and 2 minutes before start. A fourth is then created and
    // stopped normally, so recovery must close exactly three.
    const std::vector<QUuid> ids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            store->createSessionRecord(ids[i], start.addSecs(-60 * i), 900, std::nullopt, {"com.a"}, {"com.a"}).ok());
    ASSERT_TRUE(store->createSessionRecord(QUuid::createUuid(), start, 900, std::nullopt, {}, {}).ok());
    // The last stored record is the fourth one created.
    ASSERT_TRUE(store->stopSessionRecord(storedSessions().back().id, start, SessionEndReason::manualStop, {}, {}).ok());

    // The next launch: a second store over the same file.
    auto relaunched = open();
    SqliteFocusSessionStore recovering(relaunched->mainContext());
    // Cleared after the relaunch so only recovery's own messages are compared.
    log.clear();
    const QDateTime recoveredAt = start.addSecs(3600);
    const StoreResult<int> recovered = recovering.recoverOrphanedSessions(recoveredAt);
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(recovered.value(), 3);
    EXPECT_EQ(storeLog(), (std::vector<LogLine>{
                              {QtInfoMsg, "Closed 3 active persisted sessions — reason=crash"},
                              {QtWarningMsg, "Recovered 3 orphaned persisted sessions"},
                          }));

    // Crashed records get the recovery time as endedAt; the manually stopped one keeps its own
    // end.
    int crashed = 0;
    for (const FocusSession& session : storedSessions()) {
        EXPECT_FALSE(session.isActive);
        if (session.endReason == QString("crash")) {
            ++crashed;
            EXPECT_EQ(session.endedAt, recoveredAt);
        } else {
            EXPECT_EQ(session.endReason, QString("manualStop"));
            EXPECT_EQ(session.endedAt, start);
        }
    }
    EXPECT_EQ(crashed, 3);

    log.clear();
    // A second recovery finds nothing active and logs only at debug level.
    const StoreResult<int> again = recovering.recoverOrphanedSessions(recoveredAt);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), 0);
    EXPECT_EQ(storeLog(), (std::vector<LogLine>{
                              {QtDebugMsg, "No orphaned persisted sessions found during launch recovery"},
                          }));
}

TEST_F(SqliteFocusSessionStoreTest, LaunchRecoveryClosesTheActiveSessionPastAnUnreadableRecord)
{
    ASSERT_TRUE(store->createSessionRecord(QUuid::createUuid(), start, 900, std::nullopt, {"com.a"}, {"com.a"}).ok());
    ASSERT_TRUE(store->createSessionRecord(sessionID, start.addSecs(60), 900, std::nullopt, {"com.a"}, {"com.a"}).ok());
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "damage");
        raw.setDatabaseName(dir.filePath("VeskData.store"));
        ASSERT_TRUE(raw.open());
        // Damages the first record's history list so that row cannot be read.
        ASSERT_TRUE(QSqlQuery(raw).exec("UPDATE FocusSession SET allAllowedAppBundleIDs = NULL WHERE pk = 1"));
    }
    QSqlDatabase::removeDatabase("damage");

    auto relaunched = open();
    SqliteFocusSessionStore recovering(relaunched->mainContext());
    // Recovery skips the unreadable row without failing and without counting it; only the readable
    // record is closed and read back.
    const StoreResult<int> recovered = recovering.recoverOrphanedSessions(start.addSecs(3600));
    ASSERT_TRUE(recovered.ok()) << recovered.error().description.toStdString();
    EXPECT_EQ(recovered.value(), 1);
    const std::vector<FocusSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, sessionID);
    EXPECT_EQ(stored[0].endReason, QString("crash"));
    EXPECT_TRUE(log.contains("Skipped an unreadable FocusSession record — id="));
}

TEST_F(SqliteFocusSessionStoreTest, ClosingWithNothingActiveSavesAndLogsNothing)
{
    bool saved = false;
    // This injector fails nothing but records whether a save was tried.
    container->mainContext().setFaultInjector([&](StoreOperation operation) -> std::optional<StoreError> {
        saved = saved || operation == StoreOperation::save;
        return std::nullopt;
    });
    const StoreResult<int> closed = store->closeActiveSessions(start, SessionEndReason::crash);
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed.value(), 0);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(storeLog().empty());
}

TEST_F(SqliteFocusSessionStoreTest, ClosingActiveSessionsUsesTheGivenReason)
{
    // A duration of 0 is accepted.
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 0, std::nullopt, {}, {}).ok());
    log.clear();
    // The given reason reaches both the log line and the stored endReason.
    const StoreResult<int> closed = store->closeActiveSessions(start.addSecs(5), SessionEndReason::appTerminate);
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed.value(), 1);
    EXPECT_EQ(storeLog(),
              (std::vector<LogLine>{{QtInfoMsg, "Closed 1 active persisted sessions — reason=appTerminate"}}));
    EXPECT_EQ(storedSessions()[0].endReason, QString("appTerminate"));
}

TEST_F(SqliteFocusSessionStoreTest, UpdatesOfAMissingRecordAreSkippedWithAWarning)
{
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, QString("goal"), {"com.a"}, {"com.a"}).ok());
    const std::vector<FocusSession> before = storedSessions();
    // No record has this id; each update below still returns success, logs a warning and changes
    // nothing.
    const QUuid missing("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}");
    log.clear();

    EXPECT_TRUE(store->updateSessionAllowlist(missing, {"x"}, {"x"}).ok());
    EXPECT_TRUE(store->stopSessionRecord(missing, start, SessionEndReason::manualStop, {}, {}).ok());
    EXPECT_TRUE(store->updateSessionReflection(missing, GoalStatus::done, std::nullopt, QString("n"), start).ok());

    const QString missingText = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    EXPECT_EQ(storeLog(),
              (std::vector<LogLine>{
                  {QtWarningMsg, "Skipped FocusSession update because record was not found — id=" + missingText},
                  {QtWarningMsg, "Skipped FocusSession stop because record was not found — id=" + missingText},
                  {QtWarningMsg,
                   "Skipped FocusSession reflection update because record was not found — id=" + missingText},
              }));
    const std::vector<FocusSession> after = storedSessions();
    ASSERT_EQ(after.size(), 1u);
    // toColumns compares every stored column of the record at once.
    EXPECT_EQ(after[0].toColumns(), before[0].toColumns());
    // The skipped updates leave nothing pending in the context.
    EXPECT_FALSE(container->mainContext().hasChanges());
}

TEST_F(SqliteFocusSessionStoreTest, GoalAndNoteRules)
{
    // A whitespace-only goal is stored as no goal, and an 81-character goal is cut to 80.
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, QString(" \n  \n"), {}, {}).ok());
    const QUuid second = QUuid::createUuid();
    ASSERT_TRUE(store->createSessionRecord(second, start, 900, QString(81, 'g'), {}, {}).ok());
    // storeLog()[0] is the first create, whose goal was only whitespace.
    EXPECT_TRUE(storeLog()[0].message.endsWith("hasGoal=false"));

    // A missing goalStatus is logged as "nil", and a 300-character note is stored cut to 280.
    ASSERT_TRUE(
        store->updateSessionReflection(sessionID, std::nullopt, VeskHelpful::no, QString(300, 'n'), start).ok());
    EXPECT_EQ(storeLog().back().message, "Updated FocusSession reflection — id=" + sessionIDText
                                             + ", goalStatus=nil, veskHelpful=no, hasNote=true");
    auto stored = storedSessions();
    EXPECT_EQ(stored[0].goalText, std::nullopt);
    EXPECT_EQ(stored[1].goalText, QString(80, 'g'));
    EXPECT_EQ(stored[0].goalNote, QString(280, 'n'));

    // A later empty answer replaces the earlier note and answers.
    ASSERT_TRUE(
        store->updateSessionReflection(sessionID, std::nullopt, std::nullopt, QString("  "), start.addSecs(9)).ok());
    EXPECT_TRUE(storeLog().back().message.endsWith("goalStatus=nil, veskHelpful=nil, hasNote=false"));
    stored = storedSessions();
    EXPECT_EQ(stored[0].goalNote, std::nullopt);
    EXPECT_EQ(stored[0].veskHelpful, std::nullopt);
    // The answer time is still updated when every answer is empty.
    EXPECT_EQ(stored[0].goalAnsweredAt, start.addSecs(9));

    // A surrogate without its partner encodes no character: the file keeps
    // exactly what the record holds.
    const QUuid third = QUuid::createUuid();
    // "Plan" followed by a lone high surrogate; this is the third record created.
    ASSERT_TRUE(store->createSessionRecord(third, start, 900, "Plan" + QString(QChar(0xD800)), {}, {}).ok());
    EXPECT_EQ(storedSessions()[2].goalText, QString("Plan"));
}

TEST_F(SqliteFocusSessionStoreTest, StoppingAClosedRecordClosesItAgain)
{
    // A second stop overwrites the end time, reason and lists of an already closed record instead
    // of being skipped.
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {}, {}).ok());
    ASSERT_TRUE(store->stopSessionRecord(sessionID, start.addSecs(10), SessionEndReason::manualStop, {}, {}).ok());
    ASSERT_TRUE(
        store->stopSessionRecord(sessionID, start.addSecs(20), SessionEndReason::emergencyExit, {"x"}, {"x"}).ok());
    const auto stored = storedSessions();
    EXPECT_EQ(stored[0].endedAt, start.addSecs(20));
    EXPECT_EQ(stored[0].endReason, QString("emergencyExit"));
    EXPECT_EQ(stored[0].allowedAppBundleIDs, QStringList{"x"});
}

TEST_F(SqliteFocusSessionStoreTest, AFailedSaveIsReportedAndTheChangeIsWrittenByTheNextSave)
{
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {"com.a"}, {"com.a"}).ok());
    log.clear();
    // From here every save fails until failNextSaves(false).
    failNextSaves(true);

    // The stop fails, but its end is kept and logged with reason and endedAt; start plus 60 s
    // gives 09:01:00.250Z.
    const StoreResult<> stopped =
        store->stopSessionRecord(sessionID, start.addSecs(60), SessionEndReason::manualStop, {"com.a"}, {"com.a"});
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().description, "The disk is full");
    EXPECT_EQ(storeLog(), (std::vector<LogLine>{
                              {QtWarningMsg, "Kept FocusSession end until the store takes it — id=" + sessionIDText
                                                 + ", reason=manualStop, endedAt=2026-01-05T09:01:00.250Z"}}));
    log.clear();
    EXPECT_TRUE(storedSessions()[0].isActive);

    // Creating and closing fail as well while saves fail, and neither logs anything from the
    // store.
    const StoreResult<> created = store->createSessionRecord(QUuid::createUuid(), start, 900, std::nullopt, {}, {});
    EXPECT_FALSE(created.ok());
    const StoreResult<int> closed = store->closeActiveSessions(start, SessionEndReason::crash);
    EXPECT_FALSE(closed.ok());
    EXPECT_TRUE(storeLog().empty());

    // With saves working again, the reflection's save writes every change still pending in the
    // context.
    failNextSaves(false);
    ASSERT_TRUE(
        store->updateSessionReflection(sessionID, GoalStatus::failed, VeskHelpful::yes, std::nullopt, start.addSecs(90))
            .ok());
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 2u);
    // Everything that failed to save is written with the reflection: the stop,
    // and the second record, which the failed close had already closed.
    EXPECT_FALSE(stored[0].isActive);
    EXPECT_EQ(stored[0].endReason, QString("manualStop"));
    EXPECT_EQ(stored[0].endedAt, start.addSecs(60));
    EXPECT_EQ(stored[0].goalStatus, GoalStatus::failed);
    EXPECT_FALSE(stored[1].isActive);
    EXPECT_EQ(stored[1].endReason, QString("crash"));
}

TEST_F(SqliteFocusSessionStoreTest, FetchFailuresAreReportedWithoutChangingAnything)
{
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {}, {}).ok());
    // From here only fetches fail.
    container->mainContext().setFaultInjector([](StoreOperation operation) -> std::optional<StoreError> {
        if (operation == StoreOperation::fetch)
            return StoreError{"unreadable"};
        return std::nullopt;
    });
    log.clear();
    // Recovery and closing return the fetch error unchanged.
    EXPECT_EQ(store->recoverOrphanedSessions(start).error().description, "unreadable");
    EXPECT_EQ(store->closeActiveSessions(start, SessionEndReason::crash).error().description, "unreadable");
    EXPECT_FALSE(store->updateSessionAllowlist(sessionID, {}, {}).ok());
    EXPECT_FALSE(store->stopSessionRecord(sessionID, start, SessionEndReason::manualStop, {}, {}).ok());
    EXPECT_FALSE(store->updateSessionReflection(sessionID, std::nullopt, std::nullopt, std::nullopt, start).ok());
    // Only the refused stop is noted: its end is kept for later.
    EXPECT_EQ(storeLog(), (std::vector<LogLine>{
                              {QtWarningMsg, "Kept FocusSession end until the store takes it — id=" + sessionIDText
                                                 + ", reason=manualStop, endedAt=2026-01-05T09:00:00.250Z"}}));
    // The file still holds the record as active.
    EXPECT_TRUE(storedSessions()[0].isActive);
}

// Checks the kept-ends file beside the store against each way a write can be refused: another
// connection's exclusive lock or the injected save failure.
class KeptSessionEndTest : public SqliteFocusSessionStoreTest {
protected:
    // What keeps the store from taking a write, for as long as it is held.
    struct Refusal {
        // hold starts the refusal and release ends it; both get the fixture so they can call its
        // helpers.
        const char* name;
        std::function<void(KeptSessionEndTest&)> hold;
        std::function<void(KeptSessionEndTest&)> release;
    };

    // relaunch replaces the store from the base SetUp with one that keeps ends in the file beside
    // the store.
    void SetUp() override
    {
        SqliteFocusSessionStoreTest::SetUp();
        relaunch();
    }

    // No test leaves the locker connection open behind it.
    void TearDown() override { releaseLock(); }

    // A new process over the same store: the context and the store are built
    // afresh and read the kept ends from the file.
    void relaunch()
    {
        // The store is dropped before the container whose context it was built over.
        store.reset();
        container.reset();
        container = open();
        ASSERT_TRUE(container);
        // A locked store fails at once rather than after SQLite's usual wait.
        ASSERT_TRUE(container->setBusyTimeout(20).ok());
        // The kept-ends path lets the new store read ends an earlier store left behind.
        store = std::make_unique<SqliteFocusSessionStore>(container->mainContext(), keptPath());
    }

    // A first launch: no store and nothing kept yet.
    void freshStore()
    {
        store.reset();
        container.reset();
        // Both files are deleted, so the open that follows starts with an empty store and nothing
        // kept.
        QFile::remove(dir.filePath("VeskData.store"));
        QFile::remove(keptPath());
        relaunch();
    }

    // KeptSessionEnds::pathBeside derives the kept-ends path from the store's path.
    QString keptPath() const { return KeptSessionEnds::pathBeside(dir.filePath("VeskData.store")); }

    // Another process holds the store, as `sqlite3 VeskData.store 'BEGIN EXCLUSIVE;'` would.
    void holdLock()
    {
        // The lock belongs to a separate named connection and lasts until releaseLock rolls the
        // transaction back.
        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(dir.filePath("VeskData.store"));
        ASSERT_TRUE(locker.open());
        QSqlQuery query(locker);
        ASSERT_TRUE(query.exec("BEGIN EXCLUSIVE")) << query.lastError().text().toStdString();
    }

    void releaseLock()
    {
        // There is nothing to release if holdLock was never called or was already undone.
        if (!QSqlDatabase::contains("locker"))
            return;
        {
            // The handle lives in this scope so it is gone before removeDatabase.
            QSqlDatabase locker = QSqlDatabase::database("locker", false);
            QSqlQuery(locker).exec("ROLLBACK");
            locker.close();
        }
        QSqlDatabase::removeDatabase("locker");
    }

    // Two refusals; the immutable-file case is added later only where chattr works.
    static std::vector<Refusal> refusals()
    {
        return {
            {"a store locked by another process", [](KeptSessionEndTest& test) { test.holdLock(); },
             [](KeptSessionEndTest& test) { test.releaseLock(); }},
            {"a full disk", [](KeptSessionEndTest& test) { test.failNextSaves(true); },
             [](KeptSessionEndTest& test) { test.failNextSaves(false); }},
        };
    }

    // Finds a record by id. The pointer points into sessions and is only valid while that vector
    // lives; it is null when no record has the id.
    const FocusSession* storedSession(const std::vector<FocusSession>& sessions, const QUuid& id)
    {
        for (const FocusSession& session : sessions) {
            if (session.id == id)
                return &session;
        }
        return nullptr;
    }

    // The stop time used by the kept ends in these tests: 3 seconds after start.
    const QDateTime stoppedAt = start.addSecs(3);
};

TEST_F(KeptSessionEndTest, AnEndTheStoreRefusedIsWrittenByTheNextSaveOrAtTermination)
{
    // The kept end can be written by the next successful save (a reflection 20 s after the stop)
    // or by writeKeptEnds, as at termination.
    const std::vector<std::pair<const char*, std::function<StoreResult<>(SqliteFocusSessionStore&)>>> laterWrites{
        {"the reflection saved next",
         [this](SqliteFocusSessionStore& s) {
             return s.updateSessionReflection(sessionID, GoalStatus::done, std::nullopt, std::nullopt,
                                              stoppedAt.addSecs(20));
         }},
        {"termination", [](SqliteFocusSessionStore& s) { return s.writeKeptEnds(); }},
    };
    // Every refusal is paired with every later write, each pair on a fresh store.
    for (const Refusal& refusal : refusals()) {
        for (const auto& [name, writeLater] : laterWrites) {
            const std::string what = std::string(refusal.name) + ", written by " + name;
            freshStore();
            ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {"com.a"}, {"com.a"}).ok());

            refusal.hold(*this);
            // The refused stop is kept both in memory and in the file beside the store.
            EXPECT_FALSE(store
                             ->stopSessionRecord(sessionID, stoppedAt, SessionEndReason::manualStop, {"com.b"},
                                                 {"com.a", "com.b"})
                             .ok())
                << what;
            EXPECT_TRUE(store->hasKeptEnds()) << what;
            EXPECT_TRUE(QFileInfo(keptPath()).isFile()) << what;
            // While the store still refuses, the end stays kept.
            EXPECT_FALSE(writeLater(*store).ok()) << what;
            EXPECT_TRUE(store->hasKeptEnds()) << what;

            refusal.release(*this);
            log.clear();
            // Once released, the same later write succeeds, writes the kept end, deletes the file
            // and logs it.
            const StoreResult<> written = writeLater(*store);
            ASSERT_TRUE(written.ok()) << what << ": " << written.error().description.toStdString();
            EXPECT_FALSE(store->hasKeptEnds()) << what;
            EXPECT_FALSE(QFileInfo::exists(keptPath())) << what;
            EXPECT_TRUE(log.contains("Wrote kept FocusSession end — id=" + sessionIDText + ", reason=manualStop"))
                << what;

            // Every part of the stop reaches the record, lists included.
            const std::vector<FocusSession> stored = storedSessions();
            ASSERT_EQ(stored.size(), 1u) << what;
            EXPECT_FALSE(stored[0].isActive) << what;
            EXPECT_EQ(stored[0].endReason, QString("manualStop")) << what;
            EXPECT_EQ(stored[0].endedAt, stoppedAt) << what;
            EXPECT_EQ(stored[0].allowedAppBundleIDs, QStringList{"com.b"}) << what;
            EXPECT_EQ(stored[0].allAllowedAppBundleIDs, (QStringList{"com.a", "com.b"})) << what;
        }
    }
}

TEST_F(KeptSessionEndTest, TheNextLaunchWritesTheKeptEndRatherThanACrash)
{
    const QUuid orphanID = QUuid::createUuid();
    for (const Refusal& refusal : refusals()) {
        freshStore();
        // A record an even earlier run left open, which is a crash indeed.
        ASSERT_TRUE(store->createSessionRecord(orphanID, start.addSecs(-600), 900, std::nullopt, {}, {}).ok());
        ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {"com.a"}, {"com.a"}).ok());

        // The store refuses the end and the process ends without another save.
        refusal.hold(*this);
        EXPECT_FALSE(
            store->stopSessionRecord(sessionID, stoppedAt, SessionEndReason::timerExpired, {"com.a"}, {"com.a"}).ok())
            << refusal.name;
        // After release, the file still shows the session active; its end exists only in the
        // kept-ends file.
        refusal.release(*this);
        ASSERT_TRUE(QFileInfo(keptPath()).isFile()) << refusal.name;
        EXPECT_TRUE(storedSession(storedSessions(), sessionID)->isActive) << refusal.name;

        // The next launch finds the store locked at first: nothing is closed,
        // and the end stays kept for the launch after.
        relaunch();
        holdLock();
        const QDateTime relaunchedAt = start.addSecs(45);
        // Recovery under the lock fails and closes nothing.
        EXPECT_FALSE(store->recoverOrphanedSessions(relaunchedAt).ok()) << refusal.name;
        releaseLock();
        EXPECT_TRUE(QFileInfo(keptPath()).isFile()) << refusal.name;
        EXPECT_TRUE(storedSession(storedSessions(), sessionID)->isActive) << refusal.name;

        relaunch();
        log.clear();
        // Here the kept end is written with its own reason and time. Only the earlier orphan
        // counts as recovered, and it gets "crash" with the relaunch time.
        const StoreResult<int> recovered = store->recoverOrphanedSessions(relaunchedAt);
        ASSERT_TRUE(recovered.ok()) << refusal.name << ": " << recovered.error().description.toStdString();
        EXPECT_EQ(recovered.value(), 1) << "only the real orphan; " << refusal.name;
        EXPECT_FALSE(QFileInfo::exists(keptPath())) << refusal.name;
        EXPECT_FALSE(store->hasKeptEnds()) << refusal.name;

        const std::vector<FocusSession> stored = storedSessions();
        const FocusSession* ended = storedSession(stored, sessionID);
        ASSERT_NE(ended, nullptr);
        EXPECT_FALSE(ended->isActive) << refusal.name;
        EXPECT_EQ(ended->endReason, QString("timerExpired")) << refusal.name;
        EXPECT_EQ(ended->endedAt, stoppedAt) << refusal.name;
        const FocusSession* orphan = storedSession(stored, orphanID);
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->endReason, QString("crash")) << refusal.name;
        EXPECT_EQ(orphan->endedAt, relaunchedAt) << refusal.name;

        // Written once: the launch after has nothing left to write.
        relaunch();
        EXPECT_FALSE(store->hasKeptEnds()) << refusal.name;
    }
}

TEST_F(KeptSessionEndTest, ASessionStartedWhileTheStoreRefusedIsStoredWholeByALaterLaunch)
{
    // True when chattr exits with 0. Setting and clearing +i once shows whether this file system
    // can mark the store immutable.
    const auto chattr = [this](const char* flag) {
        return QProcess::execute("chattr", {flag, dir.filePath("VeskData.store")}) == 0;
    };
    std::vector<Refusal> refusalsAtStart = refusals();
    // As `chattr +i VeskData.store` before Vesk starts; where the file system
    // cannot mark a file immutable, the lock above still refuses for real.
    if (chattr("+i") && chattr("-i")) {
        // hold sets +i and then relaunches, so the store opens over a file that is already
        // immutable, as at a launch.
        refusalsAtStart.push_back({"a store file made immutable before the launch",
                                   [this, chattr](KeptSessionEndTest&) {
                                       ASSERT_TRUE(chattr("+i"));
                                       relaunch();
                                   },
                                   [chattr](KeptSessionEndTest&) { ASSERT_TRUE(chattr("-i")); }});
    }
    for (const Refusal& refusal : refusalsAtStart) {
        freshStore();
        refusal.hold(*this);
        // The create and the stop are both refused, so the file holds no row at all for this
        // session.
        EXPECT_FALSE(
            store->createSessionRecord(sessionID, start, 60, QString("Write the report"), {"com.a"}, {"com.a"}).ok())
            << refusal.name;
        EXPECT_FALSE(store
                         ->stopSessionRecord(sessionID, stoppedAt, SessionEndReason::timerExpired, {"com.a", "com.b"},
                                             {"com.a", "com.b"})
                         .ok())
            << refusal.name;
        refusal.release(*this);

        // The process ended without another save: only the kept end is left.
        relaunch();
        log.clear();
        // The kept end alone is enough to store the whole record: recovery writes it with start,
        // duration, goal and lists, counts no orphan, and logs no not-found skip.
        const StoreResult<int> recovered = store->recoverOrphanedSessions(start.addSecs(120));
        ASSERT_TRUE(recovered.ok()) << refusal.name;
        EXPECT_EQ(recovered.value(), 0) << refusal.name;
        EXPECT_FALSE(log.contains("Skipped FocusSession stop because record was not found")) << refusal.name;
        EXPECT_FALSE(QFileInfo::exists(keptPath())) << refusal.name;

        const std::vector<FocusSession> stored = storedSessions();
        ASSERT_EQ(stored.size(), 1u) << refusal.name;
        EXPECT_EQ(stored[0].id, sessionID) << refusal.name;
        EXPECT_EQ(stored[0].startedAt, start) << refusal.name;
        EXPECT_EQ(stored[0].durationSeconds, 60) << refusal.name;
        EXPECT_EQ(stored[0].goalText, QString("Write the report")) << refusal.name;
        EXPECT_FALSE(stored[0].isActive) << refusal.name;
        EXPECT_EQ(stored[0].endReason, QString("timerExpired")) << refusal.name;
        EXPECT_EQ(stored[0].endedAt, stoppedAt) << refusal.name;
        EXPECT_EQ(stored[0].allAllowedAppBundleIDs, (QStringList{"com.a", "com.b"})) << refusal.name;
    }
}

TEST_F(KeptSessionEndTest, AnEndRefusedByAFullDiskIsStoredOnceThereIsRoom)
{
    // Either Vesk is still running when the disk has room again, and its
    // retry stores the end, or it ended before, and the next launch does.
    for (const bool endsBeforeTheDiskIsFreed : {false, true}) {
        const std::string name = endsBeforeTheDiskIsFreed ? "ends first" : "still running";
        // A 512 KiB file system that can be filled, so writes fail for lack of space; the test is
        // skipped where it cannot be mounted.
        test::SmallTmpfs disk(512 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << "a small file system is needed to fill up: " << disk.error().toStdString();
        const QString storePath = disk.filePath("VeskData.store");
        // Opens the container and store on the small file system, with the kept ends beside the
        // store.
        const auto launch = [&] {
            store.reset();
            container.reset();
            auto opened = ModelContainer::open(storePath);
            ASSERT_TRUE(opened.ok()) << name;
            container = std::move(opened).value();
            store = std::make_unique<SqliteFocusSessionStore>(container->mainContext(),
                                                              KeptSessionEnds::pathBeside(storePath));
        };
        launch();
        ASSERT_TRUE(store->createSessionRecord(sessionID, start, 60, std::nullopt, {"com.a"}, {"com.a"}).ok());
        // The record was created while there was still room.
        ASSERT_TRUE(disk.fill()) << name;

        EXPECT_FALSE(
            store->stopSessionRecord(sessionID, stoppedAt, SessionEndReason::timerExpired, {"com.a"}, {"com.a"}).ok())
            << name;
        EXPECT_TRUE(store->hasKeptEnds()) << name;
        // In "ends first", store and container are gone before space returns, so only the next
        // launch can write the end.
        if (endsBeforeTheDiskIsFreed) {
            store.reset();
            container.reset();
        }
        disk.free();
        if (endsBeforeTheDiskIsFreed) {
            launch();
            ASSERT_TRUE(store->recoverOrphanedSessions(start.addSecs(300)).ok()) << name;
        }
        // qWaitFor keeps processing events while it polls for up to 10 s. In "still running"
        // nothing else calls the store, so the end must be written by a retry of the store's own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->hasKeptEnds(); }, 10000)) << name;

        auto reader = ModelContainer::open(storePath);
        ASSERT_TRUE(reader.ok()) << name;
        auto fetched = reader.value()->mainContext().fetch<FocusSession>();
        ASSERT_TRUE(fetched.ok()) << name;
        ASSERT_EQ(fetched.value().size(), 1u) << name;
        EXPECT_EQ(fetched.value()[0]->endReason, QString("timerExpired")) << name;
        EXPECT_EQ(fetched.value()[0]->endedAt, stoppedAt) << name;
        // disk is destroyed at the end of each iteration, while these fixture members would
        // outlive it, so they are released first.
        store.reset();
        container.reset();
    }
}

TEST_F(KeptSessionEndTest, AnEndThatCannotBeKeptBesideTheStoreIsStillWrittenFromMemory)
{
    ASSERT_TRUE(store->createSessionRecord(sessionID, start, 900, std::nullopt, {}, {}).ok());
    failNextSaves(true);
    // Writing the kept-ends file fails too, with the given error text; it is cleared right after
    // the stop.
    setFileWriteFaultInjector([](const QString&) { return QStringLiteral("No space left on device"); });
    EXPECT_FALSE(store->stopSessionRecord(sessionID, stoppedAt, SessionEndReason::emergencyExit, {}, {}).ok());
    setFileWriteFaultInjector({});
    // No file is written and a log line names it, but the end is still held in memory for
    // writeKeptEnds.
    EXPECT_FALSE(QFileInfo::exists(keptPath()));
    EXPECT_TRUE(log.contains("Could not keep session ends beside the store — file=" + keptPath()));

    failNextSaves(false);
    ASSERT_TRUE(store->writeKeptEnds().ok());
    EXPECT_EQ(storedSessions()[0].endReason, QString("emergencyExit"));
}

TEST_F(KeptSessionEndTest, AnUnreadableKeptEndsFileIsReportedAndRemoved)
{
    {
        QFile file(keptPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A JSON document cut off inside an unterminated array.
        file.write("{\"sessionEnds\": [");
    }
    // The new store reads the broken file, starts with nothing kept, logs the file as unreadable
    // and deletes it.
    relaunch();
    EXPECT_FALSE(store->hasKeptEnds());
    EXPECT_TRUE(log.contains("Ignored unreadable kept session ends — file=" + keptPath()));
    EXPECT_FALSE(QFileInfo::exists(keptPath()));
}
