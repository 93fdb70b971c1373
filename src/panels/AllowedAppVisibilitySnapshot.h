// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/AllowedAppVisibility.h"

#include <QString>

namespace vesk {

// A bundle identifier paired with its visibility; a default-constructed one reads notRunning, and
// equality compares both fields.
struct AllowedAppVisibilitySnapshot {
    QString bundleID;
    AllowedAppVisibility visibility = AllowedAppVisibility::notRunning;

    bool operator==(const AllowedAppVisibilitySnapshot&) const = default;
};

} // namespace vesk
