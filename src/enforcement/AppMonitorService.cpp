// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/AppMonitorService.h"

#include "core/Clock.h"
#include "core/TextFormat.h"
#include "platform/RunningApplication.h"

namespace vesk {

namespace {

// Event names for hideApp; handleLaunchOrActivation compares with launchEvent, so only a launch
// can lead to a decision prompt.
const QString launchEvent = QStringLiteral("launch");
const QString activateEvent = QStringLiteral("activate");

} // namespace

AppMonitorService::AppMonitorService(Scheduler& scheduler, Clock& clock, platform::Workspace& workspace,
                                     QString veskBundleID)
    : scheduler_(scheduler)
    , clock_(clock)
    , workspace_(workspace)
    , veskBundleID_(std::move(veskBundleID))
{
}

AppMonitorService::~AppMonitorService()
{
    // Deactivating removes the workspace observers and the timer, whose callbacks capture this.
    deactivate();
}

void AppMonitorService::activate(const std::set<QString>& allowedBundleIDs)
{
    allowedBundleIDs_ = allowedBundleIDs;
    isActive_ = true;
    // The snapshot is taken anew at each activation and leaves out applications without a bundle
    // identifier; handleLaunchOrActivation uses it to tell relaunches from new launches.
    bundleIDsRunningAtActivation_.clear();
    for (const auto& application : workspace_.runningApplications()) {
        if (const auto bundleID = application->bundleIdentifier())
            bundleIDsRunningAtActivation_.insert(*bundleID);
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("AppMonitor activated — %1 apps allowed, runningAtActivation=%2")
                                        .arg(allowedBundleIDs_.size())
                                        .arg(bundleIDsRunningAtActivation_.size()));

    // Drops observers left from an earlier activate, so activating twice leaves one pair of
    // observers, not two.
    removeObservers();
    // The tokens are removed by deactivate(), which the destructor runs, so
    // the handlers never outlive the service.
    launchObserver_ = workspace_.addObserver(platform::WorkspaceNotification::didLaunchApplication,
                                             [this](const auto& application) { hideApp(application, launchEvent); });
    activateObserver_ =
        workspace_.addObserver(platform::WorkspaceNotification::didActivateApplication,
                               [this](const auto& application) { hideApp(application, activateEvent); });

    // This first sweep does not set lastFullSweepAt_, so it does not throttle the next request.
    hideDisallowedApps(QStringLiteral("activation"));
    // Replaces, and so stops, a timer left from an earlier activation.
    startPeriodicEnforcement();
}

void AppMonitorService::updateAllowlist(const std::set<QString>& allowedBundleIDs)
{
    allowedBundleIDs_ = allowedBundleIDs;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("AppMonitor allowlist updated — %1 apps allowed").arg(allowedBundleIDs_.size()));
    // While inactive the list is only stored, and the next activate overwrites it with its own.
    if (isActive_)
        hideDisallowedApps(QStringLiteral("allowlistUpdate"));
}

void AppMonitorService::deactivate()
{
    removeObservers();
    enforcementTimer_.reset();
    isActive_ = false;
    allowedBundleIDs_.clear();
    // Both handlers are cleared, so a caller must set them again before they are needed after a
    // later activate.
    disallowedAppHiddenHandler_ = {};
    appLaunchNeedingDecisionHandler_ = {};
    pendingDecisionBundleIDs_.clear();
    bundleIDsRunningAtActivation_.clear();
    lastUserClickAt_.reset();
    lastFullSweepAt_.reset();
    failedHideBundleIDs_.clear();
    logger_.log(VeskLogLevel::info, QStringLiteral("AppMonitor deactivated"));
}

void AppMonitorService::enforceAllowlist(const QString& reason)
{
    if (!isActive_) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Ignoring enforceAllowlist while inactive — reason=") + reason);
        return;
    }
    const QDateTime now = clock_.now();
    // Throttled requests are dropped, not postponed; lastFullSweepAt_ always holds a value here,
    // since the policy allows any sweep when it is empty.
    if (!policy_.allowsFullSweep(reason, lastFullSweepAt_, now)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("enforceAllowlist skipped — throttled, reason=%1, msSinceLast=%2")
                        .arg(reason, QString::number(lastFullSweepAt_->msecsTo(now))));
        return;
    }
    // Set only when a sweep runs: a sweep at 0 s makes a request at 0.5 s skip and one at 0.9 s
    // run.
    lastFullSweepAt_ = now;
    logger_.log(VeskLogLevel::info, QStringLiteral("Enforcing AppMonitor allowlist — reason=") + reason);
    hideDisallowedApps(reason);
}

void AppMonitorService::setDisallowedAppHiddenHandler(BundleHandler handler)
{
    disallowedAppHiddenHandler_ = std::move(handler);
}

void AppMonitorService::setAppLaunchNeedingDecisionHandler(LaunchHandler handler)
{
    appLaunchNeedingDecisionHandler_ = std::move(handler);
}

void AppMonitorService::setLastUserClickAt(std::optional<QDateTime> date)
{
    lastUserClickAt_ = std::move(date);
}

void AppMonitorService::removePendingDecision(const QString& bundleID)
{
    pendingDecisionBundleIDs_.erase(bundleID);
}

void AppMonitorService::hideDisallowedApps(const QString& reason)
{
    int hiddenCount = 0;
    for (const auto& application : workspace_.runningApplications()) {
        const auto bundleID = application->bundleIdentifier();
        // Skipped: no bundle identifier, a prohibited activation policy, the app's own bundle
        // identifier, and allowed bundles.
        if (!bundleID || application->activationPolicy() == platform::ActivationPolicy::prohibited
            || *bundleID == veskBundleID_ || allowedBundleIDs_.contains(*bundleID))
            continue;
        const bool success = application->hide();
        // Counts attempts, failed hides included, so the summary can exceed what was really
        // hidden.
        ++hiddenCount;
        // A success clears the bundle from failedHideBundleIDs_; a failure is logged only when
        // insert adds it, so an app that keeps refusing is logged once until a hide succeeds or
        // the monitor deactivates, while successes are logged every time.
        if (success)
            failedHideBundleIDs_.erase(*bundleID);
        else if (!failedHideBundleIDs_.insert(*bundleID).second)
            continue; // said when it first failed
        logger_.log(VeskLogLevel::debug, QStringLiteral("Hiding running app: %1, policy=%2, reason=%3, success=%4")
                                             .arg(*bundleID, QString::number(int(application->activationPolicy())),
                                                  reason, boolText(success)));
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Hidden %1 disallowed apps — reason=%2").arg(QString::number(hiddenCount), reason));
}

void AppMonitorService::hideApp(const std::shared_ptr<platform::RunningApplication>& application, const QString& event)
{
    // A null application or one without a bundle identifier is ignored without logging.
    const auto bundleID = application ? application->bundleIdentifier() : std::nullopt;
    if (!bundleID)
        return;
    // Unlike the sweep, no activation-policy check is made here and failedHideBundleIDs_ is
    // neither read nor changed.
    if (*bundleID == veskBundleID_ || allowedBundleIDs_.contains(*bundleID)) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("App %1: %2 — allowed").arg(event, *bundleID));
        return;
    }
    const bool success = application->hide();
    logger_.log(VeskLogLevel::info, QStringLiteral("App %1: %2 — NOT allowed, hiding, success=%3")
                                        .arg(event, *bundleID, boolText(success)));
    // Copies: a callback may switch the monitor off and clear them.
    if (const BundleHandler handler = disallowedAppHiddenHandler_)
        handler(*bundleID);
    // Runs after the hidden handler even when hide failed; if that handler deactivated the
    // monitor, the decision handler is empty by now and this returns early.
    handleLaunchOrActivation(*application, *bundleID, event);
}

void AppMonitorService::handleLaunchOrActivation(const platform::RunningApplication& application,
                                                 const QString& bundleID, const QString& event)
{
    // Pending entries stay until removePendingDecision or deactivate, so a bundle gets at most one
    // prompt until then.
    if (application.activationPolicy() != platform::ActivationPolicy::regular || !appLaunchNeedingDecisionHandler_
        || pendingDecisionBundleIDs_.contains(bundleID))
        return;
    if (event != launchEvent) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Launch decision not needed — bundleID=%1, event=%2, pid=%3: the process ran before")
                        .arg(bundleID, event, QString::number(application.processIdentifier())));
        return;
    }
    const QDateTime now = clock_.now();
    // -1 when no click was recorded; recentClick then stays false through the lastUserClickAt_
    // check, not through the -1.
    const qint64 sinceClick = millisecondsSinceLastClick(now);
    const bool ranAtActivation = bundleIDsRunningAtActivation_.contains(bundleID);
    // The window in seconds becomes whole milliseconds before the comparison.
    const bool recentClick = lastUserClickAt_ && sinceClick <= qint64(recentClickWindow * 1000);
    // A bundle that ran at activation is prompted again only shortly after a user click; one first
    // launched later is always prompted.
    if (ranAtActivation && !recentClick) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Launch decision suppressed — bundleID=%1, "
                                   "reason=ranAtActivation+noRecentClick, runningAtActivation=true, "
                                   "msSinceLastClick=%2")
                        .arg(bundleID, QString::number(sinceClick)));
        return;
    }
    // Marked pending before the handler runs, so a launch notification for the same bundle during
    // the prompt finds it pending and is not prompted again.
    pendingDecisionBundleIDs_.insert(bundleID);
    logger_.log(VeskLogLevel::info, QStringLiteral("App needs Vesk decision — bundleID=%1, event=%2, "
                                                   "runningAtActivation=%3, msSinceLastClick=%4, prompting user")
                                        .arg(bundleID, event, boolText(ranAtActivation), QString::number(sinceClick)));
    // Copied for the same reason as the hidden handler: the call may deactivate the monitor and
    // clear the member.
    const LaunchHandler handler = appLaunchNeedingDecisionHandler_;
    handler(bundleID, application.processIdentifier());
}

void AppMonitorService::startPeriodicEnforcement()
{
    // Uses the throttle-exempt reason, so every tick sweeps and sets lastFullSweepAt_, which then
    // throttles other requests for 0.8 s.
    enforcementTimer_ = std::make_unique<MainQueueTimer>(scheduler_, periodicEnforcementInterval, [this] {
        enforceAllowlist(AppMonitorPolicy::throttleExemptReason);
    });
    enforcementTimer_->start();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Started AppMonitor periodic enforcement"));
}

void AppMonitorService::removeObservers()
{
    // Each token is removed only when set and then reset, so repeated calls or a call before
    // activate do nothing.
    for (auto* token : {&launchObserver_, &activateObserver_}) {
        if (*token)
            workspace_.removeObserver(**token);
        token->reset();
    }
}

qint64 AppMonitorService::millisecondsSinceLastClick(const QDateTime& now) const
{
    // A click time later than now also gives a negative value, so callers check lastUserClickAt_
    // rather than the sign.
    return lastUserClickAt_ ? lastUserClickAt_->msecsTo(now) : -1;
}

} // namespace vesk
