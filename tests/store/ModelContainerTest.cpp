// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ModelContainer.h"
#include "store/MakeModelContainer.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace vesk;

namespace {

// Tests ModelContainer, a store in a SQLite file. Opening creates missing folders and the schema,
// records the schema version in user_version, and keeps existing data when reopened. Files it
// cannot use are refused and left byte-for-byte unchanged. makeModelContainer wraps opening for
// start-up: on success it logs that the store is ready; on failure it writes the reason to
// standard error, logs it as critical, and calls an exit callback with status 1. Helpers read
// user_version over a separate Qt SQL connection, run the sqlite3 command-line tool, and capture
// standard error into a file.
const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

class ModelContainerTest : public ::testing::Test {
protected:
    QString storePath() const { return dir.filePath(ModelContainer::storeFileName); }

    std::unique_ptr<ModelContainer> openStore()
    {
        auto opened = ModelContainer::open(storePath());
        // EXPECT is used here rather than ASSERT, because gtest's ASSERT macros only work in
        // functions returning void.
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().description.toStdString());
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    int userVersion()
    {
        int version = -1;
        {
            // A separately named connection, so the container's own connections are not touched.
            QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "user-version-reader");
            reader.setDatabaseName(storePath());
            EXPECT_TRUE(reader.open());
            QSqlQuery query("PRAGMA user_version", reader);
            if (query.next())
                version = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("user-version-reader");
        return version;
    }

    QTemporaryDir dir;
};

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    // An unreadable path, such as a folder, gives an empty array. Comparing before and after
    // therefore still works for such paths.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString runSqlite(const QString& path, const QString& sql)
{
    QProcess sqlite;
    // sqlite3 takes the database path and one SQL string, and creates the file if it does not
    // exist yet.
    sqlite.start("sqlite3", {path, sql});
    // Waits up to 10 seconds. A failure returns the tool's error text, which then fails the
    // comparison with a readable message.
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
        return "sqlite3 failed: " + QString::fromUtf8(sqlite.readAllStandardError());
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

// Runs `work` with standard error redirected into a file, and returns what was written.
template <typename Work>
QString capturedStandardError(const QString& file, Work work)
{
    // Flushing first keeps output buffered earlier from landing in the file.
    std::fflush(stderr);
    // The original descriptor is kept so that standard error can be restored afterwards.
    const int saved = dup(fileno(stderr));
    FILE* target = std::fopen(file.toLocal8Bit().constData(), "w");
    dup2(fileno(target), fileno(stderr));
    work();
    // Flushed again so everything the work wrote reaches the file before the redirect is undone.
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    // The file is closed before it is read back, so all written bytes are in it.
    std::fclose(target);
    QFile written(file);
    written.open(QIODevice::ReadOnly);
    return QString::fromUtf8(written.readAll());
}

} // namespace

TEST_F(ModelContainerTest, DefaultStoreFileLiesDirectlyInTheAppDataFolder)
{
    const QString path = ModelContainer::defaultStorePath();
    EXPECT_TRUE(path.endsWith("/VeskData.store"));
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath());
}

TEST_F(ModelContainerTest, CreatesTheSchemaOnceAndRecordsItsVersion)
{
    // None of these folders exist yet; open must create them along with the file.
    const QString nested = dir.filePath("not/yet/there/VeskData.store");
    {
        // The scope closes this container before the store is reopened below.
        auto opened = ModelContainer::open(nested);
        ASSERT_TRUE(opened.ok()) << opened.error().description.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(nested));

    {
        auto container = openStore();
        ASSERT_TRUE(container);
        // The fields follow the table's column order: app list, goal, update time.
        container->mainContext().insert(std::make_shared<CurrentAllowlist>(CurrentAllowlist{{"a"}, {}, start}));
        ASSERT_TRUE(container->mainContext().save().ok());
    }
    // Read after the container is gone, through its own connection.
    EXPECT_EQ(userVersion(), ModelContainer::schemaUserVersion);
    EXPECT_EQ(ModelContainer::schemaVersion(), "1.0.0");

    // Opening again keeps what is stored.
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    auto fetched = reopened->mainContext().fetch<CurrentAllowlist>();
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched.value().size(), 1u);
    EXPECT_EQ(fetched.value()[0]->appBundleIDs, QStringList{"a"});
}

TEST_F(ModelContainerTest, TheSqliteToolSeesThreeTablesWithReadableColumns)
{
    {
        auto container = openStore();
        ASSERT_TRUE(container);
        // A fixed id makes the expected row text exact. It is given with braces in lowercase and
        // stored without braces in uppercase.
        FocusSession session = FocusSession::make(QUuid("{0f8c3b9a-1111-4222-8333-944455556666}"), start, 1800,
                                                  QString("Write"), {"com.example.notes", "com.example.notes"}, {"x"});
        session.goalStatus = GoalStatus::done;
        container->mainContext().insert(std::make_shared<FocusSession>(session));
        ASSERT_TRUE(container->mainContext().save().ok());
    }
    // Skipped only after the store was written, since the checks below need the sqlite3 tool.
    if (QStandardPaths::findExecutable("sqlite3").isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed";

    // .tables prints the names separated by whitespace, in alphabetical order.
    EXPECT_EQ(runSqlite(storePath(), ".tables").split(QRegularExpression("\\s+")),
              (QStringList{"AllowlistPreset", "CurrentAllowlist", "FocusSession"}));
    // Each table starts with the integer key pk, followed by the record's columns in columns()
    // order.
    EXPECT_EQ(runSqlite(storePath(), "SELECT name FROM pragma_table_info('FocusSession')").split('\n'),
              (QStringList{"pk", "id", "startedAt", "endedAt", "durationSeconds", "allowedAppBundleIDs",
                           "allAllowedAppBundleIDs", "isActive", "endReason", "goalText", "goalStatus", "veskHelpful",
                           "goalNote", "goalAnsweredAt"}));
    EXPECT_EQ(runSqlite(storePath(), "SELECT name FROM pragma_table_info('AllowlistPreset')").split('\n'),
              (QStringList{"pk", "id", "name", "appBundleIDs", "createdAt"}));
    EXPECT_EQ(runSqlite(storePath(), "SELECT name FROM pragma_table_info('CurrentAllowlist')").split('\n'),
              (QStringList{"pk", "appBundleIDs", "goalText", "updatedAt"}));
    // sqlite3 separates fields with "|". The boolean is stored as 1, milliseconds are always
    // written, and the missing end time is NULL.
    EXPECT_EQ(
        runSqlite(storePath(), "SELECT id, startedAt, durationSeconds, allowedAppBundleIDs, isActive, goalText, "
                               "goalStatus, endedAt IS NULL FROM FocusSession"),
        R"(0F8C3B9A-1111-4222-8333-944455556666|2026-01-05T09:00:00.000Z|1800|["com.example.notes","com.example.notes"]|1|Write|done|1)");
    EXPECT_EQ(runSqlite(storePath(), "PRAGMA user_version"), "10000");
}

TEST_F(ModelContainerTest, SeveralContainersOverOneFileCoexist)
{
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    first->mainContext().insert(std::make_shared<CurrentAllowlist>(CurrentAllowlist{{"a"}, {}, start}));
    ASSERT_TRUE(first->mainContext().save().ok());
    // The second container sees the first one's save without being reopened.
    auto seen = second->mainContext().fetch<CurrentAllowlist>();
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen.value().size(), 1u);
    // Destroying one container must not close or break the connection the other uses.
    first.reset();
    // The other connection still works after one container is gone.
    EXPECT_TRUE(second->mainContext().fetch<FocusSession>().ok());
}

TEST_F(ModelContainerTest, RefusesFilesItCannotOpenAndLeavesThemAlone)
{
    struct Case {
        const char* name;
        std::function<QString()> prepare; // returns the path to open
    };
    const std::vector<Case> cases{
        {"not a database",
         [&] {
             QFile file(dir.filePath("garbage.store"));
             file.open(QIODevice::WriteOnly);
             // 4096 bytes of 'x' carry no SQLite header.
             file.write(QByteArray(4096, 'x'));
             return file.fileName();
         }},
        {"a folder",
         [&] {
             // A folder with the store's name cannot be opened as a file.
             QDir(dir.path()).mkpath("folder.store");
             return dir.filePath("folder.store");
         }},
        {"written by a newer version",
         [&] {
             const QString path = dir.filePath("newer.store");
             // A user_version above the current one marks a store from a newer schema, which is
             // refused rather than downgraded.
             runSqlite(path, "CREATE TABLE FocusSession (pk INTEGER PRIMARY KEY); PRAGMA user_version = 20000;");
             return path;
         }},
        {"a table of another shape at the current version",
         [&] {
             const QString path = dir.filePath("reshaped.store");
             // The version matches, but FocusSession has only three of its columns.
             runSqlite(path, "CREATE TABLE FocusSession (pk INTEGER PRIMARY KEY, id TEXT, startedAt TEXT); "
                             "CREATE TABLE AllowlistPreset (pk INTEGER PRIMARY KEY); "
                             "CREATE TABLE CurrentAllowlist (pk INTEGER PRIMARY KEY); PRAGMA user_version = 10000;");
             return path;
         }},
        {"a table missing at the current version",
         [&] {
             const QString path = dir.filePath("missing.store");
             {
                 // A complete store is created and closed first, so only the dropped table is
                 // missing afterwards.
                 auto complete = ModelContainer::open(path);
             }
             runSqlite(path, "DROP TABLE AllowlistPreset;");
             return path;
         }},
        {"a table of another shape without a version",
         [&] {
             const QString path = dir.filePath("foreign.store");
             // Without a version the file would look new, yet an existing table of foreign shape
             // must still stop the open.
             runSqlite(path, "CREATE TABLE CurrentAllowlist (pk INTEGER PRIMARY KEY, owner TEXT, balance INTEGER);");
             return path;
         }},
    };
    for (const Case& c : cases) {
        const QString path = c.prepare();
        const QByteArray before = fileContents(path);
        auto opened = ModelContainer::open(path);
        EXPECT_FALSE(opened.ok()) << c.name;
        if (!opened.ok()) {
            EXPECT_FALSE(opened.error().description.isEmpty()) << c.name;
        }
        // A refused open must not write anything: no schema, no version change.
        EXPECT_EQ(fileContents(path), before) << c.name;
    }
    // Opened again to check the message text: for the mismatched table it lists the expected "name
    // TYPE" columns, then the ones found.
    const auto reshaped = ModelContainer::open(dir.filePath("reshaped.store"));
    ASSERT_FALSE(reshaped.ok());
    EXPECT_EQ(reshaped.error().description,
              "The store's table FocusSession does not match this version of Vesk — expected=pk INTEGER, id TEXT, "
              "startedAt TEXT, endedAt TEXT, durationSeconds INTEGER, allowedAppBundleIDs TEXT, "
              "allAllowedAppBundleIDs TEXT, isActive INTEGER, endReason TEXT, goalText TEXT, goalStatus TEXT, "
              "veskHelpful TEXT, goalNote TEXT, goalAnsweredAt TEXT, found=pk INTEGER, id TEXT, startedAt TEXT");
    const auto missing = ModelContainer::open(dir.filePath("missing.store"));
    ASSERT_FALSE(missing.ok());
    // When a table is absent, "found" reads "no table" instead of a column list.
    EXPECT_TRUE(missing.error().description.endsWith("found=no table")) << missing.error().description.toStdString();
}

TEST_F(ModelContainerTest, StartUpEndsTheProcessWhenTheStoreCannotBeOpened)
{
    QFile garbage(storePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    test::LogCapture log;
    std::vector<int> exits;
    std::unique_ptr<ModelContainer> container;
    const QString errorOutput = capturedStandardError(dir.filePath("stderr.txt"), [&] {
        // The callback records the exit status instead of ending the test process.
        container = makeModelContainer(storePath(), [&](int status) { exits.push_back(status); });
    });
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(errorOutput.startsWith("Could not create ModelContainer: ")) << errorOutput.toStdString();
    // The reason is the part of the standard error line after the prefix. The log entry below must
    // carry the same text.
    const QString reason = errorOutput.trimmed().mid(QString("Could not create ModelContainer: ").size());
    EXPECT_FALSE(reason.isEmpty());
    std::vector<test::LogCapture::Entry> appLog;
    for (const auto& entry : log.entries()) {
        // Only entries of the VeskApp component count, so log lines from the store itself do not
        // affect the check.
        if (entry.component == "VeskApp")
            appLog.push_back(entry);
    }
    ASSERT_EQ(appLog.size(), 1u);
    EXPECT_EQ(appLog[0].type, QtCriticalMsg);
    EXPECT_EQ(appLog[0].message, "Could not create ModelContainer at " + storePath() + ": " + reason);
}

TEST_F(ModelContainerTest, StartUpOpensTheStoreWithoutExiting)
{
    test::LogCapture log;
    bool exited = false;
    // On success the exit callback is never called and exactly one ready line is logged.
    auto container = makeModelContainer(storePath(), [&](int) { exited = true; });
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(exited);
    EXPECT_EQ(log.messages("VeskApp"), QStringList{"ModelContainer ready at " + storePath()});
    // The container reports the absolute form of the path it was given.
    EXPECT_EQ(container->path(), QFileInfo(storePath()).absoluteFilePath());
}

TEST_F(ModelContainerTest, StartUpFailureExitsWithStatusOneAndAClearMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying process runs this test afresh, so the store path must not
    // depend on the fixture's temporary folder: both processes share the log folder.
    const QDir logs(qEnvironmentVariable("VESK_LOGS_DIR"));
    const QString unopenable = logs.filePath("unopenable-VeskData.store");
    QFile garbage(unopenable);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    // exitProcess really ends the child process. EXPECT_EXIT checks that the exit status is 1 and
    // that standard error matches the pattern.
    EXPECT_EXIT(makeModelContainer(unopenable, exitProcess), ::testing::ExitedWithCode(1),
                "Could not create ModelContainer: .+");

    // It wrote its reason into its log file before it ended.
    bool logged = false;
    // Any log file in the shared folder may hold the child's line, so all of them are searched for
    // the ERROR entry.
    for (const QString& name : logs.entryList({"vesk-log-*.md"}, QDir::Files)) {
        const QString contents = QString::fromUtf8(fileContents(logs.filePath(name)));
        logged =
            logged || contents.contains("| ERROR | VeskApp | Could not create ModelContainer at " + unopenable + ": ");
    }
    EXPECT_TRUE(logged);
}
