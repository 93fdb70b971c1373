// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/QuickAccessAppDisplay.h"

#include "panels/AllowedAppAppearance.h"

#include <QCollator>

#include <algorithm>
#include <map>

namespace vesk {

namespace {

// The icon size requested for each application, matching the tile's 44-point icon.
constexpr double genericIconSide = 44;

} // namespace

std::vector<QuickAccessAppDisplay>
QuickAccessAppDisplay::list(const DynamicAllowlistState& allowlist,
                            const std::vector<AllowedAppVisibilitySnapshot>& snapshots,
                            const std::vector<InstalledApp>& installedApps)
{
    // Indexed by bundle identifier. For a duplicated identifier, `emplace` keeps the first
    // snapshot.
    std::map<QString, AllowedAppVisibility> visibilities;
    for (const AllowedAppVisibilitySnapshot& snapshot : snapshots)
        visibilities.emplace(snapshot.bundleID, snapshot.visibility);

    std::vector<QuickAccessAppDisplay> displays;
    // One entry per allowlisted identifier. Snapshots for identifiers outside the allowlist are
    // ignored.
    for (const QString& bundleID : allowlist.allowedBundleIDs()) {
        const auto visibility = visibilities.find(bundleID);
        AllowedAppAppearance appearance = AllowedAppAppearance::of(bundleID, installedApps, genericIconSide);
        displays.push_back({bundleID, std::move(appearance.name), std::move(appearance.icon),
                            visibility == visibilities.end() ? AllowedAppVisibility::notRunning : visibility->second});
    }

    // The collator uses the default locale and ignores case when comparing names.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps applications with equal names in the allowlist's order.
    std::stable_sort(displays.begin(), displays.end(),
                     [&](const QuickAccessAppDisplay& a, const QuickAccessAppDisplay& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return displays;
}

} // namespace vesk
