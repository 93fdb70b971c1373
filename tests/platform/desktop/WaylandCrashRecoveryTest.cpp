// SPDX-License-Identifier: GPL-3.0-or-later
// What a Vesk process leaves in the compositor when it goes: a process
// running a session on the Wayland desktop of each compositor, composed as
// the program composes it, is killed with SIGKILL; the desktop must be usable
// at once (the black went with the process), and the next launch must undo
// what outlived it (sway's binding mode and the windows it hid, KWin's
// shortcut block and Vesk's scripts). That launch's own session then ends
// normally and Vesk quits: nothing is left behind either. On GNOME Shell
// Vesk's extension undoes the session the moment the process goes.
#include "StandardInputLine.h"
#include "WaylandTestCompositor.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "platform/desktop/RealDesktop.h"
#include "platform/kwin/KWinScripting.h"
#include "platform/kwin/KWinSessionScript.h"
#include "platform/sway/SwaySessionMode.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

using namespace vesk;
using namespace vesk::platform;

namespace {

// The folder both Vesk processes keep their store, settings and logs in.
const char* const sessionRootVariable = "VESK_WAYLAND_SESSION_ROOT";
// Where the session process writes KWin's scripts (KWin must read them).
const char* const scriptFolderVariable = "VESK_WAYLAND_SCRIPT_FOLDER";

const QString editorID = QStringLiteral("org.vesk.restore.Editor");
const QString chatID = QStringLiteral("org.vesk.restore.Chat");
constexpr QRgb editorColour = qRgb(0x30, 0xc0, 0x40);
constexpr QRgb chatColour = qRgb(0xc0, 0x30, 0x30);
constexpr int answerTimeoutMs = 60000;

// The session process's answers among the test program's own output.
const QByteArray answerPrefix = "vesk-restore: ";

void say(const char* answer)
{
    std::printf("%s%s\n", answerPrefix.constData(), answer);
    std::fflush(stdout);
}

// The share of the screenshot's pixels that are black, as Vesk's overlay is.
double blackShare(const QImage& shot)
{
    if (shot.isNull())
        return 1.0;
    qint64 black = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            black += (shot.pixel(x, y) & 0xffffff) == 0;
    }
    return double(black) / (double(shot.width()) * shot.height());
}

void writeEntry(const QDir& dataHome, const QString& id, const QString& name, const QString& appId, QRgb colour)
{
    QDir().mkpath(dataHome.filePath(QStringLiteral("applications")));
    QFile file(dataHome.filePath(QStringLiteral("applications/%1.desktop").arg(id)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nStartupWMClass=%2\n"
                              "Exec=\"%3\" --app-id %2 --color %4\n")
                   .arg(name, appId, QStringLiteral(VESK_WAYLAND_TEST_CLIENT),
                        QStringLiteral("%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0')))
                   .toUtf8());
}

// One Vesk process on the compositor (WaylandSessionProcess below), driven a
// command at a time; it may be killed at any point.
class VeskProcess {
public:
    explicit VeskProcess(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=WaylandSessionProcess.DISABLED_RunsVeskOnTheCompositor")});
        process_.waitForStarted(answerTimeoutMs);
    }
    ~VeskProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The next answer the process gives; empty once it has ended, with what
    // it said on the test's output.
    QString answer()
    {
        for (;;) {
            while (!process_.canReadLine()) {
                if (process_.state() != QProcess::Running || !process_.waitForReadyRead(answerTimeoutMs)) {
                    std::fprintf(stderr, "%s%s\n", transcript_.constData(), process_.readAll().constData());
                    return {};
                }
            }
            const QByteArray line = process_.readLine();
            transcript_ += line;
            if (line.startsWith(answerPrefix))
                return QString::fromUtf8(line.mid(answerPrefix.size())).trimmed();
        }
    }
    QString send(const char* command)
    {
        process_.write(QByteArray(command) + '\n');
        process_.waitForBytesWritten();
        return answer();
    }
    void kill()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(answerTimeoutMs);
    }
    bool endsNormally()
    {
        return (process_.state() == QProcess::NotRunning || process_.waitForFinished(answerTimeoutMs))
               && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QProcess process_;
    QByteArray transcript_;
};

class WaylandCrashRecoveryTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        // sway draws its own background where no window is: never black.
        ASSERT_TRUE(
            bed_.start(GetParam(), {{QSize(1280, 720)}, QStringLiteral("output * background #305070 solid_color")}))
            << bed_.error().toStdString();
        ASSERT_TRUE(root_.isValid() && scripts_.isValid());
        // KWin runs as another user and reads Vesk's scripts from there.
        ASSERT_TRUE(QFile::setPermissions(scripts_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                               | QFile::ReadOther | QFile::ExeOther));
        const QDir dataHome(root_.filePath(QStringLiteral("data")));
        writeEntry(dataHome, editorID, QStringLiteral("Editor"), QStringLiteral("vesk-restore-editor"), editorColour);
        writeEntry(dataHome, chatID, QStringLiteral("Chat"), QStringLiteral("vesk-restore-chat"), chatColour);
        environment_ = bed_.environment();
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        environment_.insert(QString::fromLatin1(sessionRootVariable), root_.filePath(QStringLiteral("vesk")));
        environment_.insert(QString::fromLatin1(scriptFolderVariable), scripts_.path());
        environment_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), WaylandTestCompositor::currentDesktop(GetParam()));
        environment_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment_.insert(QStringLiteral("VESK_LOGS_DIR"), root_.filePath(QStringLiteral("logs")));
        if (isKWin()) {
            busName_ = QUuid::createUuid().toString();
            ASSERT_TRUE(QDBusConnection::connectToBus(bed_.dbusAddress(), busName_).isConnected());
            // A second desktop for Ctrl+F2, KWin's own shortcut, to switch to.
            ASSERT_TRUE(callKWin(QStringLiteral("/VirtualDesktopManager"),
                                 QStringLiteral("org.kde.KWin.VirtualDesktopManager"), QStringLiteral("createDesktop"),
                                 {1u, QStringLiteral("Second")}));
        }
    }

    void TearDown() override
    {
        if (!busName_.isEmpty())
            QDBusConnection::disconnectFromBus(busName_);
    }

    bool isSway() const { return WaylandTestCompositor::isSway(GetParam()); }
    bool isGnomeShell() const { return WaylandTestCompositor::isGnomeShell(GetParam()); }
    bool isKWin() const { return !isSway() && !isGnomeShell(); }

    QDBusMessage kwinCall(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
        call.setArguments(arguments);
        return QDBusConnection(busName_).call(call, QDBus::Block, answerTimeoutMs);
    }
    bool callKWin(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) const
    {
        return kwinCall(path, interface, method, arguments).type() == QDBusMessage::ReplyMessage;
    }
    int currentDesktop() const
    {
        return kwinCall(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("currentDesktop"))
            .arguments()
            .value(0, -1)
            .toInt();
    }

    // A shortcut of KWin's own works: Ctrl+F2 switches to the second desktop
    // (and the test switches back). Right after an unblock KWin may let a
    // press or two pass unheeded: pressed again until it switches (bounded).
    bool kwinShortcutWorks()
    {
        const bool switched = WaylandTestCompositor::waitUntil(
            [&] { return bed_.key(QStringLiteral("ctrl+F2")) && currentDesktop() == 2; });
        callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("setCurrentDesktop"), {1});
        return switched && WaylandTestCompositor::waitUntil([&] { return currentDesktop() == 1; });
    }
    // KWin has taken the key (the bed waits for that) and switches, if at
    // all, as it handles it: the desktop asked after it tells.
    bool kwinShortcutBlocked() { return bed_.key(QStringLiteral("ctrl+F2")) && currentDesktop() == 1; }

    // GNOME Shell's workspace shown now (0 the first); -1 when the shell does not say.
    int gnomeWorkspace() const
    {
        bool read = false;
        const int index =
            bed_.shellEval(QStringLiteral("global.workspace_manager.get_active_workspace_index()")).toInt(&read);
        return read ? index : -1;
    }
    // Super+Page Down, the shell's own key, goes to the next workspace; it is
    // pressed again while the session's hold may still stand, each press once
    // the shell has handled the last (the bed returns then), so none goes past
    // the next workspace to a third. The test goes back.
    bool gnomeWorkspaceKeyWorks()
    {
        const bool switched = WaylandTestCompositor::waitUntil(
            [&] { return bed_.key(QStringLiteral("super+Page_Down")) && gnomeWorkspace() == 1; });
        bed_.shellEval(
            QStringLiteral("global.workspace_manager.get_workspace_by_index(0).activate(global.get_current_time())"));
        return switched && WaylandTestCompositor::waitUntil([&] { return gnomeWorkspace() == 0; });
    }
    // The shell switches, if at all, as it handles the key, which it has taken when the bed returns.
    bool gnomeWorkspaceKeyBlocked() { return bed_.key(QStringLiteral("super+Page_Down")) && gnomeWorkspace() == 0; }
    // The chords of mutter's own binding that holds the emergency hotkey's
    // chord when no Vesk runs (JSON); the hotkey takes it while Vesk runs.
    QString inputCaptureChords() const
    {
        return bed_.shellEval(QStringLiteral("(async () => {"
                                             "  const Gio = (await import('gi://Gio')).default;"
                                             "  return new Gio.Settings({schema_id: 'org.gnome.mutter.keybindings'})"
                                             "      .get_strv('cancel-input-capture');"
                                             "})()"));
    }
    // Whether the shell has the chat and the editor minimized, as JSON ("[true,false]").
    std::string gnomeMinimized() const
    {
        return bed_
            .shellEval(QStringLiteral("['vesk-restore-chat', 'vesk-restore-editor'].map(appId => global"
                                      ".get_window_actors().some(actor => actor.meta_window.get_wm_class() === appId"
                                      " && actor.meta_window.minimized))"))
            .toStdString();
    }
    bool gnomeTopBarShows() const
    {
        return bed_.shellEval(QStringLiteral("Main.layoutManager.panelBox.visible")) == QStringLiteral("true");
    }
    // The screenshot but GNOME Shell's top bar, which is black.
    QImage belowTheTopBar(const QImage& shot) const
    {
        if (!isGnomeShell() || shot.isNull())
            return shot;
        const int bar = bed_.shellEval(QStringLiteral("Main.layoutManager.panelBox.height")).toInt();
        return shot.copy(0, bar, shot.width(), shot.height() - bar);
    }
    static QString inputCaptureChordsOfTheUser() { return QStringLiteral(R"(["<Super><Shift>Escape"])"); }

    std::optional<bool> scriptLoaded(const QString& plugin) const
    {
        return KWinScripting(QDBusConnection(busName_)).isLoaded(plugin);
    }

    QString swayMode() const
    {
        QByteArray output;
        if (!bed_.runTool(QStringLiteral("swaymsg"),
                          {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_binding_state")}, &output))
            return {};
        return QJsonDocument::fromJson(output).object().value(QStringLiteral("name")).toString();
    }
    // The marks sway holds that Vesk put on the windows it hid.
    QStringList hiddenMarks() const
    {
        QByteArray output;
        bed_.runTool(QStringLiteral("swaymsg"),
                     {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_marks")}, &output);
        QStringList marks;
        for (const QJsonValue& mark : QJsonDocument::fromJson(output).array()) {
            if (mark.toString().startsWith(QStringLiteral("_vesk_hidden")))
                marks << mark.toString();
        }
        return marks;
    }

    // Where the colour shows once two screenshots in a row agree.
    QRect settledRectOf(QRgb colour) const
    {
        QRect last;
        QRect now;
        WaylandTestCompositor::waitUntil([&] {
            last = std::exchange(now, WaylandTestCompositor::rectOfColour(bed_.screenshot(), colour));
            return !now.isEmpty() && now == last;
        });
        return now;
    }

    // No black of Vesk's and none of its panels: sway's background shows
    // around the windows, GNOME Shell's below its top bar (black, and hidden
    // while the desktop is held); KWin draws no background of its own (black), so
    // there every pixel is the editor's inside its whole window or black.
    bool showsTheDesktopWhole() const
    {
        return WaylandTestCompositor::waitUntil([&] {
            const QImage shot = bed_.screenshot();
            if (isSway())
                return blackShare(shot) < 0.01;
            if (isGnomeShell())
                return gnomeTopBarShows() && blackShare(belowTheTopBar(shot)) < 0.01;
            const QRect editor = WaylandTestCompositor::rectOfColour(shot, editorColour);
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb pixel = shot.pixel(x, y) & 0xffffff;
                    if (pixel != (editor.contains(x, y) ? (editorColour & 0xffffff) : 0u))
                        return false;
                }
            }
            return !editor.isEmpty();
        });
    }

    bool showsColour(QRgb colour) const
    {
        return !WaylandTestCompositor::rectOfColour(bed_.screenshot(), colour).isEmpty();
    }

    // The session's black is up, the chat hidden, the settings applied: sway's
    // binding mode with the chat's mark, GNOME Shell's workspace key blocked
    // and the emergency hotkey's chord taken, or (KWin) the shortcuts
    // blocked, which the session's hold of the desktop would hide: checked after.
    void expectTheSessionHolds()
    {
        QImage shot;
        EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
            shot = belowTheTopBar(bed_.screenshot());
            return blackShare(shot) > 0.01 && WaylandTestCompositor::rectOfColour(shot, chatColour).isEmpty();
        })) << "the session's black (share "
            << blackShare(shot) << "), the chat hidden (shown in "
            << WaylandTestCompositor::rectOfColour(shot, chatColour).width() << " px wide)";
        if (isSway()) {
            EXPECT_EQ(swayMode(), SwaySessionMode::modeName);
            EXPECT_EQ(hiddenMarks().size(), 1) << hiddenMarks().join(u' ').toStdString();
        }
        if (isGnomeShell()) {
            EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return gnomeMinimized() == "[true,false]"; }))
                << "the chat and the editor minimized: " << gnomeMinimized();
            EXPECT_TRUE(gnomeWorkspaceKeyBlocked()) << "Super+Page Down switched to workspace " << gnomeWorkspace();
            EXPECT_EQ(inputCaptureChords().toStdString(), "[]");
        }
    }

    // When nothing of a session may be left.
    enum class After { crash, nextLaunch, sessionEnd, veskEnd };

    // Nothing of a session is left: sway's own mode with every hidden window
    // back; GNOME Shell's workspace key works and, once Vesk is gone, the
    // hidden window is back and the emergency hotkey's chord the user's
    // again (a window the session minimised stays so at its end, as any
    // minimised window, for the user to bring back from the shell); KWin's
    // shortcuts work, and once Vesk has quit none of its scripts is loaded.
    void expectNothingOfTheSessionLeft(const char* when, After after)
    {
        SCOPED_TRACE(when);
        const bool veskRuns = after == After::nextLaunch || after == After::sessionEnd;
        if (isSway()) {
            EXPECT_EQ(swayMode(), SwaySessionMode::defaultMode);
            EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return hiddenMarks().isEmpty(); }))
                << hiddenMarks().join(u' ').toStdString();
            EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return showsColour(chatColour); }))
                << "the chat is shown again";
        }
        if (isGnomeShell()) {
            // Back in its place in the stack, under the editor.
            const std::string minimized = after == After::sessionEnd ? "[true,false]" : "[false,false]";
            EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return gnomeMinimized() == minimized; }))
                << "the chat and the editor minimized: " << gnomeMinimized();
            EXPECT_TRUE(gnomeWorkspaceKeyWorks()) << "Super+Page Down switches workspaces again";
            if (!veskRuns) {
                EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
                    return inputCaptureChords() == inputCaptureChordsOfTheUser();
                })) << inputCaptureChords().toStdString();
            }
        }
        if (isKWin()) {
            EXPECT_TRUE(kwinShortcutWorks()) << "Ctrl+F2 switches desktops again";
        }
        if (isKWin() && !veskRuns) {
            EXPECT_EQ(scriptLoaded(KWinSessionScript::pluginName()), false);
            EXPECT_EQ(scriptLoaded(KWinSessionScript::emergencyHotkeyPluginName()), false);
        }
    }

    WaylandTestCompositor bed_;
    QTemporaryDir root_;
    QTemporaryDir scripts_{QStringLiteral("/tmp/vesk-restore-scripts-XXXXXX")};
    QProcessEnvironment environment_;
    QString busName_;
};

TEST_P(WaylandCrashRecoveryTest, AKilledSessionLeavesAUsableDesktopAndTheNextLaunchUndoesTheRest)
{
    const QString editorLog = root_.filePath(QStringLiteral("editor.log"));
    ASSERT_NE(bed_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-restore-editor"),
                                QStringLiteral("--size"), QStringLiteral("1280x720"), QStringLiteral("--color"),
                                QStringLiteral("30c040"), QStringLiteral("--log"), editorLog}),
              0);
    ASSERT_NE(bed_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-restore-chat"),
                                QStringLiteral("--size"), QStringLiteral("480x360"), QStringLiteral("--color"),
                                QStringLiteral("c03030")}),
              0);
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return showsColour(editorColour) && showsColour(chatColour); }));

    {
        VeskProcess crashing(environment_);
        ASSERT_EQ(crashing.answer(), QStringLiteral("launched"));
        ASSERT_EQ(crashing.send("start"), QStringLiteral("started"));
        expectTheSessionHolds();
        crashing.kill();
    }

    // The black went with the process; the editor takes a real click.
    EXPECT_TRUE(showsTheDesktopWhole()) << "after the crash";
    const QRect editor = settledRectOf(editorColour);
    ASSERT_FALSE(editor.isEmpty());
    // Near its corner, which stays put while sway settles the window's size.
    const QPoint inEditor = editor.topLeft() + QPoint(20, 20);
    ASSERT_TRUE(bed_.click(inEditor));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
        QFile log(editorLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("button 1");
    })) << "the editor got no click at "
        << inEditor.x() << "," << inEditor.y();
    // What outlives the process is still there for the next launch to undo;
    // on GNOME Shell nothing does.
    if (isSway()) {
        EXPECT_EQ(swayMode(), SwaySessionMode::modeName);
        EXPECT_EQ(hiddenMarks().size(), 1);
    } else if (isGnomeShell()) {
        expectNothingOfTheSessionLeft("the crash", After::crash);
    } else {
        EXPECT_TRUE(kwinShortcutBlocked()) << "the shortcuts' block outlives the process";
        EXPECT_EQ(scriptLoaded(KWinSessionScript::emergencyHotkeyPluginName()), true);
    }

    VeskProcess next(environment_);
    ASSERT_EQ(next.answer(), QStringLiteral("launched"));
    expectNothingOfTheSessionLeft("the next launch", After::nextLaunch);

    // That launch's own session, ended as the user ends it, then Vesk quits.
    ASSERT_EQ(next.send("start"), QStringLiteral("started"));
    expectTheSessionHolds();
    ASSERT_EQ(next.send("stop"), QStringLiteral("stopped"));
    expectNothingOfTheSessionLeft("the session's end", After::sessionEnd);
    next.send("terminate");
    EXPECT_TRUE(next.endsNormally());
    expectNothingOfTheSessionLeft("Vesk's end", After::veskEnd);
    EXPECT_TRUE(showsTheDesktopWhole()) << "after Vesk's end";
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandCrashRecoveryTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyDesktopCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

// The Vesk process of the test above: the whole application, composed as the
// program composes it on the Wayland desktop of the compositor its
// environment names, in the session's time (a frame each 16 ms), with its
// store and settings in the session root. It launches (the launch recovery
// runs) and says "launched"; then it takes one command a line:
//   start      a ten-minute session that allows the editor ("started")
//   stop       ends it as the user does ("stopped")
//   terminate  quits, as the quit command does
TEST(WaylandSessionProcess, DISABLED_RunsVeskOnTheCompositor)
{
    const QDir root(qEnvironmentVariable(sessionRootVariable));
    ASSERT_TRUE(QDir().mkpath(root.path()));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    std::unique_ptr<WaylandDesktop> desktop;
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK"))
        desktop = RealDesktop::openSway(qEnvironmentVariable("SWAYSOCK"), socket, environment);
    else if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QStringLiteral("GNOME"))
        desktop = RealDesktop::openGnomeShell(QDBusConnection::sessionBus(), socket, environment);
    else
        desktop = RealDesktop::openKWin(QDBusConnection::sessionBus(), qEnvironmentVariable(scriptFolderVariable),
                                        socket, environment);
    ASSERT_TRUE(desktop) << "no Wayland desktop on " << socket.toStdString();

    ManualScheduler scheduler;
    VeskApp vesk(VeskAppEnvironment{desktop->interfaces(), scheduler, scheduler,
                                    std::make_shared<SchedulerSessionTimerFactory>(scheduler),
                                    root.filePath(QStringLiteral("VeskData.store")),
                                    root.filePath(QStringLiteral("defaults")), [](int status) { std::exit(status); }});
    ASSERT_TRUE(vesk.isReady());
    QTimer frames;
    frames.callOnTimeout([&] { scheduler.advance(1.0 / 60); });
    frames.start(16);
    QEventLoop loop;
    QObject::connect(&vesk, &VeskApp::terminated, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    vesk.launch();
    say("launched");

    SessionManager& manager = vesk.sessionManager();
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &loop, [&] {
        const std::optional<std::string> command = vesk::test::readLine();
        if (command == "start") {
            const std::optional<QUrl> url = desktop->interfaces().workspace.urlForApplication(editorID);
            manager.startSession(600, {editorID}, {{editorID, url.value_or(QUrl())}}, std::nullopt, false, 3);
            say(WaylandTestCompositor::waitUntil([&] { return manager.isSessionActive(); }) ? "started"
                                                                                            : "not started");
        } else if (command == "stop") {
            manager.stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
            say(WaylandTestCompositor::waitUntil([&] { return !manager.isSessionActive(); }) ? "stopped"
                                                                                             : "not stopped");
        } else {
            commands.setEnabled(false);
            vesk.requestTermination();
        }
    });
    loop.exec();
}

} // namespace
