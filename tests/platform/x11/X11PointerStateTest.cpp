// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11PointerState.h"
#include "X11DesktopScene.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Desktop.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace vesk::platform::testing {
namespace {

class X11PointerStateTest : public X11DesktopScene {
protected:
    void warpTo(int x, int y)
    {
        xcb_warp_pointer(connection->xcb(), XCB_WINDOW_NONE, connection->root(), 0, 0, 0, 0, qint16(x), qint16(y));
        connection->flush();
    }
    // A button of the server's test device, pressed or let go.
    void press(std::uint8_t button, bool down)
    {
        xcb_test_fake_input(connection->xcb(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                            connection->root(), 0, 0, 0);
        connection->flush();
    }
};

TEST_F(X11PointerStateTest, FollowsThePointerAnywhereOnTheRootInTheGivenSystem)
{
    // The mapping flips about the screen's height, as the desktop's does.
    X11PointerState pointer(*connection, [](QPoint root) { return QPointF(root.x(), screenHeight - root.y()); });
    warpTo(300, 200);
    EXPECT_TRUE(waitFor([&] { return pointer.mouseLocation() == QPointF(300, screenHeight - 200); }))
        << pointer.mouseLocation().x() << ", " << pointer.mouseLocation().y();
    warpTo(1000, 700);
    EXPECT_TRUE(waitFor([&] { return pointer.mouseLocation() == QPointF(1000, screenHeight - 700); }));
    EXPECT_FALSE(pointer.isMouseButtonDown(0));

    // The desktop's own flip: a point, not a pixel's box, so nothing is added.
    const auto desktop = X11Desktop::open(server.display(), QStringLiteral("Vesk"));
    ASSERT_TRUE(desktop);
    warpTo(300, 200);
    EXPECT_TRUE(waitFor([&] { return desktop->pointer().mouseLocation() == QPointF(300, screenHeight - 200); }))
        << desktop->pointer().mouseLocation().x() << ", " << desktop->pointer().mouseLocation().y();
}

TEST_F(X11PointerStateTest, AnAskAfterTheFirstNeverWaitsForTheServer)
{
    const auto own = X11Connection::open(server.display());
    ASSERT_TRUE(own);
    X11PointerState pointer(*own, [](QPoint root) { return QPointF(root); });
    warpTo(10, 20);
    ASSERT_TRUE(waitFor([&] { return pointer.mouseLocation() == QPointF(10, 20); }));
    // While another client holds the server, no request of the pointer's
    // connection is answered: an ask that waited would never return.
    xcb_grab_server(connection->xcb());
    warpTo(40, 50);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(pointer.mouseLocation(), QPointF(10, 20));
    xcb_ungrab_server(connection->xcb());
    connection->flush();
    EXPECT_TRUE(waitFor([&] { return pointer.mouseLocation() == QPointF(40, 50); }));
}

// A frame's ask goes out with the rest of the turn's requests, in one write
// when the event loop's turn ends, and its answer is there for a later frame.
TEST_F(X11PointerStateTest, AnAskGoesOutWhenTheEventLoopsTurnEnds)
{
    const auto own = X11Connection::open(server.display());
    ASSERT_TRUE(own);
    // The clock stands still: no ask finds its answer too old to take without waiting.
    const X11PointerState::Clock::time_point now{};
    X11PointerState pointer(
        *own, [](QPoint root) { return QPointF(root); }, [&] { return now; });
    bool sentAlone = false;
    const auto askUntil = [&](QPointF expected) {
        return waitFor(
            [&] {
                const std::uint64_t written = xcb_total_written(own->xcb());
                const QPointF location = pointer.mouseLocation();
                sentAlone = sentAlone || xcb_total_written(own->xcb()) != written;
                return location == expected;
            },
            5000);
    };
    warpTo(10, 20);
    EXPECT_TRUE(askUntil(QPointF(10, 20)));
    warpTo(40, 50);
    EXPECT_TRUE(askUntil(QPointF(40, 50)));
    EXPECT_FALSE(sentAlone) << "an ask went out on its own, not with the turn's other requests";
}

TEST_F(X11PointerStateTest, ButtonsComeFromTheServersRawEventsWithoutARequestPerAsk)
{
    X11PointerState pointer(*connection, [](QPoint root) { return QPointF(root); });
    ASSERT_TRUE(pointer.followsRawButtons()) << "the server has XInput 2.1";
    struct Case {
        std::uint8_t xButton;
        int button;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.button);
        press(c.xButton, true);
        ASSERT_TRUE(waitFor([&] { return pointer.isMouseButtonDown(c.button); }));
        // Asked every frame, the buttons send nothing to the server.
        const unsigned int before = connection->markRequestSequence();
        for (int frame = 0; frame < 10; ++frame) {
            EXPECT_TRUE(pointer.isMouseButtonDown(c.button));
            EXPECT_FALSE(pointer.isMouseButtonDown((c.button + 1) % 3));
        }
        EXPECT_EQ(connection->markRequestSequence() - before - 1, 0u);
        press(c.xButton, false);
        EXPECT_TRUE(waitFor([&] { return !pointer.isMouseButtonDown(c.button); }));
    }
}

// Whoever follows the buttons hears of each press and release, and of
// nothing else (a wheel click has no state).
TEST_F(X11PointerStateTest, TellsEachButtonChangeAsItComes)
{
    X11PointerState pointer(*connection, [](QPoint root) { return QPointF(root); });
    QObject receiver;
    std::vector<bool> heard; // the left button's state at each change
    ASSERT_TRUE(pointer.observeButtonChanges(&receiver, [&] { heard.push_back(pointer.isMouseButtonDown(0)); }));

    press(1, true);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 1; }));
    press(4, true); // the wheel
    press(4, false);
    press(1, false);
    // The wheel's events came before the release, in order.
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(X11PointerStateButtonsTest, ReadsLeftRightAndCentreFromTheStateMask)
{
    struct Case {
        std::uint16_t mask;
        bool left, right, centre;
    };
    const Case cases[] = {
        {0, false, false, false},
        {XCB_KEY_BUT_MASK_BUTTON_1, true, false, false},
        {XCB_KEY_BUT_MASK_BUTTON_3, false, true, false},
        {XCB_KEY_BUT_MASK_BUTTON_2, false, false, true},
        {XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_SHIFT, true, true, false},
        // The wheel's buttons and the modifiers are no buttons held down.
        {XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5 | XCB_KEY_BUT_MASK_CONTROL, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(X11PointerState::isButtonInMask(c.mask, 0), c.left);
        EXPECT_EQ(X11PointerState::isButtonInMask(c.mask, 1), c.right);
        EXPECT_EQ(X11PointerState::isButtonInMask(c.mask, 2), c.centre);
        EXPECT_FALSE(X11PointerState::isButtonInMask(0xFFFF, 3));
    }
}

} // namespace
} // namespace vesk::platform::testing
