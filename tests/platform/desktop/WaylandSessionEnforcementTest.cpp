// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandSessionScene.h"

#include "panels/AppLaunchPromptPanel.h"
#include "panels/AppLaunchPromptView.h"
#include "panels/SessionUIController.h"

#include <QDBusInterface>
#include <QDBusReply>

namespace vesk::platform::testing {
namespace {

const QString gameID = QStringLiteral("org.vesk.e2e.Game");
constexpr QRgb gameColour = 0xe0c020;
constexpr QRgb menuColour = 0xa020e0;
// The editor's second window and its menu, which reaches out of the window's bottom-right corner.
constexpr QSize sketchSize(300, 220);
constexpr QRect menuPlace(250, 170, 160, 120);

// sway's bindings as a user's configuration has them; the bed's own has none.
// sway names its first workspace after the first binding that names one.
const QString swayBindings = QStringLiteral("bindsym Mod4+1 workspace number 1\n"
                                            "bindsym Mod4+2 workspace number 2\n"
                                            "bindsym Mod4+Shift+2 move container to workspace number 2\n"
                                            "bindsym Mod4+Shift+q kill\n");

// Whether the process runs (a zombie does not).
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line[state] != 'Z';
}

class WaylandEnforcementRun : public WaylandSessionScene {
protected:
    void SetUp() override
    {
        // The game is installed, as a program a user starts is.
        const QString folder = qEnvironmentVariable(waylandSessionRootVariable);
        if (!folder.isEmpty())
            writeWaylandEntry(qEnvironmentVariable("XDG_DATA_HOME"), gameID, QStringLiteral("Game"), gameArguments());
        WaylandSessionScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (gnomeShell) {
            ASSERT_NO_FATAL_FAILURE(bindShowDesktop());
        } else if (!sway) {
            ASSERT_NO_FATAL_FAILURE(addASecondDesktop());
        }
    }

    void TearDown() override
    {
        for (QProcess* process : {&game, &sketch}) {
            process->kill();
            process->waitForFinished();
        }
        WaylandSessionScene::TearDown();
    }

    // KWin starts with one desktop; its switch to the second needs one.
    static void addASecondDesktop()
    {
        QDBusInterface desktops(QStringLiteral("org.kde.KWin"), QStringLiteral("/VirtualDesktopManager"),
                                QStringLiteral("org.kde.KWin.VirtualDesktopManager"));
        ASSERT_TRUE(desktops.isValid()) << desktops.lastError().message().toStdString();
        if (desktops.property("count").toUInt() < 2) {
            const QDBusMessage made = desktops.call(QStringLiteral("createDesktop"), 1u, QStringLiteral("Two"));
            ASSERT_NE(made.type(), QDBusMessage::ErrorMessage) << made.errorMessage().toStdString();
        }
    }

    // GNOME Shell binds no key to show the desktop: Super+D, as a user binds it.
    static void bindShowDesktop()
    {
        // A plain call: an interface object would keep the shell's introspected
        // meta-object in Qt's cache until the process ends.
        QDBusMessage eval = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                           QStringLiteral("/org/gnome/Shell"),
                                                           QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
        eval << QStringLiteral("(async () => {"
                               "  const Gio = (await import('gi://Gio')).default;"
                               "  new Gio.Settings({schema_id: 'org.gnome.desktop.wm.keybindings'})"
                               "      .set_strv('show-desktop', ['<Super>d']);"
                               "  Gio.Settings.sync();"
                               "  return true;"
                               "})()");
        const QDBusMessage bound = QDBusConnection::sessionBus().call(eval);
        ASSERT_EQ(bound.arguments().value(1).toString(), QStringLiteral("true")) << bound.errorMessage().toStdString();
    }

    static QStringList gameArguments()
    {
        return waylandClientArguments(gameID, QStringLiteral("Game"), QSize(420, 300), gameColour,
                                      QDir(qEnvironmentVariable(waylandSessionRootVariable)).filePath("game.log"));
    }

    // Until the client has drawn its window, or the compositor lists it: a
    // window the session minimises at once (GNOME Shell) is never drawn.
    void startClient(QProcess& process, const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(VESK_WAYLAND_TEST_CLIENT), arguments);
        ASSERT_TRUE(runUntil([&] {
            return process.canReadLine() || windowOfProcess(process.processId(), false).has_value();
        })) << "the client did not show its window; "
            << listText();
    }

    // The compositor's focused window, when it is neither hidden nor an
    // allowed program's nor Vesk's: where the focus must never rest.
    std::string focusGoneAstray() const
    {
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            const bool allowed = window.appId == waylandEditorID || window.appId == waylandNotesID
                                 || window.pid == QCoreApplication::applicationPid();
            if (window.focused && (window.hidden || !allowed))
                return "the focus rests on " + window.appId.toStdString() + (window.hidden ? " (hidden)" : "") + "; "
                       + listText();
        }
        return {};
    }

    std::optional<CompositorWindow> windowOfProcess(qint64 pid, bool popup) const
    {
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (window.pid == pid && window.popup == popup)
                return window;
        }
        return std::nullopt;
    }

    AppLaunchPromptView* launchPrompt() const
    {
        AppLaunchPromptPanel* panel = app->composition().uiController().appLaunchPromptPanel();
        return panel && panel->isVisible() ? panel->findChild<AppLaunchPromptView*>() : nullptr;
    }

    // The keys a user presses to get to another workspace, to the bare
    // desktop or to another window: the compositor's own, as its default
    // configuration has them (sway's as a user's configuration has them).
    QStringList keysThatLeave() const
    {
        if (sway)
            return {QStringLiteral("super+shift+2"), QStringLiteral("super+2")};
        if (gnomeShell)
            return {QStringLiteral("super+Page_Down"), QStringLiteral("super+d"), QStringLiteral("alt+Tab"),
                    QStringLiteral("super"), QStringLiteral("super+a")};
        return {QStringLiteral("ctrl+F2"), QStringLiteral("super+d"), QStringLiteral("alt+Tab")};
    }
    // The keys that close, minimise or move the window in front.
    QStringList keysOnTheWindowInFront() const
    {
        if (sway)
            return {QStringLiteral("super+shift+q")};
        if (gnomeShell)
            return {QStringLiteral("alt+F4"), QStringLiteral("super+h"), QStringLiteral("super+shift+Page_Down"),
                    QStringLiteral("alt+F7"), QStringLiteral("Escape")};
        return {QStringLiteral("alt+F4"), QStringLiteral("super+Page_Down"), QStringLiteral("alt+F7"),
                QStringLiteral("Escape")};
    }

    // How often the session's log says it.
    int timesLogged(const QString& line) const
    {
        int times = 0;
        const QDir logs(qEnvironmentVariable("VESK_LOGS_DIR"));
        for (const QString& name : logs.entryList({QStringLiteral("*.md")}, QDir::Files)) {
            QFile log(logs.filePath(name));
            if (log.open(QIODevice::ReadOnly))
                times += int(log.readAll().count(line.toUtf8()));
        }
        return times;
    }

    QProcess game;
    QProcess sketch;
};

TEST_F(WaylandEnforcementRun, HidesAndBlocksWhatIsNotAllowedAndKeepsTheSessionAgainstTheCompositorsKeys)
{
    SessionManager& session = app->sessionManager();
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());

    // The chat, running but not picked, is put away: out of the screenshot,
    // and the focus is on an allowed window or Vesk's.
    const qint64 chatPid = chat.processId();
    EXPECT_TRUE(runUntil([&] {
        return WaylandTestCompositor::rectOfColour(screenshot(), waylandChatColour).isEmpty();
    })) << "the chat shows";
    EXPECT_EQ(focusGoneAstray(), "");

    // The compositor's keys neither leave the allowed windows' workspace nor
    // bare the desktop (or it is taken back).
    for (const QString& chord : keysThatLeave())
        ASSERT_TRUE(key(chord)) << chord.toStdString();
    expectOnlyTheAllowedWindowsShow(QStringLiteral("wayland-session-after-the-workspace-keys"));

    // A program started during the session brings the launch prompt.
    ASSERT_NO_FATAL_FAILURE(startClient(game, gameArguments()));
    ASSERT_TRUE(runUntil([&] { return launchPrompt() != nullptr; })) << "no launch prompt; " << listText();
    EXPECT_TRUE(runUntil([&] { return focusGoneAstray().empty(); })) << focusGoneAstray();

    const std::vector<QRect> panels = veskPanels();
    const qint64 editorPid = windowOf(waylandEditorID)->pid;
    const qint64 notesPid = windowOf(waylandNotesID)->pid;

    // While it asks, the compositor's keys close, minimise or move neither a
    // window of Vesk's nor an allowed one.
    for (const QString& chord : keysOnTheWindowInFront())
        ASSERT_TRUE(key(chord)) << chord.toStdString();
    expectOnlyTheAllowedWindowsShow(QStringLiteral("wayland-session-after-the-keys"));
    EXPECT_EQ(veskPanels(), panels) << "a panel of Vesk's closed, went or moved";
    EXPECT_TRUE(launchPrompt()) << "the launch prompt closed";
    for (const qint64 pid : {editorPid, notesPid})
        EXPECT_TRUE(runs(pid)) << pid;
    EXPECT_TRUE(session.isSessionActive());
    EXPECT_EQ(focusGoneAstray(), "");

    // A real click on "Block" ends that program only.
    AppLaunchPromptView* prompt = launchPrompt();
    ASSERT_TRUE(prompt);
    const QWidget* block = prompt->blockButton();
    ASSERT_TRUE(clickOnPanel(block, block->rect().center())) << "\"Block\" is not in sight";
    EXPECT_TRUE(runUntil([&] { return game.state() == QProcess::NotRunning; })) << "the blocked program runs on";
    for (const qint64 pid : {editorPid, notesPid, chatPid})
        EXPECT_TRUE(runs(pid)) << pid << " ended with the blocked program";
    EXPECT_TRUE(runUntil([&] { return launchPrompt() == nullptr; })) << "the launch prompt stays";

    // An allowed program's menu shows where the compositor reports it, and
    // where it reports none (sway), the log says so once.
    ASSERT_NO_FATAL_FAILURE(
        startClient(sketch, waylandClientArguments(waylandEditorID, QStringLiteral("Sketch"), sketchSize,
                                                   waylandEditorColour, root.filePath("sketch.log"))
                                << QStringLiteral("--popup")
                                << QStringLiteral("%1x%2+%3+%4")
                                       .arg(menuPlace.width())
                                       .arg(menuPlace.height())
                                       .arg(menuPlace.x())
                                       .arg(menuPlace.y())
                                << QStringLiteral("--popup-color")
                                << QStringLiteral("%1").arg(menuColour, 6, 16, QLatin1Char('0'))));
    QImage shot;
    if (desktop->compositor().windows().listsPopups()) {
        std::optional<CompositorWindow> menu;
        const bool shown = runUntil([&] {
            menu = windowOfProcess(sketch.processId(), true);
            shot = screenshot();
            if (!menu)
                return false;
            // The hole keeps the frame's edge black.
            const QRect coloured = WaylandTestCompositor::rectOfColour(shot, menuColour);
            return menu->frame.contains(coloured) && coloured.width() >= menu->frame.width() - 8
                   && coloured.height() >= menu->frame.height() - 8;
        });
        keepScreenshot(shot, QStringLiteral("wayland-session-menu"));
        EXPECT_TRUE(shown) << "the menu shows in " << rectString(WaylandTestCompositor::rectOfColour(shot, menuColour))
                           << "; " << listText();
    } else {
        EXPECT_TRUE(runUntil([&] { return timesLogged(QStringLiteral("lists no popups")) > 0; }))
            << "the log does not say that the menus are cut";
        EXPECT_EQ(timesLogged(QStringLiteral("lists no popups")), 1);
    }
    // The title bar's buttons are the compositor's alone, which the log says once.
    EXPECT_EQ(timesLogged(QStringLiteral("keeps an allowed window's title-bar buttons")), 1);
    EXPECT_TRUE(session.isSessionActive());
}

// The session under each compositor of the test beds, sway with a user's bindings.
class WaylandSessionEnforcementTest : public ::testing::TestWithParam<WaylandCompositor> { };

TEST_P(WaylandSessionEnforcementTest, HidesAndBlocksWhatIsNotAllowedOnTheCompositor)
{
    WaylandTestCompositor::Layout layout;
    layout.swayConfig = swayBindings;
    runSessionOnTheCompositor(GetParam(), QStringLiteral("WaylandEnforcementRun.*"), 1, layout);
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandSessionEnforcementTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyDesktopCompositor()), compositorTestName);

} // namespace
} // namespace vesk::platform::testing
