// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandApplicationActivity.h"

#include "platform/OwnWindowRegistering.h"
#include "platform/wayland/CompositorWindows.h"

#include <QCoreApplication>

#include <algorithm>

namespace vesk::platform {

WaylandApplicationActivity::WaylandApplicationActivity(const CompositorWindows& windows,
                                                       const OwnWindowRegistering& ownWindows, ProcessID ownPID,
                                                       QObject* parent)
    : ApplicationActivity(parent)
    , windows_(windows)
    , ownWindows_(ownWindows)
    , ownPID_(ownPID)
    , active_(isActive())
{
    windows_.observeChanges(this, [this] { update(); });
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &WaylandApplicationActivity::terminate);
}

bool WaylandApplicationActivity::isActive() const
{
    if (ownWindows_.keyOwnWindow())
        return true;
    const std::vector<CompositorWindow> windows = windows_.windows();
    return std::any_of(windows.begin(), windows.end(),
                       [this](const CompositorWindow& window) { return window.focused && window.pid == ownPID_; });
}

void WaylandApplicationActivity::update()
{
    const bool active = isActive();
    if (active == active_)
        return;
    active_ = active;
    if (active)
        emit didBecomeActive();
    else
        emit didResignActive();
}

void WaylandApplicationActivity::terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    emit willTerminate();
}

} // namespace vesk::platform
