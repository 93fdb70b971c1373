// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AllowedWindowSpaceClassifier.h"

#include "overlay/DisplayGeometry.h"

namespace vesk {

// Both references are stored, not copied, so the services and the lookup must outlive the
// classifier.
AllowedWindowSpaceClassifier::AllowedWindowSpaceClassifier(const SessionServices& services,
                                                           const AllowedAppLookup& lookup)
    : services_(services)
    , lookup_(lookup)
{
}

AllowedWindowSpaceClassification AllowedWindowSpaceClassifier::classify(const QString& bundleID) const
{
    // A provider in the services takes over completely, and none of the sources below is built.
    if (services_.windowSpaceClassificationProvider)
        return services_.windowSpaceClassificationProvider(bundleID);
    // Each source is a lambda that reads through the held services or lookup when it is called, so
    // the running application, the window snapshots, the minimised counts and the display geometry
    // are read at classification time rather than now.
    const AllowedWindowSpaceClassification::Sources sources{
        .runningApplication = [this](const QString& id) { return lookup_.runningApplication(id); },
        .onScreenWindowSnapshots = services_.onScreenWindowSnapshots,
        .allWindowSnapshots = services_.allWindowSnapshots,
        .minimizedWindowCounts =
            [this](const QString& id) { return services_.windowManager->minimizedWindowCounts(id); },
        .displayGeometry = [this] { return DisplayGeometry::current(*services_.screens); },
    };
    return AllowedWindowSpaceClassification::classify(bundleID, sources);
}

bool AllowedWindowSpaceClassifier::isVisible(const QString& bundleID) const
{
    // The detector gets a one-element allowlist, so only this application is looked at; an
    // application whose windows are only covered counts as not visible.
    return services_.allowedWindowDetector->detectAllowedWindows({bundleID}).visible.contains(bundleID);
}

std::vector<AllowedAppVisibilitySnapshot>
AllowedWindowSpaceClassifier::visibilitySnapshots(const std::set<QString>& allowed) const
{
    std::vector<AllowedAppVisibilitySnapshot> snapshots;
    // An empty allowlist gives an empty vector, without calling the detector or the lookup.
    if (allowed.empty())
        return snapshots;
    // One detection and one running-application lookup serve every application in the loop.
    const auto detection = services_.allowedWindowDetector->detectAllowedWindows(allowed);
    const std::set<QString> running = lookup_.runningAllowedBundleIDs(allowed);
    for (const QString& bundleID : allowed) {
        // The checks go in order: visible, covered (occluded), not running, on another Space; an
        // application that passes none stays minimized. Only a running application with nothing
        // visible or covered reaches the per-application classify call.
        AllowedAppVisibility visibility = AllowedAppVisibility::minimized;
        if (detection.visible.contains(bundleID))
            visibility = AllowedAppVisibility::visible;
        else if (detection.covered.contains(bundleID))
            visibility = AllowedAppVisibility::occluded;
        else if (!running.contains(bundleID))
            visibility = AllowedAppVisibility::notRunning;
        else if (classify(bundleID).state == AllowedWindowSpaceState::onOtherSpace)
            visibility = AllowedAppVisibility::onOtherSpace;
        // Snapshots come out in the set's sorted bundle-ID order.
        snapshots.push_back({bundleID, visibility});
    }
    return snapshots;
}

} // namespace vesk
