// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowListProvider.h"
#include "X11DesktopScene.h"
#include "platform/WindowLevel.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11PopupWindows.h"
#include "platform/x11/X11ScreenProvider.h"
#include "platform/x11/X11WindowControl.h"

#include <QCoreApplication>

namespace vesk::platform::testing {
namespace {

class X11WindowListProviderTest : public X11DesktopScene {
protected:
    // Runs the scene's setup first so the cache, connection and server exist. It returns early
    // when the scene skipped or failed, leaving the three pointers empty; TearDown's resets accept
    // empty pointers.
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The own-window registry is built on the screen provider; the test on registered windows
        // checks their listed bounds against screens.topLeftRect of their frame.
        ownWindows = std::make_unique<X11OwnWindows>(screens);
        // The provider holds references to the scene's cache and to ownWindows, so both must
        // outlive it; TearDown releases it before either goes. "Vesk" is the owner name it reports
        // for this process's registered windows.
        provider = std::make_unique<X11WindowListProvider>(*cache, *ownWindows, ownPID, "Vesk");
        control = std::make_unique<X11WindowControl>(*connection, *cache);
    }

    // Tears down in the reverse order of SetUp: control and provider hold references to the
    // scene's cache, and provider to ownWindows, so they are released before the scene tears down
    // the cache and connection.
    void TearDown() override
    {
        control.reset();
        provider.reset();
        ownWindows.reset();
        X11DesktopScene::TearDown();
    }

    // Asks the provider for a fresh list on every call and returns the first entry whose window
    // number matches, or nullopt. Tests therefore also use it as an "is it listed under these
    // options" check. Both sides are widened to qint64, so a 32-bit window id is compared without
    // a change of sign.
    std::optional<QVariantMap> entryFor(quint32 number, int options = WindowListAll) const
    {
        for (const QVariantMap& entry : provider->copyWindowInfo(options)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(number))
                return entry;
        }
        return std::nullopt;
    }

    // An entry's bounds are a nested map with X, Y, Width and Height keys. A missing key reads as
    // 0, so an entry without bounds gives an empty rect at the origin.
    static QRectF boundsOf(const QVariantMap& entry)
    {
        const QVariantMap b = entry.value(kWindowBounds).toMap();
        return QRectF(b.value("X").toDouble(), b.value("Y").toDouble(), b.value("Width").toDouble(),
                      b.value("Height").toDouble());
    }

    // True only when the entry's own onscreen flag is set and the provider's
    // WindowListOnScreenOnly filter also keeps the window. The flag and the filter must agree, or
    // the window counts as off screen.
    bool onScreen(xcb_window_t id) const
    {
        const auto entry = entryFor(id);
        return entry && entry->value(kWindowIsOnscreen).toBool() && entryFor(id, WindowListOnScreenOnly);
    }

    // This test process's pid. The provider lists windows of this pid only when they are
    // registered in ownWindows.
    const ProcessID ownPID = ProcessID(QCoreApplication::applicationPid());
    X11ScreenProvider screens;
    std::unique_ptr<X11OwnWindows> ownWindows;
    std::unique_ptr<X11WindowListProvider> provider;
    std::unique_ptr<X11WindowControl> control;
};

// A client opened with a class, a title, a geometry and a claimed pid: each field of its entry is
// checked against what the client set.
TEST_F(X11WindowListProviderTest, ListsAnotherApplicationsWindowAsTheServicesReadIt)
{
    const xcb_window_t id = openWindow(
        {"--class", "terminal,Terminal", "--title", "~/src", "--geometry", "500x300+120+90", "--pid", "5150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // Until the window manager has framed the window, its frame extents are null and the listed
    // bounds would be those of the bare client.
    ASSERT_TRUE(waitFor([&] { return !windowOf(id).frameExtents.isNull(); }));

    const auto entry = entryFor(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value(kWindowOwnerPID).toInt(), 5150);
    EXPECT_EQ(entry->value(kWindowOwnerName).toString(), "Terminal");
    EXPECT_EQ(entry->value(kWindowName).toString(), "~/src");
    EXPECT_EQ(entry->value(kWindowLayer).toInt(), WindowLevel::normal);
    EXPECT_EQ(entry->value(kWindowAlpha).toDouble(), 1.0);
    EXPECT_TRUE(entry->value(kWindowIsOnscreen).toBool());
    // The bounds take in the frame the window manager put around the client.
    const X11ManagedWindow& window = windowOf(id);
    EXPECT_EQ(boundsOf(*entry), QRectF(window.bounds()));
    // The listed size is the client's 500 by 300 plus the frame on each side. For example, extents
    // of 2 left, 2 right, 20 top and 2 bottom give 504 by 322.
    EXPECT_EQ(boundsOf(*entry).size(), QSizeF(500 + window.frameExtents.left() + window.frameExtents.right(),
                                              300 + window.frameExtents.top() + window.frameExtents.bottom()));
}

// The bounds are moved so that the primary display's top-left corner is (0,0), then divided by
// that display's scale.
TEST_F(X11WindowListProviderTest, MeasuresBoundsFromThePrimaryDisplaysCornerInLogicalPixels)
{
    const xcb_window_t id = openWindow({"--geometry", "200x100+300+200"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return !windowOf(id).frameExtents.isNull(); }));
    X11RootMapping mapping;
    mapping.primaryOrigin = QPointF(100, 40);
    // The mapping is passed as a function returning a reference to the local variable. The
    // provider calls it on every copy, so changing mapping below changes the next list without a
    // new provider.
    const X11WindowListProvider mapped(*cache, *ownWindows, ownPID, "Vesk",
                                       [&]() -> const X11RootMapping& { return mapping; });
    auto boundsIn = [&](const X11WindowListProvider& list) {
        for (const QVariantMap& entry : list.copyWindowInfo(WindowListAll)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(id))
                return boundsOf(entry);
        }
        return QRectF();
    };
    // The window's bounds in root coordinates, with the frame included.
    const QRectF root(windowOf(id).bounds());
    // With the primary origin at root (100,40), a window whose frame starts at root (300,200) is
    // listed at (200,160).
    EXPECT_EQ(boundsIn(mapped), root.translated(-100, -40));
    // The displays change (the primary display now at twice the scale, at the
    // root's origin): the list follows at once.
    mapping.primaryOrigin = QPointF(0, 0);
    // A single display covering 2560 by 1600 at the root's origin, at scale 2.0. Root pixels
    // become logical pixels by halving both position and size, so (300,200) becomes (150,100).
    mapping.displays = {{QRect(0, 0, 2560, 1600), QPointF(0, 0), 2.0}};
    EXPECT_EQ(boundsIn(mapped), QRectF(root.topLeft() / 2, root.size() / 2));
}

TEST_F(X11WindowListProviderTest, FollowsAWindowThatMovesIsMinimisedComesBackAndCloses)
{
    const xcb_window_t id = openWindow({"--title", "Follow me"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // It waits until the window is both listed on screen and framed, so the move below starts from
    // a settled state.
    ASSERT_TRUE(waitFor([&] { return onScreen(id) && !windowOf(id).frameExtents.isNull(); }));

    const QRect target(300, 250, 640, 420);
    ASSERT_TRUE(control->moveResize(id, target));
    // The listed bounds, with the frame included, must come to equal the requested rect exactly.
    EXPECT_TRUE(waitFor([&] { return entryFor(id) && boundsOf(*entryFor(id)) == QRectF(target); }));

    ASSERT_TRUE(control->minimize(id));
    // A minimised window leaves the on-screen list first. The manager's hidden state may arrive
    // later, so that state is waited for separately.
    EXPECT_TRUE(waitFor([&] { return !entryFor(id, WindowListOnScreenOnly); }));
    // It stays in the full list, flagged as not on screen.
    ASSERT_TRUE(entryFor(id));
    EXPECT_FALSE(entryFor(id)->value(kWindowIsOnscreen).toBool());
    EXPECT_TRUE(waitFor([&] { return windowOf(id).hidden; }));

    ASSERT_TRUE(control->restore(id));
    EXPECT_TRUE(waitFor([&] { return onScreen(id); }));

    ASSERT_TRUE(control->close(id));
    // A closed window leaves even the full list.
    EXPECT_TRUE(waitFor([&] { return !entryFor(id); }));
}

TEST_F(X11WindowListProviderTest, TellsOfAMoveWithTheListAlreadyShowingIt)
{
    const xcb_window_t id = openWindow({"--title", "Tell me"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return onScreen(id) && !windowOf(id).frameExtents.isNull(); }));

    // What the list holds each time it says that it changed.
    QObject receiver;
    // The bounds the list held at each change notice. The last one equal to the target shows that
    // a notice comes only once the list already shows the move.
    std::vector<QRectF> told;
    // The callback reads the list itself, through entryFor, inside the notice. A list that is
    // updated only after notifying would record the old bounds.
    provider->observeWindowListChanges(&receiver, [&] {
        if (const auto entry = entryFor(id))
            told.push_back(boundsOf(*entry));
    });
    const QRect target(320, 260, 640, 420);
    ASSERT_TRUE(control->moveResize(id, target));
    // On failure, the message prints how many notices came.
    EXPECT_TRUE(waitFor([&] { return !told.empty() && told.back() == QRectF(target); }))
        << told.size() << " changes told";
}

TEST_F(X11WindowListProviderTest, ListsEachKindOfWindowAtItsLevel)
{
    // Each case gives the client arguments, the level the list must report, and whether the window
    // counts as a desktop element.
    struct Case {
        QStringList arguments;
        int level;
        bool desktopElement;
    };
    // Dialogs stay at the normal level. Windows kept above and utility windows float. Docks,
    // notifications and the desktop window each have their own level. The dock and desktop
    // geometries match a 1280 by 800 screen.
    const Case cases[] = {
        {{"--title", "plain"}, WindowLevel::normal, false},
        {{"--type", "dialog"}, WindowLevel::normal, false},
        {{"--state", "above"}, WindowLevel::floating, false},
        {{"--type", "utility"}, WindowLevel::floating, false},
        {{"--type", "dock", "--geometry", "1280x24+0+776"}, WindowLevel::dock, false},
        {{"--type", "notification"}, WindowLevel::status, false},
        {{"--type", "desktop", "--geometry", "1280x800+0+0"}, WindowLevel::desktopIcon, true},
    };
    for (const Case& c : cases) {
        const xcb_window_t id = openWindow(c.arguments);
        ASSERT_NE(id, XCB_WINDOW_NONE) << c.arguments.join(' ').toStdString();
        // The manager may set the type or state after mapping, so the level is waited for, not
        // read once.
        EXPECT_TRUE(waitFor([&] { return entryFor(id) && entryFor(id)->value(kWindowLayer).toInt() == c.level; }))
            << c.arguments.join(' ').toStdString();
        // Only the desktop window drops out when desktop elements are excluded. The flag is
        // compared with the absence of an entry.
        EXPECT_EQ(!entryFor(id, WindowListExcludeDesktopElements), c.desktopElement)
            << c.arguments.join(' ').toStdString();
    }
    // Front to back by level: nothing is listed before a window of a higher level.
    const QList<QVariantMap> list = provider->copyWindowInfo(WindowListAll);
    // The front of the list comes first, so the levels never rise from one entry to the next.
    for (qsizetype i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].value(kWindowLayer).toInt(), list[i].value(kWindowLayer).toInt());
}

TEST_F(X11WindowListProviderTest, AWindowOnAnotherDesktopIsOnScreenOnlyWhileItsDesktopIsShown)
{
    const xcb_window_t here = openWindow({"--title", "here"});
    // Desktop 1 is not the current one at the start.
    const xcb_window_t there = openWindow({"--title", "there", "--desktop", "1"});
    const xcb_window_t everywhere =
        openWindow({"--title", "everywhere", "--desktop", QString::number(kX11AllDesktops)});
    ASSERT_NE(here, XCB_WINDOW_NONE);
    ASSERT_NE(there, XCB_WINDOW_NONE);
    ASSERT_NE(everywhere, XCB_WINDOW_NONE);
    // Each is read on its own: the last opened may come after the others,
    // and the manager may set a window's states after it maps it.
    ASSERT_TRUE(waitFor([&] {
        // A window on another desktop may be unmapped by the manager, so "there" is only checked
        // for its desktop number. The other two must be mapped and not hidden.
        return windowOf(here).mapped && windowOf(there).desktop == 1u && windowOf(everywhere).mapped
               && windowOf(everywhere).isOnAllDesktops() && !windowOf(here).hidden && !windowOf(everywhere).hidden;
    }));
    EXPECT_TRUE(onScreen(here));
    EXPECT_FALSE(onScreen(there));
    EXPECT_TRUE(onScreen(everywhere));

    ASSERT_TRUE(control->switchToDesktop(1));
    // openbox maps and unmaps the clients once it has switched.
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 1u && !onScreen(here) && onScreen(there); }));
    // The window on all desktops stays on screen across the switch.
    EXPECT_TRUE(onScreen(everywhere));
}

TEST_F(X11WindowListProviderTest, ListsVesksRegisteredWindowsAtTheirLevelsInsteadOfItsXWindows)
{
    // A window of this process that did not register (a menu, a tooltip) is not listed.
    const xcb_window_t unregistered = openWindow({"--pid", QString::number(ownPID)});
    const xcb_window_t other = openWindow({"--title", "other"});
    ASSERT_NE(unregistered, XCB_WINDOW_NONE);
    ASSERT_NE(other, XCB_WINDOW_NONE);

    OwnWindowSpec overlay;
    overlay.title = "Overlay";
    // One level above the shielding level, so it outranks every window of the other client. The
    // check below expects it first in the list.
    overlay.level = shieldingWindowLevel() + 1;
    overlay.frame = QRectF(0, 0, 400, 300);
    overlay.alpha = 0.5;
    // Registration returns the number the overlay is listed under. The list gets it straight from
    // the registry, with no round trip to the server.
    const WindowNumber overlayNumber = ownWindows->addOwnWindow(overlay);
    OwnWindowSpec hiddenPanel = overlay;
    hiddenPanel.title = "Panel";
    hiddenPanel.level = WindowLevel::normal;
    // Registered but not visible: listed in the full list only.
    hiddenPanel.visible = false;
    const WindowNumber panelNumber = ownWindows->addOwnWindow(hiddenPanel);

    const QList<QVariantMap> list = provider->copyWindowInfo(WindowListAll);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.front().value(kWindowNumber).toLongLong(), qint64(overlayNumber));
    EXPECT_FALSE(entryFor(unregistered));
    ASSERT_TRUE(entryFor(other));
    const auto entry = entryFor(overlayNumber);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value(kWindowOwnerPID).toInt(), ownPID);
    EXPECT_EQ(entry->value(kWindowOwnerName).toString(), "Vesk");
    EXPECT_EQ(entry->value(kWindowLayer).toInt(), overlay.level);
    EXPECT_EQ(entry->value(kWindowAlpha).toDouble(), 0.5);
    // A registered window's frame is turned into top-left screen coordinates by the screen
    // provider before it is listed.
    EXPECT_EQ(boundsOf(*entry), screens.topLeftRect(overlay.frame));
    // The invisible panel must be missing from the on-screen list.
    EXPECT_FALSE(entryFor(panelNumber, WindowListOnScreenOnly));
    ASSERT_TRUE(entryFor(panelNumber));

    hiddenPanel.visible = true;
    ASSERT_TRUE(ownWindows->updateOwnWindow(panelNumber, hiddenPanel));
    // Checked without waiting: an update to a registered window shows in the very next copy.
    EXPECT_TRUE(entryFor(panelNumber, WindowListOnScreenOnly));
    ownWindows->removeOwnWindow(overlayNumber);
    // A removed registration leaves the list at once, again without a wait.
    EXPECT_FALSE(entryFor(overlayNumber));
}

TEST_F(X11WindowListProviderTest, AnUnchangedListIsHandedOutAgainWithoutARequest)
{
    ASSERT_NE(openWindow({"--title", "one"}), XCB_WINDOW_NONE);
    ASSERT_NE(openWindow({"--title", "two"}), XCB_WINDOW_NONE);
    // Both shown: a loaded window manager may still be mapping the first.
    ASSERT_TRUE(waitFor([&] { return provider->copyWindowInfo(WindowListOnScreenOnly).size() == 2; }));
    const QList<QVariantMap> first = provider->copyWindowInfo(WindowListOnScreenOnly);
    // Request sequence marks taken before and after one copy. A gap of exactly 1 is what the test
    // accepts as the copy itself sending nothing.
    const unsigned before = connection->markRequestSequence();
    const QList<QVariantMap> second = provider->copyWindowInfo(WindowListOnScreenOnly);
    const unsigned after = connection->markRequestSequence();
    EXPECT_EQ(after - before, 1u);
    EXPECT_EQ(second.size(), 2);
    // The second copy shares the first's data under Qt's implicit sharing: the list was handed out
    // again, not rebuilt.
    EXPECT_TRUE(second.isSharedWith(first));
}

// A window dragged across the screen changes the list on every frame: the
// list built anew keeps the entries of the windows that did not change.
TEST_F(X11WindowListProviderTest, AListBuiltAnewSharesTheEntriesOfTheWindowsThatDidNotChange)
{
    const xcb_window_t still = openWindow({"--title", "still", "--geometry", "300x200+50+50"});
    const xcb_window_t moved = openWindow({"--title", "moved", "--geometry", "300x200+500+300"});
    ASSERT_NE(still, XCB_WINDOW_NONE);
    ASSERT_NE(moved, XCB_WINDOW_NONE);
    OwnWindowSpec spec;
    spec.title = "Vesk's panel";
    spec.frame = QRectF(0, 0, 400, 40);
    spec.visible = true;
    // A registered window of this process is included so that its entry, which the move does not
    // touch, is checked too.
    const WindowNumber own = ownWindows->addOwnWindow(spec);
    ASSERT_TRUE(waitFor([&] { return onScreen(still) && onScreen(moved); }));
    ASSERT_TRUE(waitFor([&] { return !windowOf(moved).frameExtents.isNull(); }));
    // Returns the entry with that number from the given snapshot, or an empty map when it is
    // missing.
    const auto entryIn = [](const QList<QVariantMap>& list, quint32 number) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const QVariantMap& entry) {
            return entry.value(kWindowNumber).toLongLong() == qint64(number);
        });
        return it == list.end() ? QVariantMap() : *it;
    };
    // The snapshot taken before the move.
    const QList<QVariantMap> before = provider->copyWindowInfo(WindowListOnScreenOnly);

    const QRect target(560, 320, 300, 200);
    ASSERT_TRUE(control->moveResize(moved, target));
    ASSERT_TRUE(waitFor([&] { return boundsOf(*entryFor(moved)) == QRectF(target); }));
    const QList<QVariantMap> after = provider->copyWindowInfo(WindowListOnScreenOnly);

    // The move rebuilds the list.
    EXPECT_FALSE(after.isSharedWith(before));
    // The unmoved client window's entry is reused, not copied.
    EXPECT_TRUE(entryIn(after, still).isSharedWith(entryIn(before, still)));
    // So is the registered window's entry.
    EXPECT_TRUE(entryIn(after, own).isSharedWith(entryIn(before, own)));
    // Only the moved window's entry is made anew.
    EXPECT_FALSE(entryIn(after, moved).isSharedWith(entryIn(before, moved)));
}

// A popup a program maps itself (override-redirect, naming neither its
// process nor a window) is listed as that program's; one Vesk's process
// made is not, but one of a client that claims Vesk's process is.
TEST_F(X11WindowListProviderTest, ListsAProgramsPopupAsItsOwnAndLeavesVesksOut)
{
    // A provider built with no root mapping (empty) that also lists the popups this tracker sees.
    X11PopupWindows popups(*connection);
    X11WindowListProvider withPopups(*cache, *ownWindows, ownPID, "Vesk", {}, &popups);
    // The changes told while the window cache stayed as it was: the popups'.
    QObject observer;
    int changes = 0;
    // The cache revision seen at the last notice. A notice arriving with the revision unchanged
    // was caused by something else than the cache, which in this test means a popup.
    quint64 cacheRevision = cache->revision();
    // observeWindowListChanges reports whether the observer was attached, so the test stops at
    // once if it was not.
    ASSERT_TRUE(withPopups.observeWindowListChanges(&observer, [&] {
        changes += cache->revision() == cacheRevision ? 1 : 0;
        cacheRevision = cache->revision();
    }));
    const auto entryIn = [&](quint32 number) -> std::optional<QVariantMap> {
        for (const QVariantMap& entry : withPopups.copyWindowInfo(WindowListOnScreenOnly)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(number))
                return entry;
        }
        return std::nullopt;
    };
    // Each client makes a managed window and an override-redirect popup. startClient is asked for
    // 2 ids: index 0 is the window, index 1 the popup.
    const auto other = server.startClient({"--class", "terminal,Terminal", "--pid", "5150", "--geometry",
                                           "300x200+100+100", "--popup", "120x80+350+250"},
                                          2);
    const auto own = server.startClient({"--class", "vesk,Vesk", "--pid", QString::number(ownPID), "--geometry",
                                         "300x200+600+100", "--popup", "120x80+850+250"},
                                        2);
    ASSERT_EQ(other.size(), 2u);
    ASSERT_EQ(own.size(), 2u);

    ASSERT_TRUE(waitFor([&] { return entryIn(other[1]).has_value(); }));
    const QVariantMap entry = *entryIn(other[1]);
    EXPECT_EQ(entry.value(kWindowOwnerPID).toInt(), 5150);
    EXPECT_EQ(entry.value(kWindowOwnerName).toString(), "Terminal");
    EXPECT_EQ(entry.value(kWindowLayer).toInt(), WindowLevel::normal);
    // The popup has no frame, so its bounds are exactly the geometry it was given.
    EXPECT_EQ(boundsOf(entry), QRectF(350, 250, 120, 80));
    // In front of the program's own window.
    const QList<QVariantMap> list = withPopups.copyWindowInfo(WindowListOnScreenOnly);
    // The index of the entry with that number in the snapshot; the list's size when it is missing.
    const auto at = [&](quint32 number) {
        return std::find_if(list.begin(), list.end(), [&](const QVariantMap& listed) {
                   return listed.value(kWindowNumber).toLongLong() == qint64(number);
               })
               - list.begin();
    };
    // The popup sits in front of its program's own window, so it comes earlier in the list.
    EXPECT_LT(at(other[1]), at(other[0]));

    // It waits for the client's managed window to be in the cache as well. Only then can the popup
    // be tied to a client.
    ASSERT_TRUE(waitFor([&] { return cache->window(own[0]) && entryIn(own[1]).has_value(); }));
    // The client claims this process's pid but is another process, so its popup is given the
    // windowless-program owner instead of this process's.
    EXPECT_EQ(entryIn(own[1])->value(kWindowOwnerPID).toInt(), kWindowlessProgramOwner);

    // A popup that comes is a change of the list, as a managed window is.
    const int changesBefore = changes;
    // A popup made on the test's own connection, in this process.
    xcb_connection_t* c = connection->xcb();
    const xcb_window_t bare = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, bare, connection->root(), 20, 20, 60, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(c, bare);
    connection->flush();
    // It waits until the tracker has the popup and a notice came without a cache change.
    EXPECT_TRUE(waitFor([&] {
        const auto& mapped = popups.popups();
        return changes > changesBefore && std::any_of(mapped.begin(), mapped.end(), [&](const X11PopupWindow& popup) {
                   return popup.id == bare;
               });
    })) << changes
        << " changes told";
    // A popup made by this process is left out of the list.
    EXPECT_FALSE(entryIn(bare));
    xcb_destroy_window(c, bare);
    connection->flush();
}

// A window no window manager manages that covers the whole screen is listed
// as an ordinary window in front of the others (a display-sized surface at
// another level would count as hiding nothing), until it is lowered below
// every window, as a desktop's background is; one that only takes input, as
// a window manager's whole-screen and edge windows do, draws nothing and is
// not listed.
TEST_F(X11WindowListProviderTest, AWholeScreenPopupIsListedAsAnOrdinaryWindowUntilLoweredAndAnInputOnlyOneNotAtAll)
{
    X11PopupWindows popups(*connection);
    X11WindowListProvider withPopups(*cache, *ownWindows, ownPID, "Vesk", {}, &popups);
    const auto entryIn = [&](quint32 number) -> std::optional<QVariantMap> {
        for (const QVariantMap& entry : withPopups.copyWindowInfo(WindowListOnScreenOnly)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(number))
                return entry;
        }
        return std::nullopt;
    };
    // The first root screen of the connection's setup, used for the whole-screen geometry.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb())).data;
    // Geometry of the form "WxH+0+0", covering the root.
    const QString wholeScreen = QStringLiteral("%1x%2+0+0").arg(screen->width_in_pixels).arg(screen->height_in_pixels);
    // An override-redirect input-only window the size of the screen. It draws nothing.
    const auto inputOnly =
        server.startClient({"--override-redirect", "1", "--input-only", "1", "--geometry", wholeScreen});
    const auto cover = server.startClient({"--override-redirect", "1", "--geometry", wholeScreen});
    ASSERT_EQ(inputOnly.size(), 1u);
    ASSERT_EQ(cover.size(), 1u);

    // The drawing whole-screen window is listed at the normal level, with bounds covering the
    // root.
    ASSERT_TRUE(waitFor([&] { return entryIn(cover[0]).has_value(); }));
    EXPECT_EQ(entryIn(cover[0])->value(kWindowLayer).toInt(), WindowLevel::normal);
    EXPECT_EQ(boundsOf(*entryIn(cover[0])), QRectF(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    // Both were mapped before the list showed the second.
    const auto& mapped = popups.popups();
    // The input-only window is not even tracked as a popup.
    EXPECT_FALSE(std::any_of(mapped.begin(), mapped.end(),
                             [&](const X11PopupWindow& popup) { return popup.id == inputOnly[0]; }));
    EXPECT_FALSE(entryIn(inputOnly[0]));

    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    // Lowered below every sibling, the whole-screen window drops out of the list.
    xcb_configure_window(connection->xcb(), cover[0], XCB_CONFIG_WINDOW_STACK_MODE, &below);
    connection->flush();
    EXPECT_TRUE(waitFor([&] { return !entryIn(cover[0]); }));
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Raised again, it comes back.
    xcb_configure_window(connection->xcb(), cover[0], XCB_CONFIG_WINDOW_STACK_MODE, &above);
    connection->flush();
    EXPECT_TRUE(waitFor([&] { return entryIn(cover[0]).has_value(); }));
}

// A popup that names its process or the window it belongs to is read when
// it is mapped, again when it is mapped anew, and not before.
TEST_F(X11WindowListProviderTest, APopupsProcessAndParentAreReadEachTimeItIsMapped)
{
    X11PopupWindows popups(*connection);
    xcb_connection_t* c = connection->xcb();
    // Creates an unmapped override-redirect window that names a pid in _NET_WM_PID and a parent in
    // WM_TRANSIENT_FOR. Neither is read until the window is mapped.
    const auto popupWith = [&](std::uint32_t pid, xcb_window_t parent) {
        const xcb_window_t id = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, connection->root(), 40, 40, 60, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, connection->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent);
        return id;
    };
    // Waits until the tracker holds a popup with this id whose read pid and transient parent
    // match.
    const auto read = [&](xcb_window_t id, std::uint32_t pid, xcb_window_t parent) {
        return waitFor([&] {
            const auto& mapped = popups.popups();
            return std::any_of(mapped.begin(), mapped.end(), [&](const X11PopupWindow& popup) {
                return popup.id == id && popup.pid == ProcessID(pid) && popup.transientFor == parent;
            });
        });
    };
    const xcb_window_t first = popupWith(4242, 0x00c00001);
    const xcb_window_t second = popupWith(4343, 0x00c00002);
    xcb_map_window(c, first);
    connection->flush();
    // The first popup's properties are read when it is mapped.
    EXPECT_TRUE(read(first, 4242, 0x00c00001));
    xcb_map_window(c, second);
    connection->flush();
    // So are the second's.
    EXPECT_TRUE(read(second, 4343, 0x00c00002));

    // Unmapped, it names another process and is mapped again.
    xcb_unmap_window(c, first);
    const std::uint32_t otherPID = 4444;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, first, connection->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1,
                        &otherPID);
    xcb_map_window(c, first);
    connection->flush();
    EXPECT_TRUE(read(first, 4444, 0x00c00001));
    // The windows are destroyed so that they do not stay behind on the shared server.
    xcb_destroy_window(c, first);
    xcb_destroy_window(c, second);
    connection->flush();
}

// A popup is a program's by the client that made it: one that names another
// program's process (`_NET_WM_PID`) and window (WM_TRANSIENT_FOR) is no
// known program's; the program's own popup, naming neither, is its.
TEST_F(X11WindowListProviderTest, APopupClaimingAnotherProgramsProcessIsNotThatProgramsPopup)
{
    X11PopupWindows popups(*connection);
    X11WindowListProvider withPopups(*cache, *ownWindows, ownPID, "Vesk", {}, &popups);
    const auto entryIn = [&](quint32 number) -> std::optional<QVariantMap> {
        for (const QVariantMap& entry : withPopups.copyWindowInfo(WindowListOnScreenOnly)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(number))
                return entry;
        }
        return std::nullopt;
    };
    // A client with a managed window (index 0) and its own popup (index 1) that names no process
    // or parent.
    const auto editor =
        server.startClient({"--class", "editor,Editor", "--geometry", "300x200+100+100", "--popup", "120x80+150+150"},
                           2);
    ASSERT_EQ(editor.size(), 2u);
    // The real pid of the client just started, as the server knows it.
    const qint64 editorPID = server.lastClientProcessID();
    // A second client whose popup claims the editor's pid and names the editor's window as its
    // parent.
    const auto liar =
        server.startClient({"--override-redirect", "1", "--pid", QString::number(editorPID), "--transient-for",
                            QString::number(editor[0]), "--geometry", "120x80+180+180"});
    ASSERT_EQ(liar.size(), 1u);
    const qint64 liarPID = server.lastClientProcessID();

    ASSERT_TRUE(waitFor([&] { return cache->window(editor[0]) && entryIn(editor[1]) && entryIn(liar[0]); }));
    // The editor's own popup is credited to the editor's process, by its real pid.
    EXPECT_EQ(entryIn(editor[1])->value(kWindowOwnerPID).toLongLong(), editorPID);
    EXPECT_EQ(entryIn(editor[1])->value(kWindowOwnerName).toString(), "Editor");
    // The popup claiming the editor's pid is credited to no known program and carries no owner
    // name.
    EXPECT_EQ(entryIn(liar[0])->value(kWindowOwnerPID).toInt(), kWindowlessProgramOwner);
    EXPECT_FALSE(entryIn(liar[0])->contains(kWindowOwnerName));
    // What it claims is read, and the server's word on who made it.
    const auto& mapped = popups.popups();
    const auto read =
        std::find_if(mapped.begin(), mapped.end(), [&](const X11PopupWindow& p) { return p.id == liar[0]; });
    ASSERT_NE(read, mapped.end());
    // The tracker keeps what the popup claims, the editor's pid and window, next to the pid of the
    // client that made it, which the server reports.
    EXPECT_EQ(read->pid, ProcessID(editorPID));
    EXPECT_EQ(read->transientFor, editor[0]);
    EXPECT_EQ(read->clientPID, ProcessID(liarPID));
}

// openbox unmaps the clients of a desktop it does not show; other window
// managers leave them mapped, and then the desktop alone decides.
TEST(X11OnScreenRule, AMappedWindowIsOnScreenOnItsOwnDesktopOrOnAllUnlessHidden)
{
    struct Case {
        bool mapped;
        bool hidden;
        std::optional<quint32> desktop;
        bool onScreen;
    };
    // The current desktop is 2 in every case. Desktop 1 is another one; no desktop at all counts
    // as shown.
    const Case cases[] = {
        {true, false, 2, true},
        {true, false, 1, false},
        {true, false, kX11AllDesktops, true},
        {true, false, {}, true},
        {true, true, 2, false},
        {false, false, 2, false},
        {false, false, kX11AllDesktops, false},
    };
    for (const Case& c : cases) {
        X11ManagedWindow window;
        window.mapped = c.mapped;
        window.hidden = c.hidden;
        window.desktop = c.desktop;
        // A case with no desktop prints as 99 in the failure message.
        EXPECT_EQ(X11WindowListProvider::isOnScreen(window, 2), c.onScreen)
            << c.mapped << c.hidden << c.desktop.value_or(99);
    }
}

} // namespace
} // namespace vesk::platform::testing
