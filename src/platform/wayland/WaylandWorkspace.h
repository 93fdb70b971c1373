// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "platform/xdg/XdgLauncher.h"
#include "platform/xdg/XdgWorkspace.h"

#include <memory>

namespace vesk::platform {

class CompositorWindows;
class XdgInstalledApplications;

// The workspace of a desktop over a Wayland compositor (XdgWorkspace). A
// running application is a process with windows in the compositor's list, or
// one Vesk launched while it lives (WaylandApplicationRegistry); the frontmost
// is the focused window's process. While someone watches the active Space (the Space monitor,
// for as long as a session runs) the compositor holds the workspace
// (CompositorWindows::holdWorkspace); the compositor tells of no switch, so
// none is posted. Main thread only otherwise.
class WaylandWorkspace final : public XdgWorkspace {
public:
    WaylandWorkspace(CompositorWindows& windows, const XdgInstalledApplications& applications, XdgLauncher launcher,
                     ProcessID ownPID, std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~WaylandWorkspace() override;

private:
    void observersChanged() override;

    CompositorWindows& windows_;
    bool workspaceHeld_ = false;
};

} // namespace vesk::platform
