// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskPlacementRecords.h"

namespace vesk {

void StageVeskPlacementRecords::enforce(const QString& bundleID, StageVeskScreenID screen, const QDateTime& now)
{
    // Assigning to the map replaces any earlier enforcement for the application. The new record
    // gets 4 attempts, a deadline 5000 ms after now, and now as its creation time.
    placementEnforcements[bundleID] = {screen, enforcementAttempts,
                                       now.addMSecs(qint64(enforcementWindowSeconds * 1000)), now};
}

bool StageVeskPlacementRecords::hasOutstandingWork() const
{
    // The burst uses this to decide whether to keep ticking. Zoom restore positions, recent
    // placements and the last drag time do not count.
    return !pendingStagePlacements.empty() || !placementEnforcements.empty() || !pendingCloseVerifications.empty();
}

void StageVeskPlacementRecords::forget(const QString& bundleID)
{
    // Every per-application map is cleared. lastUserDragAt is not per application and survives.
    zoomRestorePositions.erase(bundleID);
    pendingStagePlacements.erase(bundleID);
    pendingCloseVerifications.erase(bundleID);
    placementEnforcements.erase(bundleID);
    recentPlacements.erase(bundleID);
}

// Resetting to a default-built value also drops lastUserDragAt.
void StageVeskPlacementRecords::clear()
{
    *this = StageVeskPlacementRecords();
}

} // namespace vesk
