// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupModelScene.h"

#include "platform/simulated/DesktopWorkspace.h"

namespace vesk::test {
namespace {

using Phase = WormveskAnimator::Phase;

using SessionSetupModelTest = SetupModelScene;

// Selects three apps, waits 27.24 s and presses start three times. Only the first press starts the
// animation; the later two arrive in the flyers and charging phases and are only logged as
// ignored.
TEST_F(SessionSetupModelTest, AStartFliesThreeAppsAndHandsTheChoicesToTheSession)
{
    model->handleAppear();
    model->setSelectedBundleIDs({editor, browser, mail});
    // The first non-empty selection creates exactly one player, the selection loop, and starts it.
    ASSERT_EQ(players.made.size(), 1u);
    EXPECT_TRUE(players.made[0]->isPlaying()) << "the selection loop starts";
    // The goal carries surrounding whitespace and is expected trimmed to "goal", both in the store
    // and in the start call.
    model->setSessionGoalText("  goal \n");
    scheduler.advance(27.24);

    // Records each phase change with its time since the press, skipping repeated changed signals
    // within the same phase.
    std::vector<std::pair<Phase, double>> phases;
    QObject::connect(&model->animator(), &WormveskAnimator::changed, [&] {
        if (phases.empty() || phases.back().first != model->animator().phase()) {
            phases.emplace_back(model->animator().phase(), scheduler.uptime() - 27.24);
        }
    });
    model->triggerAbsorption();
    EXPECT_FALSE(model->isStartReady());
    scheduler.advance(0.5);
    model->triggerAbsorption();
    scheduler.advance(1.0);
    model->triggerAbsorption();
    scheduler.advance(5);

    // Three phases follow the press: the second begins 1.39 s and the third 1.71 s after it, and
    // the session starts 2.76 s after it.
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_NEAR(phases[1].second, 1.39, 1e-9);
    EXPECT_NEAR(phases[2].second, 1.71, 1e-9);
    ASSERT_EQ(sessions.calls.size(), 1u);
    const StartCall& call = sessions.calls[0];
    EXPECT_NEAR(call.at - 27.24, 2.76, 1e-9);
    EXPECT_EQ(call.durationSeconds, 900);
    EXPECT_EQ(call.bundleIDs, (std::set<QString>{editor, browser, mail}));
    EXPECT_EQ(call.applicationURLs,
              (std::map<QString, QUrl>{{editor, urlOf("Editor")}, {browser, urlOf("Browser")}, {mail, urlOf("Mail")}}));
    EXPECT_EQ(call.goal, std::optional<QString>("goal"));
    EXPECT_FALSE(call.hardcore);
    // setupSeconds is 30: the 27.24 s waited before the press plus the 2.76 s animation.
    EXPECT_EQ(call.setupSeconds, 30);

    EXPECT_TRUE(
        messages().contains("[SessionSetupView] triggerAbsorption — apps=3 duration=900 hardcore=false style=cosmic"));
    EXPECT_EQ(countOf("[SessionSetupView] triggerAbsorption ignored — animator not idle, phase=flyers"), 1);
    EXPECT_EQ(countOf("[SessionSetupView] triggerAbsorption ignored — animator not idle, phase=charging"), 1);
    EXPECT_EQ(log.messages("SetupSoundService"),
              (QStringList{"[SetupSoundService] enabled=true", "[SetupSoundService] selection-loop started",
                           "[SetupSoundService] vesk-start playing"}));
    EXPECT_EQ(stored().goalText, std::optional<QString>("goal")) << "saved before the start";
}

TEST_F(SessionSetupModelTest, TheFlightsFollowTheScanOrderAndLeaveOutUninstalledApps)
{
    model->handleAppear();
    // The selection holds an uninstalled ID and is given out of scan order, to show that flyers
    // come from the installed scan.
    model->setSelectedBundleIDs({mail, gone, editor});
    model->triggerAbsorption();
    scheduler.runPending();
    std::vector<QString> flying;
    for (const auto& [id, progress] : model->animator().flyerProgress()) {
        flying.push_back(id);
    }
    EXPECT_EQ(flying, (std::vector<QString>{editor, mail}));
    // Scan order (by name): Editor, Mail; the later one starts 0.08 s later.
    EXPECT_DOUBLE_EQ(model->animator().flyerProgress().at(editor).target(), 1.0);
    // Right after runPending, editor's flyer already aims at 1 while mail's still aims at 0,
    // because mail starts 0.08 s later.
    EXPECT_DOUBLE_EQ(model->animator().flyerProgress().at(mail).target(), 0.0);
    scheduler.advance(3);
    ASSERT_EQ(sessions.calls.size(), 1u);
    // The session still receives every selected ID, including the uninstalled one, but URLs only
    // for the two installed apps.
    EXPECT_EQ(sessions.calls[0].bundleIDs, (std::set<QString>{mail, gone, editor}));
    EXPECT_EQ(sessions.calls[0].applicationURLs.count(gone), 0u);
    EXPECT_EQ(sessions.calls[0].applicationURLs.size(), 2u);
}

TEST_F(SessionSetupModelTest, TheStartIsRefusedInOrder)
{
    struct Case {
        std::set<QString> selection;
        bool inputMonitoring;
        bool accessibility;
        QString warning;
    };
    // The rows fix the refusal order. An empty selection is reported even with both permissions
    // missing, then Input Monitoring is checked before Accessibility.
    const std::vector<Case> cases{
        {{}, false, false, "[SessionSetupView] triggerAbsorption ignored — no apps selected"},
        {{editor}, false, false, "[SessionSetupView] triggerAbsorption ignored — Input Monitoring missing"},
        {{editor}, true, false, "[SessionSetupView] triggerAbsorption ignored — Accessibility missing"},
    };
    for (const Case& c : cases) {
        log.clear();
        desktop.setInputMonitoringGranted(c.inputMonitoring);
        desktop.setAccessibilityTrusted(c.accessibility);
        model->handleAppear();
        model->setSelectedBundleIDs(c.selection);
        model->triggerAbsorption();
        EXPECT_TRUE(messages().contains(c.warning)) << c.warning.toStdString();
        // A refused press leaves the animator idle, fixes no style and plays no start sound. Even
        // 60 s later no session has started.
        EXPECT_EQ(model->animator().phase(), Phase::idle);
        EXPECT_FALSE(model->activeStyle().has_value());
        EXPECT_FALSE(log.contains("vesk-start playing"));
    }
    scheduler.advance(60);
    EXPECT_TRUE(sessions.calls.empty());
}

TEST_F(SessionSetupModelTest, ReducedMotionStartsTheSessionAfterTheFade)
{
    // Under reduced motion the press goes straight to warping with no flyers. The session starts
    // between 0.41 and 0.42 s after the press.
    desktop.setReduceMotion(true);
    model->handleAppear();
    model->setSelectedBundleIDs({editor});
    scheduler.advance(29.08);
    model->triggerAbsorption();
    EXPECT_EQ(model->animator().phase(), Phase::warping);
    scheduler.advance(0.41);
    EXPECT_TRUE(sessions.calls.empty());
    scheduler.advance(0.01);
    ASSERT_EQ(sessions.calls.size(), 1u);
    // 29.08 s before the press plus 0.42 s after it is 29.5 s, which rounds to 30.
    EXPECT_EQ(sessions.calls[0].setupSeconds, 30) << "29.5 s round away from zero";
    EXPECT_TRUE(model->animator().flyerProgress().empty());
}

TEST_F(SessionSetupModelTest, SetupSecondsRoundHalvesUpAndNeverGoNegative)
{
    desktop.setReduceMotion(true);
    struct Case {
        double secondsBeforePress;
        qint64 expected;
    };
    // 28.98 + 0.42 = 29.4 rounds to 29, and 29.08 + 0.42 = 29.5 rounds to 30. With the date set
    // back 100 s the span is about -99.6 s, which is clamped to 0.
    for (const Case c : {Case{28.98, 29}, Case{29.08, 30}, Case{-100, 0}}) {
        sessions.calls.clear();
        // Each row's expectation counts only that row's own wait, so the measured span restarts
        // with each round's appearance and selection.
        model->handleAppear();
        model->setSelectedBundleIDs({editor});
        if (c.secondsBeforePress >= 0) {
            scheduler.advance(c.secondsBeforePress);
        } else {
            scheduler.setDate(scheduler.now().addSecs(-100)); // the clock is set backwards
        }
        model->triggerAbsorption();
        scheduler.advance(0.42);
        ASSERT_EQ(sessions.calls.size(), 1u);
        EXPECT_EQ(sessions.calls[0].setupSeconds, c.expected) << c.secondsBeforePress;
    }
}

TEST_F(SessionSetupModelTest, AStyleFixedAtThePressStaysWhileTheAppearanceChanges)
{
    model->handleAppear();
    model->setSelectedBundleIDs({editor});
    EXPECT_EQ(model->currentStyle(), WormveskStyle::cosmic);
    model->triggerAbsorption();
    // After the press the style stays fixed at cosmic through the appearance change; only the next
    // handleAppear drops it and picks solar for dark.
    desktop.setDarkAppearance(true);
    EXPECT_EQ(model->currentStyle(), WormveskStyle::cosmic);
    model->handleAppear();
    EXPECT_EQ(model->currentStyle(), WormveskStyle::solar) << "the next appearance clears the fixed style";
}

TEST_F(SessionSetupModelTest, APastedGoalIsCutAndSavedOnce)
{
    model->handleAppear();
    // A 100-character paste is cut to 80 at once. The draft is saved once, 0.4 s after the change:
    // not yet at 0.39 s, but at 0.40 s.
    const QString pasted = QString("x").repeated(99) + "y";
    model->setSessionGoalText(pasted);
    EXPECT_EQ(model->sessionGoalText(), pasted.left(80));
    scheduler.advance(0.39);
    EXPECT_EQ(countOf("goal draft saved"), 0);
    scheduler.advance(0.01);
    EXPECT_EQ(countOf("[SessionSetupView] goal draft saved — hasGoal=true, count=80"), 1);
    EXPECT_EQ(stored().goalText, std::optional<QString>(pasted.left(80)));

    // Emoji sequences count as one character each and are never cut apart.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    // Each family emoji is several code points joined into one character, so 81 copies are cut to
    // exactly 80 whole copies.
    model->setSessionGoalText(family.repeated(81));
    EXPECT_EQ(model->sessionGoalText(), family.repeated(80));
}

TEST_F(SessionSetupModelTest, TypingSavesOnceAfterTheLastKeystrokeAndSpacesAreNoGoal)
{
    struct Case {
        QStringList keystrokes;
        std::optional<QString> storedGoal;
    };
    // Keystrokes 0.3 s apart stay inside the 0.4 s delay, so only the last text is saved, 0.4 s
    // after it. Whitespace-only text stores no goal, and other text is stored trimmed.
    const std::vector<Case> cases{
        {{"F", "Fo", "Foc", "Focus"}, "Focus"},
        {{" ", "  ", "  \n "}, std::nullopt},
        {{"  ship it \n"}, "ship it"},
    };
    for (const Case& c : cases) {
        model->handleAppear();
        log.clear();
        for (const QString& text : c.keystrokes) {
            model->setSessionGoalText(text);
            scheduler.advance(0.3);
        }
        scheduler.advance(0.1);
        EXPECT_EQ(countOf("goal draft saved"), 1) << c.keystrokes.join('|').toStdString();
        EXPECT_EQ(stored().goalText, c.storedGoal);
    }
}

TEST_F(SessionSetupModelTest, DisappearingSavesAGoalStillWaitingToBeSaved)
{
    model->handleAppear();
    model->setSessionGoalText("Write the report");
    // Disappearing 0.1 s after typing saves at once, and the delayed save that was waiting does
    // not fire later.
    scheduler.advance(0.1);
    model->handleDisappear();
    EXPECT_EQ(stored().goalText, std::optional<QString>("Write the report"));
    scheduler.advance(1);
    EXPECT_EQ(countOf("goal draft saved"), 1) << "saved once, not again when the delay would have run out";
}

TEST_F(SessionSetupModelTest, TheSelectionIsStoredAndAFailedSaveIsLogged)
{
    model->handleAppear();
    model->setSelectedBundleIDs({editor, browser});
    QStringList ids = stored().appBundleIDs;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{browser, editor}));

    // An empty selection stores an empty list and fades the selection loop out.
    model->setSelectedBundleIDs({});
    EXPECT_TRUE(stored().appBundleIDs.isEmpty());
    EXPECT_TRUE(log.contains("[SetupSoundService] selection-loop fading out"));

    // The injector fails only save operations, so the next selection change logs the store's error
    // text.
    container->mainContext().setFaultInjector([](StoreOperation operation) -> std::optional<StoreError> {
        if (operation == StoreOperation::save) {
            return StoreError{"disk full"};
        }
        return std::nullopt;
    });
    model->setSelectedBundleIDs({mail});
    EXPECT_TRUE(messages().contains("[SessionSetupView] failed to save selection: disk full"));
}

TEST_F(SessionSetupModelTest, ReappearingKeepsSelectionAndGoalButResetsDurationAndHardcore)
{
    {
        // A selection stored earlier, naming an application no longer installed.
        auto record = CurrentAllowlist::fetchOrCreate(container->mainContext(), scheduler);
        record->setApps({gone, editor}, scheduler);
        record->setGoal(QString("Stored goal"), scheduler);
        ASSERT_TRUE(container->mainContext().save().ok());
    }
    // The defaults change after the record is stored. On appear, the selection and goal come from
    // the record, while duration and hardcore come from the defaults.
    settings.setDefaultDurationSeconds(3600);
    settings.setDefaultHardcoreOn(true);
    model->handleAppear();
    EXPECT_EQ(model->selectedBundleIDs(), (std::set<QString>{gone, editor}));
    EXPECT_EQ(model->sessionGoalText(), "Stored goal");
    // selectedApps keeps only installed apps, so the stored uninstalled ID stays in the selection
    // but not in this list.
    ASSERT_EQ(model->selectedApps().size(), 1u);
    EXPECT_EQ(model->selectedApps()[0].id, editor);

    model->setSelectedBundleIDs({browser});
    model->setSessionGoalText("New goal");
    model->setSessionDuration(900);
    model->setSessionHardcore(false);
    model->handleDisappear();
    // Across disappear and appear, the edited selection and goal survive, while duration 900 and
    // hardcore false revert to the defaults 3600 and true.
    model->handleAppear();
    EXPECT_EQ(model->selectedBundleIDs(), std::set<QString>{browser});
    EXPECT_EQ(model->sessionGoalText(), "New goal");
    EXPECT_EQ(model->sessionDuration(), 3600);
    EXPECT_TRUE(model->sessionHardcore());
}

TEST_F(SessionSetupModelTest, ThePermissionPollRunsAtMostThirtyRoundsAndStopsOnTheGrant)
{
    model->handleAppear();
    // With both permissions granted, appearing schedules no work at all.
    EXPECT_EQ(scheduler.pendingCount(), 0) << "both granted: no poll";

    desktop.setAccessibilityTrusted(false);
    log.clear();
    model->handleAppear();
    // With Accessibility missing, the poll started on appear stops after 30 rounds, even though
    // 120 s pass.
    scheduler.advance(120);
    EXPECT_EQ(countOf("Accessibility permission refreshed — reason=poll"), 30);

    log.clear();
    model->refreshAccessibilityPermission("appear");
    // Rounds run 1 s apart. The rounds before the grant at 5.5 s see nothing, the sixth sees the
    // grant and the poll stops, giving twelve lines with reason=poll.
    model->schedulePermissionPoll(30, 1.0);
    scheduler.advance(5.5);
    desktop.setAccessibilityTrusted(true);
    scheduler.advance(60);
    EXPECT_EQ(countOf("reason=poll"), 2 * 5 + 2) << "five rounds without, the sixth sees the grant";
    EXPECT_TRUE(messages().contains(
        "[SessionSetupView] Accessibility permission changed — reason=poll, granted=true, bundleID=com.vesk.app, "
        "version=1.0.0, build=1, bundleURL="
        + urlOf("Vesk").path()));
    EXPECT_TRUE(model->isStartReady() == false) << "nothing selected yet";
}

TEST_F(SessionSetupModelTest, ThePollPausesWhileTheAnimationRuns)
{
    model->handleAppear();
    model->setSelectedBundleIDs({editor});
    model->triggerAbsorption();
    desktop.setInputMonitoringGranted(false);
    log.clear();
    // While the start animation runs, a scheduled poll logs no round for 10 s, even with Input
    // Monitoring revoked.
    model->schedulePermissionPoll(30, 1.0);
    scheduler.advance(10);
    EXPECT_EQ(countOf("reason=poll"), 0);
}

TEST_F(SessionSetupModelTest, InputMonitoringFallsBackToTheProbeWhenThePreflightLags)
{
    // With the preflight lagging, the model still detects that Input Monitoring was revoked on the
    // next refresh and logs the change.
    desktop.setInputMonitoringPreflightLags(true);
    model->handleAppear();
    EXPECT_TRUE(model->hasInputMonitoringPermission());
    desktop.setInputMonitoringGranted(false);
    model->refreshInputMonitoringPermission("appear");
    EXPECT_FALSE(model->hasInputMonitoringPermission());
    EXPECT_TRUE(log.contains("[SessionSetupView] Input Monitoring permission changed — reason=appear, granted=false"));
}

TEST_F(SessionSetupModelTest, BecomingActiveRefreshesThePermissions)
{
    model->handleAppear();
    desktop.setInputMonitoringGranted(false);
    // Activating the app's own process refreshes the permissions with reason appBecameActive. The
    // now-missing permission starts a poll whose first round runs within 1 s.
    desktop.activate(desktop.ownPID(), 0);
    EXPECT_FALSE(model->hasInputMonitoringPermission());
    EXPECT_TRUE(log.contains("Input Monitoring permission changed — reason=appBecameActive, granted=false"));
    scheduler.advance(1);
    EXPECT_TRUE(log.contains("Input Monitoring permission refreshed — reason=poll"));
}

TEST_F(SessionSetupModelTest, ThePermissionButtonAsksForAccessibilityFirst)
{
    desktop.setAccessibilityTrusted(false);
    desktop.setInputMonitoringGranted(false);
    model->handleAppear();
    // The first press prompts only for Accessibility. Once the poll sees that grant, the second
    // press requests Input Monitoring without prompting again, and the settings panes open in that
    // order.
    model->requestMissingPermissions();
    EXPECT_EQ(desktop.accessibilityPromptCount(), 1);
    EXPECT_EQ(desktop.inputMonitoringRequestCount(), 0);
    EXPECT_TRUE(messages().contains("[SessionSetupView] permission banner — requesting missing permissions + opening "
                                    "System Settings, inputMonitoring=false, accessibility=false"));

    desktop.setAccessibilityTrusted(true);
    scheduler.advance(1);
    EXPECT_TRUE(model->hasAccessibilityPermission());
    model->requestMissingPermissions();
    EXPECT_EQ(desktop.accessibilityPromptCount(), 1);
    EXPECT_EQ(desktop.inputMonitoringRequestCount(), 1);
    EXPECT_EQ(desktop.workspace().openedURLs(),
              (QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"),
                           QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent")}));
    EXPECT_TRUE(log.contains("reason=permissionButton"));
}

TEST_F(SessionSetupModelTest, TheRelaunchStartsANewInstanceBeforeTerminating)
{
    model->handleAppear();
    // The relaunch is asynchronous, so nothing is terminating right after the call. The loop
    // drives the scheduler and workspace completions for up to 2 s until termination is pending or
    // done.
    model->relaunchApp();
    EXPECT_FALSE(desktop.isOwnTerminationPending() || desktop.isOwnApplicationTerminated());
    for (int i = 0; i < 20 && !(desktop.isOwnTerminationPending() || desktop.isOwnApplicationTerminated()); ++i) {
        scheduler.advance(0.1);
        desktop.workspace().waitForCompletions();
        scheduler.runPending();
    }
    // Exactly one open request is made, for the app's own URL and asking for a new instance, and
    // that instance is running when this one ends.
    ASSERT_EQ(desktop.workspace().openRequests().size(), 1u);
    EXPECT_EQ(desktop.workspace().openRequests()[0].applicationURL, urlOf("Vesk"));
    EXPECT_TRUE(desktop.workspace().openRequests()[0].configuration.createsNewApplicationInstance);
    EXPECT_NE(desktop.runningApplication("com.vesk.app"), nullptr) << "the new instance runs";
    EXPECT_TRUE(desktop.isOwnTerminationPending() || desktop.isOwnApplicationTerminated());
}

TEST_F(SessionSetupModelTest, AFailedRelaunchIsLoggedAndTheAppRunsOn)
{
    // A model whose bundle URL does not exist makes the open fail. The failure is logged, and the
    // app neither terminates nor schedules termination.
    model = makeModel("/Applications/Missing.app");
    model->handleAppear();
    model->relaunchApp();
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(0.1);
        desktop.workspace().waitForCompletions();
        scheduler.runPending();
    }
    EXPECT_TRUE(log.contains("[SessionSetupView] relaunch failed: "));
    EXPECT_FALSE(desktop.isOwnTerminationPending() || desktop.isOwnApplicationTerminated());
}

TEST_F(SessionSetupModelTest, SoundFollowsTheSettingAndFadesWhenTheSessionShows)
{
    model->handleAppear();
    model->setSelectedBundleIDs({editor});
    // Turning sound off stops the selection loop at once. After it is turned back on, showing the
    // active session fades all players out, each over its own duration.
    settings.setSoundEnabled(false);
    EXPECT_FALSE(players.made[0]->isPlaying());
    settings.setSoundEnabled(true);
    model->setSelectedBundleIDs({editor, mail});
    model->handleActiveSessionShown();
    EXPECT_TRUE(log.contains("[SetupSoundService] fadeOutAll — sound3=0.6s sound1=4.0s"));
    // While a session is active, disappearing leaves the newest player running. Without a session,
    // a disappearance after reappearing stops it at once.
    sessions.active = true;
    model->handleDisappear();
    EXPECT_TRUE(players.made.back()->isPlaying()) << "while a session starts the sounds linger";
    sessions.active = false;
    model->handleAppear();
    model->handleDisappear();
    EXPECT_FALSE(players.made.back()->isPlaying()) << "no session: stopped at once";
}

} // namespace
} // namespace vesk::test
