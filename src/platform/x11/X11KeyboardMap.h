// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11Modifiers.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesk::platform {

// The keyboard as the server maps it when read: the symbols of each key,
// which modifier bits each key sets and so which bits Alt, Super, NumLock
// and ScrollLock are, and, where the server speaks XKB, the keys' names by
// their place ("TLDE", the key above Tab). Read again after every change of
// the keymap or the modifier map.
class X11KeyboardMap {
public:
    X11KeyboardMap() = default;
    // `withKeyNames`: the server has XKB and this connection may ask it.
    static X11KeyboardMap read(xcb_connection_t* connection, bool withKeyNames);

    // The keys whose unshifted or shifted symbol it is.
    std::vector<xcb_keycode_t> keycodesOf(std::uint32_t keysym) const;
    // The key at that place, none where the server names no keys or no key is there.
    std::optional<xcb_keycode_t> keycodeAt(const std::string& position) const;
    // The key's unshifted symbol.
    std::uint32_t keysymOf(xcb_keycode_t keycode) const;
    // The modifier bits the key sets.
    std::uint16_t modifiersOf(xcb_keycode_t keycode) const;
    const X11Modifiers& modifiers() const { return modifiers_; }

    bool operator==(const X11KeyboardMap&) const = default;

private:
    void readKeysyms(xcb_connection_t* connection);
    void readModifierMap(xcb_connection_t* connection);
    void readKeyNames(xcb_connection_t* connection);
    bool hasSymbol(xcb_keycode_t keycode, std::uint32_t keysym) const;
    // The lowest modifier bit set by a key with one of the symbols; 0 when none is.
    std::uint16_t modifierOfSymbols(std::initializer_list<std::uint32_t> keysyms) const;

    xcb_keycode_t minKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    std::map<xcb_keycode_t, std::uint16_t> keyModifiers_;
    std::map<std::string, xcb_keycode_t> keyNames_;
    X11Modifiers modifiers_ = X11Modifiers::pcDefault();
};

} // namespace vesk::platform
