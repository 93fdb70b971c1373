// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ModelContainer.h"

#include "LogCapture.h"
#include "core/TextFormat.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Fixed UTC reference time; each helper session starts a whole number of minutes after it, so
// ordering by startedAt is known in advance.
const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Builds a record with a fresh random id that starts minutesAfterStart minutes after start, so 30
// gives 09:30 UTC. It passes 900 and two empty lists to FocusSession::make. isActive is set after
// make, which lets callers build closed records such as "closed" below.
std::shared_ptr<FocusSession> session(const QString& goal, int minutesAfterStart, bool active = true)
{
    auto record = std::make_shared<FocusSession>(
        FocusSession::make(QUuid::createUuid(), start.addSecs(60 * minutesAfterStart), 900, goal, {}, {}));
    record->isActive = active;
    return record;
}

class ModelContextTest : public ::testing::Test {
protected:
    // Each test gets its own container over a file in a new temporary folder. The ASSERT stops the
    // test before its body can run against a null container.
    void SetUp() override
    {
        container = open();
        ASSERT_TRUE(container);
    }

    // Each call opens another ModelContainer on the same file. It returns null instead of failing,
    // so callers can assert for themselves; the result is moved from so its owning pointer can be
    // taken out.
    std::unique_ptr<ModelContainer> open()
    {
        auto opened = ModelContainer::open(dir.filePath("VeskData.store"));
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    // The tests work through the main context of the container built in SetUp.
    ModelContext& context() { return container->mainContext(); }

    // What a fresh connection finds on disk.
    std::vector<std::shared_ptr<FocusSession>> storedSessions()
    {
        // The reader is a new container each call and is dropped on return, so pending changes in
        // the context under test are never visible through it.
        auto reader = open();
        auto fetched = reader->mainContext().fetch<FocusSession>();
        EXPECT_TRUE(fetched.ok());
        // If the fetch fails, the EXPECT records it and an empty list comes back, so the size
        // checks that follow still run.
        return fetched.ok() ? fetched.value() : std::vector<std::shared_ptr<FocusSession>>{};
    }

    // Members are destroyed in reverse order, so the container closes before the temporary folder
    // holding its file is deleted.
    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container;
};

} // namespace

TEST_F(ModelContextTest, ARowIsOneSharedRecordWithinAContext)
{
    context().insert(session("a", 0));
    // The record is saved before it is fetched, so it has a row and the persistent identifier
    // below can be checked.
    ASSERT_TRUE(context().save().ok());
    auto first = context().fetch<FocusSession>();
    auto second = context().fetch<FocusSession>();
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_EQ(first.value().size(), 1u);
    // This compares pointers, not values: two fetches in one context hand back the very same
    // shared record.
    EXPECT_EQ(first.value()[0], second.value()[0]);
    EXPECT_TRUE(context().persistentIdentifier(first.value()[0]).has_value());

    // Another context over the same file holds its own record object.
    auto other = open();
    auto elsewhere = other->mainContext().fetch<FocusSession>();
    ASSERT_TRUE(elsewhere.ok());
    // The same row read through a second container yields a different object, so each context
    // keeps its own identity map.
    EXPECT_NE(elsewhere.value()[0], first.value()[0]);
}

TEST_F(ModelContextTest, FetchFiltersSortsAndLimitsIncludingUnsavedRecords)
{
    context().insert(session("late", 30));
    // One saved row is active at 09:30 and one is closed at 09:05.
    context().insert(session("closed", 5, false));
    ASSERT_TRUE(context().save().ok());
    context().insert(session("early", 1)); // not saved yet

    // The predicate drops "closed". The sort then puts "early" (09:01) before "late" (09:30), even
    // though "early" was inserted later and is still unsaved.
    auto active = context().fetch<FocusSession>({
        .predicate = [](const FocusSession& s) { return s.isActive; },
        .sortBefore = [](const FocusSession& a, const FocusSession& b) { return a.startedAt < b.startedAt; },
    });
    ASSERT_TRUE(active.ok());
    ASSERT_EQ(active.value().size(), 2u);
    EXPECT_EQ(active.value()[0]->goalText, QString("early"));
    EXPECT_EQ(active.value()[1]->goalText, QString("late"));

    // There is no predicate here, so all three records count, and the one record the limit keeps
    // is "late", the first row inserted.
    auto limited = context().fetch<FocusSession>({.fetchLimit = 1});
    ASSERT_TRUE(limited.ok());
    ASSERT_EQ(limited.value().size(), 1u);
    EXPECT_EQ(limited.value()[0]->goalText, QString("late")); // the store's order, unsaved records last
}

TEST_F(ModelContextTest, ListsKeepTheirOrderAndDuplicates)
{
    auto record = session("lists", 0);
    // The list holds a repeated entry, an empty string, a non-ASCII letter and embedded quotes, so
    // the stored form must keep order, duplicates and these characters exactly.
    record->allowedAppBundleIDs = {"b", "a", "b", "", "ü \"quoted\""};
    // An empty list must come back empty, not missing.
    record->allAllowedAppBundleIDs = {};
    context().insert(record);
    ASSERT_TRUE(context().save().ok());
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->allowedAppBundleIDs, (QStringList{"b", "a", "b", "", "ü \"quoted\""}));
    EXPECT_TRUE(stored[0]->allAllowedAppBundleIDs.isEmpty());
}

TEST_F(ModelContextTest, AFailedSaveKeepsChangesPendingForTheNextSave)
{
    auto record = session("goal", 0);
    context().insert(record);
    ASSERT_TRUE(context().save().ok());
    // After a successful save, nothing is pending.
    EXPECT_FALSE(context().hasChanges());

    // failSaves is captured by reference, so the same injector can be switched off later without
    // installing a new one.
    bool failSaves = true;
    // The injector is asked before each operation; here only saves get an error, so the fetches
    // below still work.
    context().setFaultInjector([&](StoreOperation operation) -> std::optional<StoreError> {
        if (operation == StoreOperation::save && failSaves)
            return StoreError{"disk full"};
        return std::nullopt;
    });
    QStringList reportedFailures;
    // The handler receives the same error that the failed save returns.
    context().setSaveFailureHandler([&](const StoreError& error) { reportedFailures.append(error.description); });
    // Two kinds of pending change: an edit to a saved record and a new insert.
    record->goalNote = "changed";
    auto added = session("added", 2);
    context().insert(added);
    const StoreResult<> failed = context().save();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description, "disk full");
    EXPECT_EQ(reportedFailures, QStringList{"disk full"});
    EXPECT_TRUE(context().hasChanges());
    // Each storedSessions call opens a new container without the injector, so it shows the file as
    // the first save left it: one row, no note.
    EXPECT_EQ(storedSessions().size(), 1u);
    EXPECT_EQ(storedSessions()[0]->goalNote, std::nullopt);
    // The context still shows its own pending state.
    EXPECT_EQ(context().fetch<FocusSession>().value().size(), 2u);

    // The same pending edit and insert go out on the next save once the flag is off.
    failSaves = false;
    ASSERT_TRUE(context().save().ok());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(reportedFailures.size(), 1) << "a save that works reports nothing";
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 2u);
    // stored[0] is the edited first record and stored[1] the added one, in insertion order.
    EXPECT_EQ(stored[0]->goalNote, QString("changed"));
    EXPECT_EQ(stored[1]->goalText, QString("added"));
    // Saving again writes nothing new: still two rows.
    ASSERT_TRUE(context().save().ok());
    EXPECT_EQ(storedSessions().size(), 2u);
}

TEST_F(ModelContextTest, AFailingStatementRollsBackTheWholeSave)
{
    context().insert(session("first", 0));
    // Its goal text "second" is what the trigger below matches.
    auto broken = std::make_shared<FocusSession>(*session("second", 1));
    context().insert(broken);
    // Make the second insert fail inside SQLite itself.
    QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "trigger-writer");
    raw.setDatabaseName(dir.filePath("VeskData.store"));
    ASSERT_TRUE(raw.open());
    // RAISE(ABORT) makes SQLite reject only the row whose goalText is 'second', with the message
    // 'refused'.
    QSqlQuery(raw).exec("CREATE TRIGGER refuse BEFORE INSERT ON FocusSession WHEN NEW.goalText = 'second' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const StoreResult<> failed = context().save();
    ASSERT_FALSE(failed.ok());
    // SQLite's message is passed through into the error description.
    EXPECT_TRUE(failed.error().description.contains("refused")) << failed.error().description.toStdString();
    // The "first" row, inserted in the same save before the refused one, is not in the file
    // either.
    EXPECT_TRUE(storedSessions().empty());

    // Qt's removeDatabase needs every handle to the connection released, hence the reset of raw
    // before it.
    QSqlQuery(raw).exec("DROP TRIGGER refuse");
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("trigger-writer");
    // Both records stayed pending after the rolled-back save and are written now.
    ASSERT_TRUE(context().save().ok());
    EXPECT_EQ(storedSessions().size(), 2u);
}

TEST_F(ModelContextTest, FetchFailuresAreReported)
{
    // Only fetches are refused; the injected error comes back from fetch unchanged.
    context().setFaultInjector([](StoreOperation operation) -> std::optional<StoreError> {
        if (operation == StoreOperation::fetch)
            return StoreError{"unreadable"};
        return std::nullopt;
    });
    auto fetched = context().fetch<FocusSession>();
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error().description, "unreadable");
}

TEST_F(ModelContextTest, AnUnreadableRowIsSkippedWithAWarningNamingItAndTheOthersAreRead)
{
    // Each case damages one column of row pk 1 through raw SQL. storedID is the id text the
    // warning should name, or null when the id column is left intact and the record's real id is
    // expected.
    struct Corruption {
        const char* name;
        const char* assignment;
        const char* storedID;
    };
    const std::vector<Corruption> corruptions{
        {"an invalid identifier", "id = 'not-a-uuid'", "not-a-uuid"},
        {"no identifier", "id = NULL", "NULL"},
        {"no list", "allowedAppBundleIDs = NULL", nullptr},
        {"an unknown answer", "goalStatus = 'maybe'", nullptr},
        {"an unreadable date", "startedAt = 'yesterday'", nullptr},
    };
    for (const Corruption& corruption : corruptions) {
        // Each case has its own folder and store, so one damaged file cannot affect the next case.
        QTemporaryDir folder;
        const QString path = folder.filePath("VeskData.store");
        auto writer = ModelContainer::open(path).value();
        auto damaged = session("damaged", 0);
        auto intact = session("intact", 1);
        writer->mainContext().insert(damaged);
        writer->mainContext().insert(intact);
        ASSERT_TRUE(writer->mainContext().save().ok());
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "corrupter");
            raw.setDatabaseName(path);
            ASSERT_TRUE(raw.open());
            // pk 1 is the row of "damaged", the first record inserted.
            ASSERT_TRUE(QSqlQuery(raw).exec(
                QStringLiteral("UPDATE FocusSession SET %1 WHERE pk = 1").arg(corruption.assignment)));
        }
        QSqlDatabase::removeDatabase("corrupter");

        // The capture starts after the writer's save and the damage, so the single warning
        // expected below comes from the reader.
        test::LogCapture log;
        auto reader = ModelContainer::open(path).value();
        // The fetch as a whole succeeds: the damaged row is dropped and the intact one is read.
        auto fetched = reader->mainContext().fetch<FocusSession>();
        ASSERT_TRUE(fetched.ok()) << corruption.name;
        ASSERT_EQ(fetched.value().size(), 1u) << corruption.name;
        EXPECT_EQ(fetched.value()[0]->goalText, QString("intact")) << corruption.name;

        // For the id cases the warning shows the raw stored text ('not-a-uuid' or NULL); otherwise
        // it shows the damaged record's own id formatted by uuidText.
        const QString id = corruption.storedID ? QString(corruption.storedID) : uuidText(damaged->id);
        const QStringList warnings = log.messages("ModelContext");
        // The warning text is fixed up to "reason=", and the reason itself is not checked.
        ASSERT_EQ(warnings.size(), 1) << corruption.name;
        EXPECT_TRUE(warnings[0].startsWith(
            QStringLiteral("Skipped an unreadable FocusSession record — id=%1, pk=1, reason=").arg(id)))
            << warnings[0].toStdString();
        // Once per row: fetching again does not repeat the warning.
        ASSERT_TRUE(reader->mainContext().fetch<FocusSession>().ok());
        EXPECT_EQ(log.messages("ModelContext").size(), 1) << corruption.name;

        // Saving leaves the damaged row as it is: still there, still unreadable.
        fetched.value()[0]->isActive = false;
        ASSERT_TRUE(reader->mainContext().save().ok());
        // A new capture for the third container: its fetch warns once more, which shows the bad
        // row is still in the file.
        test::LogCapture again;
        auto third = ModelContainer::open(path).value();
        EXPECT_EQ(third->mainContext().fetch<FocusSession>().value().size(), 1u);
        EXPECT_EQ(again.messages("ModelContext").size(), 1) << corruption.name;
    }
}
