// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandApplicationRegistry.h"

#include "platform/wayland/CompositorWindows.h"
#include "platform/xdg/XdgApplicationMatcher.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <algorithm>

namespace vesk::platform {

WaylandApplicationRegistry::WaylandApplicationRegistry(CompositorWindows& windows,
                                                       const XdgInstalledApplications& applications, ProcessID ownPID,
                                                       std::shared_ptr<const Clock> clock)
    : windows_(windows)
    , applications_(applications)
    , processes_(ownPID, std::move(clock))
{
    // Forwarded through a lambda so onLaunched may be set after construction; while unset,
    // launches go unreported.
    processes_.onLaunched = [this](ProcessID pid) {
        if (onLaunched)
            onLaunched(pid);
    };
}

std::vector<ProcessID> WaylandApplicationRegistry::windowOwners() const
{
    std::vector<ProcessID> owners;
    for (const CompositorWindow& window : windows_.windows()) {
        const auto pid = ProcessID(window.pid);
        // Pids of zero or below are skipped; each owner appears once, in the order its first
        // window comes.
        if (pid > 0 && std::find(owners.begin(), owners.end(), pid) == owners.end())
            owners.push_back(pid);
    }
    return owners;
}

// A program no desktop entry describes still has windows to hide and to keep
// out of the holes: it is known by a name no entry can have.
XdgProcessRegistry::Identity WaylandApplicationRegistry::identify(ProcessID pid) const
{
    QString appId;
    for (const CompositorWindow& window : windows_.windows()) {
        // The first window of the pid with an app id gives the app id.
        if (window.pid == pid && !window.appId.isEmpty()) {
            appId = window.appId;
            break;
        }
    }
    // The app id is passed for both of the owner's first two fields, together with what is read
    // about the process.
    const XdgWindowOwner owner{appId, appId, XdgProcessInfo::read(pid)};
    std::optional<QString> applicationID = XdgApplicationMatcher::match(*applications_.catalog(), owner);
    // A match, or Vesk's own process even without one, is tied.
    if (applicationID || pid == processes_.ownPID())
        return {std::move(applicationID), true};
    // Unmatched: the app id under kUntiedApplicationPrefix, untied. Example: app id "foo" gives
    // the prefix followed by "foo".
    return {kUntiedApplicationPrefix + appId, false};
}

void WaylandApplicationRegistry::update()
{
    // Processes are updated first, so activeProcess sees the new running set through isRunning.
    processes_.update(windowOwners(), [this](ProcessID pid) { return identify(pid); });
    const std::optional<ProcessID> active = activeProcess();
    // onActivated fires only when the active pid changes to a pid; losing focus to none stores
    // nullopt silently, so focusing the same pid again fires once more.
    if (active == activePID_)
        return;
    activePID_ = active;
    if (active && onActivated)
        onActivated(*active);
}

bool WaylandApplicationRegistry::needsPolling() const
{
    return processes_.needsPolling(windowOwners());
}

std::vector<CompositorWindow> WaylandApplicationRegistry::windowsOf(ProcessID pid) const
{
    std::vector<CompositorWindow> windows = windows_.windows();
    std::erase_if(windows, [pid](const CompositorWindow& window) { return window.pid != pid || window.popup; });
    return windows;
}

std::optional<ProcessID> WaylandApplicationRegistry::activeProcess() const
{
    for (const CompositorWindow& window : windows_.windows()) {
        // Takes the first focused window whose pid is running; a focused window of an unknown pid
        // gives none.
        if (window.focused && isRunning(ProcessID(window.pid)))
            return ProcessID(window.pid);
    }
    return std::nullopt;
}

QString WaylandApplicationRegistry::localizedName(ProcessID pid) const
{
    // Name order: the desktop entry's name, then the app id of the first non-popup window, then
    // the command name.
    if (const std::optional<QString> name = processes_.entryName(pid, applications_))
        return *name;
    for (const CompositorWindow& window : windowsOf(pid)) {
        if (!window.appId.isEmpty())
            return window.appId;
    }
    return XdgProcessRegistry::commandName(pid);
}

// A program Vesk cannot tie to an entry is hidden, never offered.
ActivationPolicy WaylandApplicationRegistry::activationPolicy(ProcessID pid) const
{
    const bool hasWindows = !windowsOf(pid).empty();
    // An untied program is accessory while it has windows and prohibited without them.
    if (processes_.isUntied(pid))
        return hasWindows ? ActivationPolicy::accessory : ActivationPolicy::prohibited;
    if (hasWindows)
        return ActivationPolicy::regular;
    const auto id = applicationID(pid);
    const auto application = id ? applications_.application(*id) : std::nullopt;
    // A tied program without windows is regular only when its entry is marked shown.
    return application && application->shown ? ActivationPolicy::regular : ActivationPolicy::prohibited;
}

bool WaylandApplicationRegistry::isHidden(ProcessID pid) const
{
    const std::vector<CompositorWindow> windows = windowsOf(pid);
    return !windows.empty()
           && std::all_of(windows.begin(), windows.end(), [](const CompositorWindow& window) { return window.hidden; });
}

bool WaylandApplicationRegistry::activate(ProcessID pid, int activationOptions)
{
    const std::vector<CompositorWindow> windows = windowsOf(pid);
    if (!isRunning(pid) || windows.empty())
        return false;
    const auto shown = std::find_if(windows.begin(), windows.end(),
                                    [](const CompositorWindow& window) { return window.onShownWorkspace; });
    // Front is the first window on the shown workspace, else the first in the list.
    const CompositorWindow& front = shown == windows.end() ? windows.front() : *shown;
    if (activationOptions & ActivateAllWindows) {
        // The others are activated back to front and the front window last, so it ends up focused.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (it->id != front.id)
                windows_.activate(it->id);
        }
    }
    windows_.activate(front.id);
    return true;
}

bool WaylandApplicationRegistry::hide(ProcessID pid)
{
    if (windowsOf(pid).empty())
        return false;
    windows_.hideProcess(pid);
    return true;
}

bool WaylandApplicationRegistry::unhide(ProcessID pid)
{
    const std::vector<CompositorWindow> windows = windowsOf(pid);
    // Refused when no window of the pid is put away.
    if (std::none_of(windows.begin(), windows.end(), [](const CompositorWindow& window) { return window.hidden; }))
        return false;
    windows_.showProcess(pid);
    return true;
}

bool WaylandApplicationRegistry::terminate(ProcessID pid)
{
    // The lambda asks each non-popup window of the pid to close and reports whether there was any.
    return processes_.terminate(pid, [this, pid] {
        const std::vector<CompositorWindow> windows = windowsOf(pid);
        for (const CompositorWindow& window : windows)
            windows_.close(window.id);
        return !windows.empty();
    });
}

} // namespace vesk::platform
