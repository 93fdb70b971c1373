// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "platform/xdg/XdgApplicationProcesses.h"
#include "platform/xdg/XdgProcessRegistry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::platform {

class CompositorWindows;
class XdgInstalledApplications;
struct CompositorWindow;

// The running applications of a desktop over a Wayland compositor
// (XdgProcessRegistry): each process that has windows in the compositor's
// list, and each process Vesk launched while it lives. A process's desktop
// file id is found when it is first seen, from its window's app id (an
// entry's StartupWMClass, its id) and its program (XdgApplicationMatcher).
// The active process is the focused window's. Hiding is the compositor's,
// per process; every request returns at once and its outcome shows in the
// compositor's list later. Main thread only.
class WaylandApplicationRegistry final : public XdgApplicationProcesses {
public:
    WaylandApplicationRegistry(CompositorWindows& windows, const XdgInstalledApplications& applications,
                               ProcessID ownPID, std::shared_ptr<const Clock> clock);

    // Takes in the compositor's list: new processes, processes gone, the
    // active one, pending quit requests. Tells of each process taken in, and
    // of the focused window's process changing.
    void update() override;
    bool needsPolling() const override;

    std::vector<ProcessID> processes() const override { return processes_.processes(); }
    std::optional<quint64> startTime(ProcessID pid) const override { return processes_.startTime(pid); }

    bool isRunning(ProcessID pid) const override { return processes_.isRunning(pid); }
    std::optional<QString> applicationID(ProcessID pid) const override { return processes_.applicationID(pid); }
    std::optional<ProcessID> runningProcess(const QString& applicationID) const override
    {
        return processes_.runningProcess(applicationID);
    }
    std::optional<ProcessID> activeProcess() const override;
    // The entry's name; for a program no entry describes, its app id.
    QString localizedName(ProcessID pid) const override;
    ActivationPolicy activationPolicy(ProcessID pid) const override;
    // It has windows (popups aside) and the compositor has put every one away.
    bool isHidden(ProcessID pid) const override;

    // Activates its front window, one on the shown workspace where it has
    // one; with ActivateAllWindows the others first, keeping their order.
    bool activate(ProcessID pid, int activationOptions) override;
    // Asks the compositor to put every window of the process away (or back);
    // false when it has no window to hide (or none put away).
    bool hide(ProcessID pid) override;
    bool unhide(ProcessID pid) override;
    // Asks each window to close (XdgProcessRegistry::terminate).
    bool terminate(ProcessID pid) override;
    bool forceTerminate(ProcessID pid) override { return processes_.forceTerminate(pid); }
    void addLaunched(ProcessID pid, const QString& applicationID) override
    {
        processes_.addLaunched(pid, applicationID);
    }

private:
    // Front to back, popups aside.
    std::vector<CompositorWindow> windowsOf(ProcessID pid) const;
    std::vector<ProcessID> windowOwners() const;
    XdgProcessRegistry::Identity identify(ProcessID pid) const;

    CompositorWindows& windows_;
    const XdgInstalledApplications& applications_;
    XdgProcessRegistry processes_;
    std::optional<ProcessID> activePID_;
};

} // namespace vesk::platform
