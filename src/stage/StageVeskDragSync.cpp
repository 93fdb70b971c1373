// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskDragSync.h"

#include "stage/StageVeskFrames.h"
#include "stage/StageVeskLog.h"

#include "core/TextFormat.h"

#include <cmath>

namespace vesk {

namespace {

// Only feeds the seamTouch flag in the drag log: two matching edges count as touching when they
// differ by at most 2 pt, so a window bottom at 901.5 against a screen bottom at 900 touches.
constexpr double seamTouchTolerance = 2;
// The pointer holds the dropped window this far below its top edge.
constexpr double handoffTitleBarOffset = 12;
// The size a handed-off window gets when neither a visible window rect nor a stored free position
// gives one.
constexpr Size handoffFallbackSize{620, 460};

} // namespace

// Only references are kept, so every collaborator and the environment must outlive this object.
StageVeskDragSync::StageVeskDragSync(StageVeskModel& model, StageVeskPlacementRecords& records,
                                     const StageVeskVisibleWindowRectsProvider& visibleWindowRects,
                                     StageVeskWindowSync& sync, StageVeskFocusRaiser& raiser,
                                     StageVeskPlacementBurst& burst, const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , visibleWindowRects_(visibleWindowRects)
    , sync_(sync)
    , raiser_(raiser)
    , burst_(burst)
    , environment_(environment)
{
}

void StageVeskDragSync::syncUserDrag(const QString& bundleID, std::optional<Point> pointer,
                                     std::optional<StageVeskScreenID> pointerScreen, Rect windowRect)
{
    // Null when the stage is inactive or the application is not open on it; the drag is then
    // ignored and nothing is stamped.
    const StageVeskAppState* record = model_.openApp(bundleID);
    if (!record)
        return;
    const QDateTime now = environment_.clock.now();
    // Stamped before the model changes; placement enforcement created earlier than this stamp is
    // dropped while the stamp is less than a second old.
    records_.lastUserDragAt = now;
    const std::optional<StageVeskScreenID> previousScreen = record->screenID;
    // The screen that forRect picks for the dropped rect is only the fallback: a rect lying on
    // display 1 with the pointer reported on display 2 makes display 2 the target.
    const StageVeskScreenID majorityScreen = StageVeskScreenID::forRect(environment_.screens, windowRect);
    const StageVeskScreenID target = pointerScreen.value_or(majorityScreen);
    // Read before the change so that the log can show the phase before and after.
    const StageVeskPhase previousPhase = model_.state().phase(target);
    // The user's own placement replaces any stored zoom restore position of the application.
    records_.zoomRestorePositions.erase(bundleID);
    const bool flipsPhase = previousPhase != StageVeskPhase::freestyle;
    const Rect area = StageVeskScreenID::defaultWindowFrame(environment_.screens, target);
    // Both edits go into one copied state, so the model stores it once and the state hook fires at
    // most once.
    model_.change([&](StageVeskState& state) {
        // Only a screen in a slot layout gets a new layout; a screen already in freestyle is left
        // as it is.
        if (flipsPhase)
            state.applyLayout(StageVeskPhase::freestyle, target, now, area);
        // The rect is recorded as the window lies, without the clamping that assignFreePosition
        // applies.
        state.recordUserFrame(bundleID, target, true, now, windowRect);
    });
    logStage(VeskLogLevel::info,
             QStringLiteral("synced user drag — bundleID=%1, phase=%2->%3, didFlipPhase=%4, screen=%5->%6, "
                            "rectMajorityScreen=%7, pointerScreen=%8, pointer=%9")
                     .arg(bundleID, toRaw(previousPhase), toRaw(model_.state().phase(target)), boolText(flipsPhase),
                          screenText(previousScreen), screenText(target), screenText(majorityScreen),
                          pointerScreen ? screenText(pointerScreen) : QStringLiteral("n/a"),
                          pointer ? toString(*pointer) : QStringLiteral("nil"))
                 + QStringLiteral(", seamTouch=%1, rect=%2")
                       .arg(boolText(touchesScreenEdge(windowRect)), toString(windowRect)));
}

bool StageVeskDragSync::touchesScreenEdge(const Rect& rect) const
{
    const auto touches = [](double a, double b) { return std::abs(a - b) <= seamTouchTolerance; };
    // Each screen's full frame is compared, edge by edge with the same edge; the first match ends
    // the search, and with no screens the result is false.
    for (const platform::ScreenInfo& screen : environment_.screens.screens()) {
        const Rect frame = rectFromQRectF(screen.frame);
        if (touches(rect.maxY(), frame.maxY()) || touches(rect.minY(), frame.minY())
            || touches(rect.maxX(), frame.maxX()) || touches(rect.minX(), frame.minX()))
            return true;
    }
    return false;
}

void StageVeskDragSync::handleSeamDragHandoff(const QString& bundleID, Point pointer)
{
    const StageVeskAppState* record = model_.openApp(bundleID);
    if (!record)
        return;
    // No destination, either because the pointer is on no known screen or still on the window's
    // screen, leaves state and windows untouched.
    const std::optional<StageVeskScreenID> destination = handoffDestination(bundleID, *record, pointer);
    if (!destination)
        return;
    const Size size = handoffWindowSize(bundleID, *record);
    const Rect bounds = StageVeskScreenID::defaultWindowFrame(environment_.screens, *destination);
    // Centred on the pointer horizontally with its top edge 12 pt above the pointer (bottom-left
    // coordinates): pointer (1000, 500) with 620 × 460 gives x 690, y 52, top 512; the frame is
    // then shrunk to 95 % of the bounds and moved inside them.
    const Rect drop = fitScaledFrame({pointer.x - size.width / 2, pointer.y + handoffTitleBarOffset - size.height,
                                      size.width, size.height},
                                     stageSizeShare, bounds);
    const std::optional<StageVeskScreenID> previousScreen = record->screenID;
    const QDateTime now = environment_.clock.now();
    // Unlike a plain drag, the destination screen is switched to freestyle even when it already
    // is.
    model_.change(
        [&](StageVeskState& state) { state.applyLayout(StageVeskPhase::freestyle, *destination, now, bounds); });
    records_.zoomRestorePositions.erase(bundleID);
    // The drop rect is clamped again before it is stored as the free position.
    model_.assignFreePosition(bundleID, drop, *destination, bounds, now);
    records_.recentPlacements[bundleID] = now;
    // Marks the destination for enforcement, which enforcePlacement checks against the screen the
    // window is later found on.
    records_.enforce(bundleID, *destination, now);
    logStage(VeskLogLevel::info,
             QStringLiteral("seam-drag handoff — bundleID=%1, fromScreen=%2, toScreen=%3, pointer=%4, targetBounds=%5, "
                            "dropRect=%6, enforcement=true")
                 .arg(bundleID, screenText(previousScreen), screenText(destination), toString(pointer),
                      toString(bounds), toString(drop)));
    // The model is updated first so that the sync, the raise and the burst all work from the new
    // placement.
    sync_.syncWindows(QStringLiteral("seamDragHandoff"));
    raiser_.raiseApp(bundleID, QStringLiteral("seamDragHandoff"));
    burst_.start();
}

std::optional<StageVeskScreenID>
StageVeskDragSync::handoffDestination(const QString& bundleID, const StageVeskAppState& record, Point pointer) const
{
    const auto destination = StageVeskScreenID::forPoint(environment_.screens, pointer);
    if (!destination) {
        logStage(VeskLogLevel::debug,
                 QStringLiteral("seam-drag handoff skipped — pointer on no known screen, bundleID=%1, pointer=%2")
                     .arg(bundleID, toString(pointer)));
        return std::nullopt;
    }
    // Compares the optional screen with the destination, so an application without a screen is
    // always handed off.
    if (record.screenID == destination) {
        logStage(VeskLogLevel::debug,
                 QStringLiteral("seam-drag handoff skipped — pointer already on window screen, bundleID=%1, screen=%2")
                     .arg(bundleID, screenText(destination)));
        return std::nullopt;
    }
    return destination;
}

Size StageVeskDragSync::handoffWindowSize(const QString& bundleID, const StageVeskAppState& record) const
{
    // Only this application's visible rect is requested; its current size wins over the stored
    // one.
    const auto visible = visibleWindowRects_({bundleID});
    if (const auto rect = visible.find(bundleID); rect != visible.end())
        return rect->second.size();
    if (record.position)
        return record.position->rect().size();
    return handoffFallbackSize;
}

} // namespace vesk
