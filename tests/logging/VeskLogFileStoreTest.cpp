// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogFileStore.h"

#include "InLetters.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>
#include <unistd.h>

using namespace vesk;
using vesk::test::LogCapture;

namespace {

// A clock the test sets; read on the log queue.
class TestClock final : public Clock {
public:
    // Time is held as milliseconds since the epoch and always handed out in UTC.
    explicit TestClock(QDateTime start) : msecs_(start.toMSecsSinceEpoch()) { }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecs_, Qt::UTC); }
    void advance(qint64 msecs) { msecs_ += msecs; }
    void set(const QDateTime& date) { msecs_ = date.toMSecsSinceEpoch(); }

private:
    // Atomic because the test thread writes the value, directly or through queued tasks, while the
    // store reads it on its queue's thread.
    std::atomic<qint64> msecs_;
};

// Every test clock begins here. The launch file's name, kFirstName, is the store's name for a file
// created at this instant.
const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QString kFirstName = QStringLiteral("vesk-log-2026-01-05_09-00-00.md");

using vesk::test::inLetters;

// Returns an empty string when the file cannot be opened, so a missing file compares like an empty
// one.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lists only the names that match the store's log file pattern, sorted by name, so any other files
// in the folder are left out.
QStringList logFiles(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("vesk-log-*.md")}, QDir::Files, QDir::Name);
}

// Builds the eight header lines that begin every log file: title, blank, three fields, blank,
// table head and rule. Tests skip them by starting at index 8, and the reason field sits at index
// 3.
QString headerText(const QString& createdAt, const QString& reason, const QString& directory)
{
    return QStringLiteral("# VESK Debug Log\n\n- createdAt: %1\n- reason: %2\n- logDirectory: %3\n\n"
                          "| timestamp | level | component | message |\n| --- | --- | --- | --- |\n")
        .arg(createdAt, reason, directory);
}

// Each test gets a fresh temporary root, a message capture and a clock at kStart. The store reads
// environment through a lambda every time it resolves a folder, so a test can change it after the
// store exists and later resolutions see the change.
class VeskLogFileStoreTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

    // A path that can never become a directory: it lies under a regular file.
    QString blockedPath(const QString& name)
    {
        // The blocker is an empty regular file. Creating any directory below it fails with "not a
        // directory".
        const QString blocker = path(QStringLiteral("blocker-") + name);
        QFile file(blocker);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return blocker + QStringLiteral("/logs");
    }

    std::unique_ptr<VeskLogFileStore> makeStore(VeskLogFileStore::Limits limits = {})
    {
        // The store gets the environment supplier, the shared test clock, UTC for its timestamps
        // and the given size limits.
        return std::make_unique<VeskLogFileStore>([this] { return environment; }, clock, QTimeZone::utc(), limits);
    }

    // Queues a row at `at` ms after the start, as the log queue reads the clock.
    void writeAt(VeskLogFileStore& store, qint64 at, const QString& message,
                 const QString& component = QStringLiteral("X11Workspace"), VeskLogLevel level = VeskLogLevel::debug)
    {
        // The clock is set by a task on the store's own queue, so the change takes effect just
        // before the write queued after it runs. Each row therefore gets the intended time even
        // though writes run later.
        store.queue().async([this, at] { clock->set(kStart.addMSecs(at)); });
        store.enqueueWrite(level, component, message);
    }

    // The rows of the current file, without the header; the queue's work so
    // far done, held repeats left held.
    QStringList rows(VeskLogFileStore& store)
    {
        // An empty sync task waits for everything queued before it. Unlike drain, it does not
        // flush held repeat counts.
        store.queue().sync([] {});
        QStringList lines = readFile(store.currentLogURL().toLocalFile()).split(QLatin1Char('\n'));
        // The file ends with a newline, so the split leaves an empty last item; it is removed
        // here, then the 8 header lines are skipped.
        lines.removeLast();
        return lines.mid(8);
    }

    QStringList reports() const
    {
        // Takes the messages of the default category and strips the store's prefix, so tests
        // compare the bare text.
        QStringList texts = capture.defaultCategoryMessages();
        for (QString& text : texts)
            text.remove(QStringLiteral("[VeskLogFileStore] "));
        return texts;
    }

    QTemporaryDir root;
    LogCapture capture;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(kStart);
    // Fields in order: the logs directory under the root, no project root, the root itself as the
    // working directory, and no application support folder.
    VeskLogFileStore::Environment environment{path(QStringLiteral("logs")), {}, path(QString()), {}};
};

TEST_F(VeskLogFileStoreTest, StartsTheLaunchFileWithHeaderAndAppendsRows)
{
    const QString logs = path(QStringLiteral("nested/logs"));
    environment.logsDirectory = logs;
    auto store = makeStore();
    EXPECT_EQ(store->currentLogURL(), QUrl::fromLocalFile(logs + QLatin1Char('/') + kFirstName));

    // Rows are stamped with the clock at write time, 1.234 s after the start, while the header
    // keeps the file's creation time.
    clock->advance(1234);
    store->enqueueWrite(VeskLogLevel::debug, QStringLiteral("AppDelegate"), QStringLiteral("Launched — pid=42"));
    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("B"), QStringLiteral("two"));
    store->enqueueWrite(VeskLogLevel::warning, QStringLiteral("C"), QStringLiteral("three"));
    store->enqueueWrite(VeskLogLevel::error, QStringLiteral("D"), QStringLiteral("four"));
    store->drain();

    EXPECT_EQ(readFile(logs + QLatin1Char('/') + kFirstName),
              headerText(QStringLiteral("2026-01-05T09:00:00.000Z"), QStringLiteral("app-launch"), logs)
                  + QStringLiteral("| 2026-01-05T09:00:01.234Z | DEBUG | AppDelegate | Launched — pid=42 |\n"
                                   "| 2026-01-05T09:00:01.234Z | INFO | B | two |\n"
                                   "| 2026-01-05T09:00:01.234Z | WARNING | C | three |\n"
                                   "| 2026-01-05T09:00:01.234Z | ERROR | D | four |\n"));
    // Exactly two reports: where the folder came from, then the file that was created.
    EXPECT_EQ(reports(), (QStringList{QStringLiteral("Log directory resolved: %1 (source=env:VESK_LOGS_DIR)").arg(logs),
                                      QStringLiteral("Log file created: %1/%2").arg(logs, kFirstName)}));
}

TEST_F(VeskLogFileStoreTest, EscapesBarsAndLineBreaksInComponentAndMessage)
{
    // A bar becomes \| and each CR, LF or CRLF becomes one <br>. So CRLF counts once, while LF
    // followed by CR counts twice. HTML and markdown characters are kept as they are.
    const struct {
        QString component;
        QString message;
        QString row;
    } cases[] = {
        {"C", "a|b\r\nc", "| C | a\\|b<br>c |"},
        {"C", "lone\rcr and lone\nlf", "| C | lone<br>cr and lone<br>lf |"},
        {"C", "\n\r", "| C | <br><br> |"},
        {"C", "\r\n\r\n", "| C | <br><br> |"},
        {"Pipe|Name", "ok", "| Pipe\\|Name | ok |"},
        {"Multi\nLine", "<b>*not* markdown-escaped*</b>", "| Multi<br>Line | <b>*not* markdown-escaped*</b> |"},
    };
    auto store = makeStore();
    for (const auto& c : cases)
        store->enqueueWrite(VeskLogLevel::info, c.component, c.message);
    store->drain();

    const QStringList lines = readFile(store->currentLogURL().toLocalFile()).split(QLatin1Char('\n'));
    // The header lines, one line per case, and the empty item after the final newline.
    ASSERT_EQ(lines.size(), 8 + int(std::size(cases)) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[8 + int(i)], QStringLiteral("| 2026-01-05T09:00:00.000Z | INFO ") + cases[i].row)
            << cases[i].message.toStdString();
}

TEST_F(VeskLogFileStoreTest, SessionStartMarkersAreRowsOfTheCurrentFile)
{
    auto store = makeStore();
    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("before"));
    // Session markers are INFO rows of the store's own component in the current file. No new file
    // is started, as the single file listed below shows.
    store->logSessionStart(0, {});
    // The row lists the app names sorted case-sensitively, so com.Mid comes before com.alpha, and
    // the bar in a name is escaped.
    store->logSessionStart(1800,
                           {QStringLiteral("com.zeta"), QStringLiteral("com.alpha|x"), QStringLiteral("com.Mid")});

    const QString logs = path(QStringLiteral("logs"));
    EXPECT_EQ(logFiles(logs), QStringList{kFirstName});
    const QString content = readFile(logs + QLatin1Char('/') + kFirstName);
    EXPECT_TRUE(content.endsWith(QStringLiteral(
        "| A | before |\n"
        "| 2026-01-05T09:00:00.000Z | INFO | VeskLogFileStore | === SESSION START === duration=0s, allowedApps=[] |\n"
        "| 2026-01-05T09:00:00.000Z | INFO | VeskLogFileStore | === SESSION START === "
        "duration=1800s, allowedApps=[com.Mid, com.alpha\\|x, com.zeta] |\n")))
        << content.toStdString();
    // The marker goes only into the file and is never reported through Qt logging.
    EXPECT_FALSE(capture.contains(QStringLiteral("SESSION START")));
}

TEST_F(VeskLogFileStoreTest, ResolvesTheLogDirectoryInOrder)
{
    // usable: a path that can be created; empty: left unset; blocked: a path below a regular file,
    // so it can never be created.
    enum class Setup { usable, empty, blocked };
    const struct {
        const char* name;
        Setup logsDir;
        Setup projectRoot;
        int projectDepth; // levels of the working directory below a project folder; -1: none
        bool appSupport;
        const char* expectedRelative; // under the temp root; nullptr: none usable
        const char* source;
        QStringList errors; // "%L" the blocked VESK_LOGS_DIR value, "%P" the blocked project candidate
    } cases[] = {
        {"logs dir first", Setup::usable, Setup::usable, 0, true, "logs", "env:VESK_LOGS_DIR", {}},
        {"empty logs dir is ignored silently",
         Setup::empty,
         Setup::usable,
         0,
         true,
         "root/docs/LOGS",
         "env:VESK_PROJECT_ROOT",
         {}},
        {"blocked logs dir falls through",
         Setup::blocked,
         Setup::usable,
         -1,
         true,
         "root/docs/LOGS",
         "env:VESK_PROJECT_ROOT",
         {"VESK_LOGS_DIR not writable: %L"}},
        {"project folder seven levels up",
         Setup::blocked,
         Setup::blocked,
         7,
         true,
         "project/docs/LOGS",
         "cwd-traversal",
         {"VESK_LOGS_DIR not writable: %L", "VESK_PROJECT_ROOT/docs/LOGS not writable: %P"}},
        {"project folder eight levels up is out of reach",
         Setup::empty,
         Setup::empty,
         8,
         true,
         "support/VESK/LOGS",
         "application-support",
         {}},
        {"nothing but the app data folder",
         Setup::empty,
         Setup::empty,
         -1,
         true,
         "support/VESK/LOGS",
         "application-support",
         {}},
        {"nothing usable",
         Setup::blocked,
         Setup::empty,
         -1,
         false,
         nullptr,
         nullptr,
         {"VESK_LOGS_DIR not writable: %L",
          "FATAL: Could not resolve ANY writable logs directory — all log entries will be lost",
          "rotateLogFileLocked FAILED — no writable logs directory for reason=app-launch"}},
    };

    // Candidates are tried in this order: VESK_LOGS_DIR, VESK_PROJECT_ROOT/docs/LOGS, a project
    // folder found by walking up from the working directory, then VESK/LOGS in the application
    // support folder. The cases show that a project folder seven levels up is found and one eight
    // levels up is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseRoot;
        const auto under = [&](const QString& relative) { return caseRoot.path() + QLatin1Char('/') + relative; };
        auto blocked = [&](const QString& name) {
            QFile file(under(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            return under(name);
        };
        // The environment is reset for each case, and each case builds its own tree in a fresh
        // temporary folder.
        environment = {};
        if (c.logsDir == Setup::usable)
            environment.logsDirectory = under(QStringLiteral("logs"));
        if (c.logsDir == Setup::blocked)
            environment.logsDirectory = blocked(QStringLiteral("file-a")) + QStringLiteral("/logs");
        if (c.projectRoot == Setup::usable)
            environment.projectRoot = under(QStringLiteral("root"));
        if (c.projectRoot == Setup::blocked)
            environment.projectRoot = blocked(QStringLiteral("file-b"));
        QString workingDirectory = under(QStringLiteral("project"));
        QDir().mkpath(workingDirectory);
        // A project folder holds both marker entries made here. The working directory is nested
        // projectDepth levels below it, as d0, d1 and so on.
        if (c.projectDepth >= 0) {
            QFile(under(QStringLiteral("project/AGENTS.md"))).open(QIODevice::WriteOnly);
            QDir().mkpath(under(QStringLiteral("project/macOS_theVesk_v1.xcodeproj")));
            for (int level = 0; level < c.projectDepth; ++level)
                workingDirectory += QStringLiteral("/d%1").arg(level);
            QDir().mkpath(workingDirectory);
        }
        environment.currentDirectory = workingDirectory;
        if (c.appSupport)
            environment.applicationSupportDirectory = under(QStringLiteral("support"));

        capture.clear();
        auto store = makeStore();

        QStringList expectedErrors;
        for (QString error : c.errors) {
            error.replace(QStringLiteral("%L"), environment.logsDirectory);
            error.replace(QStringLiteral("%P"), environment.projectRoot + QStringLiteral("/docs/LOGS"));
            expectedErrors.append(error);
        }
        QStringList errors;
        for (const auto& entry : capture.entries()) {
            // Only critical messages count as errors here. Directory-creation failures are left
            // out because their wording comes from the system error, and the store's prefix is cut
            // off by its length.
            if (entry.type == QtCriticalMsg && !entry.message.contains(QStringLiteral("Failed to create directory")))
                errors.append(entry.message.mid(QStringLiteral("[VeskLogFileStore] ").size()));
        }
        EXPECT_EQ(errors, expectedErrors);
        // Whenever neither variable yields a usable folder, the working-directory walk must have
        // been reported.
        EXPECT_TRUE(reports().contains(QStringLiteral("CWD traversal starting from: ") + workingDirectory)
                    || c.logsDir == Setup::usable || c.projectRoot == Setup::usable);

        // With no usable folder there is no file URL and no resolution report.
        if (!c.expectedRelative) {
            EXPECT_TRUE(store->currentLogURL().isEmpty());
            EXPECT_FALSE(reports().filter(QStringLiteral("Log directory resolved")).size());
            continue;
        }
        const QString expected = under(QString::fromLatin1(c.expectedRelative));
        EXPECT_EQ(store->currentLogURL(), QUrl::fromLocalFile(expected + QLatin1Char('/') + kFirstName));
        // The header records the chosen folder in its logDirectory line.
        EXPECT_TRUE(readFile(expected + QLatin1Char('/') + kFirstName)
                        .contains(QStringLiteral("\n- logDirectory: ") + expected + QLatin1Char('\n')));
        EXPECT_TRUE(reports().contains(
            QStringLiteral("Log directory resolved: %1 (source=%2)").arg(expected, QString::fromLatin1(c.source))));
    }
}

TEST_F(VeskLogFileStoreTest, WalkFromTheFileSystemRootExaminesOnlyTheRoot)
{
    // Starting at / the walk has no parent to climb to. With no project there, the support folder
    // is chosen.
    environment = {{}, {}, QStringLiteral("/"), path(QStringLiteral("support"))};
    auto store = makeStore();
    EXPECT_EQ(store->currentLogURL().toLocalFile(), path(QStringLiteral("support/VESK/LOGS/")) + kFirstName);
    EXPECT_EQ(reports().first(), QStringLiteral("CWD traversal starting from: /"));
}

TEST_F(VeskLogFileStoreTest, AFolderWithAgentsFileButNoProjectFileIsNoProjectFolder)
{
    QFile(path(QStringLiteral("AGENTS.md"))).open(QIODevice::WriteOnly);
    QDir().mkpath(path(QStringLiteral("work")));
    environment = {{}, {}, path(QStringLiteral("work")), path(QStringLiteral("support"))};
    auto store = makeStore();
    EXPECT_EQ(store->currentLogURL().toLocalFile(), path(QStringLiteral("support/VESK/LOGS/")) + kFirstName);
    // The rejected folder must not get a docs folder created in it.
    EXPECT_FALSE(QDir(path(QStringLiteral("docs"))).exists());
}

TEST_F(VeskLogFileStoreTest, ProjectFolderWithUnusableLogsFolderIsReportedAndPassed)
{
    // Two nested project folders. The inner one has a regular file called docs, so its docs/LOGS
    // can never exist. The walk reports the inner one and goes on upward to the outer one.
    QDir().mkpath(path(QStringLiteral("outer/macOS_theVesk_v1.xcodeproj")));
    QFile(path(QStringLiteral("outer/AGENTS.md"))).open(QIODevice::WriteOnly);
    QDir().mkpath(path(QStringLiteral("outer/inner/macOS_theVesk_v1.xcodeproj")));
    QFile(path(QStringLiteral("outer/inner/AGENTS.md"))).open(QIODevice::WriteOnly);
    QFile(path(QStringLiteral("outer/inner/docs"))).open(QIODevice::WriteOnly); // a file where docs/ would go
    environment = {{}, {}, path(QStringLiteral("outer/inner")), {}};
    auto store = makeStore();
    EXPECT_EQ(store->currentLogURL().toLocalFile(), path(QStringLiteral("outer/docs/LOGS/")) + kFirstName);
    EXPECT_TRUE(reports().contains(QStringLiteral("Project root found but docs/LOGS not writable: ")
                                   + path(QStringLiteral("outer/inner/docs/LOGS"))));
}

TEST_F(VeskLogFileStoreTest, EveryRowWithoutAUsableDirectoryRetriesThenRecovers)
{
    const QString blockedLogs = blockedPath(QStringLiteral("logs"));
    const QString blockedProject = blockedPath(QStringLiteral("project"));
    const QString blockedSupport = blockedPath(QStringLiteral("support"));
    // The working directory is the root, which holds no project markers, so the walk fails as
    // well.
    environment = {blockedLogs, blockedProject, path(QString()), blockedSupport};
    auto store = makeStore();
    EXPECT_TRUE(store->currentLogURL().isEmpty());

    capture.clear();
    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("lost row"));
    store->drain();
    // The expected error text comes from the standard error category for ENOTDIR, the failure of
    // creating a directory below a regular file.
    const QString notADirectory = QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message());
    // A write with no file runs the whole resolution again, with reason auto-recover. It reports
    // each failed step, then drops the row and quotes its message.
    EXPECT_EQ(reports(),
              (QStringList{
                  QStringLiteral("Failed to create directory %1: %2").arg(blockedLogs, notADirectory),
                  QStringLiteral("VESK_LOGS_DIR not writable: ") + blockedLogs,
                  QStringLiteral("Failed to create directory %1/docs/LOGS: %2").arg(blockedProject, notADirectory),
                  QStringLiteral("VESK_PROJECT_ROOT/docs/LOGS not writable: %1/docs/LOGS").arg(blockedProject),
                  QStringLiteral("CWD traversal starting from: ") + root.path(),
                  QStringLiteral("Failed to create directory %1/VESK/LOGS: %2").arg(blockedSupport, notADirectory),
                  QStringLiteral("Application Support fallback not writable: %1/VESK/LOGS").arg(blockedSupport),
                  QStringLiteral("FATAL: Could not resolve ANY writable logs directory — all log entries will be lost"),
                  QStringLiteral("rotateLogFileLocked FAILED — no writable logs directory for reason=auto-recover"),
                  QStringLiteral("write: currentLogURL is nil — log entry dropped: lost row"),
              }));

    // Further rows are tried as well, but only the first loss is told, and
    // the count once a file takes rows again.
    capture.clear();
    for (const char* lost : {"lost a", "lost b", "lost c"})
        store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QString::fromLatin1(lost));
    store->queue().sync([] {});
    EXPECT_EQ(capture.count(QStringLiteral("FATAL")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("log entry dropped")), 1);

    // The blocking file goes away: the next row starts a file of its own.
    QFile::remove(path(QStringLiteral("blocker-support")));
    // The new file's name and header take the time of that write, 2 s after the start.
    clock->advance(2000);
    store->enqueueWrite(VeskLogLevel::warning, QStringLiteral("A"), QStringLiteral("kept row"));
    store->drain();
    // The count is 3: the rows lost after the one already reported, and it is reported once a file
    // takes rows again.
    EXPECT_EQ(reports().last(), QStringLiteral("Lost 3 log entries in all: no log file"));
    const QString logs = path(QStringLiteral("blocker-support/logs/VESK/LOGS"));
    const QString file = logs + QStringLiteral("/vesk-log-2026-01-05_09-00-02.md");
    EXPECT_EQ(store->currentLogURL().toLocalFile(), file);
    EXPECT_EQ(readFile(file),
              headerText(QStringLiteral("2026-01-05T09:00:02.000Z"), QStringLiteral("auto-recover"), logs)
                  + QStringLiteral("| 2026-01-05T09:00:02.000Z | WARNING | A | kept row |\n"));
}

// A directory that can be created, but whose path leaves no room for a file
// name within the system's path limit: the header write fails.
QString directoryWithoutRoomForFiles(const QString& base)
{
    // Grows by a slash and at most 200 letters per step, keeping every name short. The last step
    // adds exactly enough to reach kPathLimit - 20, i.e. 4075 characters. Adding a slash and the
    // 31-character file name then goes past the limit.
    constexpr int kPathLimit = 4095;
    QString directory = base;
    while (directory.size() < kPathLimit - 20)
        directory +=
            QLatin1Char('/') + QString(std::min<qsizetype>(200, kPathLimit - 21 - directory.size()), QLatin1Char('d'));
    return directory;
}

TEST_F(VeskLogFileStoreTest, AfterAFailedHeaderWriteTheNextOperationStartsTheFile)
{
    const struct {
        const char* reason;
        std::function<void(VeskLogFileStore&)> next;
        QString firstRow;
    } cases[] = {
        {"auto-recover",
         [](VeskLogFileStore& store) {
             store.enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("row"));
         },
         QStringLiteral("| A | row |")},
        {"session-start", [](VeskLogFileStore& store) { store.logSessionStart(60, {QStringLiteral("com.a")}); },
         QStringLiteral("| VeskLogFileStore | === SESSION START === duration=60s, allowedApps=[com.a] |")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        QTemporaryDir logs;
        // A fresh crowded path for each case under the same root. The directory itself can be
        // created.
        const QString crowded = directoryWithoutRoomForFiles(root.path());
        // / as the working directory finds no project, and there is no support folder, so the
        // crowded logs directory is the only candidate.
        environment = {crowded, {}, QStringLiteral("/"), {}};
        capture.clear();
        auto store = makeStore();
        EXPECT_TRUE(store->currentLogURL().isEmpty());
        EXPECT_TRUE(QFileInfo(crowded).isDir());
        // The failed header write is the last report, and it names the full file path.
        EXPECT_TRUE(reports().last().startsWith(
            QStringLiteral("Failed to create log file at %1/%2: ").arg(crowded, kFirstName)));

        // The lambda reads environment again at the next operation, so this writable folder is
        // used for the retry.
        environment.logsDirectory = logs.path();
        c.next(*store);
        store->drain();
        const QString file = logs.path() + QLatin1Char('/') + kFirstName;
        EXPECT_EQ(store->currentLogURL().toLocalFile(), file);
        const QStringList lines = readFile(file).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 9);
        EXPECT_EQ(lines[3], QStringLiteral("- reason: ") + QString::fromLatin1(c.reason));
        EXPECT_TRUE(lines[8].endsWith(c.firstRow)) << lines[8].toStdString();
    }
}

TEST_F(VeskLogFileStoreTest, ExistingDirectoryWithoutWritePermissionIsSkipped)
{
    // The process's own /proc entry: a directory that exists and that nobody, root included, may write to.
    const QString readOnly = QStringLiteral("/proc/self");
    if (!QFileInfo(readOnly).isDir())
        GTEST_SKIP() << "no /proc on this system";
    environment = {readOnly, {}, QStringLiteral("/"), path(QStringLiteral("support"))};
    auto store = makeStore();
    EXPECT_EQ(store->currentLogURL().toLocalFile(), path(QStringLiteral("support/VESK/LOGS/")) + kFirstName);
    // Both reports come before the fallback succeeds.
    EXPECT_EQ(reports().mid(0, 2),
              (QStringList{QStringLiteral("Failed to create directory /proc/self: directory is not writable"),
                           QStringLiteral("VESK_LOGS_DIR not writable: /proc/self")}));
}

TEST_F(VeskLogFileStoreTest, FilesStartedWithinTheSameSecondNeverReplaceEachOther)
{
    const QString logs = path(QStringLiteral("logs"));
    std::vector<std::unique_ptr<VeskLogFileStore>> stores;
    // Three stores are made 100 ms apart, all within one second, so each wants the launch name.
    // The later ones get -2 and -3 suffixes instead of overwriting the first.
    for (int i = 0; i < 3; ++i) {
        clock->advance(100);
        stores.push_back(makeStore());
        stores.back()->enqueueWrite(VeskLogLevel::info, QStringLiteral("Store"), QString::number(i));
        stores.back()->drain();
    }
    // In name order "-2" and "-3" come before ".md", because '-' sorts before '.'.
    EXPECT_EQ(logFiles(logs), (QStringList{QStringLiteral("vesk-log-2026-01-05_09-00-00-2.md"),
                                           QStringLiteral("vesk-log-2026-01-05_09-00-00-3.md"), kFirstName}));
    for (int i = 0; i < 3; ++i) {
        const QString content = readFile(stores[i]->currentLogURL().toLocalFile());
        EXPECT_TRUE(content.startsWith(QStringLiteral("# VESK Debug Log\n")));
        EXPECT_TRUE(content.endsWith(QStringLiteral("| Store | %1 |\n").arg(i))) << content.toStdString();
    }
    // Creating the files leaves no hidden temporary file behind.
    EXPECT_TRUE(QDir(logs).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")).isEmpty());
}

TEST_F(VeskLogFileStoreTest, DrainWaitsForEveryQueuedRowInOrder)
{
    auto store = makeStore();
    // 300 rows arrive from another thread with messages made only of letters. After drain they
    // must all be in the file in the order sent.
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i)
            store->enqueueWrite(VeskLogLevel::debug, QStringLiteral("Writer"), inLetters(i));
    });
    writer.join();
    store->drain();
    const QStringList lines = readFile(store->currentLogURL().toLocalFile()).split(QLatin1Char('\n'));
    // 8 header lines, 300 rows and the empty item after the last newline.
    ASSERT_EQ(lines.size(), 8 + 300 + 1);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(lines[8 + i].endsWith(QStringLiteral("| Writer | %1 |").arg(inLetters(i))))
            << lines[8 + i].toStdString();
}

TEST_F(VeskLogFileStoreTest, WaitingCallsFromInsideTheQueueRunInline)
{
    auto store = makeStore();
    QUrl url;
    // All three calls are made on the queue itself, so each must run directly instead of waiting
    // for the queue, which could never finish.
    store->queue().sync([&] {
        url = store->currentLogURL();
        store->logSessionStart(5, {});
        store->drain();
    });
    EXPECT_FALSE(url.isEmpty());
    EXPECT_TRUE(readFile(url.toLocalFile()).endsWith(QStringLiteral("duration=5s, allowedApps=[] |\n")));
}

TEST_F(VeskLogFileStoreTest, AFailedAppendLosesTheRowButKeepsTheFile)
{
    auto store = makeStore();
    const QString file = store->currentLogURL().toLocalFile();
    // Deleting the file makes the next append fail.
    ASSERT_TRUE(QFile::remove(file));

    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("lost"));
    store->drain();
    // The store keeps the same URL, and it neither recreates the file nor starts another.
    EXPECT_EQ(store->currentLogURL().toLocalFile(), file);
    EXPECT_TRUE(logFiles(path(QStringLiteral("logs"))).isEmpty()) << "no new file, and the old one is not recreated";
    EXPECT_TRUE(reports().last().startsWith(QStringLiteral("Failed to append log entry: ")));

    QFile recreated(file);
    ASSERT_TRUE(recreated.open(QIODevice::WriteOnly));
    recreated.close();
    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("kept"));
    store->drain();
    // Once the file exists again, appends go there. It holds only the new row, with no header,
    // because the store does not rewrite an existing file.
    EXPECT_EQ(readFile(file), QStringLiteral("| 2026-01-05T09:00:00.000Z | INFO | A | kept |\n"));
}

// A full disk loses rows whole: the first loss is reported, then one count
// once the disk takes rows again, not a report for every row.
TEST_F(VeskLogFileStoreTest, AFullDiskReportsTheFirstLostRowAndThenTheirCount)
{
    // A 64 KiB file system is mounted for this test. The test is skipped where that is not
    // possible.
    test::SmallTmpfs disk(64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system is needed to fill up: " << disk.error().toStdString();
    environment.logsDirectory = disk.filePath(QStringLiteral("logs"));
    auto store = makeStore();
    // The disk is filled after the launch file and its header exist.
    ASSERT_TRUE(disk.fill());
    capture.clear();
    constexpr int count = 200; // more than the file's last block takes
    for (int i = 0; i < count; ++i)
        store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("row ") + inLetters(i));
    store->queue().sync([] {});
    // The rows that still fit before the disk was full.
    const int kept = int(rows(*store).size());
    ASSERT_LT(kept, count);
    disk.free();
    store->enqueueWrite(VeskLogLevel::info, QStringLiteral("A"), QStringLiteral("back"));
    store->drain();

    // The expected reason is the system's text for ENOSPC.
    const QString full = QString::fromLocal8Bit(strerror(ENOSPC));
    // Exactly two reports: the first failed append, and once a write succeeds again, the total of
    // count minus kept rows lost.
    EXPECT_EQ(reports(), (QStringList{QStringLiteral("Failed to append log entry: ") + full,
                                      QStringLiteral("Lost %1 log entries in all: %2").arg(count - kept).arg(full)}));
    const QStringList written = rows(*store);
    ASSERT_EQ(written.size(), kept + 1);
    for (int i = 0; i < kept; ++i)
        EXPECT_TRUE(written[i].endsWith(QStringLiteral("| A | row %1 |").arg(inLetters(i))))
            << written[i].toStdString();
    // The row written after recovery must be a whole row, so no stray bytes of a lost row come
    // before it.
    static const QRegularExpression wholeRow(QStringLiteral(R"(^\| \S+ \| INFO \| A \| back \|$)"));
    EXPECT_TRUE(wholeRow.match(written.last()).hasMatch())
        << "no part of a lost row is left before it: " << written.last().toStdString();
}

// A file that reaches its limit is followed by a new one, and the oldest
// log files go once the folder holds more than its limit; other files stay.
TEST_F(VeskLogFileStoreTest, TheLogFolderKeepsWithinItsLimitOldestFilesFirstOut)
{
    const QString logs = path(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    const QString oldFile = logs + QStringLiteral("/vesk-log-2020-01-01_00-00-00.md");
    const QString notes = logs + QStringLiteral("/notes.md");
    for (const QString& planted : {oldFile, notes}) {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'x'));
        file.flush();
        // Both planted files are 3000 bytes and dated far back, so they are the oldest. Only the
        // one named like a log file may be removed.
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
    }
    const VeskLogFileStore::Limits limits{2000, 6000};
    auto store = makeStore(limits);
    constexpr int count = 400;
    for (int i = 0; i < count; ++i)
        writeAt(*store, qint64(i) * 100, QStringLiteral("row ") + inLetters(i));
    store->drain();

    qint64 total = 0;
    QString all;
    for (const QString& name : logFiles(logs)) {
        total += QFileInfo(logs + QLatin1Char('/') + name).size();
        all += readFile(logs + QLatin1Char('/') + name);
    }
    // The total may exceed folderBytes by one file's limit plus 200 bytes of slack.
    EXPECT_LE(total, limits.folderBytes + limits.fileBytes + 200);
    EXPECT_GT(logFiles(logs).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(oldFile)) << "the oldest file went first";
    EXPECT_TRUE(QFileInfo::exists(notes)) << "only log files are removed";
    EXPECT_FALSE(all.contains(QStringLiteral("| row a |"))) << "the earliest rows went";
    EXPECT_TRUE(all.contains(QStringLiteral("| row %1 |").arg(inLetters(count - 1))));
    // A file started because the previous one reached its limit carries the reason size-limit.
    EXPECT_TRUE(all.contains(QStringLiteral("- reason: size-limit")));
    for (const QString& name : logFiles(logs))
        EXPECT_LE(QFileInfo(logs + QLatin1Char('/') + name).size(), limits.fileBytes + 200) << name.toStdString();
}

// A program mapping and unmapping its window all the time makes a few lines
// over and over: each is written a few times a second, with how often it came.
TEST_F(VeskLogFileStoreTest, ALineRepeatedInQuickSuccessionIsWrittenAFewTimesASecondWithItsCount)
{
    auto store = makeStore();
    // Thirteen identical rows, 100 ms apart, from 0 to 1200 ms.
    for (qint64 at = 0; at <= 1200; at += 100)
        writeAt(*store, at, QStringLiteral("App activate: org.flood — NOT allowed, hiding, success=true"));
    // The next row once the run has ended brings its count first.
    writeAt(*store, 1600, QStringLiteral("other"), QStringLiteral("B"), VeskLogLevel::info);

    const QString flood =
        QStringLiteral("| X11Workspace | App activate: org.flood — NOT allowed, hiding, success=true");
    // The first row is written at once. Each later 500 ms mark writes a count row: 100–500 ms give
    // 5 and 600–1000 ms give 5. The rows at 1100 and 1200 ms stay held until the other row at 1600
    // ms brings a count of 2, stamped with that later time.
    EXPECT_EQ(rows(*store), (QStringList{
                                "| 2026-01-05T09:00:00.000Z | DEBUG " + flood + " |",
                                "| 2026-01-05T09:00:00.500Z | DEBUG " + flood + " (repeated 5 times) |",
                                "| 2026-01-05T09:00:01.000Z | DEBUG " + flood + " (repeated 5 times) |",
                                "| 2026-01-05T09:00:01.600Z | DEBUG " + flood + " (repeated 2 times) |",
                                "| 2026-01-05T09:00:01.600Z | INFO | B | other |",
                            }));
    store->drain();
    // drain had nothing more to write, because the other row had already ended the run.
    EXPECT_EQ(rows(*store).size(), 5) << "nothing was left held";
}

// Three lines in turn, 270 a second for ten seconds: every row is accounted
// for, in a few rows a second.
TEST_F(VeskLogFileStoreTest, InterleavedFloodsAreCountedLineByLine)
{
    auto store = makeStore();
    const QStringList lines{QStringLiteral("mapped"), QStringLiteral("unmapped"), QStringLiteral("hiding")};
    constexpr int count = 2700;
    for (int i = 0; i < count; ++i)
        writeAt(*store, qint64(i) * 10000 / count, lines[i % 3]);
    store->drain();

    const QStringList written = rows(*store);
    // At most about two count rows per line per second over ten seconds, plus two more per line.
    EXPECT_LE(written.size(), 3 * (10 * 2 + 2));
    std::map<QString, int> seen;
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\| \S+ \| DEBUG \| X11Workspace \| (\w+)(?: \(repeated (\d+) times?\))? \|$)"));
    for (const QString& row : written) {
        const QRegularExpressionMatch match = pattern.match(row);
        ASSERT_TRUE(match.hasMatch()) << row.toStdString();
        // A row without a count stands for one occurrence, and each line's total must come to
        // exactly 900.
        seen[match.captured(1)] += match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    }
    for (const QString& line : lines)
        EXPECT_EQ(seen[line], count / 3) << line.toStdString();
}

// A window mapped and unmapped ten times a second: its rows alternate and
// carry the window's id and the milliseconds since the last pass, yet say
// the same thing over and over. They fold as one line each, with the latest
// numbers in the count row.
TEST_F(VeskLogFileStoreTest, RowsThatDifferOnlyInTheirNumbersFoldEvenWhenTheyAlternate)
{
    auto store = makeStore();
    const QStringList shapes{QStringLiteral("Window 0x%1 mapped"), QStringLiteral("Window 0x%1 unmapped"),
                             QStringLiteral("enforceAllowlist skipped — throttled, msSinceLast=%1")};
    constexpr int count = 300; // 30 a second for ten seconds
    for (int i = 0; i < count; ++i)
        writeAt(*store, qint64(i) * 10000 / count,
                shapes[i % 3].arg(i % 3 == 2 ? QString::number(1000000 + i) : QString::number(0x2a00000 + i, 16)));
    store->drain();

    const QStringList written = rows(*store);
    EXPECT_LE(written.size(), 3 * (10 * 2 + 2)) << written.join('\n').toStdString();
    std::map<QString, int> seen;
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\| \S+ \| DEBUG \| X11Workspace \| (.+?)(?: \(repeated (\d+) times?\))? \|$)"));
    // Both kinds of number are seven characters, so this pattern turns each back into %1 and
    // recovers the shape.
    static const QRegularExpression number(QStringLiteral("[0-9a-f]{7}"));
    for (const QString& row : written) {
        const QRegularExpressionMatch match = pattern.match(row);
        ASSERT_TRUE(match.hasMatch()) << row.toStdString();
        QString shape = match.captured(1);
        seen[shape.replace(number, QStringLiteral("%1"))] +=
            match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    }
    for (const QString& shape : shapes)
        EXPECT_EQ(seen[shape], count / 3) << shape.toStdString();
    // The last throttle row carries 1000000+299, and exactly one count row must show that number.
    EXPECT_EQ(written.filter(QStringLiteral("msSinceLast=%1 (repeated").arg(1000000 + count - 1)).size(), 1)
        << "the count row shows the latest numbers";
}

TEST_F(VeskLogFileStoreTest, OnlyTheSameLineSoonAgainIsARepeat)
{
    const struct {
        const char* name;
        VeskLogLevel level;
        const char* component;
        const char* message;
        qint64 after; // ms after the first
        bool held;
    } cases[] = {
        {"the same line soon after", VeskLogLevel::debug, "X11Workspace", "line", 499, true},
        {"another level", VeskLogLevel::info, "X11Workspace", "line", 100, false},
        {"another component", VeskLogLevel::debug, "X11Registry", "line", 100, false},
        {"another message", VeskLogLevel::debug, "X11Workspace", "line 2", 100, false},
        {"the same line after a quiet interval", VeskLogLevel::debug, "X11Workspace", "line", 500, false},
        {"the same line with the clock set back", VeskLogLevel::debug, "X11Workspace", "line", -60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir logs;
        environment.logsDirectory = logs.path();
        clock->set(kStart);
        auto store = makeStore();
        writeAt(*store, 0, QStringLiteral("line"));
        writeAt(*store, c.after, QString::fromLatin1(c.message), QString::fromLatin1(c.component), c.level);
        const QStringList written = rows(*store);
        // A held second line leaves only the first row in the file until something flushes it.
        ASSERT_EQ(written.size(), c.held ? 1 : 2);
        if (!c.held) {
            EXPECT_TRUE(written.last().endsWith(QStringLiteral("| %1 | %2 |").arg(c.component, c.message)))
                << written.last().toStdString();
        }
        store->drain();
        // drain writes the held repeat as a count of 1, using the singular "time".
        EXPECT_EQ(rows(*store).size(), 2);
        if (c.held) {
            EXPECT_TRUE(rows(*store).last().endsWith(QStringLiteral("| X11Workspace | line (repeated 1 time) |")));
        }
    }
}

// With the clock set back, a run last written after the new time has ended;
// one written before it has not.
TEST_F(VeskLogFileStoreTest, AClockSetBackEndsTheRunsWrittenAfterTheNewTime)
{
    auto store = makeStore();
    for (qint64 at : {1000, 1010})
        writeAt(*store, at, QStringLiteral("earlier"));
    for (qint64 at : {1400, 1410})
        writeAt(*store, at, QStringLiteral("later"));
    writeAt(*store, 1200, QStringLiteral("set back"));
    // The earlier run, last seen at 1010 ms, has not ended, so its count is still held. The later
    // run, last seen at 1410 ms, has ended and its count is written with the set-back time of 1200
    // ms.
    EXPECT_EQ(rows(*store), (QStringList{
                                "| 2026-01-05T09:00:01.000Z | DEBUG | X11Workspace | earlier |",
                                "| 2026-01-05T09:00:01.400Z | DEBUG | X11Workspace | later |",
                                "| 2026-01-05T09:00:01.200Z | DEBUG | X11Workspace | later (repeated 1 time) |",
                                "| 2026-01-05T09:00:01.200Z | DEBUG | X11Workspace | set back |",
                            }));
}

// The count of a run still held goes out before the session-start marker
// and when the log is drained (as the application ends).
TEST_F(VeskLogFileStoreTest, HeldCountsAreWrittenAtTheSessionStartAndWhenDrained)
{
    auto store = makeStore();
    for (qint64 at : {0, 10, 20})
        writeAt(*store, at, QStringLiteral("before"));
    store->logSessionStart(60, {});
    for (qint64 at : {30, 40, 50, 60})
        writeAt(*store, at, QStringLiteral("after"));
    store->drain();
    const QStringList written = rows(*store);
    // Rows at 0, 10 and 20 ms give one row plus a count of 2 before the marker. Rows at 30 to 60
    // ms give one row plus a count of 3 when drained.
    ASSERT_EQ(written.size(), 5);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("| before |")));
    EXPECT_TRUE(written[1].endsWith(QStringLiteral("| before (repeated 2 times) |")));
    EXPECT_TRUE(written[2].endsWith(QStringLiteral("=== SESSION START === duration=60s, allowedApps=[] |")));
    EXPECT_TRUE(written[3].endsWith(QStringLiteral("| after |")));
    EXPECT_TRUE(written[4].endsWith(QStringLiteral("| after (repeated 3 times) |")));
}

} // namespace
