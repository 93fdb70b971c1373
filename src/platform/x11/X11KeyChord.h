// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace vesk::platform {

// One chord the keyboard part of the taps grabs: a key with exactly some of
// Shift, Control, Alt and Super (whichever modifier bits the keyboard gives
// them), and what the services see of it: the virtual key code and modifier
// flags of the chord that does the same job where they were written.
struct X11KeyChord {
    enum Modifier : std::uint8_t { shift = 1, control = 2, alt = 4, super = 8 };

    const char* name;
    // The key by its symbol, or, with `position`, by where it lies (an XKB
    // key name such as "TLDE"), whatever symbol the layout puts there; the
    // symbol then stands in where the server names no keys.
    std::uint32_t keysym;
    std::uint8_t modifiers;
    std::int64_t keyCode;
    std::uint64_t flags;
    const char* position = nullptr;

    // Every chord grabbed, in one place.
    static const std::vector<X11KeyChord>& all();
};

} // namespace vesk::platform
