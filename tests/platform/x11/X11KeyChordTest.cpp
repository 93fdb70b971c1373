// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11KeyChord.h"

#include "enforcement/EmergencyHotkeyService.h"
#include "enforcement/SpaceBlockerPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::platform::testing {
namespace {

// Each chord stands for one the services act on: a hardcore session drops
// every one of them (the emergency chord among them).
TEST(X11KeyChordTest, EachChordIsOneTheServicesDropInAHardcoreSession)
{
    for (const X11KeyChord& chord : X11KeyChord::all()) {
        SCOPED_TRACE(chord.name);
        EXPECT_EQ(SpaceBlockerPolicy::shouldBlock(chord.keyCode, chord.flags, true), SpaceBlockerPolicy::Action::block);
        EXPECT_EQ(chord.name == std::string("Super+Shift+Escape"),
                  EmergencyHotkeyService::isHotkey(chord.keyCode, chord.flags));
    }
}

} // namespace
} // namespace vesk::platform::testing
