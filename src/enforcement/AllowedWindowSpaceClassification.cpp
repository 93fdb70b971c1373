// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/AllowedWindowSpaceClassification.h"

#include "overlay/WindowClassification.h"

#include <algorithm>

namespace vesk {

namespace {

// Tests run cheapest first: owner, layer, alpha, then size; only the Finder pays for the display
// check.
bool isCountable(const AllowedWindowSnapshot& window, const QString& bundleID,
                 const std::optional<DisplayGeometry>& geometry)
{
    if (window.bundleID != bundleID || window.layer != 0 || !(window.alpha > 0.01))
        return false;
    if (!(window.bounds.standardWidth() > 24) || !(window.bounds.standardHeight() > 24))
        return false;
    // The desktop test applies to the Finder alone and only when display geometry is known;
    // without geometry any Finder window that passes the size test counts.
    if (!geometry || bundleID != kFinderBundleID)
        return true;
    return !geometry->isFullDisplayRect(window.bounds);
}

// Applies the same test as countableWindows but only counts, without copying snapshots; classify
// calls it once for each window list.
int countableWindowCount(const std::vector<AllowedWindowSnapshot>& snapshots, const QString& bundleID,
                         const std::optional<DisplayGeometry>& geometry)
{
    return int(std::count_if(snapshots.begin(), snapshots.end(), [&](const AllowedWindowSnapshot& window) {
        return isCountable(window, bundleID, geometry);
    }));
}

} // namespace

std::vector<AllowedWindowSnapshot>
AllowedWindowSpaceClassification::countableWindows(const std::vector<AllowedWindowSnapshot>& snapshots,
                                                   const QString& bundleID,
                                                   const std::optional<DisplayGeometry>& geometry)
{
    std::vector<AllowedWindowSnapshot> countable;
    std::copy_if(snapshots.begin(), snapshots.end(), std::back_inserter(countable),
                 [&](const AllowedWindowSnapshot& window) { return isCountable(window, bundleID, geometry); });
    return countable;
}

// Every source is called before the first early return, so even a not-running or hidden
// application has its window lists and Accessibility counts read, and the Accessibility counts
// land in the result in every state.
AllowedWindowSpaceClassification AllowedWindowSpaceClassification::classify(const QString& bundleID,
                                                                            const Sources& sources)
{
    const auto application = sources.runningApplication(bundleID);
    const bool hidden = application && application->isHidden();
    const std::vector<AllowedWindowSnapshot> onScreen = sources.onScreenWindowSnapshots();
    const std::vector<AllowedWindowSnapshot> all = sources.allWindowSnapshots();
    const AXWindowManaging::WindowCounts counts = sources.minimizedWindowCounts(bundleID);
    const std::optional<DisplayGeometry> geometry = sources.displayGeometry();

    AllowedWindowSpaceClassification result;
    result.bundleID = bundleID;
    result.minimizedWindows = counts.minimized;
    result.totalAXWindows = counts.total;
    // Not running is decided before hidden, and both before any window is counted, so
    // onScreenWindows and allWindows stay 0 in these states.
    if (!application) {
        result.state = AllowedWindowSpaceState::notRunning;
        return result;
    }
    if (hidden) {
        result.state = AllowedWindowSpaceState::hidden;
        return result;
    }
    const int onScreenCount = countableWindowCount(onScreen, bundleID, geometry);
    const int allCount = countableWindowCount(all, bundleID, geometry);
    // Any countable on-screen window means the active space, whatever the Accessibility counts
    // say; allWindows is recorded alongside.
    if (onScreenCount > 0) {
        result.state = AllowedWindowSpaceState::onActiveSpace;
        result.onScreenWindows = onScreenCount;
        result.allWindows = allCount;
    } else if (allCount > 0) {
        // Minimized needs at least one Accessibility window, all of them minimized: minimized=2,
        // total=2 gives minimized; minimized=1, total=2 gives onOtherSpace; minimized=0, total=0
        // (no Accessibility windows read) also gives onOtherSpace.
        const bool everyWindowMinimized = counts.total >= 1 && counts.minimized >= counts.total;
        result.state =
            everyWindowMinimized ? AllowedWindowSpaceState::minimized : AllowedWindowSpaceState::onOtherSpace;
        result.allWindows = allCount;
    } else {
        // Neither list holds a countable window, so both window counts stay 0 while the
        // Accessibility counts are still reported.
        result.state = AllowedWindowSpaceState::noWindows;
    }
    return result;
}

// The state is written through toRaw, so the log shows the enumerator's own name, e.g.
// "spaceState=minimized, onScreenWindows=0, allWindows=2, minimized=2, axTotal=2".
QString AllowedWindowSpaceClassification::description() const
{
    return QStringLiteral("spaceState=%1, onScreenWindows=%2, allWindows=%3, minimized=%4, axTotal=%5")
        .arg(toRaw(state))
        .arg(onScreenWindows)
        .arg(allWindows)
        .arg(minimizedWindows)
        .arg(totalAXWindows);
}

} // namespace vesk
