// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandApplicationActivity.h"

#include "platform/OwnWindowRegistering.h"
#include "platform/wayland/CompositorWindows.h"

#include <algorithm>

namespace vesk::platform {

WaylandApplicationActivity::WaylandApplicationActivity(const CompositorWindows& windows,
                                                       const OwnWindowRegistering& ownWindows, ProcessID ownPID,
                                                       QObject* parent)
    : ApplicationActivity(parent)
    , windows_(windows)
    , ownWindows_(ownWindows)
    , ownPID_(ownPID)
{
    // The state is taken once before subscribing, so the base class starts from the present value.
    follow(isActive());
    // Each change to the compositor's windows recomputes the state; a panel taking the keyboard
    // does not show up there, so callers call update().
    windows_.observeChanges(this, [this] { update(); });
    endWithQt();
}

bool WaylandApplicationActivity::isActive() const
{
    // A panel of Vesk's with the keyboard makes Vesk active even while the compositor's focused
    // window belongs to another process.
    if (ownWindows_.keyOwnWindow())
        return true;
    const std::vector<CompositorWindow> windows = windows_.windows();
    return std::any_of(windows.begin(), windows.end(),
                       [this](const CompositorWindow& window) { return window.focused && window.pid == ownPID_; });
}

void WaylandApplicationActivity::update()
{
    follow(isActive());
}


} // namespace vesk::platform
