// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandWorkspace.h"

#include "platform/wayland/CompositorWindows.h"
#include "platform/wayland/WaylandApplicationRegistry.h"

namespace vesk::platform {

WaylandWorkspace::WaylandWorkspace(CompositorWindows& windows, const XdgInstalledApplications& applications,
                                   XdgLauncher launcher, ProcessID ownPID, std::shared_ptr<const Clock> clock)
    : XdgWorkspace(std::make_shared<WaylandApplicationRegistry>(windows, applications, ownPID, std::move(clock)),
                   applications, std::move(launcher), QStringLiteral("vesk.platform.wayland.workspace-completions"))
    , windows_(windows)
{
    // context() ends the connection with the workspace. Every compositor change calls update().
    windows_.observeChanges(&context(), [this] { update(); });
}

WaylandWorkspace::~WaylandWorkspace()
{
    // A hold still taken at destruction is given back.
    if (workspaceHeld_)
        windows_.holdWorkspace(false);
}

void WaylandWorkspace::observersChanged()
{
    const bool watched = isObserved(WorkspaceNotification::activeSpaceDidChange);
    // holdWorkspace is called only when the watched state flips, so repeated observer changes
    // never hold or let go twice.
    if (watched == workspaceHeld_)
        return;
    workspaceHeld_ = watched;
    windows_.holdWorkspace(watched);
}

} // namespace vesk::platform
