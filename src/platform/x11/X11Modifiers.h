// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InputEvent.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace vesk::platform {

// Which of the X server's eight modifier bits each modifier the chords and
// the services speak of is. The server's modifier map says so (a keyboard
// map may put NumLock or Super on any of Mod1 to Mod5, or ScrollLock on
// one); a modifier no key sets is 0.
struct X11Modifiers {
    std::uint16_t shift = XCB_MOD_MASK_SHIFT;
    std::uint16_t control = XCB_MOD_MASK_CONTROL;
    std::uint16_t capsLock = XCB_MOD_MASK_LOCK;
    std::uint16_t alt = 0;
    std::uint16_t super = 0;
    std::uint16_t numLock = 0;
    std::uint16_t scrollLock = 0;

    // As a PC keyboard maps them by default: Alt on Mod1, NumLock on Mod2,
    // Super on Mod4, ScrollLock on none.
    static X11Modifiers pcDefault()
    {
        X11Modifiers modifiers;
        modifiers.alt = XCB_MOD_MASK_1;
        modifiers.numLock = XCB_MOD_MASK_2;
        modifiers.super = XCB_MOD_MASK_4;
        return modifiers;
    }

    bool operator==(const X11Modifiers&) const = default;

    // The bits a chord is made of.
    std::uint16_t chordMask() const { return std::uint16_t(shift | control | alt | super); }

    // Every combination of the locks this keyboard has, none included: a
    // lock that is on must not keep a chord from being taken.
    std::vector<std::uint16_t> lockCombinations() const
    {
        std::vector<std::uint16_t> combinations{0};
        std::uint16_t covered = 0;
        for (const std::uint16_t lock : {capsLock, numLock, scrollLock}) {
            if (lock == 0 || (lock & chordMask()) != 0 || (lock & ~covered) == 0)
                continue;
            covered |= lock;
            const std::size_t count = combinations.size();
            for (std::size_t i = 0; i < count; ++i) {
                if ((combinations[i] & lock) == 0)
                    combinations.push_back(std::uint16_t(combinations[i] | lock));
            }
        }
        return combinations;
    }

    // An X event's modifier state as the services' modifier flags: Super as
    // Command, Alt as Option.
    std::uint64_t eventFlags(std::uint16_t state) const
    {
        std::uint64_t flags = 0;
        if (state & shift)
            flags |= EventFlag::shift;
        if (state & control)
            flags |= EventFlag::control;
        if (alt && (state & alt))
            flags |= EventFlag::option;
        if (super && (state & super))
            flags |= EventFlag::command;
        return flags;
    }
};

} // namespace vesk::platform
