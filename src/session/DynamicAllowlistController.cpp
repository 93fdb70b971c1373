// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DynamicAllowlistController.h"

#include "core/TextFormat.h"

namespace vesk {

// Every collaborator is held by reference and must outlive the controller; promptChanged runs each
// time the pending prompt actually changes.
DynamicAllowlistController::DynamicAllowlistController(const SessionServices& services, SessionState& state,
                                                       const AllowedAppLookup& lookup, SessionRecords& records,
                                                       AllowedAppReveal& reveal, AllowedAppRecovery& recovery,
                                                       WindowMaterializationFlight& flight,
                                                       std::function<void()> promptChanged)
    : services_(services)
    , state_(state)
    , lookup_(lookup)
    , records_(records)
    , reveal_(reveal)
    , recovery_(recovery)
    , flight_(flight)
    , promptChanged_(std::move(promptChanged))
{
}

void DynamicAllowlistController::add(const QString& bundleID, const std::optional<QUrl>& applicationURL,
                                     std::optional<StageVeskScreenID> targetScreen)
{
    // Outside an active session, nothing changes.
    if (!state_.isSessionActive) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring addApp because no session is active — bundleID=") + bundleID);
        return;
    }
    // contains covers both original and added applications, so a repeated add is ignored.
    if (state_.dynamicAllowlist.contains(bundleID)) {
        logger_.log(VeskLogLevel::info, QStringLiteral("Ignoring addApp for already-allowed bundleID=") + bundleID);
        return;
    }
    // The application is recorded as added, its location is kept when given, and it joins the
    // persisted set.
    state_.dynamicAllowlist.insertDynamic(bundleID);
    if (applicationURL)
        state_.appURLsByBundleID[bundleID] = *applicationURL;
    state_.allPersistedAllowedBundleIDs.insert(bundleID);
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Added app to dynamic allowlist — bundleID=%1, targetScreenID=%2")
                    .arg(bundleID, targetScreen ? QString::number(targetScreen->rawValue) : QStringLiteral("none")));
    // The recovery pending from before the change is cancelled; a new one, scoped to this
    // application, is scheduled at the end.
    recovery_.cancel();
    // The services get the widened allowlist before it is persisted and before placement and
    // reveal begin.
    synchronize();
    records_.persistAllowlistUpdate();
    // Stage placement happens only when a target screen is given.
    if (targetScreen)
        services_.stage->requestStagePlacement(bundleID, *targetScreen);
    reveal_.start(bundleID);
    recovery_.schedule(QStringLiteral("dynamicAdd:") + bundleID, std::set<QString>{bundleID}, false);
}

// Example: with original {A} and added {B}, removing B needs A to have a visible window or be
// running. Removing A always fails, because A is not an added application.
bool DynamicAllowlistController::canRemove(const QString& bundleID) const
{
    if (!state_.dynamicAllowlist.dynamicBundleIDs().contains(bundleID))
        return false;
    std::set<QString> others = state_.currentAllowlist();
    // One entry or fewer means the application is the whole allowlist.
    if (others.size() <= 1)
        return false;
    others.erase(bundleID);
    if (others.empty())
        return false;
    // The visible-window check runs first; the running-application lookup is the fallback.
    if (!services_.allowedWindowDetector->detectAllowedWindows(others).visible.empty())
        return true;
    return !lookup_.runningAllowedBundleIDs(others).empty();
}

void DynamicAllowlistController::remove(const QString& bundleID)
{
    if (!state_.isSessionActive) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring removeApp because no session is active — bundleID=") + bundleID);
        return;
    }
    if (!canRemove(bundleID)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring removeApp because no other allowed app has visible windows "
                                   "or bundle is protected — bundleID=")
                        + bundleID);
        return;
    }
    // Removal can still be refused here; the error is logged and nothing else changes.
    if (!state_.dynamicAllowlist.remove(bundleID)) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Runtime removal precheck passed but allowlist state rejected removal — bundleID=")
                        + bundleID);
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Removed app from dynamic allowlist — bundleID=") + bundleID);
    // Reveal, materialization flight, missing-window confirmation and pending recovery for the
    // removed application all stop before the services are synchronized.
    reveal_.cancel(bundleID);
    flight_.cancel(bundleID);
    recovery_.cancelMissingWindowsConfirmation();
    recovery_.cancel();
    synchronize();
    records_.persistAllowlistUpdate();
    // The application is hidden after the services stop allowing it, then a recovery with no
    // particular set is scheduled.
    hideRemovedApp(bundleID);
    recovery_.schedule(QStringLiteral("dynamicRemove:") + bundleID, std::nullopt, false);
}

void DynamicAllowlistController::handleAppFullyClosed(const QString& bundleID)
{
    if (!state_.isRunning()) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Ignoring app fully closed callback outside active session — bundleID=") + bundleID);
        return;
    }
    const bool dynamic = state_.dynamicAllowlist.dynamicBundleIDs().contains(bundleID);
    // canRemove is evaluated only for added applications.
    const bool removing = dynamic && canRemove(bundleID);
    logger_.log(VeskLogLevel::info,
                QStringLiteral(
                    "[SessionManager] App fully closed via Vesk — bundleID=%1, dynamic=%2, removing=%3, terminating=%4")
                    .arg(bundleID, boolText(dynamic), boolText(removing), boolText(dynamic)));
    // An original application is only logged; it is neither removed nor quit.
    if (!dynamic)
        return;
    if (removing)
        remove(bundleID);
    else
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dynamic app fully closed but removal was refused — bundleID=") + bundleID);
    // Asked to quit even when it stays on the allowlist.
    terminateDeclinedApp(bundleID, std::nullopt);
}

bool DynamicAllowlistController::presentPrompt(const QString& bundleID, qint32 processID)
{
    // Without a running session, or for an already allowed application, the monitor's pending
    // decision is dropped and no prompt is shown.
    if (!state_.isRunning() || state_.dynamicAllowlist.contains(bundleID)) {
        services_.appMonitor->removePendingDecision(bundleID);
        return false;
    }
    // While a prompt is open, a second launch returns false and its pending decision stays with
    // the monitor.
    if (pendingPrompt_) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Skipping app-launch prompt — another prompt is open, bundleID=") + bundleID);
        return false;
    }
    // The display name falls back to the bundle ID.
    const QString name = services_.installedAppName(bundleID).value_or(bundleID);
    // A fresh UUID makes every prompt differ from the last, so promptChanged fires even for the
    // same application and process.
    setPendingPrompt(AppLaunchPrompt{QUuid::createUuid(), bundleID, name, processID});
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Presenting app-launch prompt — bundleID=%1, name=%2").arg(bundleID, name));
    return true;
}

void DynamicAllowlistController::confirmPrompt(bool allow)
{
    if (!pendingPrompt_) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Ignoring confirmAppLaunchPrompt — no pending prompt"));
        return;
    }
    // A copy is taken first, because setPendingPrompt resets the optional.
    const AppLaunchPrompt prompt = *pendingPrompt_;
    setPendingPrompt(std::nullopt);
    services_.appMonitor->removePendingDecision(prompt.bundleID);
    services_.uiController->dismissAppLaunchPrompt();
    if (allow) {
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("App-launch prompt confirmed — adding to Vesk, bundleID=") + prompt.bundleID);
        // The allowed application is placed on the session's anchor screen when there is one; no
        // application location is known here.
        add(prompt.bundleID, std::nullopt, state_.sessionAnchorScreenID);
    } else {
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("App-launch prompt declined — terminating launched app, bundleID=")
                        + prompt.bundleID);
        // Declining quits the launched process by its ID.
        terminateDeclinedApp(prompt.bundleID, prompt.processID);
    }
}

void DynamicAllowlistController::clearPrompt()
{
    setPendingPrompt(std::nullopt);
}

void DynamicAllowlistController::setPendingPrompt(std::optional<AppLaunchPrompt> prompt)
{
    // Setting the same value, including clearing an empty prompt, does not call promptChanged.
    if (pendingPrompt_ == prompt)
        return;
    pendingPrompt_ = std::move(prompt);
    promptChanged_();
}

void DynamicAllowlistController::synchronize()
{
    // The full allowlist, original plus added, is pushed to every enforcing service in turn.
    const std::set<QString> total = state_.currentAllowlist();
    services_.overlay->updateAllowlist(total);
    services_.mouseBlocker->updateAllowlist(total);
    services_.appMonitor->updateAllowlist(total);
    services_.spaceBlocker->updateAllowlist(total);
    services_.spaceTransitionProbe->updateAllowedBundleIDs(total);
    // The stage also gets display names for the allowlist.
    services_.stage->updateAllowlist(total, lookup_.displayNames(total));
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Synchronized allowlist across services — original=%1, dynamic=%2, total=%3")
                    .arg(state_.dynamicAllowlist.originalBundleIDs().size())
                    .arg(state_.dynamicAllowlist.dynamicBundleIDs().size())
                    .arg(total.size()));
}

void DynamicAllowlistController::hideRemovedApp(const QString& bundleID)
{
    // An application that is not running has nothing to hide.
    const auto app = lookup_.runningApplication(bundleID);
    if (!app) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("No running app to hide after dynamic removal — bundleID=") + bundleID);
        return;
    }
    const bool success = app->hide();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Hid dynamically removed app: %1 — success=%2").arg(bundleID, boolText(success)));
}

void DynamicAllowlistController::terminateDeclinedApp(const QString& bundleID, std::optional<qint32> processID)
{
    // With a process ID, that exact process is looked up; otherwise the lookup is by bundle ID
    // alone.
    const auto app =
        processID ? lookup_.runningApplication(bundleID, *processID) : lookup_.runningApplication(bundleID);
    if (!app) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("No running app to terminate after declined prompt — bundleID=") + bundleID);
        return;
    }
    const bool success = app->terminate();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Terminated declined app: %1 — success=%2").arg(bundleID, boolText(success)));
}

} // namespace vesk
