// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskUserActions.h"

#include "stage/StageVeskFrames.h"
#include "stage/StageVeskLog.h"

#include "core/TextFormat.h"

#include <cmath>

namespace vesk {

namespace {

// A window counts as zoomed when its frame is within this of the zoom frame
// in each value.
constexpr double zoomMatchTolerance = 96;

// Centres a frame of stageSizeShare times the area's width and height on the area's midpoint, then
// clamps it into the visible area; with a share of 0.95 and a 1000 × 800 area at the origin, that
// is 950 × 760 at (25, 20).
Rect zoomFrame(const Rect& area)
{
    const double width = stageSizeShare * area.width;
    const double height = stageSizeShare * area.height;
    return clampFrameToVisible({area.midX() - width / 2, area.midY() - height / 2, width, height}, area);
}

// Each of the four values is compared on its own against the tolerance, so a frame 90 pt off in x
// and 50 pt narrower still matches, while one 100 pt off in any single value does not.
bool isNearlySameFrame(const Rect& a, const Rect& b)
{
    return std::abs(a.x - b.x) <= zoomMatchTolerance && std::abs(a.y - b.y) <= zoomMatchTolerance
           && std::abs(a.width - b.width) <= zoomMatchTolerance && std::abs(a.height - b.height) <= zoomMatchTolerance;
}

} // namespace

// Only references are stored, so every collaborator passed in must outlive this object.
StageVeskUserActions::StageVeskUserActions(StageVeskModel& model, StageVeskPlacementRecords& records,
                                           AXWindowManaging& windowManager, StageVeskWindowSync& sync,
                                           StageVeskPlacement& placement, StageVeskFocusRaiser& raiser,
                                           StageVeskPlacementBurst& burst,
                                           const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , windowManager_(windowManager)
    , sync_(sync)
    , placement_(placement)
    , raiser_(raiser)
    , burst_(burst)
    , environment_(environment)
{
}

void StageVeskUserActions::closeApp(const QString& bundleID, Point quartzClickPoint)
{
    // Every action that changes placement returns early here; toggleZoom and restoreFromQueue are
    // guarded only by the application being open in the model.
    if (!model_.isActive())
        return;
    // The window is about to go away, so a saved pre-zoom frame would only be restored onto a
    // later, unrelated window.
    records_.zoomRestorePositions.erase(bundleID);
    // The request time is stored before asking for the close and overwrites any earlier pending
    // stamp, so verification counts from the latest request.
    records_.pendingCloseVerifications[bundleID] = environment_.clock.now();
    // The verification stays pending even when the close request was not made; the result is only
    // logged.
    const bool didRequestClose = windowManager_.closeWindow(bundleID, quartzClickPoint);
    logStage(VeskLogLevel::info,
             QStringLiteral("close verification pending — bundleID=%1, didRequestClose=%2, point=%3")
                 .arg(bundleID, boolText(didRequestClose), toString(quartzClickPoint)));
    // The burst starts after the close request.
    burst_.start();
}

void StageVeskUserActions::moveToQueue(const QString& bundleID)
{
    // Without an active stage the application is neither moved nor hidden.
    if (!model_.isActive())
        return;
    records_.zoomRestorePositions.erase(bundleID);
    // The pending placement has to go before the hide: the sync skips hiding an application while
    // a placement is pending for it.
    records_.pendingStagePlacements.erase(bundleID);
    records_.placementEnforcements.erase(bundleID);
    // The model is updated first, so the queue written to the log already holds the application.
    model_.change([&](StageVeskState& state) { state.moveToQueue(bundleID); });
    windowManager_.hide(bundleID);
    logStage(VeskLogLevel::info, QStringLiteral("moved app to Vesk queue — bundleID=%1, queue=%2")
                                     .arg(bundleID, arrayText(model_.state().queuedBundleIDs())));
}

void StageVeskUserActions::toggleZoom(const QString& bundleID)
{
    const StageVeskAppState* record = model_.openApp(bundleID);
    if (!record)
        return;
    // An application with no recorded screen is treated as being on the main screen.
    const StageVeskScreenID screen = record->screenID.value_or(StageVeskScreenID::mainScreenID(environment_.screens));
    const ZoomMove move = planZoomMove(bundleID, *record, screen);
    moveZoomedWindow(bundleID, move);
    if (move.restores) {
        logStage(VeskLogLevel::info,
                 QStringLiteral("restored app from Vesk zoom — bundleID=%1, hadRestorePosition=%2, rect=%3")
                     .arg(bundleID, boolText(move.hadRestorePosition), toString(move.target)));
    } else {
        logStage(VeskLogLevel::info,
                 QStringLiteral("zoomed app via Vesk action — bundleID=%1, hasRestorePosition=%2, rect=%3")
                     .arg(bundleID, boolText(records_.zoomRestorePositions.contains(bundleID)), toString(move.target)));
    }
}

// A window counts as zoomed when it has a free position within the tolerance of the zoom frame.
// Such a window is restored, to its saved frame or else to a centred freestyle frame. Any other
// window is zoomed.
StageVeskUserActions::ZoomMove
StageVeskUserActions::planZoomMove(const QString& bundleID, const StageVeskAppState& record, StageVeskScreenID screen)
{
    const Rect zoomed = zoomFrame(area(screen));
    if (!record.position || !isNearlySameFrame(record.position->rect(), zoomed)) {
        // An existing saved frame is kept, so a zoomed window that was dragged away and zoomed
        // again still goes back to the frame from before the first zoom.
        if (record.position && !records_.zoomRestorePositions.contains(bundleID))
            records_.zoomRestorePositions[bundleID] = *record.position;
        // The ZoomMove fields are restores, hadRestorePosition, target and screen; a zoom stays on
        // the window's current screen.
        return {false, false, zoomed, screen};
    }
    const auto saved = records_.zoomRestorePositions.find(bundleID);
    if (saved == records_.zoomRestorePositions.end())
        return {true, false, freestyleFrame(area(screen), 0.5, 0.5, 1, 1), screen};
    const Rect restored = saved->second.rect();
    // The saved entry is used up, so the next zoom saves the frame the window has then.
    records_.zoomRestorePositions.erase(saved);
    // The screen comes from the restored rect, not the current one, so a window zoomed after
    // moving displays returns to the display its saved frame lies on.
    return {true, true, restored, StageVeskScreenID::forRect(environment_.screens, restored)};
}

// The model follows only on a free screen; a slot keeps its place and the next
// sync puts the window back.
void StageVeskUserActions::moveZoomedWindow(const QString& bundleID, const ZoomMove& move)
{
    // The same timestamp is used for the whole model change.
    const QDateTime now = environment_.clock.now();
    // Only a restored frame is clamped here, because a saved frame may lie partly outside the
    // screen's current area; a zoom target is already clamped by zoomFrame.
    const Rect stateFrame = move.restores ? clampFrameToVisible(move.target, area(move.screen)) : move.target;
    model_.change([&](StageVeskState& state) { state.placeFree(bundleID, stateFrame, move.screen, now); });

    // The frame is read back from the model after the change. If the application has no free
    // position afterwards, for example while it keeps a slot, the planned target is used.
    const StageVeskAppState* updated = model_.state().app(bundleID);
    const Rect windowFrame = updated && updated->position ? updated->position->rect() : move.target;
    // The window is raised only when setting its frame succeeded; the focus raiser below runs
    // either way, tagged with the kind of move.
    if (windowManager_.setFrame(bundleID, windowFrame))
        windowManager_.raise(bundleID);
    raiser_.raiseApp(bundleID, move.restores ? QStringLiteral("zoomRestore") : QStringLiteral("zoom"));
}

void StageVeskUserActions::restoreFromQueue(const QString& bundleID, StageVeskScreenID fallbackScreen)
{
    const StageVeskAppState* record = model_.openApp(bundleID);
    if (!record)
        return;
    // A parked application is unparked in its own model change before its saved placement is
    // looked up.
    if (record->isParked) {
        const QDateTime now = environment_.clock.now();
        model_.change([&](StageVeskState& state) { state.unpark(bundleID, now); });
    }
    if (const auto saved = model_.state().savedPlacement(bundleID)) {
        restoreToSavedFrame(bundleID, *saved, fallbackScreen);
        return;
    }
    // Without a saved placement the application is placed freestyle on the fallback screen, with
    // the same 0.5, 0.5, 1, 1 arguments as an unsaved zoom restore.
    logStage(VeskLogLevel::info,
             QStringLiteral("restore from queue without saved frame — bundleID=%1, fallbackScreenID=%2")
                 .arg(bundleID, QString::number(fallbackScreen.rawValue)));
    placement_.placeFreestyle(bundleID, fallbackScreen, 0.5, 0.5, 1, 1);
}

void StageVeskUserActions::restoreToSavedFrame(const QString& bundleID, const StageVeskState::SavedPlacement& saved,
                                               StageVeskScreenID fallbackScreen)
{
    const QDateTime now = environment_.clock.now();
    // The saved screen wins; the fallback screen is used only when the placement has none.
    const StageVeskScreenID screen = saved.screenID.value_or(fallbackScreen);
    const Rect screenArea = area(screen);
    // The saved frame is clamped to the screen's current area, so it comes back fully visible even
    // if the display has shrunk since it was saved.
    const Rect frame = clampFrameToVisible(saved.position.rect(), screenArea);
    // A pre-zoom frame from before queueing no longer applies to the restored window.
    records_.zoomRestorePositions.erase(bundleID);
    // The layout switch to freestyle and the free placement are applied in a single model change.
    model_.change([&](StageVeskState& state) {
        state.applyLayout(StageVeskPhase::freestyle, screen, now, screenArea);
        state.placeFree(bundleID, frame, screen, now);
    });
    // The placement is stamped with the same time as the model change.
    records_.recentPlacements[bundleID] = now;
    logStage(VeskLogLevel::info,
             QStringLiteral("restored app from queue with saved frame — bundleID=%1, screenID=%2, rect=%3")
                 .arg(bundleID, QString::number(screen.rawValue), toString(frame)));
    // The windows are synced before the raise, so the window is at its restored frame when it
    // comes forward.
    sync_.syncWindows(QStringLiteral("restoreFromQueue"));
    raiser_.raiseApp(bundleID, QStringLiteral("restoreFromQueue"));
}

Rect StageVeskUserActions::area(StageVeskScreenID screen) const
{
    // The stage area of a screen is its default window frame in the current screen set.
    return StageVeskScreenID::defaultWindowFrame(environment_.screens, screen);
}

} // namespace vesk
