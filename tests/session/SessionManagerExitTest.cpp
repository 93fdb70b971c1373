// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionManagerFixture.h"

using namespace vesk;
using namespace vesk::test;

using SessionManagerExitTest = SessionManagerFixture;

// Two aliases fold onto end reasons that already have their own text: "emergencyHotkey" becomes
// emergencyExit and "deinit" becomes appTerminate. A wrong case such as "ManualStop", an unknown
// word, or an empty text yields no request at all.
TEST_F(SessionManagerExitTest, StopReasonTextsResolveToEndReasons)
{
    // A text that names no stop reason cannot be asked for at all, so no
    // slip of the pen ends a session as a crash.
    const struct {
        QString text;
        std::optional<SessionEndReason> reason;
    } cases[] = {
        {"timerExpired", SessionEndReason::timerExpired},
        {"manualStop", SessionEndReason::manualStop},
        {"emergencyExit", SessionEndReason::emergencyExit},
        {"noAllowedWindows", SessionEndReason::noAllowedWindows},
        {"appTerminate", SessionEndReason::appTerminate},
        {"crash", SessionEndReason::crash},
        {"emergencyHotkey", SessionEndReason::emergencyExit},
        {"deinit", SessionEndReason::appTerminate},
        {"", std::nullopt},
        {"ManualStop", std::nullopt},
        {"userQuit", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<SessionStopReason> request = fromRaw<SessionStopReason>(c.text);
        // ASSERT rather than EXPECT stops the case here when presence differs, so the next line
        // never dereferences an empty expected reason.
        ASSERT_EQ(request.has_value(), c.reason.has_value()) << c.text.toStdString();
        if (request) {
            EXPECT_EQ(endReason(*request), *c.reason) << c.text.toStdString();
            // The round trip gives back the exact text, so aliases stay distinct stop reasons and
            // are not rewritten to their end reason.
            EXPECT_EQ(toRaw(*request), c.text);
        }
    }
    // Eleven rows minus the three rejected texts leaves eight, which must equal the number of stop
    // reasons; a new stop reason without a row here fails.
    EXPECT_EQ(std::size(cases) - 3, allCases<SessionStopReason>().size());
}

TEST_F(SessionManagerExitTest, EveryStopReasonEndsTheSessionWithItsRecordAndPrompt)
{
    // Each pass starts a fresh active session, so every reason is also checked on a manager that
    // was stopped just before.
    for (const SessionStopReason request : allCases<SessionStopReason>()) {
        startActive();
        // Clearing the log makes the check below match only the stop of this pass.
        logs.clear();
        manager->stopSession(request, SessionExitAppDisposition::leaveOpen);
        // The log names the raw stop reason, such as "deinit", while the store, reflection and
        // analytics below carry the mapped end reason.
        EXPECT_TRUE(logs.contains(", reason=" + toRaw(request) + ", appDisposition=leaveOpen"))
            << toRaw(request).toStdString();
        EXPECT_EQ(store->stopped->endReason, endReason(request)) << toRaw(request).toStdString();
        EXPECT_EQ(manager->pendingReflection()->endReason, endReason(request)) << toRaw(request).toStdString();
        EXPECT_EQ(analytics->events.back().parameters().at("endReason"), toRaw(endReason(request)));
    }
}

TEST_F(SessionManagerExitTest, RemainingTimeTextCountsDownOrShowsElapsedTime)
{
    // With no session, the text is "00:00".
    EXPECT_EQ(manager->remainingTimeText(scheduler.now()), "00:00");

    // A nonzero duration counts down as MM:SS with unbounded minutes, so 7200 gives "120:00" and
    // 90 minus 28 leaves 62 s, shown as "01:02". A zero duration counts elapsed time up as
    // HH:MM:SS, so 3725 s gives "01:02:05", and 0.4 s still shows "00:00:00".
    const struct {
        int duration;
        double elapsed;
        QString text;
    } cases[] = {
        {7200, 0, "120:00"},   {7200, 1, "119:59"},  {90, 28, "01:02"},      {60, 59, "00:01"},
        {0, 3725, "01:02:05"}, {0, 0.4, "00:00:00"}, {0, 36000, "10:00:00"},
    };
    for (const auto& c : cases) {
        // The notes window is made visible because notes is the only app this session allows.
        detector->visible = {notesID};
        manager->startSession(c.duration, {notesID}, {}, std::nullopt, false, 0);
        scheduler.advance(c.elapsed);
        EXPECT_EQ(manager->remainingTimeText(scheduler.now()), c.text) << c.duration << " " << c.elapsed;
        // Stopping at the end of each case lets the next case start from no session.
        manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    }
}

TEST_F(SessionManagerExitTest, EachTickCountsDownOneSecond)
{
    // A three-second session ends on its third tick.
    startActive(3);
    std::vector<int> seen;
    QObject::connect(manager.get(), &SessionManager::remainingSecondsChanged,
                     [&] { seen.push_back(manager->remainingSeconds()); });
    scheduler.advance(3);
    // Each tick emits one change, and the tick that reaches 0 also expires the session with
    // timerExpired.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(manager->isSessionActive());
    EXPECT_TRUE(logs.contains("Session timer expired"));
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::timerExpired);
}

TEST_F(SessionManagerExitTest, TicksOfAStoppedOrEarlierSessionChangeNothing)
{
    startActive(600);
    // The handler is captured now, so it stays bound to this session's lifecycle after the stop
    // and restart below.
    const auto oldTick = timerFactory->lastHandler;
    const QUuid oldLifecycle = *manager->activeLifecycleID();
    scheduler.advance(2);
    EXPECT_EQ(manager->remainingSeconds(), 598);

    // A tick already on its way to the main queue when the session stops.
    oldTick();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // The queued tick runs after the stop. The manager sees that its lifecycle is no longer
    // current, logs once and changes nothing.
    scheduler.runPending();
    EXPECT_EQ(logs.count("Ignoring timer tick for stale lifecycle=" + uuidText(oldLifecycle)), 1);
    // The 0 comes from the stop itself, not from the stale tick.
    EXPECT_EQ(manager->remainingSeconds(), 0);

    // A late tick of the earlier session's timer during the next session.
    startActive(30);
    oldTick();
    scheduler.runPending();
    EXPECT_EQ(logs.count("Ignoring timer tick for stale lifecycle=" + uuidText(oldLifecycle)), 2);
    // The new session keeps its own 30 s, and the second stale log shows the check runs per tick.
    EXPECT_EQ(manager->remainingSeconds(), 30);
    EXPECT_TRUE(manager->isSessionActive());
}

TEST_F(SessionManagerExitTest, QuittingFindsNothingToQuitWhenNoAllowedAppRuns)
{
    const QString ghostID = QStringLiteral("com.example.ghost");
    // The ghost app is not installed, so it has no URL and nothing is opened, yet the session
    // still becomes active.
    manager->startSession(600, {ghostID}, {}, std::nullopt, false, 0);
    EXPECT_TRUE(logs.contains("Could not find URL for app: com.example.ghost"));
    EXPECT_FALSE(trace.calls.filter("workspace.openApplication").size());
    EXPECT_TRUE(manager->isSessionActive());

    // Asking to quit allowed apps when none of them runs logs the allowed list, schedules no
    // verification, and still ends the session as manualStop.
    manager->confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);
    EXPECT_TRUE(logs.contains(
        R"(No running allowed VESK apps found for explicit termination — allowed=["com.example.ghost"])"));
    EXPECT_FALSE(logs.contains("Scheduled allowed VESK app termination verification"));
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::manualStop);

    // An empty allowed list takes a separate path with its own log and makes no terminate calls.
    manager->startSession(600, {}, {}, std::nullopt, false, 0);
    manager->confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);
    EXPECT_TRUE(logs.contains("No allowed VESK apps to terminate"));
    EXPECT_FALSE(trace.calls.filter("app.terminate").size());
}

TEST_F(SessionManagerExitTest, HardcoreSessionIgnoresManualExitAndHotkeyButNotTheForcedStop)
{
    // The second argument makes the session hardcore, which the space blocker receives on
    // activation.
    startActive(600, true);
    EXPECT_TRUE(manager->isHardcoreSession());
    EXPECT_TRUE(trace.calls.contains("spaceBlocker.activate(hardcore=true)"));
    // The mark lets the check below prove that none of the three exit paths reached any service.
    const qsizetype mark = trace.calls.size();

    manager->requestManualExitConfirmation();
    manager->confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);
    ASSERT_TRUE(hotkey->onTrigger);
    // The hotkey is still registered in hardcore mode; only its effect is refused.
    hotkey->onTrigger();

    EXPECT_TRUE(trace.since(mark).isEmpty());
    EXPECT_TRUE(manager->isSessionActive());
    EXPECT_TRUE(logs.contains(
        "Ignoring manual stop confirmation request — hardcore session (only timer/restart end the session)"));
    EXPECT_TRUE(
        logs.contains("Ignoring manual stop confirmation — hardcore session (only timer/restart end the session)"));
    EXPECT_TRUE(
        logs.contains("Emergency hotkey trigger IGNORED — hardcore session (only timer/restart end the session)"));

    // The forced stop skips the hardcore guard and ends the session as manualStop, but it leaves
    // the allowed apps running.
    manager->debugForceStop();
    EXPECT_TRUE(logs.contains("DEBUG force stop invoked — bypassing hardcore guard, hardcore=true"));
    EXPECT_FALSE(manager->isSessionActive());
    EXPECT_FALSE(manager->isHardcoreSession());
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::manualStop);
    EXPECT_FALSE(trace.calls.contains("app.terminate(com.example.editor)"));
}

TEST_F(SessionManagerExitTest, HotkeyEndsANormalSessionWithEmergencyExit)
{
    startActive();
    hotkey->onTrigger();
    EXPECT_FALSE(manager->isSessionActive());
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::emergencyExit);
    EXPECT_EQ(manager->pendingReflection()->endReason, SessionEndReason::emergencyExit);
    EXPECT_TRUE(logs.contains("reason=emergencyExit, appDisposition=leaveOpen"));
    // The last analytics event is the session end. An immediate stop falls in the "<15m" bucket,
    // and no app was added during the session.
    const auto ended = analytics->events.back().parameters();
    EXPECT_EQ(ended.at("endReason"), "emergencyExit");
    EXPECT_EQ(ended.at("actualDurationBucket"), "<15m");
    EXPECT_EQ(ended.at("dynamicallyAddedCount"), "0");
}

TEST_F(SessionManagerExitTest, HotkeyDuringTheWindowWaitEndsTheStart)
{
    // start() without a visible window leaves the session waiting for one. The hotkey still ends
    // it as emergencyExit.
    start();
    hotkey->onTrigger();
    EXPECT_FALSE(manager->isSessionActive());
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::emergencyExit);
}

TEST_F(SessionManagerExitTest, HotkeyOfAnEarlierSessionIsStale)
{
    startActive();
    // This copy of the callback belongs to the first session, whose lifecycle is recorded for the
    // stale log check.
    const auto oldTrigger = hotkey->onTrigger;
    const QUuid oldLifecycle = *manager->activeLifecycleID();
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    startActive();

    // The old callback is checked against its lifecycle and ignored, so the second session stays
    // active.
    oldTrigger();
    EXPECT_TRUE(manager->isSessionActive());
    EXPECT_TRUE(logs.contains("Ignoring stale emergency hotkey callback for lifecycle=" + uuidText(oldLifecycle)));
}

TEST_F(SessionManagerExitTest, ConfirmedManualExitCanQuitTheAllowedAppsButNeverTheFinder)
{
    workspace->install("com.apple.finder", "Finder");
    const auto finder = workspace->run("com.apple.finder");
    const auto stubborn = workspace->run("com.example.stubborn");
    // This app accepts the terminate call but keeps running, which the delayed check below must
    // catch.
    stubborn->quitsOnRequest = false;
    detector->visible = {notesID};
    // Finder is listed as allowed on purpose to show it is excluded from quitting.
    manager->startSession(600, {editorID, notesID, "com.apple.finder", "com.example.stubborn"}, {}, std::nullopt, false,
                          0);

    manager->requestManualExitConfirmation();
    EXPECT_TRUE(logs.contains("HUD manual exit confirmation shown — active=true"));
    manager->confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);

    EXPECT_TRUE(logs.contains("HUD manual exit confirmed — appDisposition=terminateAllowedApps, active=true"));
    EXPECT_EQ(store->stopped->endReason, SessionEndReason::manualStop);
    EXPECT_TRUE(trace.calls.contains("app.terminate(com.example.editor)"));
    EXPECT_TRUE(trace.calls.contains("app.terminate(com.example.notes)"));
    EXPECT_TRUE(trace.calls.contains("app.terminate(com.example.stubborn)"));
    EXPECT_FALSE(trace.calls.contains("app.terminate(com.apple.finder)"));
    // Three calls returned true: editor, notes and stubborn. Finder is skipped, and stubborn
    // counts even though it never quits.
    EXPECT_TRUE(logs.contains("terminateReturnedTrue=3"));

    // The verification fires at 1.5 s: nothing at 1.4 s, then after 0.1 s more it lists only the
    // apps still running.
    scheduler.advance(1.4);
    EXPECT_FALSE(logs.contains("Allowed VESK app termination incomplete"));
    scheduler.advance(0.1);
    const QString incomplete =
        logs.find("Allowed VESK app termination incomplete after graceful quit delay — stillRunning=");
    EXPECT_TRUE(incomplete.contains("bundleID=com.example.stubborn"));
    EXPECT_FALSE(incomplete.contains("com.example.notes"));
}

TEST_F(SessionManagerExitTest, ExitRequestsWithoutSessionOnlyLog)
{
    manager->requestManualExitConfirmation();
    manager->debugForceStop();
    manager->toggleQuickAccessPanel(std::nullopt);
    manager->toggleBugReportPanel();
    // Without a session, this confirmation reaches stopSession, which only logs. No service is
    // called and the store records no stop.
    manager->confirmManualExit(SessionExitAppDisposition::leaveOpen);

    EXPECT_TRUE(logs.contains(
        "Ignoring manual stop confirmation request because no active session is available — active=false"));
    EXPECT_TRUE(logs.contains("Ignoring debug force stop — no active session — active=false"));
    EXPECT_TRUE(logs.contains("Ignoring quick access panel toggle because no active session is available"));
    EXPECT_TRUE(logs.contains("Ignoring bug report panel toggle because no active session is available"));
    EXPECT_TRUE(logs.contains("stopSession called but no session is active"));
    EXPECT_TRUE(trace.calls.isEmpty());
    EXPECT_FALSE(store->stopped);
}

TEST_F(SessionManagerExitTest, QuickAccessToggleTargetsTheGivenOrThePointerScreen)
{
    // Screen 2 spans x from 1440 to 3360.
    screens->add(2, QRectF(1440, 0, 1920, 1080));
    startActive();

    // An explicit ID is kept as given, even though no screen 7 was added.
    manager->toggleQuickAccessPanel(StageVeskScreenID{7});
    EXPECT_EQ(manager->quickAccessTargetScreenID(), StageVeskScreenID{7});
    // x 2000 lies within screen 2, so the pointer picks it when no ID is given.
    mouseLocation = Point{2000, 500};
    manager->toggleQuickAccessPanel(std::nullopt);
    EXPECT_EQ(manager->quickAccessTargetScreenID(), StageVeskScreenID{2});
    EXPECT_TRUE(logs.contains("Quick access panel toggled — targetScreenID=none, resolvedTargetScreenID=2"));
    // With the pointer off every screen there is no target, yet each of the three toggles still
    // reaches the UI.
    mouseLocation = Point{-10, -10};
    manager->toggleQuickAccessPanel(std::nullopt);
    EXPECT_FALSE(manager->quickAccessTargetScreenID());
    EXPECT_EQ(trace.calls.count("ui.toggleQuickAccessPanel"), 3);

    manager->toggleBugReportPanel();
    EXPECT_TRUE(trace.calls.contains("ui.toggleBugReportPanel"));
}

TEST_F(SessionManagerExitTest, AnchorScreenComesFromTheMainWindowThenThePointerThenTheMainScreen)
{
    screens->add(2, QRectF(1440, 0, 1920, 1080));
    // (1500, 10) lies inside screen 2, and with no main window screen the pointer supplies the
    // anchor.
    mouseLocation = Point{1500, 10};
    detector->visible = {notesID};
    start();
    EXPECT_EQ(manager->sessionAnchorScreenID(), StageVeskScreenID{2});
    EXPECT_TRUE(logs.contains("Session anchor screen captured — screenID=2, source=pointer"));
    // The captured anchor is also handed to the stage.
    EXPECT_EQ(stage->anchorScreen, StageVeskScreenID{2});
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // Stopping resets the anchor to the default ID.
    EXPECT_EQ(manager->sessionAnchorScreenID(), StageVeskScreenID{});

    // With the pointer off every screen, the anchor falls back to screen 1.
    mouseLocation = Point{-10, -10};
    start();
    EXPECT_TRUE(logs.contains("Session anchor screen captured — screenID=1, source=fallback"));
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);

    // A second manager whose services report the main window on screen 9. That screen wins while
    // the pointer is still off-screen.
    SessionServices s = services();
    s.mainWindowScreenID = [] { return std::optional<StageVeskScreenID>(StageVeskScreenID{9}); };
    // The same scheduler fills both scheduler parameters, so timers and queued work share one fake
    // clock.
    SessionManager other(s, scheduler, scheduler);
    other.startSession(60, {notesID}, {}, std::nullopt, false, 0);
    EXPECT_EQ(other.sessionAnchorScreenID(), StageVeskScreenID{9});
    EXPECT_TRUE(logs.contains("Session anchor screen captured — screenID=9, source=mainWindow"));
}
