// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowControl.h"
#include "X11DesktopScene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace vesk::platform::testing {
namespace {

// Long enough for a window manager on a loaded machine to carry a placement
// out: a placement that lands ends the wait at once.
constexpr int generousReadBackMs = 15000;

class X11WindowControlTest : public X11DesktopScene {
protected:
    // The control is built only when the scene's setup neither skipped the test nor failed
    // fatally, so `connection` and `cache` are dereferenced only after a setup that went through.
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            control = std::make_unique<X11WindowControl>(*connection, *cache, generousReadBackMs);
    }

    // The control is dropped before the scene tears down, so it never outlives the connection and
    // cache it was built on.
    void TearDown() override
    {
        control.reset();
        X11DesktopScene::TearDown();
    }

    // A window with its frame, ready to be acted on.
    xcb_window_t openFramedWindow(QStringList arguments)
    {
        // Gives `XCB_WINDOW_NONE` both when the window never opened and when its frame extents
        // stay null for the whole wait, so callers need one check only.
        const xcb_window_t id = openWindow(std::move(arguments));
        const bool framed = id != XCB_WINDOW_NONE && waitFor([&] { return !windowOf(id).frameExtents.isNull(); });
        return framed ? id : xcb_window_t(XCB_WINDOW_NONE);
    }

    // A window that draws its own decorations, as GTK does: no frame, a shadow inside.
    xcb_window_t openShadowedWindow(QStringList arguments)
    {
        // The client is asked for client-side decorations with extents 20,30,15,25. The test below
        // reads these as left 20, right 30, top 15, bottom 25, through `QMargins(20, 15, 30, 25)`.
        arguments << "--gtk-frame-extents"
                  << "20,30,15,25";
        const xcb_window_t id = openWindow(std::move(arguments));
        // Success here means the shadow extents were read back, not a frame, since a window like
        // this gets no frame.
        const bool read = id != XCB_WINDOW_NONE && waitFor([&] { return !windowOf(id).shadowExtents.isNull(); });
        return read ? id : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Formats a rectangle as "x,y wxh" for failure messages, for example QRect(123, 77, 250, 150)
    // gives "123,77 250x150".
    static std::string text(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }

    // Logs live in the fixture's temporary directory, so every test starts with none and they go
    // when the fixture does.
    QString logPath(const QString& name) const { return logs.filePath(name); }

    // A log that cannot be opened reads as empty rather than failing, so a client that never wrote
    // one compares equal to `QString()`.
    static QString logOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The tests treat the cache's first window as the one in front. An empty cache gives
    // `XCB_WINDOW_NONE`, which never equals an opened window.
    xcb_window_t frontWindow() const
    {
        return cache->windows().empty() ? xcb_window_t(XCB_WINDOW_NONE) : cache->windows().front().id;
    }

    QTemporaryDir logs;
    std::unique_ptr<X11WindowControl> control;
};

// `bounds()` includes the frame, so each target is the whole frame rectangle and not the client
// area. The three targets run in turn on the same window, each waited on before the next.
TEST_F(X11WindowControlTest, MovesAndResizesAWindowToTheBoundsItIsGivenFrameIncluded)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+50+50"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect targets[] = {QRect(0, 0, 400, 300), QRect(700, 420, 580, 380), QRect(123, 77, 250, 150)};
    for (const QRect& target : targets) {
        ASSERT_TRUE(control->moveResize(id, target));
        EXPECT_TRUE(waitFor([&] { return windowOf(id).bounds() == target; }))
            << "wanted " << target.x() << "," << target.y() << " " << target.width() << "x" << target.height()
            << ", got " << windowOf(id).bounds().x() << "," << windowOf(id).bounds().y() << " "
            << windowOf(id).bounds().width() << "x" << windowOf(id).bounds().height();
    }
}

// The stage's slot takes what the user sees of the window, not its shadow.
TEST_F(X11WindowControlTest, PlacesAWindowThatDrawsItsOwnDecorationsByWhatItShows)
{
    const xcb_window_t id = openShadowedWindow({"--geometry", "400x300+50+50"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect targets[] = {QRect(0, 0, 400, 300), QRect(700, 420, 580, 380), QRect(123, 77, 250, 150)};
    for (const QRect& target : targets) {
        ASSERT_TRUE(control->moveResize(id, target)) << text(target);
        // Bounds are compared against the target with the shadow excluded, so what the user sees
        // lands exactly in the slot.
        EXPECT_TRUE(waitFor([&] { return windowOf(id).bounds() == target; }))
            << "wanted " << text(target) << ", got " << text(windowOf(id).bounds());
        // The client area is the target grown by the shadow. For 0,0 400x300 it is -20,-15
        // 450x340: width 400+20+30 and height 300+15+25.
        EXPECT_EQ(windowOf(id).clientGeometry, target.marginsAdded(QMargins(20, 15, 30, 25)));
    }
}

// `second` opens last and must be in front before the request, so a pass shows that activation
// moved `first` forward rather than leaving it where it already was.
TEST_F(X11WindowControlTest, ActivatingAWindowBringsItForwardWithTheKeyboard)
{
    const QString firstLog = logPath("first.log");
    const QString secondLog = logPath("second.log");
    const xcb_window_t first = openFramedWindow({"--title", "first", "--log", firstLog});
    const xcb_window_t second = openFramedWindow({"--title", "second", "--log", secondLog});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return frontWindow() == second; }));

    ASSERT_TRUE(control->activate(first));
    // Both stacking and the cache's active window must name `first`: raising alone would not send
    // it the keyboard.
    EXPECT_TRUE(waitFor([&] { return frontWindow() == first && cache->activeWindow() == first; }));
    // A real key press through xdotool goes to whichever window has focus, and each client writes
    // what it receives to its own log.
    ASSERT_TRUE(server.runTool("xdotool", {"key", "a"}));
    EXPECT_TRUE(waitFor([&] { return logOf(firstLog).contains("key "); }));
    // This is checked only after `first` logged the key, so `second` had the same time to receive
    // it and did not.
    EXPECT_FALSE(logOf(secondLog).contains("key "));
}

// As with activation, `second` is first confirmed in front so that raising `first` is what changes
// the order.
TEST_F(X11WindowControlTest, RaisingBringsAWindowToTheFront)
{
    const xcb_window_t first = openFramedWindow({"--title", "first"});
    const xcb_window_t second = openFramedWindow({"--title", "second"});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return frontWindow() == second; }));
    ASSERT_TRUE(control->raise(first));
    EXPECT_TRUE(waitFor([&] { return frontWindow() == first; }));
}

TEST_F(X11WindowControlTest, MaximisesAndFillsTheScreenAndComesBack)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // The bounds before any state change are what leaving maximised and leaving full screen must
    // both bring back.
    const QRect before = windowOf(id).bounds();
    const QRect screen(0, 0, screenWidth, screenHeight);

    ASSERT_TRUE(control->setMaximized(id, true));
    EXPECT_TRUE(waitFor([&] { return windowOf(id).isMaximized() && windowOf(id).bounds() == screen; }));
    ASSERT_TRUE(control->setMaximized(id, false));
    EXPECT_TRUE(waitFor([&] { return !windowOf(id).isMaximized() && windowOf(id).bounds() == before; }));

    ASSERT_TRUE(control->setFullScreen(id, true));
    EXPECT_TRUE(waitFor([&] { return windowOf(id).fullScreen && windowOf(id).bounds() == screen; }));
    // Full screen leaves no frame, so the client area alone fills the screen, unlike the maximised
    // window just above, which is only checked by its frame bounds.
    EXPECT_EQ(windowOf(id).clientGeometry, screen);
    ASSERT_TRUE(control->setFullScreen(id, false));
    EXPECT_TRUE(waitFor([&] { return !windowOf(id).fullScreen && windowOf(id).bounds() == before; }));
}

TEST_F(X11WindowControlTest, ClosingAsksTheApplicationToCloseTheWindow)
{
    const QString log = logPath("close.log");
    const xcb_window_t id = openFramedWindow({"--log", log});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(control->close(id));
    // The window leaving the cache shows it was closed. The log holding exactly "close <id>" shows
    // the client was asked and closed itself.
    EXPECT_TRUE(waitFor([&] { return cache->window(id) == nullptr; }));
    EXPECT_EQ(logOf(log), QStringLiteral("close %1\n").arg(id));
}

TEST_F(X11WindowControlTest, SwitchesDesktopsAndMovesAWindowToAnother)
{
    const xcb_window_t id = openFramedWindow({});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // The scene must offer four desktops, numbered 0 to 3, so 4 below is one past the last.
    ASSERT_EQ(cache->desktopCount(), 4u);

    ASSERT_TRUE(control->moveToDesktop(id, 2));
    // A window sent to a desktop other than the current one is unmapped until that desktop is
    // shown.
    EXPECT_TRUE(waitFor([&] { return windowOf(id).desktop == 2u && !windowOf(id).mapped; }));
    ASSERT_TRUE(control->switchToDesktop(2));
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 2u && windowOf(id).mapped; }));

    // Out-of-range desktops are refused outright, both for switching and for moving a window.
    EXPECT_FALSE(control->switchToDesktop(4));
    EXPECT_FALSE(control->moveToDesktop(id, 4));
}

TEST_F(X11WindowControlTest, RefusesWindowsTheWindowManagerDoesNotManage)
{
    // An id that no window was opened with in this test, so the cache knows no managed window for
    // it and every request returns false.
    const xcb_window_t unknown = 0x1234567;
    EXPECT_FALSE(control->moveResize(unknown, QRect(0, 0, 100, 100)));
    EXPECT_FALSE(control->activate(unknown));
    EXPECT_FALSE(control->raise(unknown));
    EXPECT_FALSE(control->minimize(unknown));
    EXPECT_FALSE(control->restore(unknown));
    EXPECT_FALSE(control->close(unknown));
    EXPECT_FALSE(control->setMaximized(unknown, true));
    EXPECT_FALSE(control->setFullScreen(unknown, true));
    EXPECT_FALSE(control->moveToDesktop(unknown, 0));
}

// The same requests under each window manager.
class X11WindowManagersControlTest : public X11WindowControlTest,
                                     public ::testing::WithParamInterface<X11WindowManager> {
protected:
    // Each instance runs the same fixture under the window manager given as its parameter.
    X11WindowManager windowManager() const override { return GetParam(); }
};

TEST_P(X11WindowManagersControlTest, AWindowThatDrawsItsOwnDecorationsLandsByWhatItShows)
{
    // i3 tiles windows, so a free placement cannot land there and the test does not apply.
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 tiles its windows";
    const xcb_window_t id = openShadowedWindow({"--geometry", "400x300+100+100"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect target(300, 200, 500, 350);
    ASSERT_TRUE(control->moveResize(id, target)) << "got " << text(windowOf(id).bounds());
    EXPECT_TRUE(waitFor([&] { return windowOf(id).bounds() == target; })) << "got " << text(windowOf(id).bounds());
}

// mutter, KWin and xfwm4 keep a maximised or full-screen window where its
// state puts it and leave a move unanswered.
TEST_P(X11WindowManagersControlTest, AMaximisedOrFullScreenWindowLeavesItsStateToBePlaced)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 tiles its windows";
    const QRect screen(0, 0, screenWidth, screenHeight);
    // Each entry pairs the request that enters a state with the predicate that recognises it, so
    // one loop checks both states.
    const struct {
        const char* name;
        std::function<bool(xcb_window_t)> enter;
        std::function<bool(const X11ManagedWindow&)> isIn;
    } states[] = {
        {"maximised", [&](xcb_window_t id) { return control->setMaximized(id, true); },
         [](const X11ManagedWindow& window) { return window.isMaximized(); }},
        {"full screen", [&](xcb_window_t id) { return control->setFullScreen(id, true); },
         [](const X11ManagedWindow& window) { return window.fullScreen; }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        // A fresh window per state keeps the first state from leaking into the second.
        const xcb_window_t id = openWindow({"--geometry", "300x200+200+150"});
        ASSERT_NE(id, XCB_WINDOW_NONE);
        ASSERT_TRUE(state.enter(id));
        // Being in the state is confirmed by the window both reporting it and covering the screen,
        // before any move is tried.
        ASSERT_TRUE(waitFor([&] {
            return state.isIn(windowOf(id)) && windowOf(id).bounds().contains(QPoint(640, 400))
                   && windowOf(id).bounds().width() > 1000;
        })) << text(windowOf(id).bounds());
        const QRect target(150, 120, 500, 350);
        EXPECT_TRUE(control->moveResize(id, target)) << "got " << text(windowOf(id).bounds());
        // A move on a maximised or full-screen window must first take it out of that state.
        // Otherwise, as the comment above says, the manager would leave the move unanswered.
        EXPECT_TRUE(waitFor([&] { return windowOf(id).bounds() == target && !state.isIn(windowOf(id)); }))
            << "got " << text(windowOf(id).bounds());
        EXPECT_FALSE(windowOf(id).isInPlacedState());
        EXPECT_NE(windowOf(id).bounds(), screen);
    }
}

// i3 tiles: it leaves a tiled window where it is, and the placement says so
// (once it has waited; the next one for the window where it still is says
// so at once).
TEST_P(X11WindowManagersControlTest, APlacementTheManagerDoesNotCarryOutIsNoSuccess)
{
    if (GetParam() != X11WindowManager::i3)
        GTEST_SKIP() << "only i3 leaves a window where it is";
    // Built without a read-back time, so it uses the default, which the second call below is
    // measured against.
    X11WindowControl quick(*connection, *cache);
    const xcb_window_t id = openWindow({"--geometry", "300x200+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // i3 has tiled the window across more than 1000 pixels before the placement is tried, so the
    // tiled rectangle is known.
    ASSERT_TRUE(waitFor([&] { return windowOf(id).bounds().width() > 1000; })) << text(windowOf(id).bounds());
    const QRect tiled = windowOf(id).bounds();
    const QRect target(150, 120, 500, 350);
    // The first call waits through the read-back, sees the window has not moved and reports
    // failure. The bounds still being the tiled ones confirm nothing moved.
    EXPECT_FALSE(quick.moveResize(id, target));
    EXPECT_EQ(windowOf(id).bounds(), tiled);
    QElapsedTimer again;
    again.start();
    // The repeat, for a window still where the last refused placement left it, must answer in
    // under half the default read-back time.
    EXPECT_FALSE(quick.moveResize(id, target));
    EXPECT_LT(again.elapsed(), X11WindowControl::defaultPlacementReadBackTime / 2);
}

// xfwm4 and i3 do not list `_NET_RESTACK_WINDOW`: the window asks itself, as ICCCM has it.
TEST_P(X11WindowManagersControlTest, RaisingBringsAWindowToTheFrontWhatTheManagerLists)
{
    // i3 does not restack on request, so there is nothing to check there.
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 restacks no window on request";
    const xcb_window_t first = openWindow({"--title", "first"});
    const xcb_window_t second = openWindow({"--title", "second", "--geometry", "300x200+250+200"});
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return frontWindow() == second; }));
    ASSERT_TRUE(control->raise(first));
    EXPECT_TRUE(waitFor([&] { return frontWindow() == first; }));
}

// Names each instance after its window manager, so a failure shows which manager it ran under.
const auto managerName = [](const ::testing::TestParamInfo<X11WindowManager>& param) {
    return X11TestServer::name(param.param).toStdString();
};
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11WindowManagersControlTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);

// A window manager that lists none of the requests Vesk sends, as a small
// one may: the test plays it on a server without one, naming itself and
// listing the test client's windows, so that what reaches the server acts
// as ICCCM has a client's own requests act without a manager.
class X11IcccmFallbackTest : public X11WindowControlTest {
protected:
    // Replaces the scene's setup: a server starts with no window manager, and this test publishes
    // the manager's properties itself.
    void SetUp() override
    {
        if (const QString missing = X11TestServer::missingTools(X11WindowManager::none); !missing.isEmpty())
            GTEST_SKIP() << "Missing " << missing.toStdString();
        ASSERT_TRUE(server.start(screenWidth, screenHeight, X11WindowManager::none)) << server.error().toStdString();
        connection = X11Connection::open(server.display());
        ASSERT_TRUE(connection);
        // The properties are set before the cache is built, and the wait below confirms the cache
        // then sees a manager.
        actAsManager();
        cache = std::make_unique<X11WindowCache>(*connection);
        ASSERT_TRUE(waitFor([&] { return cache->hasWindowManager(); }));
        control = std::make_unique<X11WindowControl>(*connection, *cache, generousReadBackMs);
    }

    // Follows the EWMH check pattern: a 1x1 input-only window carries `_NET_SUPPORTING_WM_CHECK`
    // pointing at itself, and so does the root. `_NET_SUPPORTED` lists only three atoms and no
    // request, so the control must take the ICCCM way.
    void actAsManager()
    {
        xcb_connection_t* c = connection->xcb();
        const xcb_ewmh_connection_t& ewmh = *connection->ewmh();
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, connection->root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        setAtoms(check, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, {check});
        setAtoms(connection->root(), ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, {check});
        setAtoms(connection->root(), ewmh._NET_SUPPORTED, XCB_ATOM_ATOM,
                 {ewmh._NET_SUPPORTED, ewmh._NET_SUPPORTING_WM_CHECK, ewmh._NET_CLIENT_LIST});
    }

    // Replaces the property with 32-bit values and flushes, so the change reaches the server
    // before any wait that depends on it.
    void setAtoms(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::vector<std::uint32_t>& values)
    {
        xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, window, property, type, 32,
                            std::uint32_t(values.size()), values.data());
        xcb_flush(connection->xcb());
    }

    // The client's windows, listed as the manager's clients.
    std::vector<xcb_window_t> openClientWindows(const QStringList& arguments, int count = 1)
    {
        const auto ids = server.startClient(arguments + QStringList{"--count", QString::number(count)}, count);
        if (int(ids.size()) != count)
            return {};
        listed.insert(listed.end(), ids.begin(), ids.end());
        setAtoms(connection->root(), connection->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW, listed);
        const bool in = waitFor(
            [&] { return std::all_of(ids.begin(), ids.end(), [&](quint32 id) { return windowOf(id).mapped; }); });
        return in ? std::vector<xcb_window_t>(ids.begin(), ids.end()) : std::vector<xcb_window_t>{};
    }

    // The X protocol's QueryTree lists the root's children bottom to top. Keeping only listed
    // windows leaves the stacking order of the client's windows, or an empty vector if the query
    // fails.
    std::vector<xcb_window_t> stackedBottomToTop() const
    {
        xcb_connection_t* c = connection->xcb();
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, connection->root()), nullptr), &std::free);
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        std::vector<xcb_window_t> order;
        for (xcb_window_t child : std::vector<xcb_window_t>(children, children + tree->children_len)) {
            if (std::find(listed.begin(), listed.end(), child) != listed.end())
                order.push_back(child);
        }
        return order;
    }

    // Reads the input focus from the server itself rather than the cache. It gives
    // `XCB_WINDOW_NONE` if no reply comes.
    xcb_window_t focus() const
    {
        xcb_connection_t* c = connection->xcb();
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Every window published as a manager client, in the order opened. It is also the filter
    // applied to the stacking order.
    std::vector<std::uint32_t> listed;
};

TEST_F(X11IcccmFallbackTest, RequestsTheManagerDoesNotListGoTheIcccmWayAndAct)
{
    const QString log = logPath("fallback.log");
    const auto ids = openClientWindows({"--geometry", "300x200+100+100", "--log", log}, 2);
    ASSERT_EQ(ids.size(), 2u);
    // Windows opened later stack above earlier ones, so `ids[1]` starts on top. Each step below
    // changes that order in a way the test can see.
    ASSERT_TRUE(waitFor([&] { return stackedBottomToTop() == std::vector<xcb_window_t>{ids[0], ids[1]}; }));

    const QRect target(400, 250, 420, 260);
    ASSERT_TRUE(control->moveResize(ids[0], target));
    EXPECT_TRUE(waitFor([&] { return windowOf(ids[0]).bounds() == target; })) << text(windowOf(ids[0]).bounds());

    // Raising `ids[0]` alone must put it above `ids[1]`.
    ASSERT_TRUE(control->raise(ids[0]));
    EXPECT_TRUE(waitFor([&] { return stackedBottomToTop() == std::vector<xcb_window_t>{ids[1], ids[0]}; }));

    // Activating `ids[1]` must both restack it on top and give it focus, as read from the server.
    ASSERT_TRUE(control->activate(ids[1]));
    EXPECT_TRUE(waitFor([&] {
        return stackedBottomToTop() == std::vector<xcb_window_t>{ids[0], ids[1]} && focus() == ids[1];
    }));

    // With `WM_DELETE_WINDOW` the client is asked to close and logs the request, whatever the
    // manager lists.
    ASSERT_TRUE(control->close(ids[0]));
    EXPECT_TRUE(waitFor([&] { return logOf(log).contains(QStringLiteral("close %1").arg(ids[0])); }))
        << logOf(log).toStdString();
}

// What has no ICCCM way (the window states, the desktops), or a window that
// takes no WM_DELETE_WINDOW, is not asked for and says so.
TEST_F(X11IcccmFallbackTest, ARequestWithoutAWayIsNoSuccess)
{
    const QString log = logPath("refused.log");
    // The client takes no `WM_DELETE_WINDOW`, so closing has no ICCCM way either.
    const auto ids = openClientWindows({"--no-delete-window", "1", "--log", log});
    ASSERT_EQ(ids.size(), 1u);
    const xcb_window_t id = ids.front();
    EXPECT_FALSE(control->close(id));
    EXPECT_FALSE(control->setMaximized(id, true));
    EXPECT_FALSE(control->setFullScreen(id, true));
    EXPECT_FALSE(control->moveToDesktop(id, 0));
    EXPECT_FALSE(control->switchToDesktop(0));
    // An empty log shows nothing was sent to the client for any of the refused requests.
    EXPECT_EQ(logOf(log), QString());
}

} // namespace
} // namespace vesk::platform::testing
