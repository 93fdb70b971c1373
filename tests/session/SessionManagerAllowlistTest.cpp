// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionManagerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::test;

namespace {

const QString browserID = QStringLiteral("com.example.browser");
const QString gameID = QStringLiteral("com.example.game");

} // namespace

class SessionManagerAllowlistTest : public SessionManagerFixture {
protected:
    // Starts a session and adds a running browser whose only window is on
    // another Space; the materializer takes the request of attempt 0.
    void startAndAddBrowserFromAnotherSpace()
    {
        // The browser is installed and running, with its one window in allWindows but not on
        // screen, so the manager sees it as on another Space. The requested outcome leaves the
        // materialization in flight.
        workspace->install(browserID, "Browser");
        workspace->run(browserID);
        allWindows = {window(browserID)};
        materializer->outcome = WindowMaterializationOutcome::requested();
        startActive();
        manager->addApp(browserID, std::nullopt, std::nullopt);
        EXPECT_TRUE(trace.calls.contains("materializer.materialize(com.example.browser, dynamicReveal:0)"));
    }
};

TEST_F(SessionManagerAllowlistTest, AddingANotRunningAppSynchronizesStoresAndRevealsIt)
{
    workspace->install(browserID, "Browser");
    // Listing Browser.app among web applications is what lets attempt 1 fall back to a blank page.
    capabilities->webApplications = {"Browser.app"};
    startActive();
    scheduler.advance(1);
    const qsizetype mark = trace.calls.size();
    // addedAt anchors the retry times checked below.
    const double addedAt = scheduler.uptime();

    // The expected trace, in this order: the allowlist fan-out, the stage placement request, a
    // reveal probe burst, then the app-open fallback of attempt 0.
    manager->addApp(browserID, std::nullopt, StageVeskScreenID{1});

    EXPECT_EQ(trace.since(mark), allowlistFanOut()
                                     + QStringList({
                                         "stage.requestStagePlacement(com.example.browser)",
                                         "spaceProbe.startBurst(reveal:com.example.browser)",
                                         "workspace.openApplication(Browser.app)",
                                     }));
    // Both stored lists come back sorted, with the browser added.
    EXPECT_EQ(store->updatedAllowed, QStringList({browserID, editorID, notesID}));
    EXPECT_EQ(store->updatedAllAllowed, QStringList({browserID, editorID, notesID}));
    EXPECT_TRUE(logs.contains("Dynamic reveal app-open fallback — bundleID=com.example.browser, attempt=0"));
    // Because the fallback opened it, the browser counts as started by Vesk.
    EXPECT_TRUE(manager->veskStartedBundleIDs().contains(browserID));

    // Attempt 1, 0.25 s later: running without a window, so a blank page is opened with it.
    scheduler.advance(0.25);
    EXPECT_TRUE(trace.calls.contains("workspace.open(Browser.app)"));
    QFile blank(temporaryDirectory.path() + "/VESKBlankDocuments/com.example.browser.html");
    ASSERT_TRUE(blank.open(QIODevice::ReadOnly));
    // 99 bytes is exactly the blank document whose content BlankDocumentNameAndContent checks.
    EXPECT_EQ(blank.size(), 99);

    // The retries follow at 0.75, 1.5 and 3.0 s after attempt 0, then the reveal ends.
    const struct {
        double offset;
        int attempt;
    } retries[] = {{0.75, 2}, {1.5, 3}, {3.0, 4}};
    for (const auto& retry : retries) {
        const QString line =
            QStringLiteral("Dynamic reveal attempt — bundleID=com.example.browser, attempt=%1").arg(retry.attempt);
        // Moves the clock to 0.01 s before the retry is due, measured from addedAt. For attempt 2
        // that is addedAt + 0.74; then 0.02 s on, at addedAt + 0.76, the line must have appeared.
        scheduler.advance(addedAt + retry.offset - 0.01 - scheduler.uptime());
        EXPECT_FALSE(logs.contains(line)) << retry.attempt;
        scheduler.advance(0.02);
        EXPECT_TRUE(logs.contains(line)) << retry.attempt;
    }
    // Attempts 0 to 4, at 0, 0.25, 0.75, 1.5 and 3.0 s, make attempts=5.
    EXPECT_TRUE(
        logs.contains("Dynamic reveal finished without visible window — bundleID=com.example.browser, attempts=5, "
                      "appOpenFallback=true, blankFallback=true"));
}

TEST_F(SessionManagerAllowlistTest, AnAppWithoutBundleEndsAfterFiveAttempts)
{
    startActive();
    // Without an install there is no bundle, so no stage placement is asked for. Each of the five
    // attempts, all due by 3.0 s, logs a failed app-open fallback.
    manager->addApp("com.example.ghost", std::nullopt, std::nullopt);
    EXPECT_FALSE(trace.calls.contains("stage.requestStagePlacement(com.example.ghost)"));
    scheduler.advance(3.0);
    EXPECT_EQ(logs.count(
                  "Dynamic reveal app-open fallback failed — could not resolve app URL, bundleID=com.example.ghost"),
              5);
    EXPECT_TRUE(
        logs.contains("Dynamic reveal finished without visible window — bundleID=com.example.ghost, attempts=5, "
                      "appOpenFallback=false, blankFallback=false"));
}

TEST_F(SessionManagerAllowlistTest, RevealingTheFinderOpensTheHomeFolderOnce)
{
    workspace->install("com.apple.finder", "Finder");
    startActive();
    manager->addApp("com.apple.finder", std::nullopt, std::nullopt);
    // Five seconds cover every retry time, yet the home folder opens only once and no retry is
    // scheduled.
    scheduler.advance(5);
    EXPECT_EQ(trace.calls.count("workspace.open(Finder.app)"), 1);
    EXPECT_TRUE(logs.contains("Dynamic reveal Finder fallback — attempt=0"));
    EXPECT_TRUE(logs.contains("homeURL=/Users/tester"));
    EXPECT_TRUE(logs.contains("Dynamic reveal Finder fallback opened — homeURL=/Users/tester"));
    EXPECT_FALSE(logs.contains("Scheduled dynamic reveal retry — bundleID=com.apple.finder"));
}

TEST_F(SessionManagerAllowlistTest, AnAppOnAnotherSpaceGetsOneMaterialization)
{
    startAndAddBrowserFromAnotherSpace();
    // The general recovery that follows the add asks again, but the flight is in progress.
    scheduler.advance(0.15);
    // There is still one materialize call, because the recovery found the flight in progress and
    // skipped.
    EXPECT_EQ(trace.calls.filter("materializer.materialize").size(), 1);
    EXPECT_TRUE(logs.contains("Window materialization skipped — already in flight, bundleID=com.example.browser"));

    // At 0.25 s, attempt 1 stops short of the LaunchServices fallback and ends the reveal.
    scheduler.advance(0.1);
    EXPECT_TRUE(logs.contains("Dynamic reveal stopped before LaunchServices fallback for other-Space app — "
                              "bundleID=com.example.browser, attempt=1, materializationAttempted=true"));
    EXPECT_TRUE(
        logs.contains("Dynamic reveal ended with other-Space app state — bundleID=com.example.browser, attempt=1"));

    // The flight lasts 4.0 s: until then a restore asks the materializer nothing new.
    scheduler.advance(3.7);
    // At 3.95 s, inside the 4.0 s flight, the restore makes no new request. At 4.01 s, 0.06 s
    // later, the timeout is logged once.
    manager->restoreAllowedApp(browserID);
    EXPECT_EQ(trace.calls.filter("materializer.materialize").size(), 1);
    EXPECT_FALSE(logs.contains("Window materialization flight timed out"));
    scheduler.advance(0.06);
    EXPECT_EQ(logs.count("Window materialization flight timed out — bundleID=com.example.browser, "
                         "reason=dynamicReveal:0, timeout=4.0s"),
              1);
}

TEST_F(SessionManagerAllowlistTest, AFlightInProgressEndsWithItsSession)
{
    startAndAddBrowserFromAnotherSpace();

    // Stopping the session ends the flight with it: five seconds later no timeout has been logged.
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    scheduler.advance(5);
    EXPECT_FALSE(logs.contains("Window materialization flight timed out"));
}

TEST_F(SessionManagerAllowlistTest, AWindowThatAppearsSettlesTheFlight)
{
    startAndAddBrowserFromAnotherSpace();

    // Attempt 1 at 0.25 s sees the window now on screen, which settles the flight and completes
    // the reveal.
    onScreenWindows = {window(browserID)};
    scheduler.advance(0.25);
    EXPECT_TRUE(logs.contains("Window materialization flight settled — bundleID=com.example.browser"));
    EXPECT_TRUE(logs.contains("Dynamic reveal complete — bundleID=com.example.browser, attempt=1, visible=true"));
    scheduler.advance(5);
    EXPECT_FALSE(logs.contains("Window materialization flight timed out"));
}

TEST_F(SessionManagerAllowlistTest, AddRemoveRulesAndTheAlreadyAllowedCase)
{
    workspace->install(browserID, "Browser");
    detector->visible = {notesID};
    // Notes alone is allowed and visible, so the allowlist starts with one app that has a visible
    // window.
    manager->startSession(60, {notesID}, {}, std::nullopt, false, 0);

    manager->addApp(notesID, std::nullopt, std::nullopt);
    EXPECT_TRUE(logs.contains("Ignoring addApp for already-allowed bundleID=com.example.notes"));
    // Notes, allowed from the start, may not be removed at runtime.
    EXPECT_FALSE(manager->canRemoveAppAtRuntime(notesID));

    manager->addApp(browserID, std::nullopt, std::nullopt);
    // The original application has a visible window, so the added one may go.
    EXPECT_TRUE(manager->canRemoveAppAtRuntime(browserID));
    detector->visible.clear();
    workspace->apps.front()->terminated = true; // notes quits
    // With notes quit and no window visible, the browser may not go either, and removeApp is
    // refused with the log below.
    EXPECT_FALSE(manager->canRemoveAppAtRuntime(browserID));
    manager->removeApp(browserID);
    EXPECT_TRUE(
        logs.contains("Ignoring removeApp because no other allowed app has visible windows or bundle is protected"));

    // Once notes runs again the removal goes through. The browser leaves the current allowlist,
    // stays among the persisted IDs, and is hidden.
    workspace->run(notesID);
    manager->removeApp(browserID);
    EXPECT_TRUE(logs.contains("Removed app from dynamic allowlist — bundleID=com.example.browser"));
    EXPECT_EQ(manager->currentAllowlist(), std::set<QString>{notesID});
    EXPECT_EQ(manager->allPersistedAllowedBundleIDs(), (std::set<QString>{browserID, notesID}));
    EXPECT_TRUE(trace.calls.contains("app.hide(com.example.browser)"));

    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // After the stop, addApp is ignored.
    manager->addApp(browserID, std::nullopt, std::nullopt);
    EXPECT_TRUE(logs.contains("Ignoring addApp because no session is active — bundleID=com.example.browser"));
}

TEST_F(SessionManagerAllowlistTest, ThePanelsHearOfEveryAllowlistChangeAndOnlyOfThose)
{
    workspace->install(browserID, "Browser");
    detector->visible = {notesID};
    manager->startSession(60, {notesID}, {}, std::nullopt, false, 0);
    QSignalSpy allowlistChanged(manager.get(), &SessionManager::dynamicAllowlistChanged);
    QSignalSpy panelsNotified(manager.get(), &SessionControlling::changed);

    manager->addApp(notesID, std::nullopt, std::nullopt); // already allowed: nothing changes
    EXPECT_EQ(allowlistChanged.count(), 0);
    manager->addApp(browserID, std::nullopt, std::nullopt);
    EXPECT_EQ(allowlistChanged.count(), 1);
    manager->removeApp(browserID);
    // The add and the remove each emit dynamicAllowlistChanged once, and the panels' changed
    // signal once each.
    EXPECT_EQ(allowlistChanged.count(), 2);
    EXPECT_EQ(panelsNotified.count(), 2);

    // Every observed value reaches the panels, the goal included.
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    EXPECT_GT(panelsNotified.count(), 3);
}

TEST_F(SessionManagerAllowlistTest, BackingOutOfTheExitConfirmationIsLoggedWithTheDiagnostics)
{
    startActive();
    // This call only logs: the diagnostics read active, not starting and not stopping, and the
    // session stays active.
    manager->logManualExitConfirmationCanceled();
    EXPECT_TRUE(logs.contains("HUD manual exit confirmation canceled — active=true, starting=false, stopping=false"));
    EXPECT_TRUE(manager->isSessionActive());
}

TEST_F(SessionManagerAllowlistTest, OneAppLaunchPromptAtATime)
{
    workspace->install(gameID, "Game");
    startActive();
    const auto game = workspace->run(gameID);

    // The game is installed and running under the given process ID; it needs a decision, so it
    // raises the prompt.
    appMonitor->appLaunchNeedingDecisionHandler(gameID, game->processIdentifier());
    ASSERT_TRUE(manager->pendingAppLaunchPrompt());
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->appName, "Game");
    EXPECT_TRUE(trace.calls.contains("ui.showAppLaunchPrompt"));

    // A second launch while the game's prompt is open is skipped, and the pending prompt stays on
    // the game.
    appMonitor->appLaunchNeedingDecisionHandler("com.example.chat", 4242);
    EXPECT_TRUE(logs.contains("Skipping app-launch prompt — another prompt is open, bundleID=com.example.chat"));
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->bundleID, gameID);

    // Declining removes the pending decision and asks the game to quit.
    manager->confirmAppLaunchPrompt(false);
    EXPECT_FALSE(manager->pendingAppLaunchPrompt());
    EXPECT_TRUE(trace.calls.contains("appMonitor.removePendingDecision(com.example.game)"));
    EXPECT_TRUE(trace.calls.contains("app.terminate(com.example.game)"));
    // Answering the first prompt does not bring up the second.
    EXPECT_EQ(trace.calls.count("ui.showAppLaunchPrompt"), 1);

    const auto chat = workspace->run("com.example.chat");
    appMonitor->appLaunchNeedingDecisionHandler("com.example.chat", chat->processIdentifier());
    // Chat was never installed, so the prompt shows its bundle ID as its name.
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->appName, "com.example.chat");
    // Accepting adds chat to the allowlist, logged with target screen 1.
    manager->confirmAppLaunchPrompt(true);
    EXPECT_TRUE(manager->currentAllowlist().contains("com.example.chat"));
    EXPECT_TRUE(logs.contains("Added app to dynamic allowlist — bundleID=com.example.chat, targetScreenID=1"));

    // A second answer finds no prompt and is ignored.
    manager->confirmAppLaunchPrompt(true);
    EXPECT_TRUE(logs.contains("Ignoring confirmAppLaunchPrompt — no pending prompt"));
}

TEST_F(SessionManagerAllowlistTest, TheStopTakesAnOpenPromptAwayAndALateAnswerDoesNothing)
{
    workspace->install(gameID, "Game");
    startActive();
    const auto game = workspace->run(gameID);
    appMonitor->appLaunchNeedingDecisionHandler(gameID, game->processIdentifier());
    ASSERT_TRUE(manager->pendingAppLaunchPrompt());
    QSignalSpy promptChanged(manager.get(), &SessionManager::pendingAppLaunchPromptChanged);

    // The stop clears the prompt and emits pendingAppLaunchPromptChanged exactly once.
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    EXPECT_FALSE(manager->pendingAppLaunchPrompt());
    EXPECT_EQ(promptChanged.count(), 1);

    // The late decline is ignored, so the game is never asked to quit.
    manager->confirmAppLaunchPrompt(false);
    EXPECT_TRUE(logs.contains("Ignoring confirmAppLaunchPrompt — no pending prompt"));
    EXPECT_FALSE(trace.calls.contains("app.terminate(com.example.game)"));
}

TEST_F(SessionManagerAllowlistTest, AStageClosedDynamicAppIsAskedToQuitEvenWhenItStays)
{
    workspace->install(browserID, "Browser");
    detector->visible = {notesID};
    manager->startSession(60, {notesID}, {}, std::nullopt, false, 0);
    manager->addApp(browserID, std::nullopt, std::nullopt);
    detector->visible.clear();
    workspace->apps.front()->terminated = true; // notes is gone: the browser is the only usable one

    // The stage reports the browser fully closed; runPending then runs whatever work that queued.
    stage->onAppFullyClosed(browserID);
    scheduler.runPending();
    EXPECT_TRUE(
        logs.contains("[SessionManager] App fully closed via Vesk — bundleID=com.example.browser, dynamic=true, "
                      "removing=false, terminating=true"));
    // Removal is refused because the browser is the only usable app left. It is still asked to
    // quit, and it stays allowed.
    EXPECT_TRUE(logs.contains("Dynamic app fully closed but removal was refused — bundleID=com.example.browser"));
    EXPECT_TRUE(trace.calls.contains("app.terminate(com.example.browser)"));
    EXPECT_TRUE(manager->currentAllowlist().contains(browserID));
}

TEST_F(SessionManagerAllowlistTest, BlankDocumentNameAndContent)
{
    QString error;
    // The space in the bundle ID becomes a hyphen and the dot stays, giving Studio.My-App.html
    // inside VESKBlankDocuments.
    const auto path = AllowedAppReveal::writeBlankRevealDocument(temporaryDirectory.path(), "Studio.My App", &error);
    ASSERT_TRUE(path) << error.toStdString();
    EXPECT_EQ(QFileInfo(*path).fileName(), "Studio.My-App.html");
    EXPECT_EQ(QFileInfo(*path).dir().dirName(), "VESKBlankDocuments");
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("<!doctype html>\n<html>\n<head><meta charset=\"utf-8\"><title>VESK</title></head>\n"
                         "<body></body>\n</html>"));
    // Written again, the same file is replaced.
    EXPECT_EQ(AllowedAppReveal::writeBlankRevealDocument(temporaryDirectory.path(), "Studio.My App", &error), path);
}

TEST_F(SessionManagerAllowlistTest, ReflectionSaveDismissAndStoreFailure)
{
    startActive();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    const QUuid id = manager->pendingReflection()->id;
    analytics->events.clear();

    // With the store failing, the reflection stays pending and no analytics event is sent.
    store->failure = QStringLiteral("read-only");
    manager->saveReflection(GoalStatus::done, VeskHelpful::yes, QStringLiteral("note"), std::nullopt, scheduler.now());
    EXPECT_TRUE(logs.contains("Failed to save post-session reflection: read-only"));
    EXPECT_TRUE(manager->pendingReflection());
    EXPECT_TRUE(analytics->events.empty());

    store->failure.reset();
    // A note of only spaces is saved as no note. With no goal status, no helpfulness and no
    // reason, the answered event carries no parameters.
    manager->saveReflection(std::nullopt, std::nullopt, QStringLiteral("   "), std::nullopt, scheduler.now());
    ASSERT_TRUE(store->reflection);
    EXPECT_EQ(store->reflection->id, id);
    EXPECT_FALSE(store->reflection->goalStatus);
    EXPECT_FALSE(store->reflection->helpful);
    EXPECT_FALSE(store->reflection->note);
    EXPECT_TRUE(logs.contains("goalStatus=nil, veskHelpful=nil, hasNote=false"));
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].signalName(), "reflection.answered");
    EXPECT_TRUE(analytics->events[0].parameters().empty());
    EXPECT_FALSE(manager->pendingReflection());

    // The saved reflection is no longer pending, so dismissing it is ignored and sends nothing.
    manager->dismissReflection();
    EXPECT_TRUE(logs.contains("Ignoring reflection dismissal because no pending reflection is available"));
    EXPECT_EQ(analytics->events.size(), 1u);
}

TEST_F(SessionManagerAllowlistTest, ReflectionNoteIsCutAndDismissSendsSkipped)
{
    startActive();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // A 300-character note is cut to 280. The event carries only the fields given: goal status and
    // reason category.
    manager->saveReflection(GoalStatus::partial, std::nullopt, QString(300, 'n'), ReflectionReasonCategory::goalUnclear,
                            scheduler.now());
    EXPECT_EQ(store->reflection->note, QString(280, 'n'));
    EXPECT_EQ(analytics->events.back().parameters(),
              (std::map<QString, QString>{{"goalStatus", "partial"}, {"reasonCategory", "goalUnclear"}}));

    // A fresh session and stop give a new pending reflection, which dismissal clears with a
    // skipped event.
    startActive();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    manager->dismissReflection();
    EXPECT_EQ(analytics->events.back().signalName(), "reflection.skipped");
    EXPECT_FALSE(manager->pendingReflection());
}

TEST_F(SessionManagerAllowlistTest, ScreenshotFeedbackLastsOneAndAHalfSecondsAfterTheLastShot)
{
    // Without a session, the request is only logged.
    manager->requestScreenshot(scheduler.now());
    EXPECT_TRUE(logs.contains("Ignoring screenshot request because no active session is available"));

    startActive();
    manager->requestScreenshot(scheduler.now());
    EXPECT_EQ(manager->screenshotFeedback(), SessionScreenshotFeedback::saved);
    scheduler.advance(1.0);
    screenshots->fails = true;
    manager->requestScreenshot(scheduler.now());
    // The failed shot 1.0 s later replaces the saved feedback.
    EXPECT_EQ(manager->screenshotFeedback(), SessionScreenshotFeedback::failed);
    EXPECT_TRUE(logs.contains("Failed to capture session screenshot: no display"));
    // The feedback is timed from the last shot: 1.4 s after the failure it still shows, and 1.5 s
    // after it, it is gone.
    scheduler.advance(1.4);
    EXPECT_TRUE(manager->screenshotFeedback());
    scheduler.advance(0.1);
    EXPECT_FALSE(manager->screenshotFeedback());
}

TEST_F(SessionManagerAllowlistTest, RestoringAnOtherSpaceAppShowsTheFeedbackAndStillReveals)
{
    startActive();
    allWindows = {window(notesID)};
    // Notes has its window only in allWindows, so it is on another Space: the feedback shows and
    // the reveal still starts.
    manager->restoreAllowedApp(notesID);
    EXPECT_EQ(manager->sessionStatusFeedback(), SessionStatusFeedback::appOnOtherSpace);
    EXPECT_TRUE(
        logs.contains("Restore requested for other-Space app — bundleID=com.example.notes, spaceState=onOtherSpace"));
    EXPECT_TRUE(trace.calls.contains("spaceProbe.startBurst(reveal:com.example.notes)"));
    EXPECT_TRUE(logs.contains("Dynamic reveal attempt — bundleID=com.example.notes, attempt=0, running=true"));
    scheduler.advance(1.4);
    EXPECT_EQ(manager->sessionStatusFeedback(), SessionStatusFeedback::appOnOtherSpace);
    // Each restore of that kind shows it for 1.5 s again.
    manager->restoreAllowedApp(notesID);
    // 1.4 s after the second restore the feedback still holds; at 1.51 s it is gone.
    scheduler.advance(1.4);
    EXPECT_EQ(manager->sessionStatusFeedback(), SessionStatusFeedback::appOnOtherSpace);
    scheduler.advance(0.11);
    EXPECT_FALSE(manager->sessionStatusFeedback());

    // Apps outside the allowlist are ignored.
    manager->restoreAllowedApp("com.example.other");
    EXPECT_TRUE(logs.contains("Ignoring restoreAllowedApp for non-allowed bundleID=com.example.other"));
}

// A tap on an app in the quick-access panel (or the HUD) also brings it out of
// the stage queue, whose pass would hide it again; it lands on the panel's
// screen, or on the session's anchor screen.
TEST_F(SessionManagerAllowlistTest, RestoringAnAppAsksTheStageToBringItOutOfItsQueue)
{
    startActive();
    // The session start set an anchor screen, and a restore uses it while no panel is open.
    ASSERT_TRUE(stage->anchorScreen);
    manager->restoreAllowedApp(notesID);
    EXPECT_EQ(trace.calls.filter("stage.restoreIfQueued"),
              QStringList{
                  QStringLiteral("stage.restoreIfQueued(com.example.notes, %1)").arg(stage->anchorScreen->rawValue)});

    // With the quick-access panel toggled on screen 7, the next restore targets screen 7.
    manager->toggleQuickAccessPanel(StageVeskScreenID{7});
    const qsizetype mark = trace.calls.size();
    manager->restoreAllowedApp(notesID);
    EXPECT_EQ(trace.since(mark).filter("stage.restoreIfQueued"),
              QStringList{"stage.restoreIfQueued(com.example.notes, 7)"});

    manager->restoreAllowedApp("com.example.other");
    EXPECT_EQ(trace.calls.filter("stage.restoreIfQueued").size(), 2) << "not for an app outside the allowlist";
}

TEST_F(SessionManagerAllowlistTest, ALaunchCompletingAfterTheSessionIsNotTrackedAsStartedByIt)
{
    // Launch completions are held back, so the two launches the start made can complete after a
    // later session has begun.
    workspace->holdCompletions = true;
    detector->visible = {notesID};
    start();
    ASSERT_EQ(workspace->heldCompletions.size(), 2u);
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    detector->visible = {notesID};
    manager->startSession(60, {notesID}, {}, std::nullopt, false, 0);

    // Completing them in the second session is rejected as stale, so the editor does not count as
    // started by Vesk.
    for (const auto& completion : workspace->heldCompletions)
        completion();
    EXPECT_TRUE(
        logs.contains("Ignoring stale VESK-started tracking — bundleID=com.example.editor, source=initialAllowlist"));
    EXPECT_FALSE(manager->veskStartedBundleIDs().contains(editorID));
}

TEST_F(SessionManagerAllowlistTest, AnAppWhoseProcessIsGoneIsNotRunningWhateverTheClassificationSays)
{
    SessionServices s = services();
    // Every bundle is reported as on another Space, whatever its process state.
    s.windowSpaceClassificationProvider = [](const QString& bundleID) {
        return AllowedWindowSpaceClassification{bundleID, AllowedWindowSpaceState::onOtherSpace, 0, 1, 0, 0};
    };
    // Builds a separate manager on the overridden services, with the fixture's scheduler passed
    // for both scheduler arguments.
    SessionManager other(s, scheduler, scheduler);
    other.startSession(60, {editorID, notesID}, {}, std::nullopt, false, 0);
    workspace->apps.front()->terminated = true; // notes
    // The terminated notes reads as not running despite the classification; the editor keeps
    // onOtherSpace.
    EXPECT_EQ(other.allowedAppVisibilitySnapshots(),
              (std::vector<AllowedAppVisibilitySnapshot>{{editorID, AllowedAppVisibility::onOtherSpace},
                                                         {notesID, AllowedAppVisibility::notRunning}}));
}

TEST_F(SessionManagerAllowlistTest, RestoringAMinimizedAppUnminimizesThenRaisesIt)
{
    startActive();
    scheduler.advance(1);
    allWindows = {window(notesID)};
    // As the case table below shows, {1, 1} is the count that leads to a minimized-window restore
    // rather than a materialization.
    windowManager->counts[notesID] = {1, 1};
    detector->visible.clear();
    const qsizetype mark = trace.calls.size();

    manager->restoreAllowedApp(notesID);
    EXPECT_EQ(trace.since(mark).filter("windowManager"),
              QStringList(
                  {"windowManager.setMinimized(com.example.notes, false)", "windowManager.raise(com.example.notes)"}));
    EXPECT_TRUE(
        logs.contains("Minimized-window restore requested — bundleID=com.example.notes, reason=dynamicReveal:0, "
                      "restore=true, raise=true"));

    // The targeted recovery that follows restores it as well; the next reveal attempt does not again.
    scheduler.advance(0.15);
    EXPECT_TRUE(logs.contains("Recovery requested minimized-window restore — bundleID=com.example.notes, "
                              "reason=restoreAllowedApp:com.example.notes, restore=true, raise=true"));
    // At 0.26 s, past attempt 1, there are two unminimize calls in all: attempt 0's and the
    // recovery's. Attempt 1 logs minimizedRestore=false.
    scheduler.advance(0.11);
    EXPECT_EQ(trace.since(mark).filter("windowManager.setMinimized").size(), 2);
    EXPECT_TRUE(
        logs.contains("Dynamic reveal attempt — bundleID=com.example.notes, attempt=1, running=true, "
                      "wasHidden=false, unhide=false, activate=false, materialization=false, minimizedRestore=false"));
}

TEST_F(SessionManagerAllowlistTest, RemovingAnAddedAppThatIsNotRunning)
{
    startActive();
    scheduler.advance(1);
    manager->addApp("com.example.ghost", std::nullopt, std::nullopt);
    // A fail-open confirmation is waiting when the removal comes.
    overlay->onAllowedWindowsMissing();
    const qsizetype mark = trace.calls.size();
    logs.clear();

    manager->removeApp("com.example.ghost");

    // The removal makes only the allowlist fan-out calls, since the ghost has no running app to
    // hide.
    EXPECT_EQ(trace.since(mark), allowlistFanOut());
    EXPECT_EQ(store->updatedAllowed, QStringList({editorID, notesID}));
    // The ghost leaves the current allowlist but stays in the persisted list of all allowed apps.
    EXPECT_EQ(store->updatedAllAllowed, QStringList({editorID, "com.example.ghost", notesID}));
    EXPECT_TRUE(logs.contains("Cancelled pending dynamic reveal retries — bundleID=com.example.ghost, count=1"));
    EXPECT_TRUE(logs.contains("Cancelled pending fail-open confirmation"));
    EXPECT_TRUE(logs.contains("No running app to hide after dynamic removal — bundleID=com.example.ghost"));
    EXPECT_TRUE(logs.contains("Scheduled allowed-app recovery — reason=dynamicRemove:com.example.ghost, delay=0.15s, "
                              "dragDeferrable=false"));

    // Five seconds later, neither the cancelled retry nor the cancelled confirmation has run, and
    // the recovery has completed.
    scheduler.advance(5);
    EXPECT_FALSE(logs.contains("Dynamic reveal attempt — bundleID=com.example.ghost"));
    EXPECT_FALSE(logs.contains("Dynamic reveal app-open fallback failed"));
    EXPECT_FALSE(logs.contains("Fail-open confirmation cancelled"));
    EXPECT_FALSE(logs.contains("No allowed windows confirmed"));
    EXPECT_TRUE(logs.contains("Allowed-app recovery completed — reason=dynamicRemove:com.example.ghost"));
}

TEST_F(SessionManagerAllowlistTest, DecliningThePromptOfAnAppThatHasQuit)
{
    workspace->install(gameID, "Game");
    startActive();
    const auto game = workspace->run(gameID);
    appMonitor->appLaunchNeedingDecisionHandler(gameID, game->processIdentifier());
    ASSERT_TRUE(manager->pendingAppLaunchPrompt());
    // The game quits before the answer.
    game->terminated = true;

    manager->confirmAppLaunchPrompt(false);
    EXPECT_TRUE(logs.contains("App-launch prompt declined — terminating launched app, bundleID=com.example.game"));
    EXPECT_TRUE(logs.contains("No running app to terminate after declined prompt — bundleID=com.example.game"));
    // No quit request goes out, but the prompt is still dismissed.
    EXPECT_FALSE(trace.calls.contains("app.terminate(com.example.game)"));
    EXPECT_TRUE(trace.calls.contains("ui.dismissAppLaunchPrompt"));
}

// The user's earlier instance of the program is never asked to quit: a block
// ends the process whose launch asked, and only while it runs.
TEST_F(SessionManagerAllowlistTest, DecliningQuitsOnlyTheLaunchedProcessNeverAnEarlierInstance)
{
    workspace->install(gameID, "Game");
    startActive();
    const auto earlier = workspace->run(gameID);
    const auto launched = workspace->run(gameID);
    // The earlier instance refuses to quit, so it would stay running even if asked; the terminate
    // count below shows it never is.
    earlier->quitsOnRequest = false;

    appMonitor->appLaunchNeedingDecisionHandler(gameID, launched->processIdentifier());
    // The prompt records the launched process's ID, and the decline targets that process alone.
    ASSERT_EQ(manager->pendingAppLaunchPrompt()->processID, launched->processIdentifier());
    manager->confirmAppLaunchPrompt(false);
    EXPECT_TRUE(launched->terminated);
    EXPECT_EQ(trace.calls.count("app.terminate(com.example.game)"), 1) << "the earlier instance is left alone";
    EXPECT_TRUE(logs.contains("Terminated declined app: com.example.game — success=true"));

    // The launched process has quit by the time of the answer: nothing is asked to quit.
    const auto second = workspace->run(gameID);
    appMonitor->appLaunchNeedingDecisionHandler(gameID, second->processIdentifier());
    // The second launch quits before the decline, so no new terminate call is made and the earlier
    // instance keeps running.
    second->terminated = true;
    manager->confirmAppLaunchPrompt(false);
    EXPECT_EQ(trace.calls.count("app.terminate(com.example.game)"), 1);
    EXPECT_TRUE(logs.contains("No running app to terminate after declined prompt — bundleID=com.example.game"));
    EXPECT_FALSE(earlier->terminated);
}

TEST_F(SessionManagerAllowlistTest, AMaterializedAppThatLostItsWindowsEndsTheRevealWithoutALaunch)
{
    startAndAddBrowserFromAnotherSpace();
    const qsizetype mark = trace.calls.size();

    // The browser closes its windows before the next attempt.
    allWindows.clear();
    // Attempt 1 at 0.25 s finds no window after the materialization and ends the reveal.
    scheduler.advance(0.25);
    EXPECT_TRUE(logs.contains("Dynamic reveal ended after materialization settle without visible window — "
                              "bundleID=com.example.browser, attempt=1, spaceState=noWindows"));
    scheduler.advance(5);
    // No workspace call follows, and no retry for attempt 2 is scheduled.
    EXPECT_TRUE(trace.since(mark).filter("workspace.").isEmpty()) << "neither a launch nor a blank page";
    EXPECT_FALSE(logs.contains("Scheduled dynamic reveal retry — bundleID=com.example.browser, nextAttempt=2"));
}

TEST_F(SessionManagerAllowlistTest, RevealingAHiddenAppUnhidesItThenTakesTheStepItsWindowsNeed)
{
    materializer->outcome = WindowMaterializationOutcome::requested();
    const struct {
        const char* name;
        std::vector<AllowedWindowSnapshot> onScreen;
        AXWindowManaging::WindowCounts counts;
        QStringList calls;
        QString attempt;
    } cases[] = {
        {"its window is on this Space",
         {window(notesID)},
         {0, 1},
         {"app.unhide(com.example.notes)", "app.activate(com.example.notes)"},
         "unhide=true, activate=true, materialization=false, minimizedRestore=false"},
        {"its windows are minimized",
         {},
         {1, 1},
         {"app.unhide(com.example.notes)", "windowManager.setMinimized(com.example.notes, false)",
          "windowManager.raise(com.example.notes)"},
         "unhide=true, activate=false, materialization=false, minimizedRestore=true"},
        {"its windows are on another Space",
         {},
         {0, 1},
         {"app.unhide(com.example.notes)", "materializer.materialize(com.example.notes, dynamicRevealHidden:0)"},
         "unhide=true, activate=false, materialization=true, minimizedRestore=false"},
    };
    const auto notes = workspace->apps.front();
    // Each case starts a session, hides notes with its window only in allWindows, and sets the
    // on-screen windows and counts that decide the step after the unhide.
    for (const auto& c : cases) {
        startActive();
        detector->visible.clear();
        onScreenWindows = c.onScreen;
        allWindows = {window(notesID)};
        windowManager->counts[notesID] = c.counts;
        notes->hidden = true;
        notes->activations.clear();
        const qsizetype mark = trace.calls.size();

        manager->restoreAllowedApp(notesID);
        QStringList calls;
        // Keeps only app, window-manager and materializer calls, in order.
        for (const QString& call : trace.since(mark)) {
            if (call.startsWith("app.") || call.startsWith("windowManager.") || call.startsWith("materializer."))
                calls << call;
        }
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_TRUE(logs.contains("Dynamic reveal attempt — bundleID=com.example.notes, attempt=0, running=true, "
                                  "wasHidden=true, "
                                  + c.attempt))
            << c.name;
        if (!notes->activations.empty()) {
            EXPECT_EQ(notes->activations, std::vector<ApplicationActivationOptions>{{true}}) << "with all its windows";
        }
        // Stopping and clearing the logs keep this case's attempt-0 line from matching the next
        // case's check.
        manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
        logs.clear();
    }
}

TEST_F(SessionManagerAllowlistTest, AddingAnAppCancelsAPendingRecoveryBeforeTheAllowlistChanges)
{
    workspace->install(browserID, "Browser");
    startActive();
    scheduler.advance(1);
    // An unexpected Space change schedules a recovery; runPending makes that happen now.
    spaceMonitor->onSpaceChange(SpaceChangeContext{});
    scheduler.runPending();
    ASSERT_TRUE(logs.contains("Scheduled allowed-app recovery — reason=spaceChangedUnexpectedly"));
    logs.clear();
    const qsizetype mark = trace.calls.size();

    manager->addApp(browserID, std::nullopt, std::nullopt);
    QStringList lines;
    for (const auto& entry : logs.entries())
        lines << entry.message;
    // The log order shows the pending recovery was cancelled before the allowlist was
    // synchronized.
    const qsizetype cancelled = lines.indexOf("Cancelled pending allowed-app recovery");
    const qsizetype synchronized = lines.indexOf(QRegularExpression("Synchronized allowlist across services.*"));
    EXPECT_NE(cancelled, -1);
    EXPECT_NE(synchronized, -1);
    EXPECT_LT(cancelled, synchronized);

    // A second later, the only pass is the recovery for the add, not the cancelled Space-change
    // one.
    scheduler.advance(1);
    EXPECT_EQ(trace.since(mark).filter("enforceAllowlist"),
              QStringList({"appMonitor.enforceAllowlist(allowedAppRecovery:dynamicAdd:com.example.browser)"}));
}

TEST_F(SessionManagerAllowlistTest, AStopCancelsTheRevealRetriesOfItsSession)
{
    startActive();
    manager->addApp("com.example.ghost", std::nullopt, std::nullopt);
    // The ghost has no bundle, so attempt 0 schedules a retry for attempt 1.
    ASSERT_TRUE(logs.contains("Scheduled dynamic reveal retry — bundleID=com.example.ghost, nextAttempt=1"));

    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // The stop cancels that one retry, and five seconds on, attempt 1 has not run.
    EXPECT_TRUE(logs.contains("Cancelled all pending dynamic reveal retries — count=1"));
    scheduler.advance(5);
    EXPECT_FALSE(logs.contains("bundleID=com.example.ghost, attempt=1"));
}

TEST_F(SessionManagerAllowlistTest, WhatThePanelsAskForWhileTheStopTakesThemDownEndsWithTheSession)
{
    startActive();
    scheduler.advance(1);
    detector->visible.clear();
    // Closing, the quick-access panel asks for a recovery; a tap on the HUD
    // as it goes asks for a restore.
    ui->onCall = [this](const QString& call) {
        if (call == "ui.dismissQuickAccessPanel")
            manager->scheduleAllowedAppsRecovery("quickAccessPanelClosed", std::nullopt, false);
        else if (call == "ui.dismissHUD")
            manager->restoreAllowedApp(notesID);
    };
    // The panels' requests arrive during the stop. The recovery request and the restore's recovery
    // are both skipped because no session is active, but the restore still schedules a reveal
    // retry.
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    ui->onCall = {};
    EXPECT_TRUE(logs.contains("Allowed-app recovery skipped — no active session, reason=quickAccessPanelClosed"));
    EXPECT_TRUE(
        logs.contains("Allowed-app recovery skipped — no active session, reason=restoreAllowedApp:com.example.notes"));
    EXPECT_FALSE(logs.contains("Scheduled allowed-app recovery — reason=quickAccessPanelClosed"));
    ASSERT_TRUE(logs.contains("Scheduled dynamic reveal retry — bundleID=com.example.notes, nextAttempt=1"));

    // The next session starts before that retry was due: it never runs.
    startActive();
    // Starting the next session cancels that retry, so attempt 1 never runs.
    EXPECT_TRUE(logs.contains("Cancelled all pending dynamic reveal retries — count=1"));
    scheduler.advance(5);
    EXPECT_FALSE(logs.contains("bundleID=com.example.notes, attempt=1"));
}
