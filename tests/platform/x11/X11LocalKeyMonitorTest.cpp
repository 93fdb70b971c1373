// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11LocalKeyMonitor.h"

#include "X11DesktopScene.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/x11/X11EventTaps.h"

#include <QKeyEvent>
#include <QWindow>

namespace vesk::platform::testing {
namespace {

// Fixture that reuses the desktop scene, whose `connection` the test hands to the event taps.
class X11KeyMonitorTest : public X11DesktopScene { };

// Counts the key presses that reach the window, so a key a monitor swallows leaves `keys`
// unchanged.
class KeyCountingWindow final : public QWindow {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Keys that go to Vesk's windows meet the local monitors, which may swallow
// them, once each, and only while a monitor wants them.
TEST_F(X11KeyMonitorTest, LocalKeyMonitorsSeeVesksKeysOnceAndMaySwallowThem)
{
    X11EventTaps taps(*connection);
    KeyCountingWindow window;
    std::vector<InputEvent> seen;
    // Records each key-down it is handed and swallows Escape by returning nullopt; any other key
    // goes on unchanged.
    const EventMonitorID monitor = taps.addLocalMonitor(eventMaskBit(EventType::keyDown),
                                                        [&](const InputEvent& event) -> std::optional<InputEvent> {
                                                            seen.push_back(event);
                                                            if (event.keyCode() == KeyCode::escape)
                                                                return std::nullopt;
                                                            return event;
                                                        });
    const auto send = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&window, &press);
    };

    // The expected events below show Meta arriving as `command` and Alt as `option`, beside shift
    // and control.
    send(Qt::Key_Escape, Qt::MetaModifier | Qt::ShiftModifier);
    send(Qt::Key_X, Qt::AltModifier | Qt::ControlModifier);
    // Escape was swallowed, so only the X press reached the window.
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(seen, (std::vector<InputEvent>{
                        InputEvent::key(EventType::keyDown, KeyCode::escape, EventFlag::command | EventFlag::shift),
                        InputEvent::key(EventType::keyDown, 7, EventFlag::option | EventFlag::control)}));

    // Once the monitor is removed, Escape reaches the window (`keys` becomes 2) and `seen` stays
    // at two events.
    taps.removeMonitor(monitor);
    send(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(window.keys, 2);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace vesk::platform::testing
