// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RunningApplication.h"

#include <memory>

namespace vesk::platform {

class XdgApplicationProcesses;

// A process of a desktop, read and acted on through its workspace's running
// applications. A handle that outlives the workspace reads as terminated.
class XdgRunningApplication final : public RunningApplication {
public:
    XdgRunningApplication(const std::shared_ptr<XdgApplicationProcesses>& registry, ProcessID pid);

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
    // Null once the process or the workspace is gone.
    std::shared_ptr<XdgApplicationProcesses> running() const;

    std::weak_ptr<XdgApplicationProcesses> registry_;
    ProcessID pid_;
    std::optional<QString> bundleIdentifier_;
};

} // namespace vesk::platform
