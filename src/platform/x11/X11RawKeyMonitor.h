// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <optional>

namespace vesk::platform {

class X11ChordKeymap;
class X11Connection;

// The keys pressed anywhere on the desktop, from XInput 2's raw key events
// on the root while they are selected, and the chord modifiers held meanwhile.
class X11RawKeyMonitor {
public:
    // A key pressed that is no modifier, with the chord modifiers held then.
    struct KeyDown {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };

    X11RawKeyMonitor(X11Connection& connection, const X11ChordKeymap& keymap);
    X11RawKeyMonitor(const X11RawKeyMonitor&) = delete;
    X11RawKeyMonitor& operator=(const X11RawKeyMonitor&) = delete;

    // Selects the raw key events, or stops them (which forgets the modifiers held).
    void select(bool select);
    // One event of the connection: a raw key-down that is no modifier, or none.
    std::optional<KeyDown> take(const xcb_generic_event_t& event);

    // The chord modifiers held, as other events tell them (while a grab of
    // ours holds the keyboard no raw events come).
    void setHeldModifiers(std::uint16_t modifiers) { heldModifiers_ = modifiers; }

private:
    X11Connection& connection_;
    const X11ChordKeymap& keymap_;
    std::uint8_t xinputOpcode_ = 0;
    bool selected_ = false;
    std::uint16_t heldModifiers_ = 0;
};

} // namespace vesk::platform
