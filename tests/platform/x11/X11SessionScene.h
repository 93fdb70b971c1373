// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogCapture.h"
#include "QtPrinters.h"
#include "X11SessionChild.h"
#include "X11TestServer.h"
#include "XvfbFramebuffer.h"
#include "app/MainWindow.h"
#include "app/SessionManagerComposition.h"
#include "app/SessionSetupView.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "overlay/PassthroughRects.h"
#include "platform/x11/X11Desktop.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "setup/AnalyticsNoticeCard.h"
#include "setup/SessionSetupModel.h"
#include "setup/SetupColumnView.h"
#include "setup/StartControl.h"
#include "stage/StageVeskPhase.h"
#include "stage/StageVeskScreenID.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace vesk::platform::testing {

// The folder the driver hands the session run: the XDG data home with the
// two applications' entries, the store, the settings and the GSettings key file.
inline const char* const sessionRootVariable = "VESK_X11_SESSION_ROOT";
// The folder of the test server's framebuffer file.
inline const char* const framebufferVariable = "VESK_TEST_FRAMEBUFFER";
// The session asks the test on this line to restart the window manager, and
// waits for the file of this name in the session root to say it is back.
inline const char* const restartRequest = "vesk-e2e: restart the window manager";
inline const QString restartedMarker = QStringLiteral("window-manager-restarted");
// A line of the session's output that the test's own output repeats.
inline const char* const figurePrefix = "vesk-e2e figure: ";

inline const QString editorID = QStringLiteral("org.vesk.e2e.Editor");
inline const QString chatID = QStringLiteral("org.vesk.e2e.Chat");
inline const QString notesID = QStringLiteral("org.vesk.e2e.Notes");
inline constexpr QRgb editorColour = 0x30c040;
inline constexpr QRgb notesColour = 0x4060e0;
inline constexpr QRgb chatColour = 0xc03030;
inline constexpr QRgb rootColour = 0x2060a0;
inline constexpr QRgb editorMenuColour = 0xe0a020;

// A GNOME window-manager key the session blocks and gives back at its stop.
inline const QStringList switchApplicationsKey = {QStringLiteral("org.gnome.desktop.wm.keybindings"),
                                                  QStringLiteral("switch-applications")};

// The screen of the test server: its root, its window manager, and what it
// shows, over a connection of the test's own.
class RootScreen {
public:
    RootScreen() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // The root's properties are followed from here on (a change a
        // poll would miss is counted).
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
        syncWithServer();
    }
    ~RootScreen() { xcb_disconnect(connection_); }
    RootScreen(const RootScreen&) = delete;
    RootScreen& operator=(const RootScreen&) = delete;

    bool isOpen() const { return screen_ != nullptr; }

    // Where the window is on the screen now, as the server has it.
    QRect rootGeometry(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(connection_,
                                            xcb_translate_coordinates(connection_, window, screen_->root, 0, 0),
                                            nullptr),
            &std::free);
        return geometry && origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
    }

    // The colour the root window shows where no window covers it.
    void paintBackground(QRgb colour)
    {
        const std::uint32_t pixel = colour & 0xffffff;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(connection_, 0, screen_->root, 0, 0, 0, 0);
        syncWithServer();
    }

    // What the screen shows, composited or not: Xvfb's framebuffer file.
    static QImage grab() { return vesk::testing::readXvfbFramebuffer(qEnvironmentVariable(framebufferVariable)); }

    // Asks the window manager to close the window, as a pager's or a
    // switcher's close does (`wmctrl -c`).
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        syncWithServer();
    }

    // A request to the window manager on the root, as a pager, a panel or a
    // program sends it (`wmctrl`, `xdotool`) about `window`, the root by default.
    void ask(const char* type, std::array<std::uint32_t, 5> data, xcb_window_t window = XCB_WINDOW_NONE)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window == XCB_WINDOW_NONE ? screen_->root : window;
        message.type = atom(type);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        syncWithServer();
    }

    // A CARDINAL of the root (`_NET_CURRENT_DESKTOP`); none when it is not set.
    std::optional<std::uint32_t> rootCardinal(const char* name)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, screen_->root, atom(name), XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr);
        std::optional<std::uint32_t> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // Whether the window manager says it supports the hint (`_NET_SUPPORTED`).
    bool supports(const char* hint)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, screen_->root, atom("_NET_SUPPORTED"),
                                                    XCB_ATOM_ATOM, 0, 4096),
                                   nullptr);
        bool supported = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            supported = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, atom(hint))
                        != atoms + xcb_get_property_value_length(reply) / 4;
        }
        std::free(reply);
        return supported;
    }

    // Whether the window is mapped and so are all its ancestors.
    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Whether the window manager put the client window away: unmapped it,
    // or says it is hidden (`_NET_WM_STATE_HIDDEN`).
    bool isPutAway(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0,
                                                    64),
                                   nullptr);
        bool hidden = false;
        if (reply && reply->format == 32) {
            const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            hidden = std::find(states, states + count, atom("_NET_WM_STATE_HIDDEN")) != states + count;
        }
        std::free(reply);
        return hidden || !isViewable(window);
    }

    // Where the window's origin lies on the root.
    QPoint rootPosition(xcb_window_t window)
    {
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(connection_,
                                            xcb_translate_coordinates(connection_, window, screen_->root, 0, 0),
                                            nullptr);
        const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        std::free(reply);
        return position;
    }

    // The window that has the keyboard (X's input focus).
    xcb_window_t inputFocus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return focus;
    }

    // Gives the keyboard to the window, as a program that takes it for
    // itself does (`xdotool windowfocus`). The server refuses a window not
    // shown, which leaves the focus where it was.
    void setInputFocus(xcb_window_t window)
    {
        xcb_discard_reply(
            connection_,
            xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME).sequence);
        syncWithServer();
    }

    // Whether `window` is `ancestor` or lies inside it.
    bool isWithin(xcb_window_t window, xcb_window_t ancestor)
    {
        while (window != XCB_WINDOW_NONE && window != screen_->root) {
            if (window == ancestor)
                return true;
            window = parent(window);
        }
        return false;
    }

    // Whether the top-level window holding `window` (its frame) is stacked
    // below `above`, a top-level window.
    bool isStackedBelow(xcb_window_t window, xcb_window_t above)
    {
        while (window != XCB_WINDOW_NONE && parent(window) != screen_->root)
            window = parent(window);
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree);
        const xcb_window_t* at = std::find(children, end, window);
        const bool below = at != end && std::find(at, end, above) != end;
        std::free(tree);
        return below;
    }

    // Counts, from here on, each time one of these windows is unmapped.
    void followUnmaps(const std::vector<xcb_window_t>& windows)
    {
        for (const xcb_window_t window : windows) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        }
        syncWithServer();
        readEvents();
        unmaps_ = 0;
    }
    // How often the windows followed were unmapped.
    int unmaps()
    {
        readEvents();
        return unmaps_;
    }

    // How often a root property was changed (written, even to the same value) since the last call.
    int takeChanges(const char* property)
    {
        readEvents();
        return std::exchange(changes_[atom(property)], 0);
    }

    // The windows the window manager manages (`_NET_CLIENT_LIST`).
    std::vector<xcb_window_t> managedWindows()
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, screen_->root, atom("_NET_CLIENT_LIST"),
                                                    XCB_ATOM_WINDOW, 0, 4096),
                                   nullptr);
        std::vector<xcb_window_t> windows;
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
                                  nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void syncWithServer()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_window_t parent(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        const xcb_window_t result = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return result;
    }

    void readEvents()
    {
        syncWithServer();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            note(event);
    }

    // Counts the event and frees it.
    void note(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            ++changes_[reinterpret_cast<xcb_property_notify_event_t*>(event)->atom];
            break;
        case XCB_UNMAP_NOTIFY:
            ++unmaps_;
            break;
        default:
            break;
        }
        std::free(event);
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    std::map<xcb_atom_t, int> changes_;
    int unmaps_ = 0;
};

inline std::string rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// Runs xdotool on the test server: the user's pointer.
inline bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

inline QString gsettingsValue(const QStringList& key)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), QStringList{QStringLiteral("get")} + key);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A session of the whole application, composed as the program composes it,
// on the X11 desktop of a real X server, with the editor, the notes and the
// chat installed and the chat running. A test's fixture derives from it and
// runs in a child of the test program that `runSessionOnTheTestServer`
// starts under the xcb platform on its test server; anywhere else it skips.
class X11SessionScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")
            || qEnvironmentVariableIsEmpty(sessionRootVariable))
            GTEST_SKIP() << "Runs under the xcb platform on a test server (runSessionOnTheTestServer starts it so)";
        root = QDir(qEnvironmentVariable(sessionRootVariable));
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        writeEntry(dataHome, editorID, QStringLiteral("Editor"), QStringLiteral("VeskE2EEditor"),
                   clientExec(QStringLiteral("VeskE2EEditor"), QStringLiteral("Editor"),
                              QStringLiteral("400x300+60+60"), editorColour));
        writeEntry(dataHome, notesID, QStringLiteral("Notes"), QStringLiteral("VeskE2ENotes"),
                   clientExec(QStringLiteral("VeskE2ENotes"), QStringLiteral("Notes"),
                              QStringLiteral("360x280+300+420"), notesColour));
        writeEntry(dataHome, chatID, QStringLiteral("Chat"), QStringLiteral("VeskE2EChat"),
                   clientExec(QStringLiteral("VeskE2EChat"), QStringLiteral("Chat"), QStringLiteral("480x360+720+260"),
                              chatColour));
        screen.emplace();
        ASSERT_TRUE(screen->isOpen());
        screen->paintBackground(rootColour);
        // The chat runs before the session; the session launches the editor from its entry.
        chat.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                   {"--class", "veske2echat,VeskE2EChat", "--title", "Chat", "--geometry", "480x360+720+260",
                    "--background", colourText(chatColour)});
        ASSERT_TRUE(chat.waitForReadyRead(10000));
        chatWindow = chat.readLine().trimmed().toUInt();

        desktop = X11Desktop::create(QStringLiteral("Vesk"));
        ASSERT_TRUE(desktop) << "no X11 desktop on " << qgetenv("DISPLAY").constData();
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* window = desktop->windowCache().window(chatWindow);
            return window && window->mapped;
        }));

        app = composeVeskApp(desktop->interfaces(), scheduler, root);
        ASSERT_TRUE(app->isReady());
        app->launch();
    }

    void TearDown() override
    {
        app.reset();
        for (const QString& className : {QStringLiteral("VeskE2EEditor"), QStringLiteral("VeskE2ENotes")}) {
            if (const X11ManagedWindow* window = windowOfClass(className); window && window->pid)
                ::kill(pid_t(*window->pid), SIGTERM);
        }
        desktop.reset();
        for (QProcess* client : {&chat, &popup, &nextPopup, &closable, &untied, &stray}) {
            client->kill();
            client->waitForFinished();
        }
    }

    // The user picks the editor and the notes from the setup screen's list,
    // chooses an hour, types the goal and clicks "ENTER VESK"; the start
    // animation's end starts the session. With a name, the setup screen's
    // picture before the click goes into the gallery under it.
    void startTheSession(const QString& setupPicture = {})
    {
        SessionSetupModel& setup = app->setupView()->model();
        ASSERT_NO_FATAL_FAILURE(test::pickAnHourOfWriting(setup, {editorID, notesID}));
        ASSERT_TRUE(runUntil([&] { return setup.isStartReady() && app->mainWindow()->windowHandle()->isExposed(); }));
        // The first run's analytics notice lies over the start control until it is acknowledged.
        const QWidget* acknowledge = app->setupView()->analyticsNotice()->acknowledgeButton();
        ASSERT_TRUE(pointAt(acknowledge, acknowledge->rect().center())) << "the notice is not in sight";
        ASSERT_TRUE(click());
        ASSERT_TRUE(runUntil([&] { return !acknowledge->isVisible(); }));
        const StartControl* start = app->setupView()->column()->startControl();
        ASSERT_TRUE(pointAt(start, start->symbolSquare().center().toPoint())) << "the start control is not in sight";
        if (!setupPicture.isEmpty()) {
            runFor(0.5); // for the picture alone: the screen shows the notice gone a moment later
            keepScreenshot(RootScreen::grab(), setupPicture);
        }
        SessionManager& session = app->sessionManager();
        ASSERT_FALSE(session.isSessionActive());
        ASSERT_TRUE(click());
        ASSERT_TRUE(runUntil([&] { return session.isSessionActive(); }))
            << "animation " << toRaw(setup.animator().phase()).toStdString();
    }

    // The geometry (--geometry) of a window over the middle of the editor.
    QString overTheEditor() const
    {
        const QRect over = editorWindow()->clientGeometry;
        return QStringLiteral("%1x%2+%3+%4")
            .arg(over.width() / 2)
            .arg(over.height() / 2)
            .arg(over.x() + over.width() / 4)
            .arg(over.y() + over.height() / 4);
    }

    // A window Vesk cannot tie to a process (no _NET_WM_PID, as Xt programs
    // and programs over `ssh -X` map them) over the middle of the editor, in
    // `untied`: its id once the desktop has it, none when it does not come.
    xcb_window_t startUntiedOverTheEditor()
    {
        untied.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--pid", "0", "--class", "xlogo,XLogo", "--title", "Untied",
                                                            "--background", "ff00ff", "--geometry", overTheEditor()});
        if (!untied.waitForReadyRead(10000))
            return XCB_WINDOW_NONE;
        const xcb_window_t window = untied.readLine().trimmed().toUInt();
        const bool listed = runUntil([&] {
            const X11ManagedWindow* state = desktop->windowCache().window(window);
            return state && (state->mapped || state->hidden);
        });
        return listed ? window : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Waits until the session has launched the two allowed programs and
    // mapped their windows, and (but under i3, which hides none) hidden the chat.
    void waitForTheAllowedWindows()
    {
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* notes = windowOfClass(QStringLiteral("VeskE2ENotes"));
            return app->sessionManager().isSessionActive() && editorWindow() && editorWindow()->mapped && notes
                   && notes->mapped;
        }));
        if (!tiles) {
            ASSERT_TRUE(runUntil([&] {
                const X11ManagedWindow* chatState = desktop->windowCache().window(chatWindow);
                return chatState && chatState->hidden;
            }));
        }
    }

    // Turns of the event loop, each with a frame of the session's time, until
    // the condition holds (bounded).
    bool runUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return runFramesUntil(scheduler, condition, timeoutMs);
    }

    // Waits (bounded) on the server alone, with no turn of the event loop:
    // what the server tells Vesk meanwhile reaches it at once on the next turn.
    static bool waitForTheServer(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qSleep(10);
        }
        return true;
    }

    // Moves the pointer through the server onto the widget at `point` (its
    // own coordinates) and waits until the widget has it: false when another
    // window lies over it there.
    bool pointAt(const QWidget* widget, QPoint point)
    {
        const QPoint onRoot =
            screen->rootPosition(xcb_window_t(widget->window()->winId())) + widget->mapTo(widget->window(), point);
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onRoot.x()),
                        QString::number(onRoot.y())})
               && runUntil([&] { return widget->underMouse(); });
    }
    static bool click() { return xdotool({QStringLiteral("click"), QStringLiteral("1")}); }

    // Asks the window manager to show the desktop and waits on the server
    // until it does, the editor put away where it puts windows away: Vesk,
    // which takes it back at once, hears of the windows put away together
    // with the desktop shown, before the window manager can bring them back.
    bool showTheDesktop()
    {
        screen->ask("_NET_SHOWING_DESKTOP", {1});
        return waitForTheServer([this] {
            return screen->rootCardinal("_NET_SHOWING_DESKTOP") == 1u
                   && (!putsWindowsAway || screen->isPutAway(editorWindow()->id));
        });
    }

    // Turns of the event loop, frame by frame, for that much of the session's time.
    void runFor(double seconds)
    {
        const double until = scheduler.uptime() + seconds;
        ASSERT_TRUE(runUntil([&] { return scheduler.uptime() >= until; }, 60000));
    }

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
    const X11ManagedWindow* editorWindow() const { return windowOfClass(QStringLiteral("VeskE2EEditor")); }

    // The stage's pass at each change of the windows that finds the editor
    // put away, as the stage's timer may run it at any such moment; counted
    // in `passes`. Runs until the connection is dropped.
    QMetaObject::Connection reconcileWhileTheEditorIsAway(int& passes)
    {
        return QObject::connect(&desktop->windowCache(), &X11WindowCache::changed, [this, &passes] {
            const X11ManagedWindow* editor = editorWindow();
            if (editor && (!editor->mapped || editor->hidden)) {
                app->composition().stage().reconcileVisibleWindows(QStringLiteral("desktopShown"));
                ++passes;
            }
        });
    }

    // Vesk's shown windows but the full-screen black ones (overlay, backing,
    // desktop panels): its bars, the HUD, the main window when it shows.
    static std::vector<QWindow*> veskBars()
    {
        std::vector<QWindow*> bars;
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->frameGeometry() != screenRect)
                bars.push_back(window);
        }
        return bars;
    }
    // Where they are, in root pixels (one display at scale 1).
    static std::vector<QRect> veskPanels()
    {
        std::vector<QRect> panels;
        for (QWindow* window : veskBars())
            panels.push_back(window->frameGeometry());
        return panels;
    }
    static std::vector<xcb_window_t> nativeWindows(const std::vector<QWindow*>& windows)
    {
        std::vector<xcb_window_t> native;
        for (QWindow* window : windows)
            native.push_back(xcb_window_t(window->winId()));
        return native;
    }
    // Whether the windows are shown, for Qt and on the server.
    bool showing(const std::vector<QWindow*>& windows)
    {
        return std::all_of(windows.begin(), windows.end(), [&](QWindow* window) {
            return window->isVisible() && screen->isViewable(xcb_window_t(window->winId()));
        });
    }

    // Pixels outside Vesk's panels, inside `inside` (shrunk by a margin for
    // the hole's rounded edges) and outside `outside` (grown by it), that do
    // not show the expected colours, and where they lie; none when the screen
    // is as expected.
    struct WrongPixels {
        int count = 0;
        QRect where;
        std::string samples;
        std::string text() const
        {
            return std::to_string(count) + " pixels differ, within " + rectText(where) + ":" + samples;
        }
    };
    // The same colour, but for the shading a compositing manager lays over a window's edges.
    static bool nearly(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
               && std::abs(qBlue(a) - qBlue(b)) <= 24;
    }

    // A window expected on the screen: its colour inside, anything in the band around `inside` up to `outside`.
    struct Shown {
        QRect inside;
        QRgb colour;
        QRect outside;
        // Lies over the windows after it: its edge is its own, whatever lies beneath.
        bool onTop = false;
    };
    // Outside the windows shown the screen is `outsideColour`, any colour without one.
    static WrongPixels wrongPixels(const QImage& image, const std::vector<Shown>& shown,
                                   std::optional<QRgb> outsideColour)
    {
        if (image.isNull())
            return {-1, {}, {}};
        const std::vector<QRect> panels = veskPanels();
        WrongPixels wrong;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QPoint point(x, y);
                if (std::any_of(panels.begin(), panels.end(),
                                [&](const QRect& panel) { return panel.contains(point); }))
                    continue;
                const QRgb colour = line[x] & 0xffffff;
                bool expected = !outsideColour || colour == *outsideColour;
                for (const Shown& window : shown) {
                    if (window.inside.adjusted(6, 6, -6, -6).contains(point)) {
                        expected = nearly(colour, window.colour);
                        break;
                    }
                    if (window.outside.adjusted(-2, -2, 2, 2).contains(point)) {
                        expected = true;
                        if (window.onTop)
                            break;
                    }
                }
                if (!expected) {
                    if (wrong.count < 8)
                        wrong.samples +=
                            QStringLiteral(" %1,%2=%3").arg(x).arg(y).arg(colourText(colour)).toStdString();
                    ++wrong.count;
                    wrong.where |= QRect(point, QSize(1, 1));
                }
            }
        }
        return wrong;
    }

    void keepScreenshot(const QImage& image, const QString& name) const
    {
        test::keepScreenshot(image, name, windowManager);
    }

    // The allowed windows as the screen should show them, the front one
    // first: each in its hole, where the window in front of it may lay its
    // edge (a compositing manager's shadow) over it.
    void appendAllowedWindowsFrontToBack(std::vector<Shown>& shown) const
    {
        // Mutter's shadow of the focused window reaches 13 pixels below its frame.
        const int shadow = composited ? 16 : 0;
        const std::size_t first = shown.size();
        for (const X11ManagedWindow& window : desktop->windowCache().windows()) {
            const bool editor = window.className == QStringLiteral("VeskE2EEditor");
            if (!window.mapped || (!editor && window.className != QStringLiteral("VeskE2ENotes")))
                continue;
            const int inset = int(kPassthroughHoleInset);
            const QRect hole = window.bounds().marginsRemoved(QMargins(inset, inset, inset, inset));
            shown.push_back({window.clientGeometry & hole, editor ? editorColour : notesColour,
                             framesShownWhole ? window.bounds() : hole});
        }
        for (std::size_t front = first; front < shown.size(); ++front) {
            const QRect edge = shown[front].outside.adjusted(-shadow, -shadow, shadow, shadow);
            const bool overAnother = std::any_of(shown.begin() + std::ptrdiff_t(front) + 1, shown.end(),
                                                 [&](const Shown& behind) { return edge.intersects(behind.inside); });
            if (overAnother)
                shown[front] = {shown[front].inside, shown[front].colour, edge, true};
        }
    }

    // Waits (bounded) until the screen shows the allowed windows through
    // their holes and black everywhere else but Vesk's bars, keeps the
    // screenshot, and says what differs when it does not come to that.
    void expectOnlyTheAllowedWindowsShow(const QString& name)
    {
        QImage shot;
        WrongPixels wrong;
        QStringList unmapped;
        // The screen is read a few times a second: reading it at every frame
        // would slow the session's time down to a fraction of the real one.
        QElapsedTimer sinceShot;
        const bool shows = runUntil([&] {
            if (sinceShot.isValid() && sinceShot.elapsed() < 100)
                return false;
            sinceShot.start();
            // The allowed programs' popups lie over their windows; a compositing
            // manager may shade what lies around them.
            const int popupShadow = composited ? 12 : 0;
            std::vector<Shown> shown;
            for (const QRect& popupRect : allowedPopups)
                shown.push_back({popupRect, editorMenuColour,
                                 popupRect.adjusted(-popupShadow, -popupShadow, popupShadow, popupShadow), true});
            unmapped.clear();
            for (const QString& className : {QStringLiteral("VeskE2EEditor"), QStringLiteral("VeskE2ENotes")}) {
                const X11ManagedWindow* window = windowOfClass(className);
                if (!window || !window->mapped)
                    unmapped << className;
            }
            appendAllowedWindowsFrontToBack(shown);
            shot = RootScreen::grab();
            wrong = wrongPixels(shot, shown, 0x000000);
            return unmapped.isEmpty() && wrong.count == 0;
        });
        keepScreenshot(shot, name);
        EXPECT_TRUE(shows) << "not mapped: [" << unmapped.join(QStringLiteral(", ")).toStdString() << "], "
                           << wrong.text() << " (gallery: " << name.toStdString() << "-" << windowManager.toStdString()
                           << ".png)";
    }

    // Vesk's windows that the window manager manages: during a session none.
    std::vector<QString> managedOwnWindows() const
    {
        std::vector<QString> titles;
        for (const X11ManagedWindow& window : desktop->windowCache().windows()) {
            if (window.pid == ProcessID(QCoreApplication::applicationPid()))
                titles.push_back(window.title);
        }
        return titles;
    }

    // A place on the screen for a window of `size` clear of the allowed
    // windows, of Vesk's bars and of `alsoTaken`; empty when there is none.
    QRect clearOfTheAllowedWindows(QSize size, const std::vector<QRect>& alsoTaken = {}) const
    {
        std::vector<QRect> taken = veskPanels();
        taken.insert(taken.end(), alsoTaken.begin(), alsoTaken.end());
        for (const QString& className : {QStringLiteral("VeskE2EEditor"), QStringLiteral("VeskE2ENotes")}) {
            if (const X11ManagedWindow* window = windowOfClass(className))
                taken.push_back(window->bounds().adjusted(-4, -4, 4, 4));
        }
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        for (int y = 0; y + size.height() <= screenRect.height(); y += 4) {
            for (int x = 0; x + size.width() <= screenRect.width(); x += 4) {
                const QRect place(QPoint(x, y), size);
                if (std::none_of(taken.begin(), taken.end(), [&](const QRect& rect) { return rect.intersects(place); }))
                    return place;
            }
        }
        return {};
    }

    QDir root;
    QString windowManager = qEnvironmentVariable("VESK_X11_WINDOW_MANAGER");
    // i3 tiles every window and has no iconic state.
    bool tiles = windowManager == QStringLiteral("i3");
    // These paint the screen themselves (a background of their own where no window is).
    bool composited = windowManager == QStringLiteral("xfwm4") || windowManager == QStringLiteral("mutter")
                      || windowManager == QStringLiteral("kwin");
    // KWin shows the desktop by raising the desktop's window, the others by putting every window away.
    bool putsWindowsAway = windowManager != QStringLiteral("kwin");
    std::optional<RootScreen> screen;
    QProcess chat;
    QProcess popup;
    QProcess nextPopup;
    // Where the editor's popups are (in its menu colour), for the screen checks.
    std::vector<QRect> allowedPopups;
    // A new xfwm4 that replaced the running one shows the frames it made
    // whole, the edges that the holes keep black included.
    bool framesShownWhole = false;
    QProcess closable;
    QProcess untied;
    QProcess stray;
    xcb_window_t chatWindow = XCB_WINDOW_NONE;
    ManualScheduler scheduler;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<VeskApp> app;
};

// The name a test takes under each window manager ("…/openbox").
inline std::string windowManagerTestName(const ::testing::TestParamInfo<X11WindowManager>& parameter)
{
    return X11TestServer::name(parameter.param).toStdString();
}

// Runs the tests of a session fixture (`fixtureFilter`, "X11SessionRun.*")
// in a child of this test program on a test server of its own under
// `manager`, and expects `passed` of them to pass. A session that prints
// `restartRequest` has the window manager restarted (openbox) or replaced
// (the others), and finds `restartedMarker` in its root once it is back;
// any other line goes to `answer`, with the server, the child and its root.
using SessionLineAnswer =
    std::function<void(const QString& line, X11TestServer& server, QProcess& child, const QDir& root)>;
inline void runSessionOnTheTestServer(X11WindowManager manager, const QString& fixtureFilter, int passed = 1,
                                      const SessionLineAnswer& answer = {})
{
    if (const QString missing = X11TestServer::missingTools(manager); !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    X11TestServer server;
    ASSERT_TRUE(server.start(1280, 800, manager)) << server.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = sessionChildEnvironment(server, QDir(folder.path()));
    environment.insert(QString::fromLatin1(sessionRootVariable), folder.path());
    environment.insert(QString::fromLatin1(framebufferVariable), server.framebufferFolder());
    environment.insert(QStringLiteral("VESK_X11_WINDOW_MANAGER"), X11TestServer::name(manager));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + fixtureFilter});
    ASSERT_TRUE(child.waitForStarted());

    // The session's output, answering its request for a restart of the window manager.
    QString output;
    QDeadlineTimer deadline(180000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(500);
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine());
            output += line;
            if (line.trimmed() == QString::fromLatin1(restartRequest)) {
                // openbox is killed and started again; the others are replaced by a new instance.
                const bool back = manager == X11WindowManager::openbox ? server.restartWindowManager()
                                                                       : server.replaceWindowManager();
                EXPECT_TRUE(back) << server.error().toStdString();
                QFile(folder.filePath(restartedMarker)).open(QIODevice::WriteOnly);
            } else if (answer) {
                answer(line, server, child, QDir(folder.path()));
            }
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the session did not end in time:\n" << output.toStdString();
    }
    output += QString::fromUtf8(child.readAll());
    // The figures the session measured, for the test's own output.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(figurePrefix)))
            std::printf("%s\n", qPrintable(line));
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test%2").arg(passed).arg(passed == 1 ? "" : "s")))
        << output.toStdString();
}

} // namespace vesk::platform::testing
