// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopPermissions.h"

namespace vesk::platform {

bool DesktopPermissions::promptForAccessibility()
{
    // Every prompt is counted, whether or not it grants; without grant-on-request it just answers
    // the current state.
    ++accessibilityPromptCount_;
    if (grantsOnRequest_)
        accessibilityTrusted_ = true;
    return accessibilityTrusted_;
}

bool DesktopPermissions::requestInputMonitoring()
{
    ++inputMonitoringRequestCount_;
    if (grantsOnRequest_)
        inputMonitoringGranted_ = true;
    // The answer is the preflight one, so while the preflight lags a granted request still returns
    // false.
    return isInputMonitoringGranted();
}

} // namespace vesk::platform
