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

namespace vesk::platform::testing {
namespace {

// The folder the test below hands the session run: the XDG data home with the
// two applications' entries, the store, the settings and the GSettings key file.
const char* const sessionRootVariable = "VESK_X11_SESSION_ROOT";
// The folder of the test server's framebuffer file.
const char* const framebufferVariable = "VESK_TEST_FRAMEBUFFER";
// The session asks the test on this line to restart the window manager, and
// waits for the file of this name in the session root to say it is back.
const char* const restartRequest = "vesk-e2e: restart the window manager";
const QString restartedMarker = QStringLiteral("window-manager-restarted");

const QString editorID = QStringLiteral("org.vesk.e2e.Editor");
const QString chatID = QStringLiteral("org.vesk.e2e.Chat");
const QString notesID = QStringLiteral("org.vesk.e2e.Notes");
constexpr QRgb editorColour = 0x30c040;
constexpr QRgb notesColour = 0x4060e0;
constexpr QRgb chatColour = 0xc03030;
constexpr QRgb rootColour = 0x2060a0;
constexpr QRgb editorMenuColour = 0xe0a020;

// A GNOME window-manager key the session blocks and gives back at its stop.
const QStringList switchApplicationsKey = {QStringLiteral("org.gnome.desktop.wm.keybindings"),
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
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, screen_->root, atom(name), XCB_ATOM_CARDINAL, 0, 1),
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
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, screen_->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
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
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Whether the window manager put the client window away: unmapped it,
    // or says it is hidden (`_NET_WM_STATE_HIDDEN`).
    bool isPutAway(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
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
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, screen_->root, 0, 0), nullptr);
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
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, screen_->root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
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
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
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

std::string rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// Runs xdotool on the test server: the user's pointer.
bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString gsettingsValue(const QStringList& key)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), QStringList{QStringLiteral("get")} + key);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A session of the whole application, composed as the program composes it,
// on the X11 desktop of a real X server: started by the test below under the
// xcb platform on its test server, skipped anywhere else.
class X11SessionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")
            || qEnvironmentVariableIsEmpty(sessionRootVariable))
            GTEST_SKIP() << "Runs under the xcb platform on a test server (X11SessionEndToEndTest starts it so)";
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

        app = composeVeskApp(*desktop, scheduler, root);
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

    // The setup screen lists the application as its search list offers it for a pick.
    std::optional<InstalledApp> listedApp(const QString& id) const
    {
        const std::vector<InstalledApp>& listed = app->setupView()->model().installedApps();
        const auto found =
            std::find_if(listed.begin(), listed.end(), [&](const InstalledApp& entry) { return entry.id == id; });
        return found == listed.end() ? std::nullopt : std::optional(*found);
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
        QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
        image.save(QStringLiteral(VESK_GALLERY_DIR "/") + name + QStringLiteral("-") + windowManager
                   + QStringLiteral(".png"));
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
                shown.push_back({popupRect, editorMenuColour, popupRect.adjusted(-popupShadow, -popupShadow, popupShadow, popupShadow), true});
            unmapped.clear();
            for (const auto& [className, colour] : {std::pair(QStringLiteral("VeskE2EEditor"), editorColour),
                                                    std::pair(QStringLiteral("VeskE2ENotes"), notesColour)}) {
                const X11ManagedWindow* window = windowOfClass(className);
                if (!window || !window->mapped) {
                    unmapped << className;
                    continue;
                }
                const int inset = int(kPassthroughHoleInset);
                const QRect hole = window->bounds().marginsRemoved(QMargins(inset, inset, inset, inset));
                shown.push_back({window->clientGeometry & hole, colour, framesShownWhole ? window->bounds() : hole});
            }
            shot = RootScreen::grab();
            wrong = wrongPixels(shot, shown, 0x000000);
            return unmapped.isEmpty() && wrong.count == 0;
        });
        keepScreenshot(shot, name);
        EXPECT_TRUE(shows) << "not mapped: [" << unmapped.join(QStringLiteral(", ")).toStdString() << "], "
                           << wrong.text() << " (gallery: " << name.toStdString() << "-"
                           << windowManager.toStdString() << ".png)";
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
    QProcess editorMenu;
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

TEST_F(X11SessionRun, KeepsOnlyTheAllowedWindowInSightWhateverTheWindowManagerDoesAndLeavesItAllAtTheStop)
{
    // Without gsettings or the desktop schemas the key reads as nothing and is not checked.
    const QString switchApplications = gsettingsValue(switchApplicationsKey);
    const bool hasSettings = !switchApplications.isEmpty();
    SessionManager& session = app->sessionManager();

    // The user picks the editor and the notes from the setup screen's list,
    // chooses an hour, types the goal and clicks "ENTER VESK"; the start
    // animation's end starts the session.
    SessionSetupModel& setup = app->setupView()->model();
    for (const QString& id : {editorID, notesID}) {
        const std::optional<InstalledApp> listed = listedApp(id);
        ASSERT_TRUE(listed) << id.toStdString() << " is not listed";
        setup.addPickedApp(*listed);
    }
    setup.setSessionDuration(3600);
    setup.setSessionGoalText(QStringLiteral("Write"));
    ASSERT_TRUE(runUntil([&] { return setup.isStartReady() && app->mainWindow()->windowHandle()->isExposed(); }));
    // The first run's analytics notice lies over the start control until it is acknowledged.
    const QWidget* acknowledge = app->setupView()->analyticsNotice()->acknowledgeButton();
    ASSERT_TRUE(pointAt(acknowledge, acknowledge->rect().center())) << "the notice is not in sight";
    ASSERT_TRUE(click());
    ASSERT_TRUE(runUntil([&] { return !acknowledge->isVisible(); }));
    const StartControl* start = app->setupView()->column()->startControl();
    ASSERT_TRUE(pointAt(start, start->symbolSquare().center().toPoint())) << "the start control is not in sight";
    runFor(0.5); // for the picture alone: the screen shows the notice gone a moment later
    keepScreenshot(RootScreen::grab(), QStringLiteral("x11-session-setup"));
    ASSERT_FALSE(session.isSessionActive());
    ASSERT_TRUE(click());
    ASSERT_TRUE(runUntil([&] { return session.isSessionActive(); }))
        << "animation " << toRaw(setup.animator().phase()).toStdString();
    EXPECT_EQ(session.currentAllowlist(), (std::set<QString>{editorID, notesID}));
    EXPECT_EQ(session.sessionDurationSeconds(), 3600);
    EXPECT_EQ(session.currentGoal(), std::optional(QStringLiteral("Write")));

    // The session launches the two allowed programs from their entries and hides the chat.
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* notes = windowOfClass(QStringLiteral("VeskE2ENotes"));
        return session.isSessionActive() && editorWindow() && editorWindow()->mapped && notes && notes->mapped;
    }));
    if (!tiles) {
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* chatState = desktop->windowCache().window(chatWindow);
            return chatState && chatState->hidden;
        }));
    }

    // Chosen as the top bar's "2" does, the split layout puts the editor's
    // window (its frame) in its slot's frame of the screen's stage area
    // (where the window manager does not tile the windows itself).
    if (!tiles) {
        StageVeskService& stage = app->composition().stage();
        const StageVeskScreenID screenID = stage.anchorScreenID();
        // Both are placed once the stage has seen their windows (a loaded
        // machine may show the editor after the notes); a window the stage
        // places after the choice lands in the free layout again.
        ASSERT_TRUE(runUntil([&] {
            const StageVeskAppState* editorState = stage.state().app(editorID);
            const StageVeskAppState* notesState = stage.state().app(notesID);
            return editorState && editorState->position && notesState && notesState->position;
        }));
        stage.setPhase(StageVeskPhase::split, screenID);
        const StageVeskAppState* editorState = stage.state().app(editorID);
        ASSERT_TRUE(editorState && editorState->slot);
        const Rect slot = slotFrame(StageVeskPhase::split, *editorState->slot,
                                    StageVeskScreenID::defaultWindowFrame(desktop->screens(), screenID));
        const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        const QRect expectedFrame =
            QRectF(slot.x, screenHeight - slot.y - slot.height, slot.width, slot.height).toAlignedRect();
        auto nearlyEqual = [](const QRect& a, const QRect& b) {
            return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
                   && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
        };
        const bool placed = runUntil([&] { return nearlyEqual(editorWindow()->bounds(), expectedFrame); });
        ASSERT_TRUE(placed) << "window " << rectText(editorWindow()->bounds()) << ", slot "
                            << rectText(expectedFrame);
    }

    // The overlay is black over everything but the two allowed windows,
    // each in its hole (the window's frame less the holes' inset), the one
    // not activated too. None of the
    // session's windows is the window manager's: none is listed, tiled,
    // minimised or stacked by it.
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session"));
    EXPECT_EQ(managedOwnWindows(), std::vector<QString>{});
    if (hasSettings) {
        EXPECT_EQ(gsettingsValue(switchApplicationsKey), QStringLiteral("@as []"));
    }

    // A close request to each of Vesk's windows, as a switcher or `wmctrl -c`
    // sends it, closes none. A window of the test's, asked last, tells when
    // the manager has handled them all.
    closable.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--title", "Closable", "--geometry", "40x40+0+0"});
    ASSERT_TRUE(closable.waitForReadyRead(10000));
    const xcb_window_t closableWindow = closable.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(closableWindow) != nullptr; }));
    std::vector<QWindow*> asked;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            asked.push_back(window);
            screen->requestClose(xcb_window_t(window->winId()));
        }
    }
    screen->requestClose(closableWindow);
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(closableWindow) == nullptr; }));
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](QWindow* window) { return window->isVisible(); }));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-close-requested"));

    // A popup of another program that no window manager manages (a
    // notification, a launcher) stays under the overlay.
    const QRect popupPlace = clearOfTheAllowedWindows(QSize(48, 24));
    ASSERT_FALSE(popupPlace.isEmpty());
    const auto startPopup = [](QProcess& client, const QRect& place) {
        client.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                     {"--override-redirect", "1", "--title", "Popup", "--background", "ffffff", "--geometry",
                      QStringLiteral("48x24+%1+%2").arg(place.x()).arg(place.y())});
        return client.waitForReadyRead(10000);
    };
    ASSERT_TRUE(startPopup(popup, popupPlace));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-popup"));
    // And so does the next one, mapped while the first is there.
    const QRect nextPopupPlace = clearOfTheAllowedWindows(QSize(48, 24), {popupPlace.adjusted(-16, -16, 16, 16)});
    ASSERT_FALSE(nextPopupPlace.isEmpty());
    ASSERT_TRUE(startPopup(nextPopup, nextPopupPlace));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-next-popup"));

    // A window Vesk cannot tie to a process (no _NET_WM_PID, as Xt programs
    // and programs over `ssh -X` map them) comes up over the editor and asks
    // for the focus itself, as a program brings its window forward: it is
    // kept out of sight like a program not allowed, and the keys stay with
    // the allowed programs.
    const QRect over = editorWindow()->clientGeometry;
    const QString overTheEditor = QStringLiteral("%1x%2+%3+%4")
                                      .arg(over.width() / 2)
                                      .arg(over.height() / 2)
                                      .arg(over.x() + over.width() / 4)
                                      .arg(over.y() + over.height() / 4);
    untied.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--pid", "0", "--class", "xlogo,XLogo", "--title", "Untied",
                                                        "--background", "ff00ff", "--geometry", overTheEditor});
    ASSERT_TRUE(untied.waitForReadyRead(10000));
    const xcb_window_t untiedWindow = untied.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* window = desktop->windowCache().window(untiedWindow);
        return window && (window->mapped || window->hidden);
    }));
    screen->ask("_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, XCB_WINDOW_NONE}, untiedWindow);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-untied"));
    const auto allowedHasTheFocus = [&] {
        const X11ManagedWindow* active = desktop->windowCache().window(desktop->windowCache().activeWindow());
        return active
               && (active->className == QStringLiteral("VeskE2EEditor")
                   || active->className == QStringLiteral("VeskE2ENotes"))
               && screen->isWithin(screen->inputFocus(), active->id);
    };
    EXPECT_TRUE(runUntil(allowedHasTheFocus))
        << "active " << desktop->windowCache().activeWindow() << ", focus " << screen->inputFocus();
    untied.kill();
    untied.waitForFinished();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(untiedWindow) == nullptr; }));

    // A window of a program of this machine that no installed application
    // names comes up over the editor: a program not allowed, it is hidden
    // (under i3, which hides no window, it stays under the overlay).
    stray.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                {"--class", "stray,Stray", "--title", "Stray", "--background", "ffff00", "--geometry", overTheEditor});
    ASSERT_TRUE(stray.waitForReadyRead(10000));
    const xcb_window_t strayWindow = stray.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* window = desktop->windowCache().window(strayWindow);
        return window && window->pid && (window->mapped || window->hidden);
    }));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-stray"));
    const auto strayOutOfSight = [&] {
        const X11ManagedWindow* window = desktop->windowCache().window(strayWindow);
        if (!window)
            return false;
        if (!tiles)
            return window->hidden;
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        const QList<QWindow*> own = QGuiApplication::topLevelWindows();
        return std::any_of(own.begin(), own.end(), [&](QWindow* overlay) {
            return overlay->isVisible() && overlay->frameGeometry() == screenRect
                   && screen->isStackedBelow(strayWindow, xcb_window_t(overlay->winId()));
        });
    };
    EXPECT_TRUE(runUntil(strayOutOfSight));
    stray.kill();
    stray.waitForFinished();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(strayWindow) == nullptr; }));

    // Vesk's bars stay up through a desktop switch: none is unmapped, even
    // for a moment.
    const std::vector<QWindow*> bars = veskBars();
    ASSERT_FALSE(bars.empty());
    screen->followUnmaps(nativeWindows(bars));

    // A switch to another desktop, as a pager or `xdotool set_desktop`
    // asks for it: taken back to the session's desktop, the allowed windows
    // show again.
    const std::optional<std::uint32_t> heldDesktop = screen->rootCardinal("_NET_CURRENT_DESKTOP");
    const std::optional<std::uint32_t> desktopCount = screen->rootCardinal("_NET_NUMBER_OF_DESKTOPS");
    ASSERT_TRUE(heldDesktop && desktopCount && *desktopCount >= 2);
    screen->takeChanges("_NET_CURRENT_DESKTOP");
    screen->ask("_NET_CURRENT_DESKTOP", {(*heldDesktop + 1) % *desktopCount, XCB_CURRENT_TIME});
    int switches = 0;
    bool barsShown = true;
    EXPECT_TRUE(runUntil([&] {
        barsShown = barsShown && showing(bars);
        switches += screen->takeChanges("_NET_CURRENT_DESKTOP");
        return switches >= 2 && screen->rootCardinal("_NET_CURRENT_DESKTOP") == heldDesktop;
    })) << switches << " switches, on desktop " << screen->rootCardinal("_NET_CURRENT_DESKTOP").value_or(99);
    EXPECT_TRUE(session.isSessionActive());
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-switched"));
    EXPECT_TRUE(barsShown && showing(bars));
    EXPECT_EQ(screen->unmaps(), 0) << "a bar was unmapped";

    // Showing the desktop, as a panel's button or `wmctrl -k on` asks for it,
    // is taken back at once and the allowed windows show again. xfwm4 and
    // mutter iconify every window to show it: the stage's passes while they
    // are away leave them where they are, not queued, so they stay in sight.
    if (screen->supports("_NET_SHOWING_DESKTOP")) {
        vesk::test::LogCapture log;
        int passesWhileAway = 0;
        const QMetaObject::Connection stagePasses = reconcileWhileTheEditorIsAway(passesWhileAway);
        ASSERT_TRUE(showTheDesktop()) << "the window manager did not show the desktop";
        EXPECT_TRUE(runUntil([&] {
            return screen->rootCardinal("_NET_SHOWING_DESKTOP") == 0u
                   && log.count("Showing the desktop taken back") == 1;
        })) << "showing the desktop: " << screen->rootCardinal("_NET_SHOWING_DESKTOP").value_or(99) << "\n"
            << log.messages("X11Workspace").join('\n').toStdString();
        QObject::disconnect(stagePasses);
        if (putsWindowsAway) {
            EXPECT_GT(passesWhileAway, 0) << "no pass of the stage ran while the editor was put away";
        }
        EXPECT_TRUE(session.isSessionActive());
        expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-shown"));
        runFor(3.0);
        expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-shown-later"));
        const QStringList queued = app->composition().stage().state().queuedBundleIDs();
        EXPECT_TRUE(queued.isEmpty()) << "queued: " << queued.join(QStringLiteral(", ")).toStdString() << "\n"
                                      << log.messages(QStringLiteral("StageVeskService")).join('\n').toStdString();
    }

    // The window manager goes and comes back (a crash and a restart, or a
    // new instance that replaces it): it restacks every window, and the
    // order is put back.
    const QMargins editorFrame = editorWindow()->frameExtents;
    std::printf("%s\n", restartRequest);
    std::fflush(stdout);
    ASSERT_TRUE(runUntil([&] { return root.exists(restartedMarker); }, 60000));
    // Until the new manager has framed the editor again, as the old one had,
    // and the cache has the editor where the server has it.
    ASSERT_TRUE(runUntil([&] {
        return editorWindow() && editorWindow()->frameExtents == editorFrame
               && editorWindow()->clientGeometry == screen->rootGeometry(editorWindow()->id);
    })) << rectText(editorWindow()->clientGeometry) << " for "
        << rectText(screen->rootGeometry(editorWindow()->id));
    // A new xfwm4 that replaced the running one shows the edges of the
    // frames it made whole (the 4 pixels that the holes keep black around each
    // allowed window) although the overlay is stacked over them: the rest of
    // the screen is as before, and neither window is put away.
    framesShownWhole = windowManager == QStringLiteral("xfwm4");
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-manager-restarted"));
    // The stage's passes meanwhile (a replaced mutter empties its list before
    // the new one fills it) left the windows where they were, not queued.
    runFor(1.0);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-manager-restarted-later"));
    const QStringList queuedAfterTheRestart = app->composition().stage().state().queuedBundleIDs();
    EXPECT_TRUE(queuedAfterTheRestart.isEmpty())
        << "queued: " << queuedAfterTheRestart.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(managedOwnWindows(), std::vector<QString>{});
    EXPECT_TRUE(session.isSessionActive());

    // (The other program's popup goes first: mutter may paint it over the
    // overlay again when another unmanaged window comes.)
    for (QProcess* client : {&popup, &nextPopup}) {
        client->kill();
        client->waitForFinished();
    }

    // A menu of the editor (no window manager manages it; the editor's own
    // client maps it) where no allowed window is shows whole: it is part of
    // the allowed region. Where the windows fill the screen (i3 tiles them) it
    // reaches out of the editor's window over the other one.
    const QRect editorBounds = editorWindow()->bounds();
    const QRect clearPlace = clearOfTheAllowedWindows(QSize(140, 80));
    const QRect menuRect = clearPlace.isEmpty() ? QRect(editorBounds.right() - 60,
                                                        editorBounds.top() + editorBounds.height() / 3, 140, 80)
                                                : clearPlace;
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, menuRect, editorMenuColour));
    xcb_window_t menuWindow = XCB_WINDOW_NONE;
    ASSERT_TRUE(runUntil([&] {
        for (const X11PopupWindow& mapped : desktop->popupWindows().popups()) {
            if (mapped.bounds == menuRect)
                menuWindow = mapped.id;
        }
        return menuWindow != XCB_WINDOW_NONE;
    }));
    // The server puts the window mapped last on top: the screen is read once
    // Vesk has put its panels back over it.
    const auto panelsAboveTheMenu = [&] {
        xcb_connection_t* c = desktop->connection().xcb();
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, desktop->connection().root()), nullptr), &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
        const auto menuAt = std::find(children, end, menuWindow);
        bool anyPanel = false;
        for (const X11OwnWindows::Entry& own : desktop->ownWindows().entries()) {
            const auto native = X11OwnWindows::nativeWindow(own);
            const auto at = native ? std::find(children, end, *native) : end;
            if (at == end || !own.spec.visible)
                continue;
            anyPanel = true;
            if (at < menuAt)
                return false;
        }
        return anyPanel && menuAt != end;
    };
    ASSERT_TRUE(runUntil(panelsAboveTheMenu));
    allowedPopups = {menuRect};
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-editor-menu"));
    allowedPopups.clear();
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, QRect(), 0));

    const QRect frameBeforeTheStop = editorWindow()->bounds();
    const bool chatHiddenBeforeTheStop = desktop->windowCache().window(chatWindow)->hidden;
    session.confirmManualExit(SessionExitAppDisposition::leaveOpen);
    ASSERT_TRUE(runUntil([&] { return !session.isSessionActive(); }));

    // After the stop the overlay, the desktop panels and the stage bars are
    // gone and the main window is back: the root shows around the editor and
    // the main window; the allowed windows stay open where they were, the chat stays hidden.
    auto onlyTheMainWindowShows = [&] {
        const std::vector<QRect> shown = veskPanels();
        return shown.size() == 1 && shown.front() == app->mainWindow()->frameGeometry();
    };
    // The windows left open where they are now (i3 tiles the main window in
    // beside them), and elsewhere the root's colour where no compositing
    // manager paints a background of its own and no tiling fills the rest.
    auto leftOpen = [&] {
        std::vector<Shown> shown;
        for (const auto& [className, colour] : {std::pair(QStringLiteral("VeskE2EEditor"), editorColour),
                                                std::pair(QStringLiteral("VeskE2ENotes"), notesColour)}) {
            if (const X11ManagedWindow* window = windowOfClass(className))
                shown.push_back({window->clientGeometry, colour, window->bounds()});
        }
        return shown;
    };
    const std::optional<QRgb> around = tiles || composited ? std::nullopt : std::optional(rootColour);
    QImage shot;
    const bool uncovered = runUntil([&] {
        shot = RootScreen::grab();
        return onlyTheMainWindowShows() && wrongPixels(shot, leftOpen(), around).count == 0;
    });
    keepScreenshot(shot, QStringLiteral("x11-session-stopped"));
    EXPECT_TRUE(onlyTheMainWindowShows()) << veskPanels().size() << " of Vesk's windows show";
    EXPECT_TRUE(uncovered) << wrongPixels(shot, leftOpen(), around).text() << " (gallery: x11-session-stopped-"
                           << windowManager.toStdString() << ".png)";
    EXPECT_FALSE(app->composition().stage().isActive());
    if (!tiles) {
        EXPECT_EQ(editorWindow()->bounds(), frameBeforeTheStop)
            << "the editor stays where it was: " << rectText(editorWindow()->bounds()) << " for "
            << rectText(frameBeforeTheStop);
    }
    EXPECT_EQ(desktop->windowCache().window(chatWindow)->hidden, chatHiddenBeforeTheStop) << "the chat stays hidden";
    EXPECT_EQ(chat.state(), QProcess::Running);
    ASSERT_TRUE(editorWindow()->pid);
    EXPECT_EQ(::kill(pid_t(*editorWindow()->pid), 0), 0) << "the editor was left open";
    if (hasSettings) {
        EXPECT_EQ(gsettingsValue(switchApplicationsKey), switchApplications);
    }
}

// The whole session under each window manager a real X11 desktop runs.
class X11SessionEndToEndTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11SessionEndToEndTest, RunsASessionOfTheApplicationOnTheTestServer)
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
    environment.insert(QString::fromLatin1(sessionRootVariable), folder.path());
    environment.insert(QString::fromLatin1(framebufferVariable), server.framebufferFolder());
    environment.insert(QStringLiteral("VESK_X11_WINDOW_MANAGER"), X11TestServer::name(manager));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11SessionRun.*"});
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
            }
        }
    }
    ASSERT_EQ(child.state(), QProcess::NotRunning) << output.toStdString();
    output += QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11SessionEndToEndTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()),
                         [](const ::testing::TestParamInfo<X11WindowManager>& parameter) {
                             return X11TestServer::name(parameter.param).toStdString();
                         });

} // namespace
} // namespace vesk::platform::testing
