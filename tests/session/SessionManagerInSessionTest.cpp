// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionManagerFixture.h"

#include <QFile>

using namespace vesk;
using namespace vesk::test;

namespace {

const QString browserID = QStringLiteral("com.example.browser");

} // namespace

using SessionManagerInSessionTest = SessionManagerFixture;

// Allowed windows that come back before the 0.25 s confirmation fires must end the fail-open path
// quietly: a cancel message, no recovery, no calls to any service double, and the session stays
// active.
TEST_F(SessionManagerInSessionTest, WindowsBackWithinTheConfirmationDelayEndTheFailOpenPath)
{
    startActive();
    // Advancing one second lets the session's own start-up work run before the mark is taken, so
    // trace.since(mark) later holds only what the missing-window path does.
    scheduler.advance(1);
    // since(mark) returns the trace entries recorded after this count, so the mark must be taken
    // after start-up.
    const qsizetype mark = trace.calls.size();
    // Cleared so the log checks below can only match messages produced by the missing-window path.
    logs.clear();

    // The visible set is emptied before the callback so the detector agrees that nothing is on
    // screen when the confirmation is armed.
    detector->visible.clear();
    overlay->onAllowedWindowsMissing();
    EXPECT_TRUE(logs.contains("No allowed windows detected — confirming empty-session state in 0.25s"));
    // The editor returns before the timer fires, so the 0.25 s check finds a visible allowed
    // window and cancels.
    detector->visible = {editorID};
    // Exactly 0.25 s reaches the confirmation deadline that the log above announces.
    scheduler.advance(0.25);

    EXPECT_TRUE(logs.contains("Fail-open confirmation cancelled — allowed windows visible again"));
    EXPECT_FALSE(logs.contains("Scheduled allowed-app recovery"));
    // An empty trace shows the cancelled path made no overlay, stage or app-monitor calls.
    EXPECT_TRUE(trace.since(mark).isEmpty());
    EXPECT_TRUE(manager->isSessionActive());
}

// Once the window system has taken the overlay away, nothing keeps the desktop
// out of sight: the confirmation ends the session, whatever it would find,
// in a hardcore session too.
TEST_F(SessionManagerInSessionTest, WithoutTheOverlayTheFailOpenConfirmationStopsAndStoresTheSession)
{
    // One row per scenario: a label for SCOPED_TRACE, whether the session is hardcore, and what
    // the detector reports when the confirmation runs.
    struct Case {
        const char* name;
        bool hardcore;
        std::set<QString> visible;
    };
    // The third row has the editor visible again at confirmation time, yet the session still
    // stops, because the lost overlay coverage is what decides.
    for (const Case& c : {Case{"normal", false, {}}, Case{"hardcore", true, {}},
                          Case{"windows back", false, {editorID}}}) {
        SCOPED_TRACE(c.name);
        // Each iteration starts a new session on the same manager, which relies on the reset at
        // the end of the previous iteration.
        startActive(60, c.hardcore);
        scheduler.advance(1);
        logs.clear();
        detector->visible.clear();
        overlay->onAllowedWindowsMissing();
        // Coverage is dropped after the missing callback but before the timer fires, so the check
        // happens when the confirmation runs, not when it is armed.
        overlay->coveringDisplays = false;
        detector->visible = c.visible;
        scheduler.advance(0.25);

        EXPECT_TRUE(logs.contains("Overlay no longer covers the displays — stopping session fail-open"));
        EXPECT_FALSE(manager->isSessionActive());
        ASSERT_TRUE(store->stopped);
        EXPECT_EQ(store->stopped->endReason, SessionEndReason::noAllowedWindows);
        // The stopped record carries the created record's id, so the stored session is the one
        // that was running, not a new one.
        EXPECT_EQ(store->stopped->id, store->created->id);
        // Coverage is restored and the stopped record cleared so the next row's assertions see
        // only its own stop.
        overlay->coveringDisplays = true;
        store->stopped.reset();
    }
}

// Neither missing windows nor a quit of every allowed app stops the session; it stays in an empty
// state, with no stop stored, even 30 s later.
TEST_F(SessionManagerInSessionTest, MissingWindowsNeverEndTheSession)
{
    startActive();
    scheduler.advance(1);
    detector->visible.clear();

    // Allowed applications still run: treated as minimised, a recovery follows.
    overlay->onAllowedWindowsMissing();
    // 0.25 s is the confirmation delay; the decision depends on whether allowed apps are still
    // running at that moment.
    scheduler.advance(0.25);
    EXPECT_TRUE(
        logs.contains("No allowed windows confirmed, but allowed apps are still running — treating as minimized "
                      "and keeping session active, running=[\"com.example.editor\", \"com.example.notes\"]"));
    // This missing-window reason schedules with a 0.15 s delay and dragDeferrable=true, unlike the
    // reasons checked in the drag tests below.
    EXPECT_TRUE(logs.contains("Scheduled allowed-app recovery — reason=allowedWindowsMissingConfirmed, delay=0.15s, "
                              "dragDeferrable=true"));

    // Every allowed application quits.
    for (const auto& app : workspace->apps)
        app->terminated = true;
    // With no app running, the temporary-missing callback logs its empty-session message
    // immediately, with no scheduler advance.
    overlay->onAllowedWindowsTemporarilyMissing();
    EXPECT_TRUE(
        logs.contains("Allowed windows temporarily missing and no allowed apps are running — keeping empty VESK "
                      "session active"));
    overlay->onAllowedWindowsMissing();
    scheduler.advance(0.25);
    EXPECT_TRUE(logs.contains("No allowed windows confirmed and no allowed apps are running — keeping empty VESK "
                              "session active"));
    // Thirty seconds is far past every delay used in these tests, so any pending path that could
    // end the session would have run.
    scheduler.advance(30);
    EXPECT_TRUE(manager->isSessionActive());
    EXPECT_FALSE(store->stopped);
}

// Close and minimise clicks on an allowed app suppress the passthrough hole before the stage acts;
// zoom goes straight to the stage; a click on another app only logs.
TEST_F(SessionManagerInSessionTest, TitleBarActionsSuppressTheHoleOnlyForCloseAndMinimize)
{
    startActive();
    const qsizetype mark = trace.calls.size();
    const Point click{120, 880};

    // The four clicks are queued, not handled, which the empty trace on the next check confirms.
    mouseBlocker->controlClickHandler(editorID, MouseBlockerControlAction::close, click);
    mouseBlocker->controlClickHandler(editorID, MouseBlockerControlAction::minimize, click);
    mouseBlocker->controlClickHandler(editorID, MouseBlockerControlAction::zoom, click);
    mouseBlocker->controlClickHandler("com.example.other", MouseBlockerControlAction::close, click);
    // The clicks reach the manager through the main queue.
    EXPECT_TRUE(trace.since(mark).isEmpty());
    // runPending runs the queued main-queue work without moving the clock.
    scheduler.runPending();

    // The order matters: each suppressPassthrough comes before the stage call for the same click,
    // and zoom has no suppression.
    EXPECT_EQ(trace.since(mark), QStringList({
                                     "overlay.suppressPassthrough(com.example.editor)",
                                     "stage.closeApp(com.example.editor)",
                                     "overlay.suppressPassthrough(com.example.editor)",
                                     "stage.moveToQueue(com.example.editor)",
                                     "stage.toggleZoom(com.example.editor)",
                                 }));
    EXPECT_TRUE(logs.contains("Ignoring window-control click for non-allowed app — bundleID=com.example.other"));
}

// Copies of the overlay handlers taken while the session runs must do nothing once it stops, even
// though the copies can still be called.
TEST_F(SessionManagerInSessionTest, HolesReachTheMouseBlockerOnlyWhileTheSessionIsCurrent)
{
    startActive();
    // The copies outlive the stop, which clears the overlay's own member, as the next check shows.
    const auto forward = overlay->passthroughRectsChangedHandler;
    const auto motion = overlay->allowedWindowMotionHandler;
    forward({Rect{0, 0, 10, 10}});
    EXPECT_EQ(mouseBlocker->passthroughRects, (std::vector<Rect>{{0, 0, 10, 10}}));

    // Read before stopping so the stale-callback log can be matched against the first session's
    // lifecycle.
    const QUuid lifecycle = *manager->activeLifecycleID();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    EXPECT_FALSE(overlay->passthroughRectsChangedHandler);
    // The old forwarder still runs, but the blocker keeps the rect from before the stop.
    forward({Rect{5, 5, 1, 1}});
    EXPECT_EQ(mouseBlocker->passthroughRects, (std::vector<Rect>{{0, 0, 10, 10}}));

    OverlayWindowMotionEvent event;
    event.bundleID = editorID;
    const qsizetype mark = trace.calls.size();
    // The stale motion callback adds nothing to the trace, even after the queue runs; it only logs
    // the old lifecycle.
    motion({event});
    scheduler.runPending();
    EXPECT_TRUE(trace.since(mark).isEmpty());
    EXPECT_TRUE(logs.contains("Ignoring stale allowed-window motion callback for lifecycle=" + uuidText(lifecycle)));
}

// Only events and handoffs for allowed apps reach the stage; the non-allowed entries in the same
// calls are dropped.
TEST_F(SessionManagerInSessionTest, MotionAndSeamHandoffsOfAllowedWindowsGoToTheStage)
{
    startActive();
    OverlayWindowMotionEvent allowed;
    allowed.bundleID = editorID;
    allowed.pointerCocoaPoint = Point{10, 10};
    OverlayWindowMotionEvent other;
    other.bundleID = "com.example.other";
    const qsizetype mark = trace.calls.size();
    // Two events arrive in one batch; only the editor's becomes a syncUserDrag.
    overlay->allowedWindowMotionHandler({allowed, other});
    overlay->seamDragHandoffHandler(notesID, Point{1440, 300});
    overlay->seamDragHandoffHandler("com.example.other", Point{1440, 300});
    // Both motion and handoff reach the stage only through the main queue.
    scheduler.runPending();
    EXPECT_EQ(trace.since(mark), QStringList({"stage.syncUserDrag(com.example.editor)",
                                              "stage.handleSeamDragHandoff(com.example.notes)"}));
}

TEST_F(SessionManagerInSessionTest, SpaceChangeAndClicksDuringTheSession)
{
    // start() without startActive: no allowed window is made visible, so the session is still
    // waiting for one when the Space change arrives.
    start();
    // The Space monitor is live during the window wait already.
    spaceMonitor->onSpaceChange(SpaceChangeContext{QStringLiteral("com.example.other"), 2});
    scheduler.runPending();
    EXPECT_TRUE(trace.calls.contains("overlay.prepareBacking(spaceChangedUnexpectedly)"));
    EXPECT_TRUE(logs.contains("Unexpected active Space change during VESK session — frontmost=com.example.other, "
                              "sinceActivation=2"));

    detector->visible = {editorID};
    // Advancing 0.25 s with the editor visible lets the window wait finish before the click is
    // checked.
    scheduler.advance(0.25);
    mouseBlocker->clickObserver(Point{3, 4});
    // The click observer stamps the app monitor with the current scheduler time and forwards the
    // click to the UI.
    EXPECT_EQ(appMonitor->lastUserClickAt, scheduler.now());
    EXPECT_TRUE(trace.calls.contains("ui.handleGlobalClick"));
}

// A request made 0.1 s after another, inside the 0.15 s recovery delay, replaces it, so only the
// Space-change reason reaches enforceAllowlist.
TEST_F(SessionManagerInSessionTest, OnlyTheLastOfTwoQuickRecoveryRequestsRuns)
{
    startActive();
    scheduler.advance(1);
    const qsizetype mark = trace.calls.size();
    appMonitor->disallowedAppHiddenHandler("com.example.game");
    scheduler.advance(0.1);
    spaceMonitor->onSpaceChange(SpaceChangeContext{});
    scheduler.advance(1);
    // filter keeps only the trace entries that contain "enforceAllowlist".
    const QStringList enforced = trace.since(mark).filter("enforceAllowlist");
    EXPECT_EQ(enforced, QStringList({"appMonitor.enforceAllowlist(allowedAppRecovery:spaceChangedUnexpectedly)"}));
}

// With a 0.75 s drag cooldown, motion 0.2 s old defers the recovery and logs a 0.60 s delay, 0.7 s
// old logs 0.15 s, and 0.8 s old is past the cooldown and is not deferred.
TEST_F(SessionManagerInSessionTest, RecoveryWaitsForADragToSettle)
{
    startActive();
    scheduler.advance(1);
    detector->visible.clear();
    const struct {
        double motionAge;
        QString delay;
    } cases[] = {{0.2, "0.60"}, {0.7, "0.15"}, {0.8, ""}};
    for (const auto& c : cases) {
        logs.clear();
        // lastMotionAt is set back by motionAge seconds in milliseconds; for 0.2 that is 200 ms
        // before now.
        overlay->dragState.lastMotionAt = scheduler.now().addMSecs(-qint64(c.motionAge * 1000));
        overlay->dragState.cooldown = 0.75;
        overlay->dragState.bundleIDs = {editorID};
        overlay->allowedWindowsOccludedHandler({editorID});
        // An empty expected delay marks the row where the drag has already settled.
        if (c.delay.isEmpty()) {
            EXPECT_FALSE(logs.contains("Allowed-app recovery deferred")) << c.motionAge;
        } else {
            EXPECT_TRUE(logs.contains(
                "Allowed-app recovery deferred during allowed-window drag — reason=allowedWindowsOccluded, "
                "bundleIDs=[\"com.example.editor\"], mouseInteraction=false, lastMotionAge="))
                << c.motionAge;
            // The delay is checked on its own because the lastMotionAge part of the message
            // varies.
            EXPECT_TRUE(logs.contains("delay=" + c.delay + "s")) << c.motionAge;
        }
    }
}

// With a drag still settling, only occlusion and missing-window reasons defer; the other reasons
// schedule at once with dragDeferrable=false.
TEST_F(SessionManagerInSessionTest, OnlyRecoveriesForCoveredOrMissingWindowsWaitForADrag)
{
    startActive();
    scheduler.advance(1);
    detector->visible.clear();
    // A drag that is still settling whenever a request comes.
    overlay->dragState.cooldown = 5.0;
    overlay->dragState.bundleIDs = {editorID};
    const struct {
        QString reason;
        std::function<void()> request;
        bool waits;
    } cases[] = {
        {"allowedWindowsOccluded", [&] { overlay->allowedWindowsOccludedHandler({editorID}); }, true},
        {"allowedWindowsTemporarilyMissing", [&] { overlay->onAllowedWindowsTemporarilyMissing(); }, true},
        {"allowedWindowsMissingConfirmed",
         [&] {
             overlay->onAllowedWindowsMissing();
             scheduler.advance(0.25);
         },
         true},
        {"spaceChangedUnexpectedly",
         [&] {
             spaceMonitor->onSpaceChange(SpaceChangeContext{});
             scheduler.runPending();
         },
         false},
        {"disallowedAppHidden:com.example.game", [&] { appMonitor->disallowedAppHiddenHandler("com.example.game"); },
         false},
        {"quickAccessPanelClosed",
         [&] { manager->scheduleAllowedAppsRecovery("quickAccessPanelClosed", std::nullopt, false); }, false},
    };
    for (const auto& c : cases) {
        logs.clear();
        // Reset for each row because earlier rows advance the clock, which would age the motion.
        overlay->dragState.lastMotionAt = scheduler.now();
        c.request();
        // Exactly one of the two messages appears for each reason: the deferral when it waits, the
        // normal schedule otherwise.
        EXPECT_EQ(logs.contains("Allowed-app recovery deferred during allowed-window drag — reason=" + c.reason + ","),
                  c.waits)
            << c.reason.toStdString();
        EXPECT_EQ(logs.contains("Scheduled allowed-app recovery — reason=" + c.reason
                                + ", delay=0.15s, dragDeferrable=false"),
                  !c.waits)
            << c.reason.toStdString();
    }
}

// During recovery the Finder is activated once with the option false and notes once with true.
TEST_F(SessionManagerInSessionTest, RecoveryBringsTheFinderForwardWithoutAllItsWindows)
{
    workspace->install("com.apple.finder", "Finder");
    const auto finder = workspace->run("com.apple.finder");
    const auto notes = workspace->apps.front();
    detector->visible = {notesID};
    // No goal and zero setup seconds, with only notes and the Finder allowed.
    manager->startSession(60, {notesID, "com.apple.finder"}, {}, std::nullopt, false, 0);
    scheduler.advance(1);
    onScreenWindows = {window(notesID), window("com.apple.finder", Rect{50, 50, 600, 400})};
    // Cleared so only the activations made by the recovery below are compared.
    finder->activations.clear();
    notes->activations.clear();

    spaceMonitor->onSpaceChange(SpaceChangeContext{});
    scheduler.advance(1);
    EXPECT_EQ(finder->activations, std::vector<ApplicationActivationOptions>{{false}});
    EXPECT_EQ(notes->activations, std::vector<ApplicationActivationOptions>{{true}});
}

// An occlusion report for a window the detector already sees is dropped on arrival, with no
// recovery scheduled.
TEST_F(SessionManagerInSessionTest, OcclusionOfWindowsThatAreVisibleAgainIsDiscarded)
{
    startActive();
    scheduler.advance(1);
    detector->visible = {editorID, notesID};
    overlay->allowedWindowsOccludedHandler({editorID});
    EXPECT_TRUE(logs.contains("Deferred allowed-app recovery discarded because allowed windows are visible again — "
                              "reason=allowedWindowsOccluded, recovered=[\"com.example.editor\"], "
                              "visible=[\"com.example.editor\", \"com.example.notes\"]"));
    EXPECT_FALSE(logs.contains("Scheduled allowed-app recovery — reason=allowedWindowsOccluded"));
}

TEST_F(SessionManagerInSessionTest, GeneralRecoveryLeavesMinimizedAndOtherSpaceAppsAlone)
{
    startActive();
    scheduler.advance(1);
    // Both apps have windows but none on screen; the counts pair for the editor gives it one
    // minimised window.
    allWindows = {window(editorID), window(notesID)};
    windowManager->counts[editorID] = {1, 1};
    const qsizetype mark = trace.calls.size();
    logs.clear();

    spaceMonitor->onSpaceChange(SpaceChangeContext{});
    scheduler.advance(1);

    // The editor counts as minimised and notes as being on another Space; neither gets a blind
    // activation.
    EXPECT_TRUE(logs.contains("Recovery skipped blind activation for minimized app — bundleID=com.example.editor"));
    EXPECT_TRUE(logs.contains("Recovery skipped blind activation for other-Space app — bundleID=com.example.notes"));
    // Both skips are counted as space-blocked: 0 activated, 2 skipped.
    EXPECT_TRUE(logs.contains("activatedAllowedApps=0, skippedSpaceBlocked=2"));
    // No window-manager or activation calls are made for skipped apps.
    EXPECT_TRUE(trace.since(mark).filter("windowManager").isEmpty());
    EXPECT_TRUE(trace.since(mark).filter("app.activate").isEmpty());

    // Visible and hidden applications are brought forward.
    onScreenWindows = {window(editorID)};
    workspace->apps.front()->hidden = true; // notes
    spaceMonitor->onSpaceChange(SpaceChangeContext{});
    scheduler.advance(1);
    EXPECT_TRUE(trace.calls.contains("app.unhide(com.example.notes)"));
    EXPECT_TRUE(trace.calls.contains("app.activate(com.example.editor)"));
    EXPECT_TRUE(logs.contains("activatedAllowedApps=2, skippedSpaceBlocked=0"));
}

TEST_F(SessionManagerInSessionTest, ClassificationAndVisibilityOfTheAllowedApps)
{
    startActive();
    workspace->install("com.example.gone", "Gone");
    // The app joins the allowlist mid-session and is then marked terminated, so it classifies as
    // not running.
    manager->addApp("com.example.gone", std::nullopt, std::nullopt);
    workspace->apps.back()->terminated = true;

    detector->visible = {editorID};
    detector->covered = {};
    allWindows = {window(notesID)};
    onScreenWindows = {window(editorID)};
    // A window too small or translucent does not count.
    onScreenWindows.push_back(window(notesID, Rect{0, 0, 20, 400}));
    // Notes has a window in allWindows but none on screen and no minimised count yet, so it is on
    // another Space.
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState(notesID).state, AllowedWindowSpaceState::onOtherSpace);
    // The pair is the minimised count and the accessibility total, as the description below shows.
    windowManager->counts[notesID] = {2, 2};
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState(notesID).state, AllowedWindowSpaceState::minimized);
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState(notesID).description(),
              "spaceState=minimized, onScreenWindows=0, allWindows=1, minimized=2, axTotal=2");
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState("com.example.gone").state, AllowedWindowSpaceState::notRunning);

    // The snapshot lists the editor as visible, the quit app as not running and notes as
    // minimised, in that order.
    EXPECT_EQ(manager->allowedAppVisibilitySnapshots(), (std::vector<AllowedAppVisibilitySnapshot>{
                                                            {editorID, AllowedAppVisibility::visible},
                                                            {"com.example.gone", AllowedAppVisibility::notRunning},
                                                            {notesID, AllowedAppVisibility::minimized},
                                                        }));
}

TEST_F(SessionManagerInSessionTest, FinderDesktopWindowsDoNotCount)
{
    workspace->install("com.apple.finder", "Finder");
    workspace->run("com.apple.finder");
    detector->visible = {notesID};
    manager->startSession(60, {notesID, "com.apple.finder"}, {}, std::nullopt, false, 0);
    // A Finder window spanning the whole 1440 by 900 display is not counted, so the Finder has no
    // windows.
    onScreenWindows = {window("com.apple.finder", Rect{0, 0, 1440, 900})};
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState("com.apple.finder").state, AllowedWindowSpaceState::noWindows);
    onScreenWindows.push_back(window("com.apple.finder", Rect{50, 50, 600, 400}));
    // A normal 600 by 400 Finder window counts, and only it: one on-screen window.
    EXPECT_EQ(manager->classifyAllowedWindowSpaceState("com.apple.finder").onScreenWindows, 1);
}

// Handlers kept from a stopped session must only log a debug message naming that session's
// lifecycle, once each, while a newer session runs untouched.
TEST_F(SessionManagerInSessionTest, CallbacksOfAnEndedSessionOnlyLogTheirStaleMessage)
{
    startActive();
    const QUuid oldLifecycle = *manager->activeLifecycleID();
    // What the services still hold from the first session.
    const auto occluded = overlay->allowedWindowsOccludedHandler;
    const auto temporarilyMissing = overlay->onAllowedWindowsTemporarilyMissing;
    const auto missing = overlay->onAllowedWindowsMissing;
    const auto motion = overlay->allowedWindowMotionHandler;
    const auto seamHandoff = overlay->seamDragHandoffHandler;
    const auto controlClick = mouseBlocker->controlClickHandler;
    const auto disallowedHidden = appMonitor->disallowedAppHiddenHandler;
    const auto launchDecision = appMonitor->appLaunchNeedingDecisionHandler;
    const auto fullyClosed = stage->onAppFullyClosed;
    const auto spaceChange = spaceMonitor->onSpaceChange;
    // Stopping and starting again registers new handlers on the same doubles; the copies above
    // still belong to the first session.
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // A new session runs when the old callbacks arrive.
    startActive();
    scheduler.advance(1);
    const qsizetype mark = trace.calls.size();
    OverlayWindowMotionEvent event;
    event.bundleID = editorID;

    const struct {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { occluded({editorID}); }, "Ignoring stale occlusion callback for lifecycle="},
        {[&] { temporarilyMissing(); }, "Ignoring stale temporary-missing callback for lifecycle="},
        {[&] { missing(); }, "Ignoring stale missing-window callback for lifecycle="},
        {[&] { motion({event}); }, "Ignoring stale allowed-window motion callback for lifecycle="},
        {[&] {
             seamHandoff(editorID, Point{1, 1});
         },
         "Ignoring stale seam-drag handoff callback for lifecycle="},
        {[&] {
             controlClick(editorID, MouseBlockerControlAction::close, Point{1, 1});
         },
         "Ignoring stale window-control click callback for lifecycle="},
        {[&] { disallowedHidden("com.example.game"); }, "Ignoring stale disallowed-app callback for lifecycle="},
        {[&] { launchDecision("com.example.game", 4242); }, "Ignoring stale app-launch-decision callback for lifecycle="},
        {[&] { fullyClosed(editorID); }, "Ignoring stale app-fully-closed callback for lifecycle="},
        {[&] { spaceChange(SpaceChangeContext{}); }, "Ignoring stale space-change callback for lifecycle="},
    };
    for (const auto& c : cases) {
        logs.clear();
        c.call();
        // One second gives any recovery or queued work the callback might have started time to run
        // before the checks.
        scheduler.advance(1);
        const QString expected = c.message + uuidText(oldLifecycle);
        // Exactly once: a callback that logged twice, or not at all, fails here.
        EXPECT_EQ(logs.count(expected), 1) << expected.toStdString();
        for (const auto& entry : logs.entries()) {
            if (entry.message == expected) {
                EXPECT_EQ(entry.type, QtDebugMsg) << expected.toStdString();
            }
        }
        EXPECT_FALSE(logs.contains("Scheduled allowed-app recovery")) << expected.toStdString();
    }
    // Across all the old callbacks, no service double was called.
    EXPECT_TRUE(trace.since(mark).isEmpty()) << trace.since(mark).join("; ").toStdString();
    // The old launch-decision callback leaves no pending prompt in the new session.
    EXPECT_FALSE(manager->pendingAppLaunchPrompt());
    EXPECT_TRUE(manager->isSessionActive());
}
