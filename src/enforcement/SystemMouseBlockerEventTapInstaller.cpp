// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemMouseBlockerEventTapInstaller.h"

namespace vesk {

SystemMouseBlockerEventTapInstaller::SystemMouseBlockerEventTapInstaller(platform::EventTapping& eventTaps)
    : eventTaps_(eventTaps)
{
}

// Creates a session-level tap inserted at the head of the chain with default options for the given
// mask, and enables it at once. On failure it logs an error and returns none, so clicks pass
// through unblocked.
std::optional<MouseBlockerInstalledTap>
SystemMouseBlockerEventTapInstaller::install(platform::EventTapCallback callback, std::uint64_t eventMask)
{
    const auto tap = eventTaps_.createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                          platform::TapOptions::defaultFilter, eventMask, std::move(callback));
    if (!tap) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to create mouse blocker CGEventTap — fail-open, clicks not blocked"));
        return std::nullopt;
    }
    eventTaps_.enableTap(*tap, true);
    return MouseBlockerInstalledTap{*tap};
}

// Disables the tap before invalidating it.
void SystemMouseBlockerEventTapInstaller::remove(const MouseBlockerInstalledTap& tap)
{
    eventTaps_.enableTap(tap.tap, false);
    eventTaps_.invalidateTap(tap.tap);
}

// Turns an installed tap back on without creating a new one.
void SystemMouseBlockerEventTapInstaller::enable(const MouseBlockerInstalledTap& tap)
{
    eventTaps_.enableTap(tap.tap, true);
}

// Reports the platform's current state of the tap rather than a flag kept here.
bool SystemMouseBlockerEventTapInstaller::isEnabled(const MouseBlockerInstalledTap& tap) const
{
    return eventTaps_.isTapEnabled(tap.tap);
}

} // namespace vesk
