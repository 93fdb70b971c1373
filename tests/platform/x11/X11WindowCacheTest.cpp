// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopScene.h"
#include "platform/x11/X11Reply.h"

#include <QSysInfo>
#include <QTimer>

#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <limits>

namespace vesk::platform::testing {
namespace {

class X11WindowCacheTest : public X11DesktopScene {
protected:
    std::vector<xcb_window_t> listedIDs() const
    {
        std::vector<xcb_window_t> ids;
        for (const X11ManagedWindow& window : cache->windows())
            ids.push_back(window.id);
        return ids;
    }
};

TEST_F(X11WindowCacheTest, ReadsWhatTheClientAndTheWindowManagerSayOfAWindow)
{
    const xcb_window_t id = openWindow(
        {"--class", "editor,Editor", "--title", "Notizen ✓", "--geometry", "400x300+200+150", "--pid", "4711"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return !windowOf(id).frameExtents.isNull(); }));

    const X11ManagedWindow& window = windowOf(id);
    EXPECT_EQ(window.instanceName, "editor");
    EXPECT_EQ(window.className, "Editor");
    EXPECT_EQ(window.title, QStringLiteral("Notizen ✓"));
    EXPECT_EQ(window.pid, ProcessID(4711));
    EXPECT_EQ(window.type, X11WindowType::normal);
    EXPECT_EQ(window.desktop, cache->currentDesktop());
    EXPECT_TRUE(window.mapped);
    EXPECT_FALSE(window.hidden);
    EXPECT_EQ(window.clientGeometry.size(), QSize(400, 300));
    // The frame is around the client: the bounds are the client grown by it.
    EXPECT_GT(window.frameExtents.top(), 0);
    EXPECT_EQ(window.bounds(), window.clientGeometry.marginsAdded(window.frameExtents));
    EXPECT_EQ(cache->desktopCount(), 4u);
}

// Any client may write a window's frame extents: an extent beyond the
// screen is taken as the screen's size, and the bounds never overflow.
TEST_F(X11WindowCacheTest, FrameExtentsAClientWritesAreAtMostTheScreen)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> written; // left, right, top, bottom
        QMargins read;
    } cases[] = {
        {"a frame of sensible size", {3, 4, 20, 7}, QMargins(3, 20, 4, 7)},
        {"near 2^31 and beyond",
         {0x7FFFFFF0u, 0xFFFFFFFFu, 0x80000000u, 8},
         QMargins(screenWidth, screenHeight, screenWidth, 8)},
        {"just past the screen",
         {screenWidth + 1, screenWidth, screenHeight + 1, 9},
         QMargins(screenWidth, screenHeight, screenWidth, 9)},
    };
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const xcb_atom_t extents = connection->ewmh()->_NET_FRAME_EXTENTS;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, id, extents, XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(c.written.size()), c.written.data());
        xcb_flush(connection->xcb());
        ASSERT_TRUE(waitFor([&] { return windowOf(id).frameExtents.bottom() == c.read.bottom(); }));
        const X11ManagedWindow& window = windowOf(id);
        EXPECT_EQ(window.frameExtents, c.read);
        const QRect client = window.clientGeometry;
        EXPECT_EQ(window.bounds(), QRect(QPoint(client.left() - c.read.left(), client.top() - c.read.top()),
                                         QPoint(client.right() + c.read.right(), client.bottom() + c.read.bottom())));
    }
}

// A GTK window with client-side decorations has no frame of the manager's
// and draws an invisible shadow inside its window: what the user sees, and
// what takes clicks, is the window less that shadow.
TEST_F(X11WindowCacheTest, AWindowThatDrawsItsOwnDecorationsIsBoundedByWhatItShows)
{
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150", "--gtk-frame-extents", "20,30,15,25"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return !windowOf(id).shadowExtents.isNull(); }));

    const X11ManagedWindow& window = windowOf(id);
    EXPECT_EQ(window.shadowExtents, QMargins(20, 15, 30, 25));
    EXPECT_TRUE(window.frameExtents.isNull());
    const QRect client = window.clientGeometry;
    EXPECT_EQ(client.size(), QSize(400, 300));
    EXPECT_EQ(window.bounds(), QRect(client.x() + 20, client.y() + 15, 350, 260));
    EXPECT_EQ(window.clientFor(window.bounds()), client);
}

// Any client may write the shadow's extents: the window keeps at least a
// pixel in sight whatever they say, and a change is followed.
TEST_F(X11WindowCacheTest, AShadowIsAtMostTheWindowLessAPixel)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> written; // left, right, top, bottom
        QMargins visible;
    } cases[] = {
        {"a shadow of sensible size", {10, 12, 14, 16}, QMargins(10, 14, 12, 16)},
        {"wider than the window", {300, 300, 10, 290}, QMargins(300, 10, 99, 289)},
        {"near 2^32", {0xFFFFFFFFu, 5, 0x80000000u, 7}, QMargins(399, 299, 0, 0)},
        {"none", {0, 0, 0, 0}, QMargins()},
    };
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return windowOf(id).clientGeometry.size() == QSize(400, 300); }));
    const xcb_atom_t shadow = connection->atoms().gtkFrameExtents;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, id, shadow, XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(c.written.size()), c.written.data());
        xcb_flush(connection->xcb());
        ASSERT_TRUE(waitFor([&] { return windowOf(id).visibleShadow() == c.visible; }));
        const X11ManagedWindow& window = windowOf(id);
        const QRect seen = window.clientGeometry.marginsRemoved(c.visible).marginsAdded(window.frameExtents);
        EXPECT_EQ(window.bounds(), seen);
        EXPECT_GE(window.bounds().width(), 1);
        EXPECT_GE(window.bounds().height(), 1);
    }
}

TEST_F(X11WindowCacheTest, ListsWindowsFrontToBackAndDropsAClosedOne)
{
    const xcb_window_t first = openWindow({"--title", "first"});
    const xcb_window_t second = openWindow({"--title", "second"});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return listedIDs() == std::vector<xcb_window_t>{second, first}; }));

    ASSERT_TRUE(server.runTool("xdotool", {"windowclose", QString::number(second)}));
    EXPECT_TRUE(waitFor([&] { return listedIDs() == std::vector<xcb_window_t>{first}; }));
    EXPECT_EQ(cache->window(second), nullptr);
}

TEST_F(X11WindowCacheTest, FollowsATitleChange)
{
    const xcb_window_t id = openWindow({"--title", "before"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const quint64 revision = cache->revision();
    ASSERT_TRUE(server.runTool("xdotool", {"set_window", "--name", "after", QString::number(id)}));
    EXPECT_TRUE(waitFor([&] { return windowOf(id).title == "after"; }));
    EXPECT_GT(cache->revision(), revision);
}

// Where the server gives the keyboard, whoever gives it (here a client
// taking it, as `xdotool windowfocus` does): a listed window, or a window
// of no listed client's, which holds it for none.
TEST_F(X11WindowCacheTest, FollowsTheKeyboardFocusInAndOutOfTheListedWindows)
{
    const xcb_window_t first = openWindow({"--title", "first"});
    const xcb_window_t second = openWindow({"--title", "second"});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return listedIDs().size() == 2 && windowOf(first).mapped && windowOf(second).mapped; }));
    xcb_connection_t* c = connection->xcb();
    const xcb_window_t unlisted = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, unlisted, connection->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(c, unlisted);
    const struct {
        const char* name;
        xcb_window_t given;
        xcb_window_t holder;
    } cases[] = {
        {"a listed window", first, first},
        {"another listed window", second, second},
        {"a window of no listed client's", unlisted, XCB_WINDOW_NONE},
        {"a listed window again", first, first},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, step.given, XCB_CURRENT_TIME);
        xcb_flush(c);
        EXPECT_TRUE(waitFor([&] { return cache->focusWindow() == step.holder; }));
    }
}

TEST_F(X11WindowCacheTest, KeepsTheProcessOnlyOfAClientOnThisMachine)
{
    struct Case {
        QString machine;
        std::optional<ProcessID> pid;
    };
    const Case cases[] = {{QSysInfo::machineHostName(), 4242}, {"elsewhere.example", std::nullopt}};
    for (const Case& c : cases) {
        const xcb_window_t id = openWindow({"--pid", "4242", "--machine", c.machine});
        ASSERT_NE(id, XCB_WINDOW_NONE);
        EXPECT_TRUE(waitFor([&] { return windowOf(id).pid == c.pid; })) << c.machine.toStdString();
    }
}

TEST_F(X11WindowCacheTest, ReadsWindowTypesAndStates)
{
    const xcb_window_t dock = openWindow({"--type", "dock", "--geometry", "1280x30+0+0"});
    const xcb_window_t above = openWindow({"--state", "above"});
    // openbox has no sticky state: a window on every desktop says so by its desktop.
    const xcb_window_t sticky = openWindow({"--desktop", QString::number(kX11AllDesktops)});
    ASSERT_NE(dock, XCB_WINDOW_NONE);
    ASSERT_NE(above, XCB_WINDOW_NONE);
    ASSERT_NE(sticky, XCB_WINDOW_NONE);
    EXPECT_TRUE(waitFor([&] { return windowOf(dock).type == X11WindowType::dock; }));
    EXPECT_TRUE(waitFor([&] { return windowOf(above).above; }));
    EXPECT_TRUE(waitFor([&] { return windowOf(sticky).isOnAllDesktops(); }));
    EXPECT_FALSE(windowOf(above).isOnAllDesktops());
}

TEST_F(X11WindowCacheTest, NoticesThatTheWindowManagerIsGoneAndReadsWhatTheNextSupports)
{
    ASSERT_TRUE(cache->hasWindowManager());
    const xcb_atom_t close = connection->ewmh()->_NET_CLOSE_WINDOW;
    ASSERT_TRUE(cache->supports(close));
    server.killWindowManager();
    // Killed, openbox leaves its name and its list on the root window; its check window goes.
    EXPECT_TRUE(waitFor([&] { return !cache->hasWindowManager(); }));
    EXPECT_FALSE(cache->supports(close));
    EXPECT_FALSE(cache->supports(connection->ewmh()->_NET_SUPPORTED));

    ASSERT_TRUE(server.restartWindowManager());
    EXPECT_TRUE(waitFor([&] { return cache->hasWindowManager() && cache->supports(close); }));
}

// Between two managers (one killed, or one that hands over to the next) the
// windows are out of their frames: they stay listed, and the extents the last
// manager left on them no longer count; the next frames them again.
TEST_F(X11WindowCacheTest, AWindowOutOfItsFrameHasNoFrameAndIsFramedAgainByTheNextManager)
{
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return windowOf(id).frameExtents.top() > 0; }));
    const QMargins frame = windowOf(id).frameExtents;

    server.killWindowManager();
    ASSERT_TRUE(waitFor([&] { return !cache->hasWindowManager(); }));
    EXPECT_TRUE(waitFor([&] { return cache->window(id) && windowOf(id).frameExtents.isNull(); }))
        << "extents " << windowOf(id).frameExtents.top();
    EXPECT_EQ(windowOf(id).bounds(), windowOf(id).clientGeometry);

    // With the list gone too (a replaced xfwm4 deletes it), a shown window stays.
    xcb_delete_property(connection->xcb(), connection->root(), connection->ewmh()->_NET_CLIENT_LIST_STACKING);
    xcb_delete_property(connection->xcb(), connection->root(), connection->ewmh()->_NET_CLIENT_LIST);
    // A change after it, to know when the cache has read both.
    const std::uint32_t desktop = cache->currentDesktop() + 1;
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, connection->root(),
                        connection->ewmh()->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    xcb_flush(connection->xcb());
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == desktop; }));
    EXPECT_EQ(listedIDs(), std::vector<xcb_window_t>{id});

    // An empty list (a replaced mutter leaves one) is no list either.
    for (const xcb_atom_t list : {connection->ewmh()->_NET_CLIENT_LIST_STACKING, connection->ewmh()->_NET_CLIENT_LIST})
        xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, connection->root(), list, XCB_ATOM_WINDOW, 32, 0,
                            nullptr);
    const std::uint32_t nextDesktop = desktop + 1;
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, connection->root(),
                        connection->ewmh()->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 32, 1, &nextDesktop);
    xcb_flush(connection->xcb());
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == nextDesktop; }));
    EXPECT_EQ(listedIDs(), std::vector<xcb_window_t>{id});

    ASSERT_TRUE(server.restartWindowManager());
    EXPECT_TRUE(waitFor([&] { return cache->window(id) && windowOf(id).frameExtents == frame; }));
}

// While a manager that is replaced or restarted has no list (the old one
// deleted it, or left it empty), an iconified window stays listed, as one
// shown does: it has not closed, and the next manager lists it again.
TEST_F(X11WindowCacheTest, AnIconifiedWindowStaysWhileThereIsNoList)
{
    const xcb_window_t id = openWindow({"--geometry", "300x200+100+100"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    xcb_connection_t* c = connection->xcb();
    xcb_client_message_event_t iconify{};
    iconify.response_type = XCB_CLIENT_MESSAGE;
    iconify.format = 32;
    iconify.window = id;
    iconify.type = connection->atoms().wmChangeState;
    iconify.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(c, 0, connection->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&iconify));
    connection->flush();
    ASSERT_TRUE(waitFor([&] { return windowOf(id).hidden && !windowOf(id).mapped; }));

    const xcb_atom_t lists[] = {connection->ewmh()->_NET_CLIENT_LIST_STACKING, connection->ewmh()->_NET_CLIENT_LIST};
    // Deleted, then empty; each followed by a change to know when the cache has read it.
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "empty");
        for (const xcb_atom_t list : lists) {
            if (deleted)
                xcb_delete_property(c, connection->root(), list);
            else
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), list, XCB_ATOM_WINDOW, 32, 0,
                                    nullptr);
        }
        const std::uint32_t desktop = cache->currentDesktop() + 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), connection->ewmh()->_NET_CURRENT_DESKTOP,
                            XCB_ATOM_CARDINAL, 32, 1, &desktop);
        connection->flush();
        ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == desktop; }));
        EXPECT_EQ(listedIDs(), std::vector<xcb_window_t>{id});
        EXPECT_TRUE(windowOf(id).hidden);
    }
}

// A manager that starts lists the windows as it takes them in, one by one
// (openbox): a window still mapped that the list leaves out meanwhile stays,
// behind the listed ones; one its client unmaps then goes.
TEST_F(X11WindowCacheTest, AMappedWindowTheListLeavesOutForAMomentStays)
{
    const xcb_window_t first = openWindow({"--geometry", "300x200+100+100"});
    const xcb_window_t second = openWindow({"--geometry", "300x200+500+100"});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return windowOf(first).mapped && windowOf(second).mapped; }));
    server.killWindowManager();
    ASSERT_TRUE(waitFor([&] { return !cache->hasWindowManager(); }));

    xcb_connection_t* c = connection->xcb();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), connection->ewmh()->_NET_CLIENT_LIST_STACKING,
                        XCB_ATOM_WINDOW, 32, 1, &first);
    // A change after it, to know when the cache has read it.
    const std::uint32_t desktop = cache->currentDesktop() + 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), connection->ewmh()->_NET_CURRENT_DESKTOP,
                        XCB_ATOM_CARDINAL, 32, 1, &desktop);
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == desktop; }));
    EXPECT_EQ(listedIDs(), (std::vector<xcb_window_t>{first, second}));

    // A manager that takes it in frames it: the window is unmapped and mapped
    // again in the frame, and stays.
    const xcb_window_t frame = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, connection->root(), 500, 80, 300, 220, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(c, second, frame, 0, 20);
    xcb_map_window(c, frame);
    const std::uint32_t desktopBack = desktop - 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), connection->ewmh()->_NET_CURRENT_DESKTOP,
                        XCB_ATOM_CARDINAL, 32, 1, &desktopBack);
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == desktopBack; }));
    EXPECT_EQ(listedIDs(), (std::vector<xcb_window_t>{first, second}));

    // The map may come a batch after the unmap: an unmap heard alone, of a
    // window the server has mapped, does not drop it.
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = second;
    unmap.window = second;
    xcb_send_event(c, 0, second, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&unmap));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->root(), connection->ewmh()->_NET_CURRENT_DESKTOP,
                        XCB_ATOM_CARDINAL, 32, 1, &desktop);
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == desktop; }));
    EXPECT_EQ(listedIDs(), (std::vector<xcb_window_t>{first, second}));
    EXPECT_TRUE(windowOf(second).mapped);

    xcb_unmap_window(c, second);
    xcb_flush(c);
    EXPECT_TRUE(waitFor([&] { return listedIDs() == std::vector<xcb_window_t>{first}; }));
}

TEST_F(X11WindowCacheTest, AClientThatNeverPausesLeavesTheEventLoopItsTurns)
{
    const xcb_window_t id = openWindow({"--churn", "1"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return windowOf(id).title.startsWith("churn "); }));
    bool timerFired = false;
    QTimer::singleShot(20, [&] { timerFired = true; });
    EXPECT_TRUE(waitFor([&] { return timerFired; }, 3000));
    const QString seen = windowOf(id).title;
    EXPECT_TRUE(waitFor([&] { return windowOf(id).title != seen; }));
}

TEST_F(X11WindowCacheTest, ReadingCostsNoRequest)
{
    ASSERT_NE(openWindow({"--title", "one"}), XCB_WINDOW_NONE);
    ASSERT_NE(openWindow({"--title", "two"}), XCB_WINDOW_NONE);
    const unsigned before = connection->markRequestSequence();
    std::size_t read = 0;
    for (int i = 0; i < 100; ++i) {
        for (const X11ManagedWindow& window : cache->windows())
            read += std::size_t(window.title.size()) + std::size_t(window.bounds().width());
        read += cache->currentDesktop() + cache->desktopCount() + cache->activeWindow();
    }
    const unsigned after = connection->markRequestSequence();
    EXPECT_GT(read, 0u);
    EXPECT_EQ(after - before, 1u);
}

// What each window manager says it supports, of the requests Vesk sends.
class X11WindowManagerSupportTest : public X11DesktopScene, public ::testing::WithParamInterface<X11WindowManager> {
protected:
    X11WindowManager windowManager() const override { return GetParam(); }
};

TEST_P(X11WindowManagerSupportTest, ReadsWhichRequestsTheManagerSupports)
{
    struct Support {
        X11WindowManager manager;
        bool moveResize, close, restack, maximize, fullScreen, activate;
    };
    const Support table[] = {
        {X11WindowManager::openbox, true, true, true, true, true, true},
        {X11WindowManager::xfwm4, true, true, false, true, true, true},
        {X11WindowManager::i3, true, true, false, false, true, true},
        {X11WindowManager::mutter, true, true, true, true, true, true},
        {X11WindowManager::kwin, true, true, true, true, true, true},
    };
    const auto row = std::find_if(std::begin(table), std::end(table),
                                  [](const Support& support) { return support.manager == GetParam(); });
    ASSERT_NE(row, std::end(table));
    const xcb_ewmh_connection_t& ewmh = *connection->ewmh();
    EXPECT_EQ(cache->supports(ewmh._NET_MOVERESIZE_WINDOW), row->moveResize);
    EXPECT_EQ(cache->supports(ewmh._NET_CLOSE_WINDOW), row->close);
    EXPECT_EQ(cache->supports(ewmh._NET_RESTACK_WINDOW), row->restack);
    EXPECT_EQ(cache->supports(ewmh._NET_WM_STATE_MAXIMIZED_HORZ), row->maximize);
    EXPECT_EQ(cache->supports(ewmh._NET_WM_STATE_MAXIMIZED_VERT), row->maximize);
    EXPECT_EQ(cache->supports(ewmh._NET_WM_STATE_FULLSCREEN), row->fullScreen);
    EXPECT_EQ(cache->supports(ewmh._NET_ACTIVE_WINDOW), row->activate);
    EXPECT_TRUE(cache->supports(ewmh._NET_WM_STATE));
}

// A window the manager moves is followed from the manager's word alone: no
// round trip per move, which a dragged window would pay sixty times a second.
class X11WindowMoveTest : public X11WindowManagerSupportTest { };

TEST_P(X11WindowMoveTest, AWindowTheManagerMovesIsFollowedWithoutARequest)
{
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == id; }));
    const QRect before = windowOf(id).clientGeometry;

    // As a pager asks: the frame's corner, which moves the client with it.
    const auto askToMoveBy = [&](QPoint by) {
        const QPoint frameCorner = windowOf(id).bounds().topLeft() + by;
        const auto itsOwnGravity = xcb_gravity_t(0);
        xcb_ewmh_request_moveresize_window(connection->ewmh(), connection->screenNumber(), id, itsOwnGravity,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                           xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X
                                                                                  | XCB_EWMH_MOVERESIZE_WINDOW_Y),
                                           std::uint32_t(frameCorner.x()), std::uint32_t(frameCorner.y()), 0, 0);
    };
    // The manager may still be settling the window it has just made active
    // (mutter raises it and marks it focused a moment later), and the cache
    // reads those changes; a move itself costs no request beyond the mark, so
    // of a few moves the cheapest costs that alone.
    const QPoint by(37, 23);
    unsigned fewestRequests = std::numeric_limits<unsigned>::max();
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        askToMoveBy(by);
        const unsigned sent = connection->markRequestSequence();
        connection->flush();
        ASSERT_TRUE(waitFor([&] { return windowOf(id).clientGeometry.topLeft() == before.topLeft() + by * step; }))
            << "the window is at " << windowOf(id).clientGeometry.x() << "," << windowOf(id).clientGeometry.y();
        fewestRequests = std::min(fewestRequests, connection->markRequestSequence() - sent);
    }
    EXPECT_EQ(fewestRequests, 1u);

    // And where the cache has it, the server has it too.
    xcb_connection_t* c = connection->xcb();
    const X11Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, connection->root(), 0, 0), nullptr));
    ASSERT_TRUE(origin);
    EXPECT_EQ(windowOf(id).clientGeometry, QRect(origin->dst_x, origin->dst_y, before.width(), before.height()));
}

// A window the user drags by its title bar is followed frame by frame, from
// the manager's word alone, also where the manager moves only the frame
// until the button is let go (openbox).
class X11WindowDragTest : public X11WindowManagerSupportTest {
protected:
    void fakePointer(std::uint8_t type, std::uint8_t button, QPoint at = {})
    {
        xcb_test_fake_input(connection->xcb(), type, button, XCB_CURRENT_TIME, connection->root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        connection->flush();
    }
};

TEST_P(X11WindowDragTest, AWindowDraggedByItsTitleBarIsFollowedAsItMovesWithoutARequest)
{
    const xcb_window_t id = openWindow({"--geometry", "400x300+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == id && windowOf(id).frameExtents.top() > 4; }));
    const QRect before = windowOf(id).clientGeometry;
    const QPoint title(before.x() + before.width() / 3, before.y() - windowOf(id).frameExtents.top() / 2);

    // Past the manager's threshold the drag begins, and the window follows
    // the pointer from there. A manager that had not yet seen the pointer
    // over the title bar when the button went down (mutter) is given
    // another press.
    QPoint dragged;
    for (int press = 0; press < 3 && windowOf(id).clientGeometry == before; ++press) {
        if (press > 0)
            fakePointer(XCB_BUTTON_RELEASE, 1);
        dragged = title;
        fakePointer(XCB_MOTION_NOTIFY, 0, dragged);
        fakePointer(XCB_BUTTON_PRESS, 1);
        for (int nudge = 0; nudge < 6 && windowOf(id).clientGeometry == before; ++nudge) {
            dragged += QPoint(6, 2);
            fakePointer(XCB_MOTION_NOTIFY, 0, dragged);
            waitFor([&] { return windowOf(id).clientGeometry != before; }, 500);
        }
    }
    ASSERT_NE(windowOf(id).clientGeometry, before) << "the drag did not begin";
    const QRect start = windowOf(id).clientGeometry;
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        const QPoint by(12 * step, 5 * step);
        fakePointer(XCB_MOTION_NOTIFY, 0, dragged + by);
        const unsigned sent = connection->markRequestSequence();
        connection->flush();
        EXPECT_TRUE(waitFor([&] { return windowOf(id).clientGeometry == start.translated(by); }, 5000))
            << "the window is at " << windowOf(id).clientGeometry.x() << "," << windowOf(id).clientGeometry.y();
        EXPECT_EQ(connection->markRequestSequence() - sent, 1u);
    }
    fakePointer(XCB_BUTTON_RELEASE, 1);

    // And where the cache has it, the server has it too.
    xcb_connection_t* c = connection->xcb();
    const X11Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, connection->root(), 0, 0), nullptr));
    ASSERT_TRUE(origin);
    EXPECT_EQ(windowOf(id).clientGeometry.topLeft(), QPoint(origin->dst_x, origin->dst_y));
}

const auto managerName = [](const ::testing::TestParamInfo<X11WindowManager>& param) {
    return X11TestServer::name(param.param).toStdString();
};
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11WindowManagerSupportTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);

// A tiling manager moves no window on a pager's request.
INSTANTIATE_TEST_SUITE_P(FloatingWindowManagers, X11WindowMoveTest,
                         ::testing::Values(X11WindowManager::openbox, X11WindowManager::xfwm4, X11WindowManager::mutter,
                                           X11WindowManager::kwin),
                         managerName);

// The managers that give a window a title bar on this server.
INSTANTIATE_TEST_SUITE_P(TitleBarWindowManagers, X11WindowDragTest,
                         ::testing::Values(X11WindowManager::openbox, X11WindowManager::xfwm4,
                                           X11WindowManager::mutter),
                         managerName);

} // namespace
} // namespace vesk::platform::testing
