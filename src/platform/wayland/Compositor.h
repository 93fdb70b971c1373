// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/OwnSurfaces.h"
#include "platform/wayland/WaylandOwnWindows.h"

#include <memory>

namespace vesk::platform {

class CommandRunning;
class CompositorWindows;
class WaylandConnection;
class WaylandScreenProvider;

// The compositor a Wayland desktop runs on, as Vesk holds it: its windows,
// the session's system-settings commands as that compositor carries them
// out (its own shortcut block or binding mode, GSettings for the rest), and
// how Vesk's own windows come on screen: by default as layer surfaces of
// Vesk's connection, stacked by the compositor's rules. What a session leaves in the
// compositor (a script, a binding mode, a shortcut block) goes with it, and
// one left by a crashed Vesk is cleared when it is made. Main thread only.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual CompositorWindows& windows() = 0;
    virtual CommandRunning& commandRunner() = 0;
    virtual WaylandOwnWindows::StackingRules stackingRules() const = 0;
    // Vesk's own windows on `connection`, the pointer over them and the
    // clicks on the black; none when the compositor cannot show them.
    virtual std::unique_ptr<OwnSurfaces> ownSurfaces(WaylandConnection& connection,
                                                     const WaylandScreenProvider& screens);
};

} // namespace vesk::platform
