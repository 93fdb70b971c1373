// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vesk::platform {

// Result codes of the accessibility calls, with the platform's numbers (log
// lines print them as signed integers).
enum class AXError : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

constexpr int toRaw(AXError error)
{
    return static_cast<int>(error);
}

} // namespace vesk::platform
