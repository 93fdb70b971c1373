// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskPlacement.h"

#include "stage/StageVeskFrames.h"
#include "stage/StageVeskLog.h"

#include "core/TextFormat.h"

#include <cmath>

namespace vesk {

namespace {

// A user drag this recent and newer than an enforcement cancels it.
constexpr qint64 dragCancelsEnforcementMilliseconds = 1000;

} // namespace

StageVeskPlacement::StageVeskPlacement(StageVeskModel& model, StageVeskPlacementRecords& records,
                                       StageVeskWindowSync& sync, StageVeskDisplayPrewarm& prewarm,
                                       StageVeskFocusRaiser& raiser, const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , sync_(sync)
    , prewarm_(prewarm)
    , raiser_(raiser)
    , environment_(environment)
{
}

void StageVeskPlacement::placeFreestyle(const QString& bundleID, StageVeskScreenID screen, double anchorX,
                                        double anchorY, double divisorX, double divisorY)
{
    // Only activity is checked, not whether the application is open.
    if (!model_.isActive())
        return;
    const QDateTime now = environment_.clock.now();
    const Rect base = StageVeskScreenID::defaultWindowFrame(environment_.screens, screen);
    // The screen is switched to freestyle before the frame is worked out, using the same area.
    model_.change([&](StageVeskState& state) { state.applyLayout(StageVeskPhase::freestyle, screen, now, base); });
    records_.zoomRestorePositions.erase(bundleID);
    const Rect frame = freestyleFrame(base, anchorX, anchorY, divisorX, divisorY);
    // The prewarm is given the new frame as where this window was seen.
    prewarm_.prewarm({{bundleID, frame}});
    // The frame is already clamped by freestyleFrame, so clamping again leaves it unchanged.
    model_.assignFreePosition(bundleID, frame, screen, base, now);
    records_.recentPlacements[bundleID] = now;
    logStage(VeskLogLevel::info, QStringLiteral("placed freestyle app — bundleID=%1, screenID=%2, x=%3, y=%4")
                                     .arg(bundleID, QString::number(screen.rawValue))
                                     .arg(qint64(std::trunc(frame.x)))
                                     .arg(qint64(std::trunc(frame.y))));
    sync_.syncWindows(QStringLiteral("placeFreestyle"));
    raiser_.raiseApp(bundleID, QStringLiteral("placeFreestyle"));
}

// Returns true only when a retry was made; a record is removed when it lapsed or settled, and kept
// when no rect was given.
bool StageVeskPlacement::enforcePlacement(const QString& bundleID, const std::optional<Rect>& rect)
{
    const auto found = records_.placementEnforcements.find(bundleID);
    if (found == records_.placementEnforcements.end())
        return false;
    // A copy is checked; retry gets the stored record so its attempt count really drops.
    const PlacementEnforcement record = found->second;
    if (hasLapsed(bundleID, record, environment_.clock.now())) {
        records_.placementEnforcements.erase(found);
        return false;
    }
    // Without a rect the screen cannot be judged, so the record waits for a later call.
    if (!rect)
        return false;
    const StageVeskScreenID actual = StageVeskScreenID::forRect(environment_.screens, *rect);
    if (hasSettled(bundleID, record, actual, *rect)) {
        records_.placementEnforcements.erase(found);
        return false;
    }
    retry(bundleID, found->second, actual, *rect);
    return true;
}

bool StageVeskPlacement::hasLapsed(const QString& bundleID, const PlacementEnforcement& record,
                                   const QDateTime& now) const
{
    const std::optional<QDateTime>& lastDrag = records_.lastUserDragAt;
    // Created at 0 ms with a drag at 400 ms: at 900 ms the drag is 500 ms old and cancels; at 1500
    // ms it is 1100 ms old and no longer does.
    if (lastDrag && *lastDrag > record.createdAt && lastDrag->msecsTo(now) < dragCancelsEnforcementMilliseconds) {
        logStage(VeskLogLevel::info,
                 QStringLiteral("placement enforcement cancelled by newer user drag — bundleID=%1, msSinceCreated=%2, "
                                "msSinceDrag=%3")
                     .arg(bundleID)
                     .arg(record.createdAt.msecsTo(now))
                     .arg(lastDrag->msecsTo(now)));
        return true;
    }
    // The deadline itself still counts as in time.
    if (now > record.deadline) {
        logStage(VeskLogLevel::warning,
                 QStringLiteral("placement enforcement gave up (deadline) — bundleID=%1, targetScreen=%2")
                     .arg(bundleID, QString::number(record.screenID.rawValue)));
        return true;
    }
    return false;
}

bool StageVeskPlacement::hasSettled(const QString& bundleID, const PlacementEnforcement& record,
                                    StageVeskScreenID actual, const Rect& rect) const
{
    // Reaching the target screen settles it, whatever the exact rect.
    if (actual == record.screenID) {
        logStage(VeskLogLevel::info, QStringLiteral("placement enforcement succeeded — bundleID=%1, screen=%2, rect=%3")
                                         .arg(bundleID, QString::number(actual.rawValue), toString(rect)));
        return true;
    }
    // Starting at 2 attempts, retries run at 2 and 1; the next miss gives up.
    if (record.remainingAttempts < 1) {
        logStage(VeskLogLevel::warning,
                 QStringLiteral("placement enforcement gave up (attempts) — bundleID=%1, targetScreen=%2, "
                                "actualScreen=%3, rect=%4")
                     .arg(bundleID, QString::number(record.screenID.rawValue), QString::number(actual.rawValue),
                          toString(rect)));
        return true;
    }
    return false;
}

void StageVeskPlacement::retry(const QString& bundleID, PlacementEnforcement& record, StageVeskScreenID actual,
                               const Rect& rect)
{
    // Decremented before logging, so the log shows the count left after this retry.
    record.remainingAttempts -= 1;
    const StageVeskScreenID target = record.screenID;
    logStage(VeskLogLevel::info,
             QStringLiteral("placement enforcement retry — bundleID=%1, targetScreen=%2, actualScreen=%3, rect=%4, "
                            "remainingAttempts=%5")
                 .arg(bundleID, QString::number(target.rawValue), QString::number(actual.rawValue), toString(rect))
                 .arg(record.remainingAttempts));
    const StageVeskAppState* app = model_.state().app(bundleID);
    // When the model already has the app positioned on the target screen, only the windows are
    // resynced and the app raised.
    if (app && app->position && app->screenID == target) {
        records_.recentPlacements[bundleID] = environment_.clock.now();
        sync_.syncWindows(QStringLiteral("placementEnforcement"));
        raiser_.raiseApp(bundleID, QStringLiteral("placementEnforcement"));
    } else {
        // Otherwise a centred free frame is made: anchors 0.5 with divisor 1 put the window's
        // middle at the screen's horizontal centre and its lower edge 28 pt below the vertical
        // centre.
        placeFreestyle(bundleID, target, 0.5, 0.5, 1, 1);
    }
}

} // namespace vesk
