// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopScene.h"
#include "XvfbFramebuffer.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/x11/X11EventTaps.h"
#include "platform/x11/X11OwnWindowStacking.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11ScreenProvider.h"
#include "platform/x11/X11WindowControl.h"
#include "platform/x11/X11WindowListProvider.h"

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xfixes.h>

#include <memory>
#include <utility>
#include <vector>

namespace vesk::platform::testing {
namespace {

class ClickCountingWindow final : public QWindow {
public:
    int presses = 0;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// The tests below run only under Qt's xcb platform, on a test server:
// RunsOnQtsOwnConnection starts them so. Skipped anywhere else.
class X11SharedConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "Runs under the xcb platform (RunsOnQtsOwnConnection starts it so)";
    }
};

// Under Qt's xcb platform the desktop shares Qt's connection: its events come
// through Qt's native event filter, and Qt's own windows keep the events Qt
// asked for after the cache has added its own.
TEST_F(X11SharedConnectionTest, FollowsWindowsOnQtsConnectionAndLeavesQtItsInput)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->sharesQtConnection());
    X11WindowCache cache(*connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    const X11WindowListProvider provider(cache, ownWindows, ProcessID(QCoreApplication::applicationPid()), "Vesk");

    ClickCountingWindow window;
    window.setTitle("Qt's own");
    window.setGeometry(100, 100, 240, 160);
    window.show();
    const auto id = xcb_window_t(window.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.window(id) && cache.window(id)->mapped; }, 5000));
    EXPECT_EQ(cache.window(id)->pid, ProcessID(QCoreApplication::applicationPid()));
    EXPECT_EQ(cache.window(id)->title, "Qt's own");
    // This process's windows are listed only as they register.
    EXPECT_TRUE(provider.copyWindowInfo(WindowListAll).isEmpty());

    window.setTitle("renamed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.window(id)->title == "renamed"; }, 5000));

    // Qt takes the pointer through XInput 2 and the keyboard through core events.
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--window", QString::number(id), "40", "40", "click", "1", "windowactivate",
                              "--sync", QString::number(id), "key", "a"});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.presses > 0 && window.keys > 0; }, 5000));
}

// Vesk's registered window with a real window is listed where the X server
// stacks that window among the others of its level.
TEST_F(X11SharedConnectionTest, ListsARegisteredWindowAtItsRealWindowsPlaceInTheStacking)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11WindowCache cache(*connection);
    X11WindowControl control(*connection, cache);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    const X11WindowListProvider provider(cache, ownWindows, ProcessID(QCoreApplication::applicationPid()), "Vesk");

    QWindow window;
    window.setGeometry(100, 100, 240, 160);
    window.show();
    const auto id = xcb_window_t(window.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.window(id) && cache.window(id)->mapped; }, 5000));
    OwnWindowSpec spec;
    spec.title = "Vesk";
    spec.frame = QRectF(100, 100, 240, 160);
    const WindowNumber number = ownWindows.addOwnWindow(spec);
    ownWindows.setOwnWindowHandle(number, &window);

    QProcess client;
    client.start(VESK_X11_TEST_CLIENT, {"--title", "other"});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForReadyRead(10000));
    const auto other = xcb_window_t(client.readLine().trimmed().toUInt());
    auto numbers = [&] {
        std::vector<qint64> listed;
        for (const QVariantMap& entry : provider.copyWindowInfo(WindowListOnScreenOnly))
            listed.push_back(entry.value(kWindowNumber).toLongLong());
        return listed;
    };
    // The newer window is in front, though Vesk's registered last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbers() == std::vector<qint64>{qint64(other), qint64(number)}; }, 5000));
    ASSERT_TRUE(control.activate(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbers() == std::vector<qint64>{qint64(number), qint64(other)}; }, 5000));
    client.kill();
    client.waitForFinished();
}

// The pointer tap on Qt's connection: presses come through Qt's event filter,
// are decided before anyone sees them, and the passed ones reach Qt's own
// windows (through XInput 2) as they reach any other.
TEST_F(X11SharedConnectionTest, APointerTapOnQtsConnectionDecidesPressesBeforeQtsWindowsAndOthersGetThem)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    const X11RootMapping mapping;
    X11EventTaps taps(*connection, [&]() -> const X11RootMapping& { return mapping; });

    ClickCountingWindow window;
    window.setGeometry(100, 100, 240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir logs;
    const QString log = logs.filePath("other.log");
    QProcess client;
    client.start(VESK_X11_TEST_CLIENT, {"--geometry", "240x160+500+100", "--log", log});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForReadyRead(10000));
    const auto logged = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // Passes what falls on Qt's window, swallows the rest.
    int decided = 0;
    const QRect qtWindow = window.frameGeometry();
    const auto tap = taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                                    X11PointerTap::kinds, [&](int, const InputEvent& event) {
                                        ++decided;
                                        return qtWindow.contains(event.location.toPoint())
                                                   ? std::optional<InputEvent>(event)
                                                   : std::nullopt;
                                    });
    ASSERT_TRUE(tap);
    const auto click = [&](int x, int y) {
        QProcess xdotool;
        xdotool.start("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    ASSERT_TRUE(click(600, 180));
    ASSERT_TRUE(QTest::qWaitFor([&] { return decided == 1; }, 5000));
    ASSERT_TRUE(click(200, 180));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.presses == 1; }, 5000));
    EXPECT_EQ(decided, 2);
    EXPECT_EQ(logged(), QString());

    taps.invalidateTap(*tap);
    ASSERT_TRUE(click(600, 180));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged().contains("button 1"); }, 5000));
    client.kill();
    client.waitForFinished();
}

// On Qt's connection the keys of Vesk's own windows come by the key tap too:
// a grabbed chord meets the taps once, on its way in, and what reaches Vesk's
// window meets the local monitors.
TEST_F(X11SharedConnectionTest, AGrabbedChordMeetsTheTapsOnceAndVesksKeysTheLocalMonitors)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11EventTaps taps(*connection);
    int tapped = 0;
    const auto tap = taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                                    eventMaskBit(EventType::keyDown), [&](int, const InputEvent& event) {
                                        tapped += event.keyCode() == KeyCode::escape ? 1 : 0;
                                        return std::optional<InputEvent>(event);
                                    });
    ASSERT_TRUE(tap);
    std::vector<InputEvent> local;
    taps.addLocalMonitor(eventMaskBit(EventType::keyDown), [&](const InputEvent& event) {
        local.push_back(event);
        return std::optional<InputEvent>(event);
    });

    ClickCountingWindow window;
    window.setGeometry(100, 100, 240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    QProcess xdotool;
    xdotool.start("xdotool", {"windowactivate", "--sync", QString::number(window.winId()), "key", "super+shift+Escape",
                              "key", "a"});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    const InputEvent a = InputEvent::key(EventType::keyDown, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::find(local.begin(), local.end(), a) != local.end(); }, 5000));
    EXPECT_EQ(tapped, 1);
    EXPECT_NE(std::find(local.begin(), local.end(),
                        InputEvent::key(EventType::keyDown, KeyCode::escape, EventFlag::command | EventFlag::shift)),
              local.end());
}

// The configure notifies that reach the native event filters installed
// before the desktop's: what Qt's own handling gets to see.
class ConfigureNotifyRecorder final : public QAbstractNativeEventFilter {
public:
    struct Notify {
        xcb_window_t event;
        xcb_window_t window;
    };
    std::vector<Notify> notifies;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && event && (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            notifies.push_back({configure->event, configure->window});
        }
        return false;
    }
};

// Qt takes a configure notify of the root for its screens changing and asks
// the server for all of them anew: one that the root passes on for a child
// (the stacking of Vesk's windows asks for those) reaches the desktop and not
// Qt, while Qt's own windows still tell Qt their changes.
TEST_F(X11SharedConnectionTest, AChildsConfigureNotifyReachesTheDesktopButNotQt)
{
    ConfigureNotifyRecorder qt;
    // Filters installed later run first: the desktop's runs before this one.
    QCoreApplication::instance()->installNativeEventFilter(&qt);
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11WindowCache cache(*connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    const X11OwnWindowStacking stacking(*connection, ownWindows, cache);
    const xcb_window_t root = connection->root();
    int childConfigures = 0;
    const int handler = connection->addEventHandler([&](const xcb_generic_event_t& event) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        childConfigures +=
            (event.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && configure.event == root && configure.window != root;
    });

    QWindow own;
    own.setGeometry(100, 100, 240, 160);
    own.show();
    const auto ownID = xcb_window_t(own.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.window(ownID) && cache.window(ownID)->mapped; }, 5000));
    QProcess client;
    client.start(VESK_X11_TEST_CLIENT, {"--geometry", "240x160+500+100"});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForReadyRead(10000));
    const auto other = xcb_window_t(client.readLine().trimmed().toUInt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.window(other) && cache.window(other)->mapped; }, 5000));

    qt.notifies.clear();
    QProcess xdotool;
    xdotool.start("xdotool", {"windowmove", QString::number(other), "600", "300"});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.window(other)->bounds().topLeft() == QPoint(600, 300); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return childConfigures > 0; }, 5000)) << "the desktop hears of the move";
    const QRect ownBefore = cache.window(ownID)->bounds();
    own.setGeometry(150, 120, 240, 160);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.window(ownID)->bounds() != ownBefore; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(qt.notifies.begin(), qt.notifies.end(),
                               [&](const auto& notify) { return notify.event == ownID && notify.window == ownID; });
        },
        5000))
        << "Qt hears of its own window";
    EXPECT_TRUE(std::none_of(qt.notifies.begin(), qt.notifies.end(),
                             [&](const auto& notify) { return notify.event == root && notify.window != root; }));
    connection->removeEventHandler(handler);
    QCoreApplication::instance()->removeNativeEventFilter(&qt);
    client.kill();
    client.waitForFinished();
}

// A dragged window is moved a frame at a time in its place in the stack: the
// stacking is read again when a window changes its place, not when it moves.
TEST_F(X11SharedConnectionTest, TheStackingIsReadAgainWhenAWindowChangesItsPlaceNotWhenItMovesInIt)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11WindowCache cache(*connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    X11OwnWindowStacking stacking(*connection, ownWindows, cache);
    std::vector<xcb_window_t> windows;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const char* geometry : {"240x160+100+100", "240x160+500+100"}) {
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->start(VESK_X11_TEST_CLIENT, {"--geometry", geometry});
        ASSERT_TRUE(clients.back()->waitForStarted(10000));
        ASSERT_TRUE(clients.back()->waitForReadyRead(10000));
        windows.push_back(xcb_window_t(clients.back()->readLine().trimmed().toUInt()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return cache.window(windows.back()) && cache.window(windows.back())->mapped; },
                            5000));
    }
    // Returns once the desktop has heard of the move, and of all before it.
    const auto moveTo = [&](xcb_window_t window, int x) {
        QProcess xdotool;
        xdotool.start("xdotool", {"windowmove", QString::number(window), QString::number(x), "300"});
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cache.window(window)->bounds().topLeft() == QPoint(x, 300); }, 5000));
    };
    moveTo(windows[1], 500);
    const int reads = stacking.stackingReads();
    for (int x = 510; x <= 550; x += 10)
        moveTo(windows[1], x);
    EXPECT_EQ(stacking.stackingReads(), reads) << "the moves left the order as it was read";

    QProcess xdotool;
    xdotool.start("xdotool", {"windowraise", QString::number(windows[0])});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stacking.stackingReads() > reads; }, 5000)) << "a raise is a new order";
    for (const auto& client : clients) {
        client->kill();
        client->waitForFinished();
    }
}

// Vesk's window that is black wherever it draws nothing has the server paint
// black what comes into sight of it: where a hole in its shape closes, the
// screen is black though the window never draws a pixel.
// What the server tells a window of its parts coming into sight, until a
// message sent to the window after them has arrived.
class ExposeCounter {
public:
    ExposeCounter(X11Connection& connection, xcb_window_t window) : connection_(connection), window_(window)
    {
        handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) {
            const int type = event.response_type & 0x7f;
            if (type == XCB_EXPOSE && reinterpret_cast<const xcb_expose_event_t&>(event).window == window_)
                ++exposes_;
            if (type == XCB_CLIENT_MESSAGE
                && reinterpret_cast<const xcb_client_message_event_t&>(event).window == window_)
                ++marks_;
        });
    }
    ~ExposeCounter() { connection_.removeEventHandler(handler_); }

    // The exposes that came since the last count, all of those the server
    // sent before this call.
    int countSinceLast()
    {
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = window_;
        mark.type = XCB_ATOM_STRING;
        // With no mask, the message goes to the window's own client: Qt's connection.
        xcb_send_event(connection_.xcb(), 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
        connection_.flush();
        const int marksBefore = marks_;
        EXPECT_TRUE(QTest::qWaitFor([&] { return marks_ > marksBefore; }, 5000));
        return std::exchange(exposes_, 0);
    }

private:
    X11Connection& connection_;
    xcb_window_t window_;
    int handler_ = 0;
    int exposes_ = 0;
    int marks_ = 0;
};

TEST_F(X11SharedConnectionTest, WhereABlackWindowsHoleClosesTheServerPaintsItBlackWithoutTellingQt)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens, connection.get());
    const auto screenAt = [](QPoint point) {
        return vesk::testing::readXvfbFramebuffer(qEnvironmentVariable("VESK_TEST_FRAMEBUFFER")).pixel(point)
               & 0xffffff;
    };

    QProcess beneath;
    beneath.start(VESK_X11_TEST_CLIENT, {"--geometry", "200x200+300+300", "--background", "FF0000"});
    ASSERT_TRUE(beneath.waitForStarted(10000));
    ASSERT_TRUE(beneath.waitForReadyRead(10000));
    const QPoint inHole(400, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenAt(inHole) == 0xff0000; }, 5000));

    // Above it a window that draws nothing, with a hole over the red one.
    QWindow window;
    window.setFlags(Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    window.setGeometry(250, 250, 300, 300);
    const QRegion whole(0, 0, 300, 300);
    const QRegion holed = whole - QRegion(100, 100, 100, 100);
    window.setMask(holed);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isExposed(); }, 5000));
    ExposeCounter exposes(*connection, xcb_window_t(window.winId()));
    window.setMask(whole);
    EXPECT_GT(exposes.countSinceLast(), 0) << "before the hand-over, Qt hears of the closed hole";
    window.setMask(holed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenAt(inHole) == 0xff0000; }, 5000));

    OwnWindowSpec spec;
    spec.frame = QRectF(250, 250, 300, 300);
    spec.blackBackground = true;
    ownWindows.setOwnWindowHandle(ownWindows.addOwnWindow(spec), &window);
    EXPECT_EQ(screenAt(inHole), 0xff0000u) << "the hole shows what is beneath";
    exposes.countSinceLast();

    for (int round = 0; round < 2; ++round) {
        window.setMask(whole);
        connection->flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screenAt(inHole) == 0; }, 5000))
            << "the closed hole shows " << std::hex << screenAt(inHole);
        window.setMask(holed);
        connection->flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screenAt(inHole) == 0xff0000; }, 5000));
    }
    window.setMask(whole);
    EXPECT_EQ(exposes.countSinceLast(), 0) << "the server paints the closed holes on its own";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenAt(inHole) == 0; }, 5000));
    beneath.kill();
    beneath.waitForFinished();
}

// Vesk's windows are those its connection made: another client's window that
// names Vesk's pid as its own is taken as one of an unknown process, listed
// and hidden as any other program's.
TEST_F(X11SharedConnectionTest, AWindowIsThisProcesssOnlyWhenItsConnectionMadeIt)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    const ProcessID ownPID(QCoreApplication::applicationPid());
    X11WindowCache cache(*connection, ownPID);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    const X11WindowListProvider provider(cache, ownWindows, ownPID, "Vesk");

    QWindow own;
    own.setGeometry(100, 100, 240, 160);
    own.show();
    const auto ownID = xcb_window_t(own.winId());
    QProcess client;
    client.start(VESK_X11_TEST_CLIENT,
                 {"--class", "claimant,Claimant", "--pid", QString::number(ownPID), "--geometry", "240x160+500+100"});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForReadyRead(10000));
    const auto claimant = xcb_window_t(client.readLine().trimmed().toUInt());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cache.window(ownID) && cache.window(ownID)->mapped && cache.window(claimant); }, 5000));

    EXPECT_EQ(cache.window(ownID)->pid, ownPID);
    EXPECT_EQ(cache.window(claimant)->pid, std::nullopt);
    EXPECT_NE(cache.window(claimant)->owner(), ownPID);
    const QList<QVariantMap> list = provider.copyWindowInfo(WindowListAll);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().value(kWindowNumber).toLongLong(), qint64(claimant));
    EXPECT_EQ(list.front().value(kWindowOwnerPID).toLongLong(), qint64(cache.window(claimant)->owner()));
    client.kill();
    client.waitForFinished();
}

// Nothing but Vesk takes its windows off the screen: a panel another client
// unmaps is mapped again, and one it destroys is made anew, as it was.
TEST_F(X11SharedConnectionTest, APanelAnotherClientUnmapsOrDestroysIsPutBack)
{
    auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens, connection.get());
    const X11WindowCache cache(*connection);
    X11OwnWindowStacking stacking(*connection, ownWindows, cache);
    auto other = X11Connection::open();
    ASSERT_TRUE(other);
    const auto mapState = [&](xcb_window_t window) {
        const X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            other->xcb(), xcb_get_window_attributes(other->xcb(), window), nullptr));
        return reply ? int(reply->map_state) : -1;
    };
    const auto overrideRedirect = [&](xcb_window_t window) {
        const X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            other->xcb(), xcb_get_window_attributes(other->xcb(), window), nullptr));
        return reply && reply->override_redirect;
    };

    QWindow panel;
    panel.setFlags(Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    panel.setGeometry(200, 200, 300, 200);
    panel.setMask(QRegion(0, 0, 300, 200) - QRegion(100, 50, 100, 100));
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isExposed(); }, 5000));
    OwnWindowSpec spec;
    spec.title = "Overlay";
    spec.isPanel = true;
    spec.visible = true;
    spec.frame = QRectF(200, 200, 300, 200);
    ownWindows.setOwnWindowHandle(ownWindows.addOwnWindow(spec), &panel);

    const auto first = xcb_window_t(panel.winId());
    for (int round = 0; round < 2; ++round) {
        xcb_unmap_window(other->xcb(), first);
        other->flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return mapState(first) == XCB_MAP_STATE_VIEWABLE && panel.isExposed(); },
                                    5000))
            << "round " << round;
    }

    xcb_destroy_window(other->xcb(), first);
    other->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.handle() && xcb_window_t(panel.winId()) != first; }, 5000));
    const auto made = xcb_window_t(panel.winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mapState(made) == XCB_MAP_STATE_VIEWABLE; }, 5000));
    EXPECT_TRUE(overrideRedirect(made));
    xcb_connection_t* c = other->xcb();
    X11Reply<xcb_xfixes_query_version_reply_t>(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    const xcb_xfixes_region_t region = xcb_generate_id(c);
    xcb_xfixes_create_region_from_window(c, region, made, XCB_SHAPE_SK_BOUNDING);
    const X11Reply<xcb_xfixes_fetch_region_reply_t> shape(
        xcb_xfixes_fetch_region_reply(c, xcb_xfixes_fetch_region(c, region), nullptr));
    xcb_xfixes_destroy_region(c, region);
    ASSERT_TRUE(shape);
    EXPECT_EQ(xcb_xfixes_fetch_region_rectangles_length(shape.get()), 4) << "the hole is cut out again";

    // Qt's own hide is no one else's: the panel stays hidden.
    panel.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapState(made) == XCB_MAP_STATE_UNMAPPED; }, 5000));
    // A window mapped after it: once the stacking has read that, it has heard of the unmap too.
    const int reads = stacking.stackingReads();
    QProcess client;
    client.start(VESK_X11_TEST_CLIENT, {"--geometry", "100x100+600+100"});
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(client.waitForReadyRead(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stacking.stackingReads() > reads; }, 5000));
    EXPECT_EQ(mapState(made), XCB_MAP_STATE_UNMAPPED);
    client.kill();
    client.waitForFinished();
}

class X11SharedConnectionRunTest : public X11DesktopScene { };

TEST_F(X11SharedConnectionRunTest, RunsOnQtsOwnConnection)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    runUnderQtsConnection("X11SharedConnectionTest.*", 9);
}

} // namespace
} // namespace vesk::platform::testing
