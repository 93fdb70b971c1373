// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionExits.h"

#include "core/TextFormat.h"
#include "overlay/OverlayLogText.h"
#include "overlay/WindowClassification.h"
#include "session/ClockText.h"

#include <QPointer>
#include <QStringList>

namespace vesk {

namespace {

// "[com.a:[12, 13], com.b:[14]]", entries sorted.
QString processIdentifierListText(const std::map<QString, std::set<qint32>>& pids)
{
    // Builds one entry per map key with its process numbers in ascending order, because the
    // std::set keeps them ordered. The finished entries are then sorted as whole strings, so the
    // output order does not depend on how the map was filled.
    QStringList entries;
    for (const auto& [bundleID, ids] : pids) {
        QStringList numbers;
        for (qint32 pid : ids)
            numbers << QString::number(pid);
        entries << bundleID + QStringLiteral(":[") + numbers.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    entries.sort();
    return QStringLiteral("[") + entries.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// Describes one process that is still running for verifyQuit's warning. A process without a bundle
// identifier is printed as "nil".
QString runningApplicationText(const RunningApplicationControlling& app)
{
    return QStringLiteral("bundleID=%1, pid=%2, policy=%3, hidden=%4, terminated=%5")
        .arg(app.bundleIdentifier().value_or(QStringLiteral("nil")))
        .arg(app.processIdentifier())
        .arg(toRaw(app.activationPolicy()), boolText(app.isHidden()), boolText(app.isTerminated()));
}

} // namespace

// Holds references to the services, state and scheduler, so all three must outlive this object.
// State is only read here; every change of session state goes back to the manager through the
// hooks.
SessionExits::SessionExits(const SessionServices& services, const SessionState& state, Scheduler& scheduler,
                           Hooks hooks)
    : services_(services)
    , state_(state)
    , scheduler_(scheduler)
    , hooks_(std::move(hooks))
{
}

// Emits remainingSecondsChanged only on a real change. Setting 0 while it is already 0 sends
// nothing.
void SessionExits::setRemainingSeconds(int seconds)
{
    if (remainingSeconds_ == seconds)
        return;
    remainingSeconds_ = seconds;
    hooks_.remainingSecondsChanged();
}

// The handler captures the lifecycle ID so that handleTick can drop ticks of an earlier session.
// It holds a QPointer, checked only once the call has reached the main queue, because the object
// may be destroyed between the tick and its delivery. It also captures the scheduler by reference.
// Assigning timer_ releases any handle held before.
void SessionExits::startCountdown(const QUuid& lifecycleID)
{
    const QPointer<SessionExits> self(this);
    // The handler runs on the timer's queue and only hops to the main queue.
    timer_ = services_.timerFactory->makeTimer(1.0, [self, lifecycleID, &scheduler = scheduler_] {
        scheduler.async([self, lifecycleID] {
            if (self)
                self->handleTick(lifecycleID);
        });
    });
    logger_.log(VeskLogLevel::debug, QStringLiteral("Session timer started — %1s remaining").arg(remainingSeconds_));
}

// stopSession clears activeLifecycleID before anything else, so a tick queued just before a stop
// fails this check and changes nothing.
void SessionExits::handleTick(const QUuid& lifecycleID)
{
    if (!state_.isCurrentLifecycle(lifecycleID) || !state_.isSessionActive) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Ignoring timer tick for stale lifecycle=") + uuidText(lifecycleID));
        return;
    }
    // With 3 seconds left, three ticks step the count to 2, 1 and 0. The third tick asks the
    // manager to stop with timerExpired and leaves the apps open.
    setRemainingSeconds(remainingSeconds_ - 1);
    if (remainingSeconds_ > 0)
        return;
    logger_.log(VeskLogLevel::info, QStringLiteral("Session timer expired"));
    hooks_.stop(SessionStopReason::timerExpired, SessionExitAppDisposition::leaveOpen);
}

// Cancels through the handle before dropping it. With no timer, it only resets and logs.
void SessionExits::stopCountdown()
{
    if (timer_)
        timer_->cancel();
    timer_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Session timer stopped"));
}

// Duration 0 counts as open-ended only while a session is starting or active. After
// resetSessionState the duration is also 0, but this returns false because the session flags are
// off.
bool SessionExits::isOpenEndedSession() const
{
    return state_.sessionDurationSeconds == 0 && (state_.isSessionActive || state_.isStartingSession);
}

// An open-ended session shows the time elapsed since the recorded start, or zero when no start
// time is stored. A timed session formats the countdown value that the ticks lower.
QString SessionExits::remainingTimeText(const QDateTime& now) const
{
    if (isOpenEndedSession())
        return state_.sessionStartedAt ? clockText(*state_.sessionStartedAt, now) : hoursMinutesSecondsText(0);
    return minutesSecondsText(remainingSeconds_);
}

// Decides nothing but the log line. A request is refused when no session is running or when the
// session is hardcore; otherwise the confirmation is logged as shown.
void SessionExits::requestManualExitConfirmation()
{
    if (!state_.isRunning()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "Ignoring manual stop confirmation request because no active session is available — ")
                        + hooks_.diagnostics());
        return;
    }
    if (state_.isHardcoreSession) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring manual stop confirmation request — hardcore session "
                                   "(only timer/restart end the session)"));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD manual exit confirmation shown — ") + hooks_.diagnostics());
}

// There is no running check here, unlike the request step. stopSession itself ignores the call
// when no session is active or starting.
void SessionExits::confirmManualExit(SessionExitAppDisposition disposition)
{
    if (state_.isHardcoreSession) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "Ignoring manual stop confirmation — hardcore session (only timer/restart end the session)"));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD manual exit confirmed — appDisposition=%1, %2")
                                        .arg(toRaw(disposition), hooks_.diagnostics()));
    hooks_.stop(SessionStopReason::manualStop, disposition);
}

// Checks only that a session is running, never the hardcore flag. Apps are always left open.
void SessionExits::debugForceStop()
{
    if (!state_.isRunning()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring debug force stop — no active session — ") + hooks_.diagnostics());
        return;
    }
    logger_.log(VeskLogLevel::warning, QStringLiteral("DEBUG force stop invoked — bypassing hardcore guard, hardcore=")
                                           + boolText(state_.isHardcoreSession));
    hooks_.stop(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
}

// Matches the lifecycle first, so a hotkey callback registered for an earlier session does
// nothing. The hardcore refusal comes second.
void SessionExits::handleEmergencyHotkey(const QUuid& lifecycleID)
{
    if (!state_.isCurrentLifecycle(lifecycleID)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring stale emergency hotkey callback for lifecycle=") + uuidText(lifecycleID));
        return;
    }
    if (state_.isHardcoreSession) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Emergency hotkey trigger IGNORED — hardcore session (only "
                                                          "timer/restart end the session)"));
        return;
    }
    hooks_.stop(SessionStopReason::emergencyExit, SessionExitAppDisposition::leaveOpen);
}

// An empty allowlist returns before any application is enumerated, and no verification is
// scheduled.
void SessionExits::quitAllowedApps(const std::set<QString>& allowlist, const std::set<QString>& veskStarted,
                                   const std::set<QString>& initiallyRunning)
{
    if (allowlist.empty()) {
        logger_.log(VeskLogLevel::info, QStringLiteral("No allowed VESK apps to terminate"));
        return;
    }
    std::vector<std::shared_ptr<RunningApplicationControlling>> candidates;
    // A candidate needs a bundle identifier, must be on the allowlist and must not already be
    // terminated.
    for (const auto& app : services_.workspace->runningApplications()) {
        const auto bundleID = app->bundleIdentifier();
        // The Finder is never asked to quit.
        if (bundleID && allowlist.contains(*bundleID) && *bundleID != kFinderBundleID && !app->isTerminated())
            candidates.push_back(app);
    }
    // Nothing was asked to quit, so no later check is scheduled either.
    if (candidates.empty()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("No running allowed VESK apps found for explicit termination — allowed=")
                        + sortedArrayText(allowlist));
        return;
    }
    QStringList candidateIDs;
    for (const auto& app : candidates)
        candidateIDs << *app->bundleIdentifier();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Explicit VESK app termination requested — allowed=%1, veskStarted=%2, "
                               "initiallyRunning=%3, candidates=%4")
                    .arg(sortedArrayText(allowlist), sortedArrayText(veskStarted), sortedArrayText(initiallyRunning),
                         arrayText(candidateIDs)));

    // Collects process numbers per bundle, so several processes of one application share a set.
    // verifyQuit can then match exact processes.
    std::map<QString, std::set<qint32>> requestedPIDs;
    int returnedTrue = 0;
    for (const auto& app : candidates) {
        const QString bundleID = *app->bundleIdentifier();
        const bool success = app->terminate();
        // The process is recorded whether terminate() returned true or false, so a refused request
        // is still checked 1.5 s later.
        requestedPIDs[bundleID].insert(app->processIdentifier());
        if (success)
            ++returnedTrue;
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Requested allowed VESK app termination — bundleID=%1, pid=%2, veskStarted=%3, "
                                   "initiallyRunning=%4, success=%5")
                        .arg(bundleID)
                        .arg(app->processIdentifier())
                        .arg(boolText(veskStarted.contains(bundleID)), boolText(initiallyRunning.contains(bundleID)),
                             boolText(success)));
    }
    QStringList requestedIDs;
    for (const auto& [bundleID, pids] : requestedPIDs)
        requestedIDs << bundleID;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Allowed VESK app termination requests completed — requestedBundleIDs=%1, "
                               "candidateProcesses=%2, terminateReturnedTrue=%3")
                    .arg(arrayText(requestedIDs))
                    .arg(candidates.size())
                    .arg(returnedTrue));
    scheduleQuitVerification(requestedPIDs);
}

void SessionExits::cancelQuitVerification()
{
    pendingQuitVerification_.cancelAndClear();
}

// Cancels any earlier check first, so at most one verification is pending. The process map is
// captured by copy, so the caller's map may go away.
void SessionExits::scheduleQuitVerification(const std::map<QString, std::set<qint32>>& requestedPIDs)
{
    cancelQuitVerification();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Scheduled allowed VESK app termination verification — delay=1.5s, "
                                                    "requestedPIDs=")
                                         + processIdentifierListText(requestedPIDs));
    const QPointer<SessionExits> self(this);
    pendingQuitVerification_ = scheduler_.asyncAfter(1.5, [self, requestedPIDs] {
        if (self)
            self->verifyQuit(requestedPIDs);
    });
}

// Clears the stored work item first because it has just run. Matching uses bundle and process
// number together, so a relaunch of the same application under a new process number is not
// reported. Both outcomes are logged at warning level.
void SessionExits::verifyQuit(const std::map<QString, std::set<qint32>>& requestedPIDs)
{
    pendingQuitVerification_ = WorkItem();
    QStringList stillRunning;
    for (const auto& app : services_.workspace->runningApplications()) {
        const auto bundleID = app->bundleIdentifier();
        if (!bundleID || app->isTerminated())
            continue;
        const auto it = requestedPIDs.find(*bundleID);
        if (it != requestedPIDs.end() && it->second.contains(app->processIdentifier()))
            stillRunning << runningApplicationText(*app);
    }
    if (!stillRunning.isEmpty())
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "Allowed VESK app termination incomplete after graceful quit delay — stillRunning=[%1]")
                        .arg(stillRunning.join(QStringLiteral("; "))));
    else
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Allowed VESK app termination verified — no matching processes still running, "
                                   "requestedPIDs=")
                        + processIdentifierListText(requestedPIDs));
}

} // namespace vesk
