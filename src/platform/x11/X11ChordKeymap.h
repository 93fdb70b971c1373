// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InputEvent.h"
#include "platform/x11/X11KeyChord.h"
#include "platform/x11/X11KeyboardMap.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::platform {

class X11Connection;

// Where the chords (`X11KeyChord::all()`) are on this keyboard: their keys
// from the server's keymap (the key above Tab by its place), the modifier
// bits of Alt, Super and the locks from its modifier map. It hears when
// either changes (a layout switched with setxkbmap, xmodmap); `reread` then
// takes the new ones.
class X11ChordKeymap {
public:
    explicit X11ChordKeymap(X11Connection& connection);

    // Whether the event says the keymap or the modifier map changed.
    bool isKeymapChange(const xcb_generic_event_t& event) const;
    // Reads the keyboard again; true when it changed. A keyboard that only
    // seems new (the server switching to another device with the same
    // keymap, as at the first key XTEST sends) is no change.
    bool reread();

    // The keys a chord is made with; none when this keyboard has no such key.
    std::vector<xcb_keycode_t> keycodesOf(const X11KeyChord& chord) const;
    // The modifier bits of a chord; none when no key sets one of its modifiers.
    std::optional<std::uint16_t> modifierBitsOf(const X11KeyChord& chord) const;
    // The chord modifiers (Shift, Control, Alt, Super) the key sets.
    std::uint16_t chordModifiersOf(xcb_keycode_t keycode) const;
    // The key-down a key makes with these modifier bits, in the services'
    // terms; none for a key they have no code for.
    std::optional<InputEvent> keyDownOf(xcb_keycode_t keycode, std::uint16_t modifiers) const;

    // Which bits Alt, Super and the locks are on this keyboard now.
    const X11Modifiers& modifiers() const { return keyboard_.modifiers(); }

private:
    void watchKeymapChanges();
    X11KeyboardMap readKeyboard() const;

    X11Connection& connection_;
    // The first event code of XKB, when this connection hears its keymap changes.
    std::optional<std::uint8_t> xkbEventBase_;
    X11KeyboardMap keyboard_;
};

} // namespace vesk::platform
