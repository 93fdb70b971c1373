// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPrinters.h"
#include "core/FileIO.h"
#include "core/UserDefaults.h"
#include "enforcement/ScreenshotThumbnailSuppressionService.h"
#include "platform/simulated/DefaultsDomainsFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace vesk;

namespace {

// Runs the vesk executable headless with its data, settings and logs in a
// temporary folder.
class VeskExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", home_.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment.insert("VESK_LOGS_DIR", home_.filePath("logs"));
        environment.insert("XDG_RUNTIME_DIR", home_.path());
        vesk_.setProcessEnvironment(environment);
        vesk_.setProgram(QStringLiteral(VESK_EXECUTABLE));
    }

    void TearDown() override
    {
        if (vesk_.state() != QProcess::NotRunning) {
            vesk_.kill();
            vesk_.waitForFinished();
        }
    }

    // Everything the launches wrote to their log files.
    QString logText() const
    {
        QString text;
        for (const QFileInfo& file : QDir(home_.filePath("logs")).entryInfoList({"*.md"}, QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

    // Waits (at most 30 s) until the log holds `fragment`.
    bool waitForLog(const QString& fragment) const
    {
        QDeadlineTimer deadline(30000);
        while (!logText().contains(fragment) && !deadline.hasExpired())
            QThread::msleep(20);
        return logText().contains(fragment);
    }

    QTemporaryDir home_;
    QProcess vesk_;
};

TEST_F(VeskExecutableTest, AClosedOutputPipeDoesNotEndTheProcess)
{
    // Standard output and error go into a pipe nobody reads any more, as in
    // `vesk … 2>&1 | head -0`.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const int writeEnd = fds[1];
    vesk_.setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
    });

    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"--quit-after", "0"}}) {
        vesk_.setArguments(arguments);
        vesk_.start();
        ASSERT_TRUE(vesk_.waitForFinished(60000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(vesk_.exitStatus(), QProcess::NormalExit) << arguments.join(' ').toStdString();
        EXPECT_EQ(vesk_.exitCode(), 0) << arguments.join(' ').toStdString();
    }
    ::close(writeEnd);
    EXPECT_TRUE(QFile::exists(home_.filePath("data/Vesk/VeskData.store")));
    EXPECT_TRUE(logText().contains("applicationWillTerminate: final safety reset"));
}

// The options a user has are listed; the two the tests of the recovery after
// a crash use are not, yet the program still takes them.
TEST_F(VeskExecutableTest, HelpListsTheUsersOptionsAndNotTheRecoveryTestsOnes)
{
    vesk_.setArguments({"--help"});
    vesk_.start();
    ASSERT_TRUE(vesk_.waitForFinished(60000));
    EXPECT_EQ(vesk_.exitCode(), 0);
    const QString help = QString::fromUtf8(vesk_.readAllStandardOutput());
    for (const char* option : {"--desktop", "--script", "--report", "--run-dir", "--quit-after", "--simulated"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option << " in\n" << help.toStdString();
    for (const char* option : {"--kill-at", "--relaunch"})
        EXPECT_FALSE(help.contains(QLatin1String(option))) << option << " in\n" << help.toStdString();

    for (const char* option : {"--kill-at=0", "--relaunch"}) {
        vesk_.setArguments({QString::fromUtf8(option)});
        vesk_.start();
        ASSERT_TRUE(vesk_.waitForFinished(60000)) << option;
        const QString error = QString::fromUtf8(vesk_.readAllStandardError());
        EXPECT_TRUE(error.contains("belong to a scripted run")) << option << ": " << error.toStdString();
        EXPECT_FALSE(error.contains("Unknown option")) << option << ": " << error.toStdString();
    }
}

// SIGTERM is what a session manager sends at logout and a service manager at
// stop, SIGINT what Ctrl+C sends: both end Vesk through its normal termination.
TEST_F(VeskExecutableTest, TerminateAndInterruptEndTheApplicationTheNormalWay)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const QString name = signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
        SCOPED_TRACE(name.toStdString());
        QDir(home_.filePath("logs")).removeRecursively();
        // Far longer than a Qt timer takes in one go: the application must not
        // take it for "at once".
        vesk_.setArguments({"--quit-after", "1e10"});
        vesk_.start();
        ASSERT_TRUE(vesk_.waitForStarted());
        ASSERT_TRUE(waitForLog("SIGTERM handler installed")) << logText().toStdString();
        ASSERT_FALSE(logText().contains("applicationShouldTerminate")) << "it quit on its own";

        ASSERT_EQ(::kill(static_cast<pid_t>(vesk_.processId()), signal), 0);
        ASSERT_TRUE(vesk_.waitForFinished(30000));
        EXPECT_EQ(vesk_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vesk_.exitCode(), 0);
        const QString log = logText();
        EXPECT_TRUE(log.contains("Termination signal received — signal=" + name)) << log.toStdString();
        EXPECT_EQ(log.contains("SIGTERM received — presentation options reset"), signal == SIGTERM);
        EXPECT_TRUE(log.contains("applicationShouldTerminate: returning .terminateNow"));
        EXPECT_TRUE(log.contains("applicationWillTerminate: final safety reset"));
    }
}

// On the simulated desktop of an ordinary launch, the system's settings are
// the machine's: they stay in the data folder from one launch to the next,
// so that a launch after a crash puts back what the crashed one changed.
TEST_F(VeskExecutableTest, TheNextLaunchPutsBackTheSystemSettingsACrashedLaunchLeftChanged)
{
    vesk_.setArguments({"--quit-after", "0"});
    vesk_.start();
    ASSERT_TRUE(vesk_.waitForFinished(60000));
    ASSERT_EQ(vesk_.exitCode(), 0);
    const QString file = home_.filePath("data/Vesk/desktop/defaults-domains.json");
    InputFileContents contents = readInputFile(file);
    ASSERT_TRUE(contents.ok()) << contents.error.toStdString();
    std::optional<std::map<QString, QVariantMap>> domains = platform::DefaultsDomainsFile::decode(contents.data);
    ASSERT_TRUE(domains);
    EXPECT_EQ((*domains)["com.apple.screencapture"].value("show-thumbnail"), QVariant(true)) << "the scenario's";

    // What a launch killed during a session leaves: the thumbnail switched
    // off, and the user's value in the backup.
    (*domains)["com.apple.screencapture"]["show-thumbnail"] = false;
    ASSERT_FALSE(writeFileAtomically(file, platform::DefaultsDomainsFile::encode(*domains)));
    UserDefaults(QString::fromUtf8(UserDefaults::standardSuiteName), home_.filePath("config/Vesk"))
        .setData(ScreenshotThumbnailSuppressionService::backupDefaultsKey,
                 ScreenshotThumbnailSuppressionService::BackupState{true}.toJson());

    vesk_.start();
    ASSERT_TRUE(vesk_.waitForFinished(60000));
    ASSERT_EQ(vesk_.exitCode(), 0);
    contents = readInputFile(file);
    domains = platform::DefaultsDomainsFile::decode(contents.data);
    ASSERT_TRUE(domains);
    EXPECT_EQ((*domains)["com.apple.screencapture"].value("show-thumbnail"), QVariant(true));
    EXPECT_FALSE(UserDefaults(QString::fromUtf8(UserDefaults::standardSuiteName), home_.filePath("config/Vesk"))
                     .objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
    EXPECT_TRUE(logText().contains("Emergency restore for screenshot thumbnail preference"));
}

// A start from the menu or the shell while Vesk runs on the same data folder
// asks the running instance for its main window. One that runs with no
// window on a display (offscreen) has none to bring forward and says so: the
// second start ends with that line and status 1, and the first goes on.
// (RealDisplayTest has the hand-over to an instance on a display.)
TEST_F(VeskExecutableTest, ASecondStartHearsThatAnInstanceWithoutADisplayHasNoWindowToBringForward)
{
    vesk_.setArguments({"--quit-after", "1e10"});
    vesk_.start();
    ASSERT_TRUE(vesk_.waitForStarted());
    ASSERT_TRUE(waitForLog("SIGTERM handler installed")) << logText().toStdString();

    // Without arguments and without a display a start runs the demo, which
    // leaves the data folder alone: this one asks for the application.
    QProcess second;
    second.setProcessEnvironment(vesk_.processEnvironment());
    second.start(QStringLiteral(VESK_EXECUTABLE), {"--simulated"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()), "");
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()),
              "vesk: Vesk is already running with the data folder " + home_.filePath("data/Vesk")
                  + " and has no window on a display to bring forward; end it to start Vesk here\n");
    EXPECT_TRUE(waitForLog("Another start asked for the main window, which is on no display"))
        << logText().toStdString();
    EXPECT_FALSE(logText().contains("brought to the front"));
    EXPECT_EQ(vesk_.state(), QProcess::Running);

    ASSERT_EQ(::kill(static_cast<pid_t>(vesk_.processId()), SIGINT), 0);
    ASSERT_TRUE(vesk_.waitForFinished(30000));
    EXPECT_EQ(vesk_.exitCode(), 0);
    // Once it has ended, the next start is the running instance.
    EXPECT_FALSE(QFile::exists(home_.filePath("data/Vesk/Vesk.lock")));
}

// The demo as a newcomer meets it (scripts/run.sh without a display): no
// display, no runtime folder, no service named anywhere. It reaches no
// service, says so, and writes nothing to standard error.
TEST_F(VeskExecutableTest, TheHeadlessDemoStaysOnThisMachineAndShowsOnlyItsSummary)
{
    QProcessEnvironment environment = vesk_.processEnvironment();
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                 "VESK_ANALYTICS_BASE_URL", "VESK_BUG_REPORT_ENDPOINT", "VESK_UPDATE_FEED_URL"})
        environment.remove(variable);
    environment.insert("TMPDIR", home_.path());
    vesk_.setProcessEnvironment(environment);
    const QString report = home_.filePath("demo/report.json");
    vesk_.setArguments(
        {"--script", QStringLiteral(VESK_SOURCE_DIR "/scripts/demo/session-60s.json"), "--report", report});
    vesk_.start();
    ASSERT_TRUE(vesk_.waitForFinished(120000));
    EXPECT_EQ(vesk_.exitCode(), 0);
    const QString output = QString::fromUtf8(vesk_.readAllStandardOutput());
    EXPECT_EQ(vesk_.readAllStandardError().toStdString(), "") << "summary: " << output.toStdString();
    EXPECT_TRUE(output.contains("ended: timerExpired")) << output.toStdString();
    EXPECT_TRUE(output.contains("Network endpoints: none")) << output.toStdString();

    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject endpoints = QJsonDocument::fromJson(reportFile.readAll()).object().value("endpoints").toObject();
    EXPECT_EQ(endpoints,
              (QJsonObject{{"analytics", QJsonValue()}, {"reports", QJsonValue()}, {"updates", QJsonValue()}}));
}

// `vesk` as a user starts it with no display and nothing else in its
// environment: the bundled demo runs into a new folder under the temporary
// one, prints its summary and ends, reaching no service and leaving the
// user's data folder alone.
TEST_F(VeskExecutableTest, WithoutADisplayOrArgumentsTheBundledDemoRunsAndEnds)
{
    QProcessEnvironment environment;
    environment.insert("HOME", home_.filePath("home"));
    environment.insert("TMPDIR", home_.filePath("tmp"));
    environment.insert("XDG_DATA_HOME", home_.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home_.filePath("cache"));
    ASSERT_TRUE(QDir().mkpath(home_.filePath("tmp")));
    vesk_.setProcessEnvironment(environment);
    vesk_.start();
    ASSERT_TRUE(vesk_.waitForFinished(60000)) << "the demo ends by itself";
    EXPECT_EQ(vesk_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk_.exitCode(), 0);
    const QString output = QString::fromUtf8(vesk_.readAllStandardOutput());
    EXPECT_EQ(vesk_.readAllStandardError().toStdString(), "") << "summary: " << output.toStdString();

    const QStringList demoFolders = QDir(home_.filePath("tmp")).entryList({"vesk-demo-*"}, QDir::Dirs);
    ASSERT_EQ(demoFolders.size(), 1) << output.toStdString();
    const QString demoFolder = home_.filePath("tmp/" + demoFolders.front());
    EXPECT_TRUE(output.startsWith("No display: running the bundled demo headless (output in " + demoFolder + ").\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("report: " + demoFolder + "/report.json")) << output.toStdString();
    EXPECT_TRUE(output.contains("ended: timerExpired")) << output.toStdString();
    EXPECT_TRUE(output.contains("Network endpoints: none")) << output.toStdString();
    EXPECT_TRUE(output.contains("Errors: none")) << output.toStdString();
    QFile reportFile(demoFolder + "/report.json");
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject endpoints = QJsonDocument::fromJson(reportFile.readAll()).object().value("endpoints").toObject();
    EXPECT_EQ(endpoints,
              (QJsonObject{{"analytics", QJsonValue()}, {"reports", QJsonValue()}, {"updates", QJsonValue()}}));
    EXPECT_FALSE(QFileInfo::exists(home_.filePath("data/Vesk"))) << "the user's data folder is not used";
}

// A display that no X server serves (a session that has ended, a mistyped
// DISPLAY): one line says so and Vesk ends with status 1, without Qt's abort.
TEST_F(VeskExecutableTest, ADisplayThatCannotBeOpenedIsSaidInOneLine)
{
    int number = 990;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
           || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    const QString display = QStringLiteral(":%1").arg(number);
    for (const QStringList& arguments : {QStringList(), QStringList{"--simulated"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcessEnvironment environment;
        environment.insert("HOME", home_.filePath("home"));
        environment.insert("XDG_DATA_HOME", home_.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment.insert("DISPLAY", display);
        vesk_.setProcessEnvironment(environment);
        vesk_.setArguments(arguments);
        vesk_.start();
        ASSERT_TRUE(vesk_.waitForFinished(30000));
        EXPECT_EQ(vesk_.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(vesk_.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(vesk_.readAllStandardError()),
                  "vesk: cannot open the display \"" + display + "\"\n");
        EXPECT_EQ(QString::fromUtf8(vesk_.readAllStandardOutput()), "");
    }
}

} // namespace
