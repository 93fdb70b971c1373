// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11EventTaps.h"
#include "LogCapture.h"
#include "ShippedFailOpenTime.h"
#include "X11DesktopScene.h"
#include "enforcement/SessionEventTap.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace vesk::platform::testing {
namespace {

// The full set of event kinds the pointer tap can take. Every tap made by `addTap` asks for
// exactly these.
constexpr std::uint64_t mouseDowns = X11PointerTap::kinds;

// The taps over the test's X server, with root pixels as the top-left system.
class X11EventTapsTest : public X11DesktopScene {
protected:
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        // When the scene has skipped or failed, no connection can be relied on, so no taps are
        // made over it.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
        // The callback hands out a reference to the fixture's own `mapping`. This is why
        // `TearDown` drops the taps before anything else goes.
        taps = std::make_unique<X11EventTaps>(*connection, [this]() -> const X11RootMapping& { return mapping; });
    }

    void TearDown() override
    {
        // The taps go first, while the connection and the mapping they refer to still exist.
        taps.reset();
        X11DesktopScene::TearDown();
    }

    EventTapID addTap(EventTapCallback callback, TapOptions options = TapOptions::defaultFilter)
    {
        // A head-inserted session tap over every mouse-down kind. On failure the test records a
        // non-fatal failure and gets id 0.
        const auto tap =
            taps->createTap(TapLocation::session, TapPlacement::headInsert, options, mouseDowns, std::move(callback));
        EXPECT_TRUE(tap);
        return tap.value_or(0);
    }

    // A client window that logs the clicks it receives.
    xcb_window_t openLoggingWindow(const QString& name, const QString& geometry)
    {
        // The `--log` path lets the test read back which clicks the window received.
        return openWindow({"--title", name, "--geometry", geometry, "--log", logPath(name)});
    }

    QString logPath(const QString& name) const { return logs.filePath(name + ".log"); }
    QString logOf(const QString& name) const
    {
        QFile file(logPath(name));
        // A log that has not been written yet reads as an empty string, so counts on it start at
        // zero.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Builds one xdotool run: move, hold each modifier, click, release each modifier in the same
    // order. For example, `({10,20}, "3", {"shift"})` gives `mousemove 10 20 keydown shift click 3
    // keyup shift`.
    bool click(QPoint rootPoint, const QString& button = "1", const QStringList& modifiers = {})
    {
        QStringList arguments{"mousemove", QString::number(rootPoint.x()), QString::number(rootPoint.y())};
        for (const QString& key : modifiers)
            arguments << "keydown" << key;
        arguments << "click" << button;
        for (const QString& key : modifiers)
            arguments << "keyup" << key;
        return server.runTool("xdotool", arguments);
    }

    // A click a tap counts in `heard`, once the tap has heard it: xdotool
    // returns before the press is taken here, and the taps must not change
    // before.
    bool clickHeard(const int& heard, QPoint rootPoint, const QString& button = "1")
    {
        // `heard` is taken by reference, so the poll sees the tap's increments while `before`
        // keeps the count from before the click.
        const int before = heard;
        return click(rootPoint, button) && waitFor([&] { return heard > before; });
    }

    // A client's log shows a click of its own only once every click sent
    // before has been answered: a window that receives nothing is checked
    // by a later click to a window that does.
    bool clickReaches(const QString& name, QPoint rootPoint)
    {
        // Each received click adds one `button ` line to the window's log.
        const int before = int(logOf(name).count(QStringLiteral("button ")));
        return click(rootPoint) && waitFor([&] { return int(logOf(name).count(QStringLiteral("button "))) > before; });
    }

    static bool grabButton(xcb_connection_t* client, std::uint8_t button, std::uint16_t modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(client)).data->root;
        // The checked request returns an error when the server refuses the passive grab on the
        // root, and null when it accepts it.
        xcb_generic_error_t* error =
            xcb_request_check(client, xcb_grab_button_checked(client, 0, root, XCB_EVENT_MASK_BUTTON_PRESS,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                                                              XCB_CURSOR_NONE, button, modifiers));
        // `std::free` on null does nothing, so this covers both outcomes.
        std::free(error);
        return error == nullptr;
    }

    // Whether another client could grab a mouse button on the root window
    // with some modifiers now (it lets go at once when it could).
    bool anotherClientCanGrab(std::uint8_t button, std::uint16_t modifiers) const
    {
        // A fresh connection, so a grab this process holds counts as another client's.
        // Disconnecting releases whatever it grabbed.
        xcb_connection_t* other = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        const bool grabbed = grabButton(other, button, modifiers);
        xcb_disconnect(other);
        return grabbed;
    }

    X11RootMapping mapping;
    std::unique_ptr<X11EventTaps> taps;
    QTemporaryDir logs;
};

// Returning the event hands it on unchanged.
const auto passOn = [](int, const InputEvent& event) { return std::optional<InputEvent>(event); };
// An empty optional drops the event.
const auto swallow = [](int, const InputEvent&) { return std::optional<InputEvent>(); };

TEST_F(X11EventTapsTest, TapsForEventsNoPartTakesAreRefusedAndSaidOnce)
{
    vesk::test::LogCapture log;
    // No part takes scroll events, so a tap asking only for them has to be refused.
    const std::uint64_t scrolls = eventMaskBit(EventType::scrollWheel);
    EXPECT_FALSE(
        taps->createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter, scrolls, passOn));
    // A mask mixing scroll events with mouse downs is refused as well. Between this call and the
    // one above, the log gets exactly one message.
    EXPECT_FALSE(SessionEventTap::install(*taps, scrolls | mouseDowns, passOn));
    EXPECT_EQ(log.messages("X11EventTaps").size(), 1);
    // No tap was made, so no grab may be left behind.
    EXPECT_FALSE(taps->pointer().isGrabbing());

    // `~0ull` asks for every event type.
    const EventMonitorID local = taps->addLocalMonitor(~0ull, [](const InputEvent& event) { return event; });
    const EventMonitorID global = taps->addGlobalMonitor(~0ull, [](const InputEvent&) {});
    // A local and a global monitor each get their own id.
    EXPECT_NE(local, global);
    taps->removeMonitor(local);
}

TEST_F(X11EventTapsTest, APressPassesTheTapsAndThenReachesTheWindowBeneathUntouched)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect window = windowOf(id).clientGeometry;
    std::vector<InputEvent> seen;
    const EventTapID tap = addTap([&](int, const InputEvent& event) {
        seen.push_back(event);
        return std::optional<InputEvent>(event);
    });
    EXPECT_TRUE(taps->isTapValid(tap) && taps->isTapEnabled(tap));
    // While a tap lives, the pointer grab for button 1 without modifiers is held here, so another
    // client's grab fails.
    EXPECT_FALSE(anotherClientCanGrab(1, 0));

    const QPoint point = window.topLeft() + QPoint(40, 30);
    ASSERT_TRUE(click(point, "3", {"shift"}));
    // The window logs its button and the click's point in its own coordinates, so (40, 30) proves
    // the press arrived where it fell.
    ASSERT_TRUE(waitFor([&] { return logOf("beneath").contains("button 3 40 30"); })) << logOf("beneath").toStdString();
    ASSERT_EQ(seen.size(), 1u);
    // Button 3 becomes `rightMouseDown` with number 1. With the default mapping the event's point
    // is the root point itself, and Shift becomes the shift flag.
    InputEvent expected = InputEvent::mouse(EventType::rightMouseDown, QPointF(point), 1);
    expected.flags = EventFlag::shift;
    EXPECT_EQ(seen.front(), expected);
}

TEST_F(X11EventTapsTest, ASwallowedClickNeverReachesTheWindowBeneathAndTheNextOneIsDecidedAgain)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect window = windowOf(id).clientGeometry;
    // (20, 20) lies left of the window's centre, which is 150 pixels in, so this point is
    // swallowed; (200, 150) lies right of it, so that one is passed.
    const QPoint swallowed = window.topLeft() + QPoint(20, 20);
    const QPoint passed = window.topLeft() + QPoint(200, 150);
    int asked = 0;
    // Swallows the left half of the window, passes the rest.
    addTap([&](int, const InputEvent& event) {
        ++asked;

        return event.location.x() < window.center().x() ? std::nullopt : std::optional<InputEvent>(event);
    });
    for (const char* button : {"1", "2", "3", "8"})
        ASSERT_TRUE(clickHeard(asked, swallowed, button));
    EXPECT_TRUE(clickReaches("beneath", passed));
    EXPECT_FALSE(logOf("beneath").contains("button 1 20 20")) << logOf("beneath").toStdString();
    // The only logged line comes from the passed click. None of the four swallowed ones got
    // through.
    EXPECT_EQ(logOf("beneath").count("button "), 1) << logOf("beneath").toStdString();
    // Four swallowed clicks plus one passed click make 5.
    EXPECT_EQ(asked, 5);
}

TEST_F(X11EventTapsTest, TheGrabGoesWithTheLastTapThatAsksAndClicksReachTheirWindowsAgain)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QPoint point = windowOf(id).clientGeometry.center();
    const EventTapID first = addTap(swallow);
    int heard = 0;
    const EventTapID listening = addTap(
        [&](int, const InputEvent& event) {
            ++heard;
            return std::optional<InputEvent>(event);
        },
        TapOptions::listenOnly);
    ASSERT_TRUE(clickHeard(heard, point));

    taps->enableTap(first, false);
    // Disabling the swallowing tap keeps the grab, because the listen-only tap still asks for
    // presses.
    EXPECT_TRUE(taps->pointer().isGrabbing()); // the listening tap still hears presses
    // With only the listen-only tap enabled, the click goes on to the window.
    EXPECT_TRUE(clickReaches("beneath", point));
    taps->enableTap(first, true);
    ASSERT_TRUE(clickHeard(heard, point));
    taps->invalidateTap(first);
    taps->invalidateTap(listening);
    EXPECT_FALSE(taps->isTapValid(first));
    // With both taps invalidated nothing asks for presses, so the grab is released. Another client
    // can then grab button 1 with any modifiers.
    EXPECT_FALSE(taps->pointer().isGrabbing());
    EXPECT_TRUE(anotherClientCanGrab(1, XCB_MOD_MASK_ANY));
    EXPECT_TRUE(clickReaches("beneath", point));
    // The clicks at `clickReaches` reach the window, two lines in all. The two clicks the
    // swallowing tap decided never do.
    EXPECT_EQ(logOf("beneath").count("button "), 2) << logOf("beneath").toStdString();
}

TEST_F(X11EventTapsTest, APressIsAnsweredWhenItsTapGoesWhileItRuns)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QPoint point = windowOf(id).clientGeometry.center();
    int heard = 0;
    EventTapID tap = 0;
    tap = addTap([&](int, const InputEvent&) {
        ++heard;
        // The tap invalidates itself while it is handling the press and then swallows it.
        taps->invalidateTap(tap);
        return std::optional<InputEvent>();
    });
    ASSERT_TRUE(clickHeard(heard, point));
    // The tap's own removal leaves no taps, so no grab remains.
    EXPECT_FALSE(taps->pointer().isGrabbing());
    // Neither frozen nor grabbed: the next click goes where it falls.
    EXPECT_TRUE(clickReaches("beneath", point));
    // The press handled during the removal was still swallowed, so only the later click is logged.
    EXPECT_EQ(logOf("beneath").count("button "), 1) << logOf("beneath").toStdString();
}

// The watchdog's own test, at the fail-open time Vesk ships with.
class X11EventTapsFailOpenTest : public X11EventTapsTest {
    const ShippedFailOpenTime shipped;
};

// A tap that takes too long (here: until the press has reached the window it
// would swallow it from) leaves the pointer frozen no longer than the safeguard
// allows: the press goes to its window.
TEST_F(X11EventTapsFailOpenTest, APressTheTapsDoNotDecideInTimeGoesToItsWindow)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QPoint point = windowOf(id).clientGeometry.center();
    int heard = 0;
    addTap([&](int, const InputEvent&) {
        // Blocks until the window has logged another click, or for 10 seconds at most so a hung
        // press cannot stall the run. The tap therefore answers only after the press has already
        // gone to the window.
        const int reached = int(logOf("beneath").count("button "));
        const QDeadlineTimer deadline(10000);
        while (int(logOf("beneath").count("button ")) == reached && !deadline.hasExpired())
            QThread::msleep(5);
        ++heard;
        return std::optional<InputEvent>();
    });
    vesk::test::LogCapture log;
    ASSERT_TRUE(clickHeard(heard, point));
    ASSERT_TRUE(clickHeard(heard, point));
    // Both late presses reach the window, even though the tap swallows each one.
    EXPECT_EQ(logOf("beneath").count("button "), 2) << logOf("beneath").toStdString();
    // Two late presses produce a single log message.
    EXPECT_EQ(log.messages("X11EventTaps").size(), 1);
    EXPECT_TRUE(log.contains("ms for Vesk's main thread — it went on to its window (fail-open)"));
}

TEST_F(X11EventTapsTest, AButtonAnotherClientGrabsWithSomeModifiersIsLeftToItAndSaidOnce)
{
    const xcb_window_t id = openLoggingWindow("beneath", "300x200+100+100");
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QPoint point = windowOf(id).clientGeometry.center();
    // A second client holds button 1 with Control and button 9 with any modifiers on the root.
    xcb_connection_t* other = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    // Disconnecting at scope end releases that client's grabs, even when an assertion returns
    // early.
    const auto closeOther = qScopeGuard([&] { xcb_disconnect(other); });
    ASSERT_TRUE(grabButton(other, 1, XCB_MOD_MASK_CONTROL));
    ASSERT_TRUE(grabButton(other, 9, XCB_MOD_MASK_ANY));

    vesk::test::LogCapture log;
    int heard = 0;
    const auto countAndSwallow = [&](int, const InputEvent&) {
        ++heard;
        return std::optional<InputEvent>();
    };
    const EventTapID tap = addTap(countAndSwallow);
    // Making the tap logs the conflicting grabs once, in one message. `0x04` is the value of
    // `XCB_MOD_MASK_CONTROL`.
    ASSERT_EQ(log.messages("X11EventTaps").size(), 1);
    EXPECT_TRUE(
        log.messages("X11EventTaps").front().endsWith(": button 1 with modifiers 0x04; button 9 with any modifiers"))
        << log.messages("X11EventTaps").front().toStdString();
    taps->invalidateTap(tap);
    addTap(countAndSwallow);
    // A second tap over the same conflicts adds no message.
    EXPECT_EQ(log.messages("X11EventTaps").size(), 1);

    // Without Control the button is still decided here; with it, the other client has it.
    ASSERT_TRUE(clickHeard(heard, point));
    ASSERT_TRUE(click(point, "1", {"ctrl"}));
    bool otherPressed = false;
    EXPECT_TRUE(waitFor([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(other)) {
            // The mask clears the high bit that marks a sent event, so only the event type is
            // compared.
            otherPressed = otherPressed || (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
            std::free(event);
        }
        return otherPressed;
    }));
    // The Control click went to the other client, so the tap heard only the first click.
    EXPECT_EQ(heard, 1);
    // The first click was swallowed and the second taken by the other client, so the window logged
    // nothing.
    EXPECT_FALSE(logOf("beneath").contains("button ")) << logOf("beneath").toStdString();
}

TEST(X11PointerTapTest, APressBecomesTheTapsEventByButtonWithItsPointAndModifiers)
{
    // A display at twice the scale right of a plain one.
    X11RootMapping mapping;
    // A root point on the second display maps as `(x - 1000) / 2 + 1000` and `y / 2`. For example,
    // root (1200, 400) gives (1100, 200).
    mapping.displays = {{QRect(0, 0, 1000, 800), QPointF(0, 0), 1.0},
                        {QRect(1000, 0, 2000, 1600), QPointF(1000, 0), 2.0}};
    struct Case {
        std::uint8_t button;
        std::uint16_t state;
        QPoint root;
        int type;
        int number;
        std::uint64_t flags;
        QPointF point;
        // Cases that leave `keyboard` unset use the plain PC modifier map.
        X11Modifiers keyboard = X11Modifiers::pcDefault();
    };
    // A keyboard map with Super on Mod3 and Alt on Mod5 (xmodmap can make one).
    X11Modifiers moved = X11Modifiers::pcDefault();
    moved.super = XCB_MOD_MASK_3;
    moved.alt = XCB_MOD_MASK_5;
    // With `moved`, Mod3 alone is Command, and Mod4 plus Mod5 give Option only, since Mod4 no
    // longer means Super. Control with a held button mask gives only the control flag, and Lock
    // adds nothing. Buttons 1, 3, 2, 8 and 9 become numbers 0 to 4 in that order.
    const Case cases[] = {
        {1, XCB_MOD_MASK_3, {10, 20}, EventType::leftMouseDown, 0, EventFlag::command, {10, 20}, moved},
        {1, XCB_MOD_MASK_4 | XCB_MOD_MASK_5, {10, 20}, EventType::leftMouseDown, 0, EventFlag::option, {10, 20}, moved},
        {1, 0, {10, 20}, EventType::leftMouseDown, 0, 0, {10, 20}},
        {3,
         std::uint16_t(XCB_MOD_MASK_CONTROL) | XCB_BUTTON_MASK_1,
         {10, 20},
         EventType::rightMouseDown,
         1,
         EventFlag::control,
         {10, 20}},
        {2, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK, {10, 20}, EventType::otherMouseDown, 2, EventFlag::option, {10, 20}},
        {8,
         XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT,
         {1200, 400},
         EventType::otherMouseDown,
         3,
         EventFlag::command | EventFlag::shift,
         {1100, 200}},
        {9, 0, {1200, 400}, EventType::otherMouseDown, 4, 0, {1100, 200}},
    };
    for (const Case& c : cases) {
        // A zeroed event, so fields the conversion ignores hold nothing stray.
        xcb_button_press_event_t press{};
        press.response_type = XCB_BUTTON_PRESS;
        press.detail = c.button;
        press.state = c.state;
        press.root_x = std::int16_t(c.root.x());
        press.root_y = std::int16_t(c.root.y());
        InputEvent expected = InputEvent::mouse(c.type, c.point, c.number);
        expected.flags = c.flags;
        EXPECT_EQ(X11PointerTap::inputEvent(press, mapping, c.keyboard), expected)
            << "button " << int(c.button) << ", state 0x" << std::hex << c.state;
    }
}

} // namespace
} // namespace vesk::platform::testing
