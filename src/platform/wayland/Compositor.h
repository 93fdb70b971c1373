// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/WaylandOwnWindows.h"

namespace vesk::platform {

class CommandRunning;
class CompositorWindows;

// The compositor a Wayland desktop runs on, as Vesk holds it: its windows,
// the session's system-settings commands as that compositor carries them
// out (its own shortcut block or binding mode, GSettings for the rest), and
// how it stacks the overlay layer's surfaces. What a session leaves in the
// compositor (a script, a binding mode, a shortcut block) goes with it, and
// one left by a crashed Vesk is cleared when it is made. Main thread only.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual CompositorWindows& windows() = 0;
    virtual CommandRunning& commandRunner() = 0;
    virtual WaylandOwnWindows::StackingRules stackingRules() const = 0;
};

} // namespace vesk::platform
