// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationActivation.h"
#include "platform/Identifiers.h"

#include <QString>

#include <optional>

namespace vesk::platform {

// A desktop's running applications by process, as a running application's
// handle (XdgRunningApplication) reads and acts on them. Main thread only.
class XdgApplicationProcesses {
public:
    virtual ~XdgApplicationProcesses() = default;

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
