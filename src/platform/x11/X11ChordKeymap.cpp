// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ChordKeymap.h"

#include "platform/VirtualKeyCodes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Keysyms.h"

#include <utility>

// xkb.h names a field `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vesk::platform {

namespace {

constexpr std::uint16_t keymapParts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
constexpr std::uint16_t keymapEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;

} // namespace

X11ChordKeymap::X11ChordKeymap(X11Connection& connection) : connection_(connection)
{
    watchKeymapChanges();
    keyboard_ = readKeyboard();
}

// A connection that speaks XKB hears of a new layout (setxkbmap) only through
// XKB's own events: the core MappingNotify goes to clients that do not. Qt's
// connection speaks it already and has these events selected; an own one
// speaks it once the connection has said its version.
void X11ChordKeymap::watchKeymapChanges()
{
    const X11Extensions::Extension& xkb = connection_.extensions().xkb;
    if (!xkb.atLeast(1, 0))
        return;
    // Only these events and parts: what else this connection selected stays.
    xcb_xkb_select_events(connection_.xcb(), XCB_XKB_ID_USE_CORE_KBD, keymapEvents, 0, keymapEvents, keymapParts,
                          keymapParts, nullptr);
    xkbEventBase_ = xkb.firstEvent;
}

X11KeyboardMap X11ChordKeymap::readKeyboard() const
{
    return X11KeyboardMap::read(connection_.xcb(), xkbEventBase_.has_value());
}

bool X11ChordKeymap::isKeymapChange(const xcb_generic_event_t& event) const
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const std::uint8_t request = reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request;
        return request == XCB_MAPPING_KEYBOARD || request == XCB_MAPPING_MODIFIER;
    }
    if (!xkbEventBase_ || type != *xkbEventBase_)
        return false;
    // XKB's events share one code; the second byte tells which.
    const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(&event)[1];
    return xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
}

bool X11ChordKeymap::reread()
{
    X11KeyboardMap keyboard = readKeyboard();
    if (keyboard == keyboard_)
        return false;
    keyboard_ = std::move(keyboard);
    return true;
}

// The key by its place where the chord names one and the server names its
// keys, else by its symbol.
std::vector<xcb_keycode_t> X11ChordKeymap::keycodesOf(const X11KeyChord& chord) const
{
    if (chord.position && xkbEventBase_) {
        const std::optional<xcb_keycode_t> keycode = keyboard_.keycodeAt(chord.position);
        return keycode ? std::vector<xcb_keycode_t>{*keycode} : std::vector<xcb_keycode_t>{};
    }
    return keyboard_.keycodesOf(chord.keysym);
}

std::optional<std::uint16_t> X11ChordKeymap::modifierBitsOf(const X11KeyChord& chord) const
{
    const X11Modifiers& modifiers = keyboard_.modifiers();
    const std::pair<std::uint8_t, std::uint16_t> bits[] = {{X11KeyChord::shift, modifiers.shift},
                                                           {X11KeyChord::control, modifiers.control},
                                                           {X11KeyChord::alt, modifiers.alt},
                                                           {X11KeyChord::super, modifiers.super}};
    std::uint16_t mask = 0;
    for (const auto& [modifier, bit] : bits) {
        if (!(chord.modifiers & modifier))
            continue;
        if (bit == 0)
            return std::nullopt; // no key sets it
        mask |= bit;
    }
    return mask;
}

std::uint16_t X11ChordKeymap::chordModifiersOf(xcb_keycode_t keycode) const
{
    return keyboard_.modifiersOf(keycode) & keyboard_.modifiers().chordMask();
}

std::optional<InputEvent> X11ChordKeymap::keyDownOf(xcb_keycode_t keycode, std::uint16_t modifiers) const
{
    const std::optional<int> qtKey = qtKeyOfKeysym(keyboard_.keysymOf(keycode));
    const std::optional<std::int64_t> keyCode = qtKey ? virtualKeyCode(*qtKey) : std::nullopt;
    if (!keyCode)
        return std::nullopt;
    return InputEvent::key(EventType::keyDown, *keyCode, keyboard_.modifiers().eventFlags(modifiers));
}

} // namespace vesk::platform
