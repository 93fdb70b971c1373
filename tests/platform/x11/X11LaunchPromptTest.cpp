// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"
#include "QtPrinters.h"
#include "X11SessionChild.h"
#include "X11TestServer.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "platform/x11/X11Desktop.h"
#include "session/SessionManager.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vesk::platform::testing {
namespace {

// The folder the test below hands the session run: the XDG data home with the
// programs' entries, the store, the settings and the programs' logs.
const char* const launchRootVariable = "VESK_X11_LAUNCH_ROOT";

const QString editorID = QStringLiteral("org.vesk.launch.Editor");
const QString clockID = QStringLiteral("org.vesk.launch.Clock");
const QString padID = QStringLiteral("org.vesk.launch.Pad");
const QString backgroundID = QStringLiteral("org.vesk.launch.Background");
const QString editorClass = QStringLiteral("VeskLaunchEditor");
const QString clockClass = QStringLiteral("VeskLaunchClock");
const QString padClass = QStringLiteral("VeskLaunchPad");
const QString backgroundClass = QStringLiteral("VeskLaunchBackground");

// Asks the window manager to bring the window up, as a pager or the
// program's own `present` does.
void requestActivation(xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    std::free(atom);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A session of the whole application on a real X server, with programs of
// the user's running before it: a clock (one process per window, as xclock),
// a pad that opens new windows in its running process (as mousepad and most
// GTK and Qt programs do) and a background instance without a window yet (as
// `thunar --daemon` or `emacs --daemon`). Started by the test below under the
// xcb platform on its test server, skipped anywhere else.
class X11LaunchPromptRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") || qEnvironmentVariableIsEmpty(launchRootVariable))
            GTEST_SKIP() << "Runs under the xcb platform on a test server (X11LaunchPromptTest starts it so)";
        root = QDir(qEnvironmentVariable(launchRootVariable));
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        writeEntry(
            dataHome, editorID, QStringLiteral("Editor"), editorClass,
            clientExec(editorClass, QStringLiteral("Editor"), QStringLiteral("400x300+60+60"), 0x30c040).trimmed()
                + " --log " + logPath(QStringLiteral("editor")).toUtf8() + "\n");
        writeEntry(dataHome, clockID, QStringLiteral("Clock"), clockClass,
                   clientExec(clockClass, QStringLiteral("Clock"), QStringLiteral("200x200+700+80"), 0xc03030));
        writeEntry(dataHome, padID, QStringLiteral("Pad"), padClass,
                   clientExec(padClass, QStringLiteral("Pad"), QStringLiteral("300x240+700+400"), 0x4060e0));
        writeEntry(dataHome, backgroundID, QStringLiteral("Background"), backgroundClass,
                   clientExec(backgroundClass, QStringLiteral("Background"), QStringLiteral("300x240+700+400"),
                              0xe0e040));

        // The user's programs, running before Vesk.
        earlierClockWindow = startClient(earlierClock, clockClass, QStringLiteral("earlier-clock"), {});
        padWindow = startClient(pad, padClass, QStringLiteral("pad"), {"--stdin-opens", "1"});
        ASSERT_NE(earlierClockWindow, XCB_WINDOW_NONE);
        ASSERT_NE(padWindow, XCB_WINDOW_NONE);
        background.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                         {"--class", backgroundClass.toLower() + "," + backgroundClass, "--title", backgroundClass,
                          "--count", "0", "--stdin-opens", "1", "--log", logPath(QStringLiteral("background"))});
        ASSERT_TRUE(background.waitForStarted());

        desktop = X11Desktop::create(QStringLiteral("Vesk"));
        ASSERT_TRUE(desktop) << "no X11 desktop on " << qgetenv("DISPLAY").constData();
        ASSERT_TRUE(runUntil([&] { return isMapped(earlierClockWindow) && isMapped(padWindow); }));
        app = composeVeskApp(desktop->interfaces(), scheduler, root);
        ASSERT_TRUE(app->isReady());
        app->launch();

        SessionManager& session = app->sessionManager();
        const std::optional<QUrl> editorURL = desktop->workspace().urlForApplication(editorID);
        ASSERT_TRUE(editorURL);
        session.startSession(3600, {editorID}, {{editorID, *editorURL}}, QStringLiteral("Write"), false, 0);
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* editor = windowOfClass(editorClass);
            return session.isSessionActive() && editor && editor->mapped;
        }));
        if (!tiles) {
            ASSERT_TRUE(runUntil([&] { return isHidden(earlierClockWindow) && isHidden(padWindow); }));
        }
    }

    void TearDown() override
    {
        app.reset();
        if (const X11ManagedWindow* editor = windowOfClass(editorClass); editor && editor->pid)
            ::kill(pid_t(*editor->pid), SIGTERM);
        desktop.reset();
        for (QProcess* client : {&earlierClock, &newClock, &pad, &background}) {
            client->kill();
            client->waitForFinished();
        }
    }

    QString logPath(const QString& name) const { return root.filePath(name + QStringLiteral(".log")); }

    // Starts the test client with windows of the class; its first window.
    xcb_window_t startClient(QProcess& client, const QString& className, const QString& logName,
                             const QStringList& more)
    {
        client.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                     QStringList{"--class", className.toLower() + "," + className, "--title", className, "--geometry",
                                 "200x200+700+80", "--log", logPath(logName)}
                         + more);
        return nextWindow(client);
    }

    // The next window the client announces, waited for without the session's time.
    xcb_window_t nextWindow(QProcess& client)
    {
        if (!waitWithoutTime([&] { return client.canReadLine(); }))
            return XCB_WINDOW_NONE;
        return client.readLine().trimmed().toUInt();
    }

    bool runUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return runFramesUntil(scheduler, condition, timeoutMs);
    }

    bool isMapped(xcb_window_t id) const
    {
        const X11ManagedWindow* window = desktop->windowCache().window(id);
        return window && window->mapped;
    }
    bool isHidden(xcb_window_t id) const
    {
        const X11ManagedWindow* window = desktop->windowCache().window(id);
        return window && window->hidden;
    }
    bool exists(xcb_window_t id) const { return desktop->windowCache().window(id) != nullptr; }

    const X11ManagedWindow* windowOfClass(const QString& className) const
    {
        if (!desktop)
            return nullptr;
        for (const X11ManagedWindow& window : desktop->windowCache().windows()) {
            if (window.className == className)
                return &window;
        }
        return nullptr;
    }

    // A click into the allowed editor, as the user's before they start a
    // program in it: what follows within 3 s counts as the user's doing.
    void clickTheEditor()
    {
        const X11ManagedWindow* editor = windowOfClass(editorClass);
        ASSERT_TRUE(editor);
        const QPoint centre = editor->clientGeometry.center();
        const int clicks = readText(logPath(QStringLiteral("editor"))).count(QStringLiteral("button 1"));
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        ASSERT_TRUE(waitWithoutTime([&] { return xdotool.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(waitWithoutTime([&] {
            return readText(logPath(QStringLiteral("editor"))).count(QStringLiteral("button 1")) > clicks;
        })) << "the click at " << centre.x() << "," << centre.y() << " reached the editor: "
             << readText(logPath(QStringLiteral("editor"))).toStdString();
    }

    // Turns of the event loop, running what is due on the main queue, without
    // moving the session's time: a click a moment ago stays a moment ago
    // however long the server takes.
    bool waitWithoutTime(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                scheduler.runPending();
                return condition();
            },
            20000);
    }

    QDir root;
    QString windowManager = qEnvironmentVariable("VESK_X11_WINDOW_MANAGER");
    // i3 tiles every window and has no iconic state.
    bool tiles = windowManager == QStringLiteral("i3");
    QProcess earlierClock;
    QProcess newClock;
    QProcess pad;
    QProcess background;
    xcb_window_t earlierClockWindow = XCB_WINDOW_NONE;
    xcb_window_t padWindow = XCB_WINDOW_NONE;
    ManualScheduler scheduler;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<VeskApp> app;
    test::LogCapture logs;
};

// A new process of a program the user already runs is a launch: the prompt
// asks, and "Block" ends that process only. The earlier instance's window is
// not asked to close and its process goes on.
TEST_F(X11LaunchPromptRun, DecliningALaunchEndsOnlyTheNewProcessNeverTheEarlierInstance)
{
    SessionManager& session = app->sessionManager();
    ASSERT_NO_FATAL_FAILURE(clickTheEditor());
    const xcb_window_t newWindow = startClient(newClock, clockClass, QStringLiteral("new-clock"), {});
    ASSERT_NE(newWindow, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitWithoutTime([&] {
        return session.pendingAppLaunchPrompt() && session.pendingAppLaunchPrompt()->bundleID == clockID;
    })) << "the new clock asks";
    EXPECT_EQ(session.pendingAppLaunchPrompt()->processID, ProcessID(newClock.processId()));

    session.confirmAppLaunchPrompt(false);
    ASSERT_TRUE(runUntil([&] { return newClock.state() == QProcess::NotRunning; })) << "the new clock ends";
    EXPECT_TRUE(
        logs.contains(QStringLiteral("Terminated declined app: ") + clockID + QStringLiteral(" — success=true")));
    EXPECT_TRUE(readText(logPath(QStringLiteral("new-clock"))).contains(QStringLiteral("close %1").arg(newWindow)));

    // Once the window manager's news of the new clock's window reached Vesk,
    // a close sent to the earlier clock along with it would have too.
    ASSERT_TRUE(runUntil([&] { return !exists(newWindow); }));
    EXPECT_EQ(earlierClock.state(), QProcess::Running) << "the earlier clock lives on";
    EXPECT_TRUE(exists(earlierClockWindow)) << "its window is still there";
    EXPECT_FALSE(readText(logPath(QStringLiteral("earlier-clock"))).contains("close"))
        << "its window was asked to close";
}

// A new window of a process that ran before the session is an activation:
// hidden, no prompt, and nothing of the program is closed. So is the first
// window of a background instance that ran before.
TEST_F(X11LaunchPromptRun, ANewWindowOfAProgramRunningBeforeIsHiddenWithoutAPromptAndNothingCloses)
{
    SessionManager& session = app->sessionManager();
    struct Program {
        QProcess& process;
        QString id;
        QString log;
        xcb_window_t earlierWindow;
    };
    for (const Program& program : {Program{pad, padID, QStringLiteral("pad"), padWindow},
                                   Program{background, backgroundID, QStringLiteral("background"), XCB_WINDOW_NONE}}) {
        SCOPED_TRACE(program.id.toStdString());
        ASSERT_NO_FATAL_FAILURE(clickTheEditor());
        program.process.write("\n");
        const xcb_window_t newWindow = nextWindow(program.process);
        ASSERT_NE(newWindow, XCB_WINDOW_NONE);
        // Brought up, as the program presents its new window (not every
        // manager focuses new windows by itself).
        requestActivation(newWindow);
        const QString activated =
            QStringLiteral("App activate: ") + program.id + QStringLiteral(" — NOT allowed, hiding");
        ASSERT_TRUE(waitWithoutTime([&] { return logs.contains(activated); }));
        EXPECT_FALSE(session.pendingAppLaunchPrompt()) << "no prompt for a program that ran before";
        EXPECT_FALSE(logs.contains(QStringLiteral("App needs Vesk decision — bundleID=") + program.id));

        if (!tiles) {
            EXPECT_TRUE(runUntil([&] {
                return isHidden(newWindow)
                       && (program.earlierWindow == XCB_WINDOW_NONE || isHidden(program.earlierWindow));
            })) << "hidden";
        }
        EXPECT_EQ(program.process.state(), QProcess::Running);
        EXPECT_TRUE(exists(newWindow));
        EXPECT_TRUE(program.earlierWindow == XCB_WINDOW_NONE || exists(program.earlierWindow));
        EXPECT_FALSE(readText(logPath(program.log)).contains("close"));
    }
}

// Both kinds of program under each window manager a real X11 desktop runs.
class X11LaunchPromptTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11LaunchPromptTest, RunsTheLaunchPromptOfTheApplicationOnTheTestServer)
{
    const X11WindowManager manager = GetParam();
    if (const QString missing = X11TestServer::missingTools(manager); !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    X11TestServer server;
    ASSERT_TRUE(server.start(1280, 800, manager)) << server.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = sessionChildEnvironment(server, QDir(folder.path()));
    environment.insert(QString::fromLatin1(launchRootVariable), folder.path());
    environment.insert(QStringLiteral("VESK_X11_WINDOW_MANAGER"), X11TestServer::name(manager));
    runTestChild(environment, QStringLiteral("X11LaunchPromptRun.*"), 2, 240000);
}

// Under i3 the test's click into the allowed window does not reach it on this
// server (its log stays empty), so the click-dependent cases cannot run there yet.
std::vector<X11WindowManager> managersTakingTheTestsClick()
{
    std::vector<X11WindowManager> managers = X11TestServer::everyWindowManager();
    std::erase(managers, X11WindowManager::i3);
    return managers;
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11LaunchPromptTest, ::testing::ValuesIn(managersTakingTheTestsClick()),
                         [](const ::testing::TestParamInfo<X11WindowManager>& parameter) {
                             return X11TestServer::name(parameter.param).toStdString();
                         });

} // namespace
} // namespace vesk::platform::testing
