// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11KeyboardMap.h"

#include "platform/x11/X11Keysyms.h"
#include "platform/x11/X11Reply.h"

#include <algorithm>

// xkb.h names a field `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vesk::platform {

X11KeyboardMap X11KeyboardMap::read(xcb_connection_t* connection, bool withKeyNames)
{
    X11KeyboardMap map;
    map.readKeysyms(connection);
    map.readModifierMap(connection);
    if (withKeyNames)
        map.readKeyNames(connection);
    return map;
}

void X11KeyboardMap::readKeysyms(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    minKeycode_ = setup->min_keycode;
    const X11Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!reply)
        return;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    keysyms_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    keysymsPerKeycode_ = reply->keysyms_per_keycode;
}

// The modifier map lists, for each of the eight bits in order, the keys that set it.
void X11KeyboardMap::readModifierMap(xcb_connection_t* c)
{
    const X11Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!reply || keysymsPerKeycode_ == 0)
        return;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int bit = 0; bit < 8; ++bit) {
        for (int i = 0; i < perModifier; ++i) {
            if (const xcb_keycode_t keycode = keycodes[bit * perModifier + i])
                keyModifiers_[keycode] |= std::uint16_t(1u << bit);
        }
    }
    modifiers_ = X11Modifiers{};
    modifiers_.alt = modifierOfSymbols({Keysym::altL, Keysym::altR});
    if (modifiers_.alt == 0)
        modifiers_.alt = modifierOfSymbols({Keysym::metaL, Keysym::metaR});
    modifiers_.super = modifierOfSymbols({Keysym::superL, Keysym::superR});
    modifiers_.numLock = modifierOfSymbols({Keysym::numLock});
    modifiers_.scrollLock = modifierOfSymbols({Keysym::scrollLock});
}

void X11KeyboardMap::readKeyNames(xcb_connection_t* c)
{
    const X11Reply<xcb_xkb_get_names_reply_t> reply(
        xcb_xkb_get_names_reply(c, xcb_xkb_get_names(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_KEY_NAMES),
                                nullptr));
    if (!reply)
        return;
    xcb_xkb_get_names_value_list_t names{};
    xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(reply.get()), reply->nTypes, reply->indicators,
                                        reply->virtualMods, reply->groupNames, reply->nKeys, reply->nKeyAliases,
                                        reply->nRadioGroups, reply->which, &names);
    if (!names.keyNames)
        return;
    for (int i = 0; i < reply->nKeys; ++i) {
        const char* name = names.keyNames[i].name;
        const std::string text(name, std::find(name, name + 4, '\0'));
        if (!text.empty())
            keyNames_.emplace(text, xcb_keycode_t(reply->firstKey + i));
    }
}

std::vector<xcb_keycode_t> X11KeyboardMap::keycodesOf(std::uint32_t keysym) const
{
    std::vector<xcb_keycode_t> keycodes;
    if (keysymsPerKeycode_ == 0)
        return keycodes;
    // The unshifted and the shifted symbol of each key.
    const int columns = std::min(keysymsPerKeycode_, 2);
    for (std::size_t i = 0; i < keysyms_.size(); i += std::size_t(keysymsPerKeycode_)) {
        for (int column = 0; column < columns; ++column) {
            if (keysyms_[i + std::size_t(column)] == keysym) {
                keycodes.push_back(xcb_keycode_t(minKeycode_ + i / std::size_t(keysymsPerKeycode_)));
                break;
            }
        }
    }
    return keycodes;
}

std::optional<xcb_keycode_t> X11KeyboardMap::keycodeAt(const std::string& position) const
{
    const auto found = keyNames_.find(position);
    return found == keyNames_.end() ? std::nullopt : std::optional(found->second);
}

std::uint32_t X11KeyboardMap::keysymOf(xcb_keycode_t keycode) const
{
    if (keycode < minKeycode_ || keysymsPerKeycode_ == 0)
        return 0;
    const std::size_t at = std::size_t(keycode - minKeycode_) * std::size_t(keysymsPerKeycode_);
    return at < keysyms_.size() ? keysyms_[at] : 0;
}

std::uint16_t X11KeyboardMap::modifiersOf(xcb_keycode_t keycode) const
{
    const auto found = keyModifiers_.find(keycode);
    return found == keyModifiers_.end() ? 0 : found->second;
}

bool X11KeyboardMap::hasSymbol(xcb_keycode_t keycode, std::uint32_t keysym) const
{
    if (keycode < minKeycode_ || keysymsPerKeycode_ == 0)
        return false;
    const std::size_t at = std::size_t(keycode - minKeycode_) * std::size_t(keysymsPerKeycode_);
    if (at + std::size_t(keysymsPerKeycode_) > keysyms_.size())
        return false;
    const auto first = keysyms_.begin() + std::ptrdiff_t(at);
    return std::find(first, first + keysymsPerKeycode_, keysym) != first + keysymsPerKeycode_;
}

std::uint16_t X11KeyboardMap::modifierOfSymbols(std::initializer_list<std::uint32_t> keysyms) const
{
    std::uint16_t bits = 0;
    for (const auto& [keycode, modifiers] : keyModifiers_) {
        for (std::uint32_t keysym : keysyms) {
            if (hasSymbol(keycode, keysym))
                bits |= modifiers;
        }
    }
    // Shift, Lock and Control are what they are; of Mod1 to Mod5 the lowest.
    for (const std::uint16_t bit : {XCB_MOD_MASK_1, XCB_MOD_MASK_2, XCB_MOD_MASK_3, XCB_MOD_MASK_4, XCB_MOD_MASK_5}) {
        if (bits & bit)
            return bit;
    }
    return 0;
}

} // namespace vesk::platform
