// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RunningApplication.h"
#include "platform/simulated/DesktopApplication.h"

#include <QPointer>

namespace vesk::platform {

// Only a pointer and a reference are used here, so a forward declaration is enough.
class SimulatedDesktop;

// A process of the simulated desktop. A handle that outlives the desktop
// reads as terminated.
class DesktopRunningApplication final : public RunningApplication {
public:
    DesktopRunningApplication(SimulatedDesktop& desktop, ProcessID pid);

    std::optional<QString> bundleIdentifier() const override { return bundleIdentifier_; }
    ProcessID processIdentifier() const override { return pid_; }
    bool isTerminated() const override;
    ActivationPolicy activationPolicy() const override;
    bool isHidden() const override;
    bool isActive() const override;
    QString localizedName() const override;
    std::optional<QUrl> bundleURL() const override;

    bool activate(int activationOptions) const override;
    bool hide() const override;
    bool unhide() const override;
    bool terminate() const override;
    bool forceTerminate() const override;

private:
    // Looks the process up on each call rather than holding on to its entry.
    const DesktopApplication* state() const;

    // A QPointer, which the desktop's destruction sets to null; each method checks it before use.
    QPointer<SimulatedDesktop> desktop_;
    ProcessID pid_;
    // Filled once in the constructor and never refreshed, so it keeps the identifier the process
    // had at that time.
    std::optional<QString> bundleIdentifier_;
};

} // namespace vesk::platform
