// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionServiceHandlers.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "session/AllowedAppRecovery.h"
#include "session/DynamicAllowlistController.h"
#include "session/SessionExits.h"
#include "stage/StageVeskScreenID.h"

namespace vesk {

// Holds references to the services, state, scheduler and clock, so all four must outlive this
// object; parts_ copies a struct of references, and hooks_ is moved in.
SessionServiceHandlers::SessionServiceHandlers(const SessionServices& services, const SessionState& state,
                                               Scheduler& scheduler, const Clock& clock, Parts parts, Hooks hooks)
    : services_(services)
    , state_(state)
    , scheduler_(scheduler)
    , clock_(clock)
    , parts_(parts)
    , hooks_(std::move(hooks))
{
}

// Returns true when the report should be dropped because its lifecycle is not the current one; the
// identifier's text is appended to the message, e.g. "Ignoring stale occlusion callback for
// lifecycle=" followed by the UUID.
bool SessionServiceHandlers::rejectStale(const QUuid& lifecycleID, VeskLogLevel level, const QString& message) const
{
    if (state_.isCurrentLifecycle(lifecycleID))
        return false;
    logger_.log(level, message + uuidText(lifecycleID));
    return true;
}

// Built with handler(), not queuedHandler(), so the exits hear of the hotkey inside the reporting
// call itself, as long as this object still exists.
std::function<void()> SessionServiceHandlers::emergencyHotkeyHandler(const QUuid& lifecycleID)
{
    return handler(lifecycleID, &SessionServiceHandlers::handleEmergencyHotkey);
}

// Queued, so the context is copied into the scheduled call and handled on a later main-queue turn;
// the lifecycle is checked at that later turn, not when the monitor reports.
std::function<void(const SpaceChangeContext&)> SessionServiceHandlers::spaceChangeHandler(const QUuid& lifecycleID)
{
    return queuedHandler(lifecycleID, &SessionServiceHandlers::handleSpaceChange);
}

// All three overlay handlers here run directly inside the overlay's call, and each drops reports
// from an older lifecycle before reaching the recovery.
void SessionServiceHandlers::installStartHandlers(const QUuid& lifecycleID)
{
    OverlayControlling& overlay = *services_.overlay;
    overlay.setAllowedWindowsTemporarilyMissingHandler(
        handler(lifecycleID, &SessionServiceHandlers::handleAllowedWindowsTemporarilyMissing));
    overlay.setAllowedWindowsMissingHandler(handler(lifecycleID, &SessionServiceHandlers::handleAllowedWindowsMissing));
    overlay.setAllowedWindowsOccludedHandler(
        handler(lifecycleID, &SessionServiceHandlers::handleAllowedWindowsOccluded));
}

// The click observer is built by hand rather than with handler() because handleClickObserved takes
// no lifecycle identifier: it acts on every observed click while this object lives, whichever
// session is current.
void SessionServiceHandlers::installCompletionHandlers(const QUuid& lifecycleID)
{
    OverlayControlling& overlay = *services_.overlay;
    overlay.setPassthroughRectsChangedHandler(handler(lifecycleID, &SessionServiceHandlers::forwardPassthroughRects));
    overlay.setAllowedWindowMotionHandler(
        queuedHandler(lifecycleID, &SessionServiceHandlers::handleAllowedWindowMotion));
    overlay.setSeamDragHandoffHandler(queuedHandler(lifecycleID, &SessionServiceHandlers::handleSeamDragHandoff));
    services_.mouseBlocker->setAllowedWindowControlClickHandler(
        queuedHandler(lifecycleID, &SessionServiceHandlers::handleAllowedWindowControlClick));
    // The weak pointer expires when lifetime_ is destroyed along with this object, so a click
    // reported afterwards does nothing instead of calling through a dangling this.
    services_.mouseBlocker->setClickObserver([this, alive = std::weak_ptr<int>(lifetime_)](Point point) {
        if (!alive.expired())
            handleClickObserved(point);
    });
}

// Both app-monitor handlers run directly inside the monitor's call, each with the lifecycle check
// in its handle method.
void SessionServiceHandlers::installAppMonitorHandlers(const QUuid& lifecycleID)
{
    services_.appMonitor->setDisallowedAppHiddenHandler(
        handler(lifecycleID, &SessionServiceHandlers::handleDisallowedAppHidden));
    services_.appMonitor->setAppLaunchNeedingDecisionHandler(
        handler(lifecycleID, &SessionServiceHandlers::handleAppLaunchNeedingDecision));
}

// Queued, so the allowlist change it leads to happens on a later main-queue turn rather than
// inside the stage's own call.
std::function<void(const QString&)> SessionServiceHandlers::appFullyClosedHandler(const QUuid& lifecycleID)
{
    return queuedHandler(lifecycleID, &SessionServiceHandlers::handleAppFullyClosed);
}

// Unlike the other handlers, no stale check is made here; the lifecycle identifier is passed on to
// the exits unchanged.
void SessionServiceHandlers::handleEmergencyHotkey(const QUuid& lifecycleID)
{
    parts_.exits.handleEmergencyHotkey(lifecycleID);
}

void SessionServiceHandlers::handleSpaceChange(const QUuid& lifecycleID, const SpaceChangeContext& context)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale space-change callback for lifecycle=")))
        return;
    // A missing frontmost bundle identifier is printed as "nil".
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("Unexpected active Space change during VESK session — frontmost=%1, sinceActivation=%2")
                    .arg(context.frontmostBundleID.value_or(QStringLiteral("nil")))
                    .arg(context.changesSinceActivation));
    // The overlay's backing is prepared first, then allowed-app recovery is scheduled, both under
    // the same reason text spaceChangedUnexpectedly.
    services_.overlay->prepareBackingForAllowedAppActivation(QStringLiteral("spaceChangedUnexpectedly"));
    parts_.recovery.schedule(QStringLiteral("spaceChangedUnexpectedly"), std::nullopt, false);
}

void SessionServiceHandlers::handleAllowedWindowsOccluded(const QUuid& lifecycleID, const std::set<QString>& bundleIDs)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale occlusion callback for lifecycle=")))
        return;
    parts_.recovery.handleWindowsOccluded(bundleIDs);
}

void SessionServiceHandlers::handleAllowedWindowsTemporarilyMissing(const QUuid& lifecycleID)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale temporary-missing callback for lifecycle=")))
        return;
    parts_.recovery.handleWindowsTemporarilyMissing();
}

// Unlike the occluded and temporarily-missing reports, this one hands the lifecycle identifier on
// to the recovery along with the confirmation.
void SessionServiceHandlers::handleAllowedWindowsMissing(const QUuid& lifecycleID)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale missing-window callback for lifecycle=")))
        return;
    parts_.recovery.confirmMissingWindows(lifecycleID);
}

// The lifecycle is checked directly instead of through rejectStale, so a stale report here is
// dropped without any log line.
void SessionServiceHandlers::forwardPassthroughRects(const QUuid& lifecycleID, const std::vector<Rect>& rects)
{
    if (!state_.isCurrentLifecycle(lifecycleID))
        return;
    services_.mouseBlocker->setVisiblePassthroughRects(rects);
}

void SessionServiceHandlers::handleAllowedWindowMotion(const QUuid& lifecycleID,
                                                       const std::vector<OverlayWindowMotionEvent>& events)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale allowed-window motion callback for lifecycle=")))
        return;
    // The allowlist is copied once for the whole batch; events for apps outside it are skipped,
    // and a screen is looked up only when the event has a pointer point, e.g. an event without one
    // reaches syncUserDrag with neither point nor screen.
    const std::set<QString> allowlist = state_.currentAllowlist();
    for (const OverlayWindowMotionEvent& event : events) {
        if (!allowlist.contains(event.bundleID))
            continue;
        std::optional<StageVeskScreenID> pointerScreen;
        if (event.pointerCocoaPoint)
            pointerScreen = StageVeskScreenID::forPoint(*services_.screens, *event.pointerCocoaPoint);
        services_.stage->syncUserDrag(event.bundleID, event.pointerCocoaPoint, pointerScreen, event.currentRect);
    }
}

void SessionServiceHandlers::handleSeamDragHandoff(const QUuid& lifecycleID, const QString& bundleID, Point point)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale seam-drag handoff callback for lifecycle=")))
        return;
    // A handoff for an app that is not on the current allowlist is dropped without a log line.
    if (state_.currentAllowlist().contains(bundleID))
        services_.stage->handleSeamDragHandoff(bundleID, point);
}

void SessionServiceHandlers::handleAllowedWindowControlClick(const QUuid& lifecycleID, const QString& bundleID,
                                                             MouseBlockerControlAction action, Point clickPoint)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale window-control click callback for lifecycle=")))
        return;
    // Only apps on the current allowlist may have their window controls handled; any other app's
    // click is logged at debug level and ignored.
    if (!state_.currentAllowlist().contains(bundleID)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Ignoring window-control click for non-allowed app — bundleID=") + bundleID);
        return;
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Handling allowed window control action via Vesk — bundleID=%1, action=%2")
                    .arg(bundleID, toRaw(action)));
    const QString reason = QStringLiteral("allowedWindowControlClick");
    // Close and minimise suppress the overlay's passthrough for the app at once, before the stage
    // acts on the window; zoom only toggles through the stage and leaves passthrough as it is.
    switch (action) {
    case MouseBlockerControlAction::close:
        services_.overlay->suppressPassthroughImmediately(bundleID, reason);
        services_.stage->closeApp(bundleID, clickPoint, false);
        break;
    case MouseBlockerControlAction::minimize:
        // The window is parked in the stage queue instead of being minimised.
        services_.overlay->suppressPassthroughImmediately(bundleID, reason);
        services_.stage->moveToQueue(bundleID);
        break;
    case MouseBlockerControlAction::zoom:
        services_.stage->toggleZoom(bundleID);
        break;
    }
}

// Runs on every observed click with no lifecycle check; the clock's current time reaches the app
// monitor before the UI controller is given the click point.
void SessionServiceHandlers::handleClickObserved(Point clickPoint)
{
    services_.appMonitor->setLastUserClickAt(clock_.now());
    services_.uiController->handleGlobalClick(clickPoint);
}

void SessionServiceHandlers::handleDisallowedAppHidden(const QUuid& lifecycleID, const QString& bundleID)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale disallowed-app callback for lifecycle=")))
        return;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Disallowed app hidden during active session — bundleID=%1, scheduling "
                               "allowed-app recovery")
                    .arg(bundleID));
    // The reason carries the app, e.g. "disallowedAppHidden:" followed by the bundle identifier,
    // so recovery logs can tell which app triggered it.
    parts_.recovery.schedule(QStringLiteral("disallowedAppHidden:") + bundleID, std::nullopt, false);
}

void SessionServiceHandlers::handleAppLaunchNeedingDecision(const QUuid& lifecycleID, const QString& bundleID,
                                                            qint32 processID)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale app-launch-decision callback for lifecycle=")))
        return;
    // The launch prompt is shown only when the allowlist controller reports that it presented one;
    // the UI receives the session from hooks_, not this object.
    if (parts_.allowlist.presentPrompt(bundleID, processID))
        services_.uiController->showAppLaunchPrompt(hooks_.session);
}

void SessionServiceHandlers::handleAppFullyClosed(const QUuid& lifecycleID, const QString& bundleID)
{
    if (rejectStale(lifecycleID, VeskLogLevel::debug,
                    QStringLiteral("Ignoring stale app-fully-closed callback for lifecycle=")))
        return;
    // The controller's handling is wrapped in hooks_.changeAllowlist instead of being called
    // directly, so the change passes through the manager's hook.
    hooks_.changeAllowlist([&] { parts_.allowlist.handleAppFullyClosed(bundleID); });
}

} // namespace vesk
