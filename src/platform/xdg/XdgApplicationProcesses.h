// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationActivation.h"
#include "platform/Identifiers.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vesk::platform {

// A desktop's running applications by process, as a running application's
// handle (XdgRunningApplication) reads and acts on them and the workspace
// (XdgWorkspace) follows them. Main thread only.
class XdgApplicationProcesses {
public:
    virtual ~XdgApplicationProcesses() = default;

    // Called for each process taken in, and when the active process changes.
    std::function<void(ProcessID)> onLaunched;
    std::function<void(ProcessID)> onActivated;

    // Takes in the desktop's state: new processes, processes gone, the active
    // one, pending quit requests.
    virtual void update() = 0;
    // Launched processes without windows yet, or quit requests pending: the
    // desktop must be looked at again even while it stays quiet.
    virtual bool needsPolling() const = 0;
    // In the order they were taken in.
    virtual std::vector<ProcessID> processes() const = 0;
    // When the process started, in clock ticks since boot (as /proc gives
    // it); none when it could not be read.
    virtual std::optional<quint64> startTime(ProcessID pid) const = 0;

    virtual bool isRunning(ProcessID pid) const = 0;
    virtual std::optional<QString> applicationID(ProcessID pid) const = 0;
    // The first running process of the application.
    virtual std::optional<ProcessID> runningProcess(const QString& applicationID) const = 0;
    virtual std::optional<ProcessID> activeProcess() const = 0;
    virtual QString localizedName(ProcessID pid) const = 0;
    virtual ActivationPolicy activationPolicy(ProcessID pid) const = 0;
    virtual bool isHidden(ProcessID pid) const = 0;

    // `activationOptions`: ActivationOption flags.
    virtual bool activate(ProcessID pid, int activationOptions) = 0;
    virtual bool hide(ProcessID pid) = 0;
    virtual bool unhide(ProcessID pid) = 0;
    virtual bool terminate(ProcessID pid) = 0;
    virtual bool forceTerminate(ProcessID pid) = 0;
    // A process Vesk has started itself; it counts as running while it lives.
    virtual void addLaunched(ProcessID pid, const QString& applicationID) = 0;
};

} // namespace vesk::platform
