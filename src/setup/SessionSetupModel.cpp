// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SessionSetupModel.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "enforcement/InputMonitoringProbe.h"
#include "platform/ApplicationActivity.h"
#include "platform/OpenConfiguration.h"
#include "platform/OwnApplicationControlling.h"
#include "platform/PermissionsProviding.h"
#include "platform/SystemInfoProviding.h"
#include "platform/Workspace.h"
#include "settings/VeskDefaultsStore.h"
#include "setup/SessionStarting.h"
#include "setup/WormveskStyleResolution.h"
#include "store/CurrentAllowlist.h"
#include "store/GoalRule.h"
#include "store/ModelContext.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The settings link that requestMissingPermissions opens when Accessibility is missing.
const QString accessibilitySettingsURL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

// The whole seconds from `since` to `now`, halves away from zero, never negative.
qint64 elapsedWholeSeconds(const std::optional<QDateTime>& since, const QDateTime& now)
{
    // With no start time recorded, for example before handleAppear ran, the elapsed time is 0.
    if (!since) {
        return 0;
    }
    const double seconds = static_cast<double>(since->msecsTo(now)) / 1000.0;
    // llround rounds halves away from zero, so 2.5 s gives 3. A clock that went back, such as −1.4
    // s, gives −1 and is clamped to 0.
    return std::max<qint64>(std::llround(seconds), 0);
}

} // namespace

SessionSetupModel::SessionSetupModel(const SessionSetupServices& services, QObject* parent)
    : QObject(parent)
    , services_(services)
    , animator_(services.scheduler, services.clock, services.reducedMotion)
    , soundService_(services.scheduler, services.audioPlayers)
{
    // Animator changes are forwarded as the model's own changed signal, so views redraw at each
    // animation step.
    connect(&animator_, &WormveskAnimator::changed, this, &SessionSetupModel::changed);
    // The sound setting is followed live as well as read on appear.
    connect(&services.settings, &VeskDefaultsStore::soundEnabledChanged, this,
            [this] { soundService_.setEnabled(services_.settings.soundEnabled()); });
    // Returning to the foreground re-checks both permissions and restarts the poll, since either
    // may have been granted in another application meanwhile.
    connect(&services.applicationActivity, &platform::ApplicationActivity::didBecomeActive, this, [this] {
        refreshInputMonitoringPermission(QStringLiteral("appBecameActive"));
        refreshAccessibilityPermission(QStringLiteral("appBecameActive"));
        startPermissionPoll();
    });
}

SessionSetupModel::~SessionSetupModel()
{
    // Pending delayed tasks are cancelled on destruction; their lambdas also check a QPointer
    // before touching the model.
    pendingGoalSave_.cancel();
    pendingPermissionRefresh_.cancel();
}

bool SessionSetupModel::isSessionActive() const
{
    return services_.sessions.isSessionActive();
}

std::vector<InstalledApp> SessionSetupModel::selectedApps() const
{
    // Keeps the order of installedApps_ rather than the set's sorted order. Selected identifiers
    // with no installed app are left out.
    std::vector<InstalledApp> selected;
    std::copy_if(installedApps_.begin(), installedApps_.end(), std::back_inserter(selected),
                 [this](const auto& app) { return selectedBundleIDs_.count(app.id) > 0; });
    return selected;
}

WormveskStyle SessionSetupModel::currentStyle() const
{
    // During a start, the style fixed in triggerAbsorption is used, so a change of setting or
    // appearance cannot switch the style mid-animation.
    return activeStyle_.value_or(resolvedStyle());
}

WormveskStyle SessionSetupModel::resolvedStyle() const
{
    return resolvedWormveskStyle(services_.settings.wormveskStyle(), services_.systemInfo.isDarkAppearance());
}

bool SessionSetupModel::isStartReady() const
{
    // A start needs at least one app, both permissions and an idle animator. triggerAbsorption
    // checks the same conditions one by one to log which one failed.
    return !selectedBundleIDs_.empty() && hasInputMonitoringPermission_ && hasAccessibilityPermission_
           && animator_.phase() == WormveskAnimator::Phase::idle;
}

// --- Changes from the views ---------------------------------------------------------------

void SessionSetupModel::setSelectedBundleIDs(const std::set<QString>& bundleIDs)
{
    // An equal set returns early: no save, no sound change and no signal.
    if (bundleIDs == selectedBundleIDs_) {
        return;
    }
    selectedBundleIDs_ = bundleIDs;
    persistSelection();
    // A non-empty selection starts the selection sound loop; clearing the last app fades it out.
    if (!selectedBundleIDs_.empty()) {
        soundService_.startSelectionLoop();
    } else {
        soundService_.fadeOutSelectionLoop();
    }
    emit changed();
}

void SessionSetupModel::setSessionDuration(qint64 seconds)
{
    sessionDuration_ = seconds;
    emit changed();
}

void SessionSetupModel::setSessionHardcore(bool hardcore)
{
    sessionHardcore_ = hardcore;
    emit changed();
}

void SessionSetupModel::setSessionGoalText(const QString& text)
{
    if (text == sessionGoalText_) {
        return;
    }
    // A longer text (a paste) is cut to the limit; only the cut text is saved.
    sessionGoalText_ = prefixOfUserCharacters(text, goalTextCharacterLimit);
    // The comparison above uses the uncut text, so pasting an over-long text whose cut equals the
    // current goal still schedules a save and emits.
    scheduleGoalDraftSave();
    emit changed();
}

void SessionSetupModel::setSearchText(const QString& text)
{
    searchText_ = text;
    emit changed();
}

void SessionSetupModel::setMetaPopoverShown(bool shown)
{
    isMetaPopoverShown_ = shown;
    emit changed();
}

void SessionSetupModel::setHistoryPresented(bool presented)
{
    isHistoryPresented_ = presented;
    emit changed();
}

void SessionSetupModel::setBugReportPresented(bool presented)
{
    isBugReportPresented_ = presented;
    emit changed();
}

bool SessionSetupModel::showsPermissionBanner() const
{
    // The banner stays hidden while the animation runs, whatever the permission state.
    return animator_.phase() == WormveskAnimator::Phase::idle
           && !(hasInputMonitoringPermission_ && hasAccessibilityPermission_);
}

void SessionSetupModel::addPickedApp(const InstalledApp& app)
{
    // At the limit, further picks are dropped without notice. Picking an app already selected
    // gives an equal set, which setSelectedBundleIDs ignores.
    if (selectedBundleIDs_.size() >= selectionLimit) {
        return;
    }
    std::set<QString> selection = selectedBundleIDs_;
    selection.insert(app.id);
    setSelectedBundleIDs(selection);
}

void SessionSetupModel::removeSelectedApp(const InstalledApp& app)
{
    // Removing an app that is not selected gives an equal set and changes nothing.
    std::set<QString> selection = selectedBundleIDs_;
    selection.erase(app.id);
    setSelectedBundleIDs(selection);
}

void SessionSetupModel::setIconFrames(const std::map<QString, QRectF>& frames)
{
    // The whole map is replaced, so identifiers missing from frames lose their entry.
    iconFrames_ = frames;
    emit changed();
}

void SessionSetupModel::reportLogoCenter(const std::optional<QPointF>& center)
{
    // A missing center keeps the last known one and emits nothing.
    if (center) {
        logoCenter_ = *center;
        emit changed();
    }
}

// --- Header, version row and analytics notice ---------------------------------------------------

void SessionSetupModel::historyButtonTapped()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("[SessionSetupView] history button tapped"));
    setHistoryPresented(true);
}

void SessionSetupModel::bugReportButtonTapped()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("[SessionSetupView] bug report button tapped"));
    setBugReportPresented(true);
}

void SessionSetupModel::settingsButtonTapped()
{
    // Both handlers are optional; when none is given, the tap does nothing.
    if (services_.openSettings) {
        services_.openSettings();
    }
}

void SessionSetupModel::versionButtonTapped()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("[SessionSetupView] version button tapped"));
    if (services_.checkForUpdates) {
        services_.checkForUpdates();
    }
}

void SessionSetupModel::openSettingsFromNotice()
{
    // The notice is marked shown before settings open, so it does not come back.
    services_.settings.setAnalyticsNoticeShown(true);
    settingsButtonTapped();
}

void SessionSetupModel::acknowledgeAnalyticsNotice()
{
    services_.settings.setAnalyticsNoticeShown(true);
}

// --- Lifecycle ------------------------------------------------------------------------------

void SessionSetupModel::handleAppear()
{
    // This time is the start of the setup duration later passed to startSession.
    setupAppearedAt_ = services_.clock.now();
    // Installed applications are discovered again on every appear.
    installedApps_ = InstalledApp::discoverAll(services_.files, services_.bundles);
    refreshInputMonitoringPermission(QStringLiteral("appear"));
    refreshAccessibilityPermission(QStringLiteral("appear"));
    startPermissionPoll();
    // reset returns the animator to idle, which the start check and the permission poll both
    // require.
    animator_.reset();
    soundService_.setEnabled(services_.settings.soundEnabled());
    activeStyle_.reset();
    // The allowlist is fetched only on the first appear. Later appears keep the in-memory
    // selection and goal, while duration and hardcore are reset to the stored defaults each time.
    if (!allowlist_) {
        allowlist_ = CurrentAllowlist::fetchOrCreate(services_.modelContext, services_.clock);
        const QStringList stored = allowlist_->appBundleIDs;
        selectedBundleIDs_ = std::set<QString>(stored.begin(), stored.end());
        sessionGoalText_ = allowlist_->goalText.value_or(QString());
    }
    sessionDuration_ = services_.settings.defaultDurationSeconds();
    sessionHardcore_ = services_.settings.defaultHardcoreOn();
    emit changed();
}

void SessionSetupModel::handleDisappear()
{
    // A goal typed within the last 0.4 s is saved now rather than lost.
    if (pendingGoalSave_.isPending()) {
        // Cancel comes before saving, so the delayed task cannot save the same text a second time.
        // pendingGoalText_ holds the text that task would have written.
        pendingGoalSave_.cancel();
        saveGoalDraft(pendingGoalText_);
    }
    cancelPendingPermissionRefresh();
    // While a session is active the sounds keep playing; handleActiveSessionShown fades them
    // instead.
    if (!isSessionActive()) {
        soundService_.stopAll();
    }
}

void SessionSetupModel::handleActiveSessionShown()
{
    soundService_.fadeOutAll();
}

// --- Persistence -----------------------------------------------------------------------------

void SessionSetupModel::persistSelection()
{
    // Before the first appear there is no allowlist, so the selection lives only in memory.
    if (!allowlist_) {
        return;
    }
    allowlist_->setApps(selectedBundleIDs_, services_.clock);
    const StoreResult<> saved = services_.modelContext.save();
    if (!saved) {
        // A failed save is only logged; the in-memory selection stays as set.
        logger_.log(VeskLogLevel::error, "[SessionSetupView] failed to save selection: " + saved.error().description);
    }
}

void SessionSetupModel::scheduleGoalDraftSave()
{
    // Each edit restarts the delay, so only text left unchanged for goalSaveDelaySeconds is saved.
    // The text is captured by value, so later edits do not alter what this task writes.
    pendingGoalSave_.cancel();
    pendingGoalText_ = sessionGoalText_;
    QPointer<SessionSetupModel> self(this);
    pendingGoalSave_ = services_.scheduler.asyncAfter(goalSaveDelaySeconds, [self, text = sessionGoalText_] {
        if (self) {
            // The QPointer is null if the model was destroyed before the delay ran out, and then
            // nothing is saved.
            self->saveGoalDraft(text);
        }
    });
}

void SessionSetupModel::saveGoalDraft(const QString& text)
{
    if (!allowlist_) {
        return;
    }
    allowlist_->setGoal(text, services_.clock);
    const StoreResult<> saved = services_.modelContext.save();
    if (!saved) {
        logger_.log(VeskLogLevel::error, "[SessionSetupView] failed to save goal draft: " + saved.error().description);
        return;
    }
    const std::optional<QString>& goal = allowlist_->goalText;
    // Logs whether a goal exists and its character count, never the text itself.
    logger_.log(VeskLogLevel::debug, "[SessionSetupView] goal draft saved — hasGoal=" + boolText(goal.has_value())
                                         + QStringLiteral(", count=%1").arg(goal ? userCharacterCount(*goal) : 0));
}

void SessionSetupModel::saveGoalDraftImmediately()
{
    // Cancelling first keeps a delayed save of older text from landing after this one.
    pendingGoalSave_.cancel();
    if (!allowlist_) {
        return;
    }
    allowlist_->setGoal(sessionGoalText_, services_.clock);
    const StoreResult<> saved = services_.modelContext.save();
    if (!saved) {
        logger_.log(VeskLogLevel::error,
                    "[SessionSetupView] failed to save goal draft immediately: " + saved.error().description);
        return;
    }
    logger_.log(VeskLogLevel::debug, "[SessionSetupView] goal draft saved immediately — hasGoal="
                                         + boolText(allowlist_->goalText.has_value()));
}

// --- Permissions -----------------------------------------------------------------------------

void SessionSetupModel::refreshInputMonitoringPermission(const QString& reason)
{
    // Access counts as granted if either the permissions service or the event-tap probe reports
    // it.
    const bool granted =
        services_.permissions.isInputMonitoringGranted() || isInputMonitoringGranted(services_.eventTaps);
    // The change flag compares with the previous value: a change logs at info level, an unchanged
    // refresh at debug.
    logPermissionRefresh(QStringLiteral("Input Monitoring"), reason, granted, granted != hasInputMonitoringPermission_);
    hasInputMonitoringPermission_ = granted;
    // Once both permissions are held, the pending poll round is dropped.
    if (granted && hasAccessibilityPermission_) {
        cancelPendingPermissionRefresh();
    }
    emit changed();
}

void SessionSetupModel::refreshAccessibilityPermission(const QString& reason)
{
    const bool granted = services_.permissions.isAccessibilityTrusted();
    logPermissionRefresh(QStringLiteral("Accessibility"), reason, granted, granted != hasAccessibilityPermission_);
    hasAccessibilityPermission_ = granted;
    if (granted && hasInputMonitoringPermission_) {
        cancelPendingPermissionRefresh();
    }
    emit changed();
}

void SessionSetupModel::logPermissionRefresh(const QString& name, const QString& reason, bool granted,
                                             bool changedValue)
{
    const QString text = "[SessionSetupView] " + name + " permission " + (changedValue ? "changed" : "refreshed")
                         + " — reason=" + reason + ", granted=" + boolText(granted) + ", " + permissionDiagnostics();
    logger_.log(changedValue ? VeskLogLevel::info : VeskLogLevel::debug, text);
}

QString SessionSetupModel::permissionDiagnostics() const
{
    const platform::OwnApplicationSpec& own = services_.ownApplication.ownApplication();
    // Missing fields print as placeholders, so the line always carries every key.
    return "bundleID=" + own.bundleIdentifier.value_or(QStringLiteral("nil"))
           + ", version=" + own.version.value_or(QStringLiteral("unknown")) + ", build="
           + own.build.value_or(QStringLiteral("unknown")) + ", bundleURL=" + services_.ownBundleURL.path();
}

void SessionSetupModel::startPermissionPoll()
{
    schedulePermissionPoll(permissionPollRounds, permissionPollIntervalSeconds);
}

void SessionSetupModel::schedulePermissionPoll(int remaining, double interval)
{
    // Polling stops once both permissions are held, while the animation runs, or when the rounds
    // run out. A chain started with N rounds checks at most N times.
    if (hasInputMonitoringPermission_ && hasAccessibilityPermission_) {
        return;
    }
    if (animator_.phase() != WormveskAnimator::Phase::idle || remaining < 1) {
        return;
    }
    // Any earlier pending round is cancelled, so only one chain runs. Each restart from appear,
    // activation or the banner begins a fresh count.
    pendingPermissionRefresh_.cancel();
    QPointer<SessionSetupModel> self(this);
    pendingPermissionRefresh_ = services_.scheduler.asyncAfter(interval, [self, remaining, interval] {
        if (!self) {
            return;
        }
        self->refreshInputMonitoringPermission(QStringLiteral("poll"));
        self->refreshAccessibilityPermission(QStringLiteral("poll"));
        if (self->hasInputMonitoringPermission_ && self->hasAccessibilityPermission_) {
            return;
        }
        // Schedules the next round with one fewer remaining and the same interval.
        self->schedulePermissionPoll(remaining - 1, interval);
    });
}

void SessionSetupModel::cancelPendingPermissionRefresh()
{
    pendingPermissionRefresh_.cancelAndClear();
}

void SessionSetupModel::requestMissingPermissions()
{
    logger_.log(VeskLogLevel::info,
                "[SessionSetupView] permission banner — requesting missing permissions + opening System Settings, "
                "inputMonitoring="
                    + boolText(hasInputMonitoringPermission_)
                    + ", accessibility=" + boolText(hasAccessibilityPermission_));
    // Only one permission is requested per tap, Accessibility first. Input Monitoring is requested
    // on a later tap, once Accessibility is held.
    if (!hasAccessibilityPermission_) {
        services_.permissions.promptForAccessibility();
        services_.workspace.openURL(QUrl(accessibilitySettingsURL));
    } else if (!hasInputMonitoringPermission_) {
        services_.permissions.requestInputMonitoring();
        openInputMonitoringSettings(services_.workspace);
    }
    // Re-checks at once and restarts the poll, so a grant made in settings is noticed without
    // another tap.
    refreshInputMonitoringPermission(QStringLiteral("permissionButton"));
    refreshAccessibilityPermission(QStringLiteral("permissionButton"));
    startPermissionPoll();
}

void SessionSetupModel::relaunchApp()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("[SessionSetupView] relaunch requested after permission change"));
    cancelPendingPermissionRefresh();
    platform::OpenConfiguration configuration;
    // Asks for a second process even though this one is running. The current process ends itself
    // only after the launch reports no error.
    configuration.createsNewApplicationInstance = true;
    QPointer<SessionSetupModel> self(this);
    // The scheduler is captured by reference because the model pointer may already be null when
    // the workspace answers.
    Scheduler& scheduler = services_.scheduler;
    services_.workspace.openApplication(services_.ownBundleURL, configuration,
                                        [self, &scheduler](std::shared_ptr<platform::RunningApplication>,
                                                           std::optional<QString> error) {
                                            // The workspace reports on its own thread; the answer is handled on the
                                            // main thread.
                                            scheduler.async([self, error] {
                                                if (!self) {
                                                    return;
                                                }
                                                if (error) {
                                                    self->logger_.log(VeskLogLevel::error,
                                                                      "[SessionSetupView] relaunch failed: " + *error);
                                                    return;
                                                }
                                                self->services_.ownApplication.requestOwnTermination();
                                            });
                                        });
}

// --- Start -------------------------------------------------------------------------------------

void SessionSetupModel::triggerAbsorption()
{
    // These checks mirror isStartReady, and each logs its own reason so an ignored start can be
    // traced.
    if (selectedBundleIDs_.empty()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("[SessionSetupView] triggerAbsorption ignored — no apps selected"));
        return;
    }
    if (!hasInputMonitoringPermission_) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("[SessionSetupView] triggerAbsorption ignored — Input Monitoring missing"));
        return;
    }
    if (!hasAccessibilityPermission_) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("[SessionSetupView] triggerAbsorption ignored — Accessibility missing"));
        return;
    }
    if (animator_.phase() != WormveskAnimator::Phase::idle) {
        logger_.log(VeskLogLevel::warning, "[SessionSetupView] triggerAbsorption ignored — animator not idle, phase="
                                               + toRaw(animator_.phase()));
        return;
    }
    // The style is fixed here for the whole animation; handleAppear clears it again.
    activeStyle_ = resolvedStyle();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("[SessionSetupView] triggerAbsorption — apps=%1 duration=%2 hardcore=%3 style=%4")
                    .arg(selectedBundleIDs_.size())
                    .arg(sessionDuration_)
                    .arg(boolText(sessionHardcore_), toRaw(*activeStyle_)));
    // The goal is saved before the animation starts, which also cancels any delayed save.
    saveGoalDraftImmediately();
    soundService_.playVeskStart();
    std::vector<QString> flying;
    // Flying identifiers follow selectedApps, so a selected identifier with no installed app does
    // not fly.
    for (const InstalledApp& app : selectedApps()) {
        flying.push_back(app.id);
    }
    // The session starts only when the animation reports completion, not here.
    animator_.start(flying, [this] { absorptionCompleted(); });
    emit changed();
}

void SessionSetupModel::absorptionCompleted()
{
    // Permission polling ends before control passes to the session.
    cancelPendingPermissionRefresh();
    std::map<QString, QUrl> applicationURLs;
    for (const InstalledApp& app : installedApps_) {
        if (selectedBundleIDs_.count(app.id) > 0) {
            applicationURLs.emplace(app.id, app.url); // an identifier found twice: the first
        }
    }
    // A setup completed 95.6 s after it appeared reports 96 seconds.
    const qint64 setupSeconds = elapsedWholeSeconds(setupAppearedAt_, services_.clock.now());
    // The full selected set is passed, including identifiers that have no entry in
    // applicationURLs.
    services_.sessions.startSession(sessionDuration_, selectedBundleIDs_, applicationURLs, goalRule(sessionGoalText_),
                                    sessionHardcore_, setupSeconds);
}

} // namespace vesk
