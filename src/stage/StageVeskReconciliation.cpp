// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskReconciliation.h"

#include "stage/StageVeskFrames.h"
#include "stage/StageVeskLog.h"
#include "stage/StageVeskWindowCandidates.h"

#include "core/TextFormat.h"
#include "overlay/DisplayGeometry.h"

#include <vector>

namespace vesk {

namespace {

// A queue move is deferred while the stage's own last placement of the application is less than
// 2.0 s old.
constexpr double placementGraceSeconds = 2.0;
// A close whose window is still visible 4000 ms after the request is given up, and the application
// stays open.
constexpr qint64 closeCheckMilliseconds = 4000;

} // namespace

StageVeskReconciliation::StageVeskReconciliation(StageVeskModel& model, StageVeskPlacementRecords& records,
                                                 StageVeskPlacement& placement, StageVeskWindowSync& sync,
                                                 StageVeskDisplayPrewarm& prewarm, AXWindowManaging& windowManager,
                                                 const StageVeskVisibleWindowRectsProvider& visibleWindowRects,
                                                 const StageVeskWindowSpaceClassificationProvider& classify,
                                                 const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , placement_(placement)
    , sync_(sync)
    , prewarm_(prewarm)
    , windowManager_(windowManager)
    , visibleWindowRects_(visibleWindowRects)
    , classify_(classify)
    , environment_(environment)
{
}

void StageVeskReconciliation::setOnAppFullyClosed(std::function<void(const QString&)> handler)
{
    onAppFullyClosed_ = std::move(handler);
}

void StageVeskReconciliation::reconcileVisibleWindows(const QString& reason)
{
    // Every step below assumes an active stage. Reconciliation also stops mid-walk if the stage
    // turns inactive.
    if (!model_.isActive())
        return;
    // Windows being moved by the prewarm would look misplaced or missing, so the whole pass waits.
    if (prewarm_.isPrewarming()) {
        logStage(VeskLogLevel::debug, QStringLiteral("reconcile skipped — prewarm in progress, reason=") + reason);
        return;
    }
    // The walk goes over the order as the pass began; records are looked up
    // anew after every step, since a step may change them.
    const QStringList order = model_.state().appOrder;
    // One lookup for all applications. Only applications with a visible window appear in the map;
    // a missing key means no window.
    const std::map<QString, Rect> rects = visibleWindowRects_({order.begin(), order.end()});
    QStringList changed;
    for (const QString& bundleID : order) {
        // A step, such as the close handler, may deactivate the stage. The rest of the walk is
        // then dropped.
        if (!model_.isActive())
            return;
        const auto rect = rects.find(bundleID);
        reconcileApp(bundleID, rect != rects.end() ? std::optional<Rect>(rect->second) : std::nullopt, reason, changed);
    }
    if (changed.isEmpty())
        return;
    // Sorting keeps the log independent of the walk's order.
    changed.sort();
    logStage(VeskLogLevel::info, QStringLiteral("reconciled visible windows — reason=%1, changed=%2, queue=%3")
                                     .arg(reason, arrayText(changed), arrayText(model_.state().queuedBundleIDs())));
}

void StageVeskReconciliation::reconcileApp(const QString& bundleID, const std::optional<Rect>& rect,
                                           const QString& reason, QStringList& changed)
{
    // A confirmed close ends the application's pass. A close still pending falls through to the
    // normal checks below.
    if (verifyClose(bundleID, rect)) {
        changed << bundleID;
        return;
    }
    // This runs after verifyClose and skips applications with a pending close check. A window seen
    // during the check's 4000 ms therefore does not reopen an application that is being closed.
    if (reopenIfWindowCameBack(bundleID, rect))
        changed << bundleID;
    const StageVeskAppState* record = model_.state().app(bundleID);
    // Closed or unknown applications get no placement. When the sync's native full screen exit
    // reports true, the rest waits for a later pass.
    if (!record || !record->isOpen || sync_.exitNativeFullScreen(bundleID))
        return;
    // A pending placement takes precedence over enforcement and adoption. It fires on the first
    // pass that sees the window.
    if (records_.pendingStagePlacements.contains(bundleID)) {
        // Without a window the placement keeps waiting.
        if (rect) {
            firePendingPlacement(bundleID, *rect);
            changed << bundleID;
        }
        return;
    }
    // Only a retry counts as a change. A settled or lapsed enforcement falls through.
    if (placement_.enforcePlacement(bundleID, rect)) {
        changed << bundleID;
        return;
    }
    // The model may have changed since the first lookup, so the record is fetched again before it
    // is used.
    record = model_.state().app(bundleID);
    if (!record)
        return;
    // A parked application, or one with neither slot nor free position, is in the queue. Its
    // visible window is hidden, and a missing window needs nothing.
    if (record->isParked || (!record->slot && !record->position)) {
        if (rect) {
            windowManager_.hide(bundleID);
            changed << bundleID;
        }
        return;
    }
    if (rect)
        reconcileVisibleApp(bundleID, *rect, changed);
    else
        reconcileMissingWindow(bundleID, reason, changed);
}

bool StageVeskReconciliation::reopenIfWindowCameBack(const QString& bundleID, const std::optional<Rect>& rect)
{
    const StageVeskAppState* record = model_.state().app(bundleID);
    // Reopening needs a known but closed application, no pending close check, and a visible
    // window.
    if (!record || record->isOpen || records_.pendingCloseVerifications.contains(bundleID) || !rect)
        return false;
    const QDateTime now = environment_.clock.now();
    model_.change([&](StageVeskState& state) { state.reopen(bundleID, now); });
    logStage(VeskLogLevel::info, QStringLiteral("reopened app — window reappeared after close, bundleID=") + bundleID);
    return true;
}

void StageVeskReconciliation::firePendingPlacement(const QString& bundleID, const Rect& rect)
{
    // The caller has checked that the key exists, so at() does not throw. Erasing before placing
    // makes the placement fire only once.
    const StageVeskScreenID target = records_.pendingStagePlacements.at(bundleID);
    records_.pendingStagePlacements.erase(bundleID);
    logStage(VeskLogLevel::info,
             QStringLiteral(
                 "pending stage placement firing — bundleID=%1, targetScreen=%2, windowScreen=%3, windowRect=%4")
                 .arg(bundleID, QString::number(target.rawValue),
                      QString::number(StageVeskScreenID::forRect(environment_.screens, rect).rawValue),
                      toString(rect)));
    // The anchor (0.5, 0.5) with divisors 1 is the middle of the target screen's stage area.
    placement_.placeFreestyle(bundleID, target, 0.5, 0.5, 1, 1);
    // The enforcement starts after the placement, giving the window 4 more tries within 5 s to
    // land on the target screen.
    records_.enforce(bundleID, target, environment_.clock.now());
}

void StageVeskReconciliation::reconcileMissingWindow(const QString& bundleID, const QString& reason,
                                                     QStringList& changed)
{
    const AllowedWindowSpaceClassification classification = classify_(bundleID);
    // A window on another Space is not gone, so the application keeps its place on the stage.
    if (classification.state == AllowedWindowSpaceState::onOtherSpace) {
        logStage(VeskLogLevel::warning,
                 QStringLiteral("queue move skipped — window exists on another Space, bundleID=%1, reason=%2, %3")
                     .arg(bundleID, reason, classification.description()));
        return;
    }
    // Example: placed 1500 ms ago gives 1.5 s, which is under 2.0, so the move is deferred. At
    // 2500 ms the application goes to the queue.
    if (const auto placed = records_.recentPlacements.find(bundleID);
        placed != records_.recentPlacements.end()
        && placed->second.msecsTo(environment_.clock.now()) / 1000.0 < placementGraceSeconds) {
        logStage(VeskLogLevel::debug, QStringLiteral("queue move deferred (placement grace) — bundleID=%1, reason=%2")
                                          .arg(bundleID, reason));
        return;
    }
    // The log is written before the state changes, so it shows what the window list held while the
    // application was still on the stage.
    handleWindowDisappeared(bundleID, reason);
    model_.change([&](StageVeskState& state) { state.moveToQueue(bundleID); });
    changed << bundleID;
}

void StageVeskReconciliation::reconcileVisibleApp(const QString& bundleID, const Rect& rect, QStringList& changed)
{
    // The caller has already checked that the record exists and has a slot or a position, so the
    // dereference holds.
    const StageVeskAppState& record = *model_.state().app(bundleID);
    // An application without a free position yet keeps its recorded screen. Otherwise, the screen
    // is the one the window's rect overlaps most.
    const StageVeskScreenID screen =
        !record.position && record.screenID ? *record.screenID : StageVeskScreenID::forRect(environment_.screens, rect);
    // Windows are adopted and followed only on freestyle screens. Other phases leave the frame to
    // the layout.
    if (model_.state().phase(screen) != StageVeskPhase::freestyle)
        return;
    const QDateTime now = environment_.clock.now();
    if (!record.position) {
        // The window is prewarmed with its current rect before it gets its first free position.
        prewarm_.prewarm({{bundleID, rect}});
        const Rect area = StageVeskScreenID::defaultWindowFrame(environment_.screens, screen);
        // The window's current frame, passed through cappedFrame and clampFrameToVisible against
        // the screen's stage area, becomes its free position.
        model_.assignFreePosition(bundleID, clampFrameToVisible(cappedFrame(rect, area), area), screen, area, now);
        changed << bundleID;
        return;
    }
    const std::optional<StageVeskScreenID> previousScreen = record.screenID;
    // The frame is recorded on every pass. Only a change of screen counts as a change for the log.
    model_.change([&](StageVeskState& state) { state.recordUserFrame(bundleID, screen, false, now, rect); });
    if (previousScreen != screen) {
        logStage(VeskLogLevel::info,
                 QStringLiteral("reconciled screen change — bundleID=%1, from=%2, to=%3, rect=%4")
                     .arg(bundleID, screenText(previousScreen), screenText(screen), toString(rect)));
        changed << bundleID;
    }
}

bool StageVeskReconciliation::verifyClose(const QString& bundleID, const std::optional<Rect>& rect)
{
    const auto found = records_.pendingCloseVerifications.find(bundleID);
    if (found == records_.pendingCloseVerifications.end())
        return false;
    // No window left confirms the close. The record is dropped, the application is marked closed,
    // and the handler is told.
    if (!rect) {
        records_.pendingCloseVerifications.erase(found);
        model_.change([&](StageVeskState& state) { state.markClosed(bundleID); });
        logStage(VeskLogLevel::info, QStringLiteral("close verified — no windows remain, bundleID=") + bundleID);
        // The handler is copied before the call, so replacing it from inside the call does not
        // destroy the function that is running.
        if (const auto handler = onAppFullyClosed_)
            handler(bundleID);
        return true;
    }
    const qint64 elapsed = found->second.msecsTo(environment_.clock.now());
    // Once 4000 ms have passed with a window still showing, the check is dropped and the
    // application stays open.
    if (elapsed >= closeCheckMilliseconds) {
        records_.pendingCloseVerifications.erase(found);
        logStage(
            VeskLogLevel::info,
            QStringLiteral("close left windows open — keeping app open, bundleID=%1, remaining=visible").arg(bundleID));
        return false;
    }
    logStage(VeskLogLevel::debug,
             QStringLiteral("close verification pending — bundleID=%1, visibleWindows=true, msElapsed=%2")
                 .arg(bundleID)
                 .arg(elapsed));
    return false;
}

void StageVeskReconciliation::handleWindowDisappeared(const QString& bundleID, const QString& reason)
{
    std::vector<AllowedWindowSnapshot> own;
    // Only the application's own on-screen snapshots are kept. They explain why the visible-window
    // filter found no window for it.
    for (const AllowedWindowSnapshot& window : environment_.onScreenWindowSnapshots()) {
        if (window.bundleID == bundleID)
            own.push_back(window);
    }
    // No snapshot at all means the window list has nothing left to describe.
    if (own.empty()) {
        logStage(VeskLogLevel::warning,
                 QStringLiteral("window disappeared — bundleID=%1, reason=%2, no CGWindow snapshots "
                                "at all (window really gone or off-screen)")
                     .arg(bundleID, reason));
        return;
    }
    // The current display geometry is taken once and used to describe every candidate in the same
    // terms.
    const auto geometry = DisplayGeometry::current(environment_.screens);
    QStringList descriptions;
    for (const AllowedWindowSnapshot& window : own)
        descriptions << describeWindowCandidate(window, geometry);
    logStage(VeskLogLevel::warning,
             QStringLiteral("window filtered out before queue move — bundleID=%1, reason=%2, snapshots=%3: %4")
                 .arg(bundleID, reason)
                 .arg(own.size())
                 .arg(descriptions.join(QStringLiteral("; "))));
}

} // namespace vesk
