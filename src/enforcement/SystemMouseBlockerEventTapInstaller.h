// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enforcement/MouseBlockerEventTapInstalling.h"
#include "logging/VeskLogger.h"

namespace vesk {

// Installs the mouse blocker's tap through the platform's event taps.
class SystemMouseBlockerEventTapInstaller final : public MouseBlockerEventTapInstalling {
public:
    // Only a reference is kept; the event taps must outlive the installer.
    explicit SystemMouseBlockerEventTapInstaller(platform::EventTapping& eventTaps);

    // A returned tap is already enabled; none when the platform could not create it.
    std::optional<MouseBlockerInstalledTap> install(platform::EventTapCallback callback,
                                                    std::uint64_t eventMask) override;
    void remove(const MouseBlockerInstalledTap& tap) override;
    void enable(const MouseBlockerInstalledTap& tap) override;
    bool isEnabled(const MouseBlockerInstalledTap& tap) const override;

private:
    platform::EventTapping& eventTaps_;
    // Logs under the mouse blocker service's category rather than this class's name, so tap
    // failures appear with that service's messages.
    VeskLogger logger_{QStringLiteral("MouseBlockerService")};
};

} // namespace vesk
