// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionStartSequence.h"

#include "analytics/AnalyticsDurationBucket.h"
#include "analytics/MonitorCountBucket.h"
#include "analytics/SetupDurationBucket.h"
#include "core/Geometry.h"
#include "core/TextFormat.h"
#include "panels/SessionControlling.h"
#include "session/AllowedAppLauncher.h"
#include "session/AllowedAppLookup.h"
#include "session/SessionServiceHandlers.h"
#include "stage/StageVeskScreenID.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {

// Formats one screen for the log as its identifier in brackets, its name, then frame, visible
// frame and scale; the scale keeps one decimal place, e.g. a scale of 2 prints as 2.0.
QString screenDescription(const platform::ScreenInfo& screen)
{
    return QStringLiteral("[%1]%2{frame=%3,visible=%4,scale=%5}")
        .arg(StageVeskScreenID::of(screen).rawValue)
        .arg(screen.name, toString(rectFromQRectF(screen.frame)), toString(rectFromQRectF(screen.visibleFrame)),
             QString::number(screen.scale, 'f', 1));
}

} // namespace

// Holds only references, so every argument must outlive the sequence; state is written to through
// sessionAnchorScreenID.
SessionStartSequence::SessionStartSequence(const SessionServices& services, SessionState& state,
                                           const AllowedAppLookup& lookup, AllowedAppLauncher& launcher,
                                           SessionServiceHandlers& handlers, SessionControlling& session)
    : services_(services)
    , state_(state)
    , lookup_(lookup)
    , launcher_(launcher)
    , handlers_(handlers)
    , session_(session)
{
}

// Picks the anchor screen by falling back in order: the main window's screen, then the screen
// under the pointer, then the main screen; source records which step supplied it, for the log
// line.
void SessionStartSequence::captureAnchorScreen()
{
    std::optional<StageVeskScreenID> screen = services_.mainWindowScreenID();
    QString source = QStringLiteral("mainWindow");
    if (!screen) {
        screen = StageVeskScreenID::forPoint(*services_.screens, services_.mouseLocation());
        source = QStringLiteral("pointer");
    }
    if (!screen) {
        screen = StageVeskScreenID::mainScreenID(*services_.screens);
        source = QStringLiteral("fallback");
    }
    state_.sessionAnchorScreenID = *screen;
    logger_.log(VeskLogLevel::info, QStringLiteral("Session anchor screen captured — screenID=%1, source=%2")
                                        .arg(state_.sessionAnchorScreenID.rawValue)
                                        .arg(source));
}

// Duration, setup time and screen count are bucketed before tracking; the screen count is widened
// to qint64 for its bucket, and a stage with no default-screen phase is reported as freestyle.
void SessionStartSequence::trackStarted(int durationSeconds, int allowedCount, bool hardcore, int setupSeconds,
                                        bool hasGoal)
{
    const auto screenCount = services_.screens->screens().size();
    const auto stagePhase = services_.stage->defaultScreenPhase();
    services_.analytics->track(AnalyticsEvent::SessionStarted{
        analyticsDurationBucket(durationSeconds),
        allowedCount,
        hardcore,
        setupDurationBucket(setupSeconds),
        monitorCountBucket(static_cast<qint64>(screenCount)),
        toRaw(stagePhase.value_or(StageVeskPhase::freestyle)),
        hasGoal,
    });
}

// The hotkey handler is armed first, then thumbnail suppression and the space and desktop guards,
// then the main window is hidden and the allowlist launched; the overlay's start handlers go in
// before the wait begins.
void SessionStartSequence::activateServices(const QUuid& lifecycleID, const std::set<QString>& allowedBundleIDs,
                                            const std::map<QString, QUrl>& appURLs, bool hardcore,
                                            std::function<void()> onAllowedWindows)
{
    services_.emergencyHotkey->activate(handlers_.emergencyHotkeyHandler(lifecycleID));
    services_.screenshotThumbnailSuppression->activate();
    services_.spaceBlocker->activate(allowedBundleIDs, hardcore);
    services_.spaceTransitionProbe->activate(allowedBundleIDs);
    services_.spaceMonitor->activate(handlers_.spaceChangeHandler(lifecycleID));
    services_.desktopIsolation->activate();
    services_.uiController->hideMainWindow();
    launcher_.launchInitialAllowlist(allowedBundleIDs, appURLs);
    handlers_.installStartHandlers(lifecycleID);

    // The wait is given state_.currentAllowlist(), not the allowedBundleIDs argument, so it uses
    // the allowlist as state holds it at this point; onAllowedWindows is moved to the waiter.
    services_.allowedWindowWaiter->waitForAllowedWindows(state_.currentAllowlist(), std::move(onAllowedWindows));
}

// The overlay is activated and its backing prepared before its completion handlers are installed,
// and those handlers, including the mouse blocker's click handlers, are set before the mouse
// blocker is activated.
void SessionStartSequence::completeServices(const QUuid& lifecycleID, const std::set<QString>& allowlist)
{
    services_.overlay->activate(allowlist);
    services_.overlay->prepareBackingForAllowedAppActivation(QStringLiteral("sessionStart"));
    handlers_.installCompletionHandlers(lifecycleID);
    services_.mouseBlocker->activate(allowlist);
    services_.kiosk->activate();

    // Handlers are set before each service starts: the app monitor's before its activation, and
    // the stage's fully-closed handler before the stage is activated.
    handlers_.installAppMonitorHandlers(lifecycleID);
    services_.appMonitor->activate(allowlist);

    services_.stage->setOnAppFullyClosed(handlers_.appFullyClosedHandler(lifecycleID));
    // The stage receives the anchor screen held in state, so captureAnchorScreen must have run
    // before this call.
    services_.stage->activate(allowlist, lookup_.displayNames(allowlist), state_.sessionAnchorScreenID);

    // The panels appear only after every service above is active, and the entering transition is
    // dismissed last.
    services_.uiController->showStageVeskPanel(session_, *services_.stage);
    services_.uiController->showHUD(session_);
    services_.transitionPresenter->dismissEnteringTransition(false);
}

// Logs one info line describing screens, pointer and allowed apps for this lifecycle.
void SessionStartSequence::logDisplayContext(const QUuid& lifecycleID, const std::set<QString>& allowlist)
{
    const auto main = services_.screens->mainScreen();
    const Point pointer = services_.mouseLocation();
    const auto pointerScreen = StageVeskScreenID::forPoint(*services_.screens, pointer);
    QStringList screens;
    for (const auto& screen : services_.screens->screens())
        screens << screenDescription(screen);
    const auto runningApps = services_.workspace->runningApplications();
    QStringList allowed;
    // Each allowed app is matched to a running application by bundle identifier; hidden and pid
    // read the match only when running is true, so the end iterator is never dereferenced, e.g. an
    // app not running prints running=false, hidden=false, pid=nil.
    for (const QString& bundleID : allowlist) {
        const auto it = std::find_if(runningApps.begin(), runningApps.end(),
                                     [&](const auto& app) { return app->bundleIdentifier() == bundleID; });
        const bool running = it != runningApps.end();
        allowed << QStringLiteral("%1{running=%2,hidden=%3,pid=%4}")
                       .arg(bundleID, boolText(running), boolText(running && (*it)->isHidden()),
                            running ? QString::number((*it)->processIdentifier()) : QStringLiteral("nil"));
    }
    // A missing main screen, pointer screen or frontmost app each prints as "none", and screens
    // and allowed apps are joined with "; ".
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Session start display context — lifecycle=%1, main=%2, pointer=%3, pointerScreen=%4, "
                               "frontmost=%5, screens=[%6], allowed=[%7]")
                    .arg(uuidText(lifecycleID), main ? screenDescription(*main) : QStringLiteral("none"),
                         toString(pointer),
                         pointerScreen ? QString::number(pointerScreen->rawValue) : QStringLiteral("none"),
                         services_.frontmostBundleID().value_or(QStringLiteral("none")),
                         screens.join(QStringLiteral("; ")), allowed.join(QStringLiteral("; "))));
}

} // namespace vesk
