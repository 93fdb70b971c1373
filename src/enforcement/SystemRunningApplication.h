// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enforcement/RunningApplicationControlling.h"
#include "platform/RunningApplication.h"

#include <memory>

namespace vesk {

// A running application of the platform as the session core sees it.
class SystemRunningApplication final : public RunningApplicationControlling {
public:
    // Holding a shared pointer keeps the platform application alive for as long as the adapter
    // exists.
    explicit SystemRunningApplication(std::shared_ptr<platform::RunningApplication> application);

    std::optional<QString> bundleIdentifier() const override;
    qint32 processIdentifier() const override;
    bool isTerminated() const override;
    ApplicationActivationPolicy activationPolicy() const override;
    bool isHidden() const override;
    bool activate(ApplicationActivationOptions options) override;
    bool hide() override;
    bool unhide() override;
    bool terminate() override;

private:
    // Every call forwards to this object; results come back unchanged apart from the
    // process-identifier narrowing, the policy mapping and the activation-option flags.
    std::shared_ptr<platform::RunningApplication> application_;
};

} // namespace vesk
