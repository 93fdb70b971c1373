// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/DynamicAllowlistState.h"

namespace vesk {

// After the overlap is removed, an identifier sits in at most one set, so an original passed in as
// dynamic can never be removed later.
DynamicAllowlistState::DynamicAllowlistState(std::set<QString> originalBundleIDs, std::set<QString> dynamicBundleIDs)
    : original_(std::move(originalBundleIDs))
    , dynamic_(std::move(dynamicBundleIDs))
{
    for (const QString& id : original_)
        dynamic_.erase(id);
}

std::set<QString> DynamicAllowlistState::allowedBundleIDs() const
{
    std::set<QString> all = original_;
    all.insert(dynamic_.begin(), dynamic_.end());
    return all;
}

bool DynamicAllowlistState::contains(const QString& bundleID) const
{
    return original_.contains(bundleID) || dynamic_.contains(bundleID);
}

// Re-inserting an identifier that is already dynamic changes nothing.
void DynamicAllowlistState::insertDynamic(const QString& bundleID)
{
    if (!original_.contains(bundleID))
        dynamic_.insert(bundleID);
}

// Builds the whole union to count it. With original {} and dynamic {a}, remove(a) fails, so the
// last allowed application stays.
bool DynamicAllowlistState::remove(const QString& bundleID)
{
    if (!dynamic_.contains(bundleID) || allowedBundleIDs().size() < 2)
        return false;
    dynamic_.erase(bundleID);
    return true;
}

} // namespace vesk
