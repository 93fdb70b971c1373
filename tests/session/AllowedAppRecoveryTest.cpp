// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionServicesFixture.h"

#include "session/AllowedAppRecovery.h"

#include <functional>

using namespace vesk;
using namespace vesk::test;

namespace {

// The recovery on its own, in a running session that allows the editor and
// the notes application.
class AllowedAppRecoveryTest : public SessionServicesFixture {
protected:
    // Marks the session active under a fresh lifecycle ID with the editor and notes as its dynamic
    // allowlist, so each request passes the recovery's active-session check unless a case sets
    // isStoppingSession.
    AllowedAppRecoveryTest()
    {
        state.isSessionActive = true;
        state.activeLifecycleID = QUuid::createUuid();
        state.dynamicAllowlist = DynamicAllowlistState({editorID, notesID}, {});
    }

    // A drag of the editor's window moved it just now.
    void dragEditor()
    {
        // Stamps motion at the current scheduler time with a 0.75 s cooldown and the editor as the
        // dragged bundle. The drag case expects this to defer the fired request and still see one
        // pass within the following 2 s.
        overlay->dragState.lastMotionAt = scheduler.now();
        overlay->dragState.cooldown = 0.75;
        overlay->dragState.bundleIDs = {editorID};
    }

    // The recovery passes that ran since `mark`, by their reason.
    QStringList passesSince(qsizetype mark) const { return trace.since(mark).filter("appMonitor.enforceAllowlist"); }

    // Members are built in declaration order, so s and state must stay above lookup, classifier,
    // flight and recovery, which are constructed from them.
    SessionServices s = services();
    SessionState state;
    AllowedAppLookup lookup{*s.workspace, state};
    AllowedWindowSpaceClassifier classifier{s, lookup};
    WindowMaterializationFlight flight{s, state, lookup, scheduler};
    // The 0.15 argument is the delay the tests wait out: a request scheduled at t runs at t +
    // 0.15, which is why the tests advance 0.15, or 0.1 then 0.06.
    AllowedAppRecovery recovery{s, state, lookup, classifier, flight, scheduler, scheduler, 0.15, [] {}};
};

const QString occludedPass = QStringLiteral("appMonitor.enforceAllowlist(allowedAppRecovery:allowedWindowsOccluded)");

} // namespace

TEST_F(AllowedAppRecoveryTest, ADragDeferrableRequestIsCheckedAgainWhenItFires)
{
    // What happens between the request and the moment it fires, 0.15 s later.
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QStringList passes;
        QString logged;
    } cases[] = {
        {"nothing", [] {}, {occludedPass}, "Allowed-app recovery completed — reason=allowedWindowsOccluded"},
        {"the window is visible again",
         [this] { detector->visible = {editorID}; },
         {},
         "Deferred allowed-app recovery discarded because allowed windows are visible again — "
         "reason=allowedWindowsOccluded, recovered=[\"com.example.editor\"]"},
        {"a drag moves it",
         [this] { dragEditor(); },
         {occludedPass},
         "Allowed-app recovery deferred during allowed-window drag — reason=allowedWindowsOccluded"},
        {"the session is stopping",
         [this] { state.isStoppingSession = true; },
         {},
         "Allowed-app recovery skipped — no active session, reason=allowedWindowsOccluded"},
    };
    // Each case resets the drag state, the visibility, the stopping flag and the logs, and marks
    // the trace length. This lets the cases share one recovery without reading each other's
    // results.
    for (const auto& c : cases) {
        detector->visible.clear();
        overlay->dragState = AllowedWindowDragState::idle();
        state.isStoppingSession = false;
        logs.clear();
        const qsizetype mark = trace.calls.size();

        recovery.schedule(QStringLiteral("allowedWindowsOccluded"), std::set<QString>{editorID}, true);
        // After 0.1 s the request is still pending, so the case's change lands first. The next
        // 0.06 s carries the clock past 0.15, where the request fires and is checked again.
        scheduler.advance(0.1);
        c.meanwhile();
        scheduler.advance(0.06);
        EXPECT_TRUE(logs.contains(c.logged)) << c.name;
        // The extra 2 s lets a deferred request run its pass before the passes are counted.
        scheduler.advance(2.0);
        EXPECT_EQ(passesSince(mark), c.passes) << c.name;
    }
}

TEST_F(AllowedAppRecoveryTest, ARequestThatMayNotWaitRunsWhateverTheWindowsAndDragsDo)
{
    const qsizetype mark = trace.calls.size();
    // This request is not drag-deferrable, so the visible windows and the drag set afterwards
    // change nothing: the pass runs at 0.15 s and no deferral is logged.
    recovery.schedule(QStringLiteral("spaceChangedUnexpectedly"), std::nullopt, false);
    detector->visible = {editorID, notesID};
    dragEditor();
    scheduler.advance(0.15);
    EXPECT_EQ(passesSince(mark),
              QStringList({"appMonitor.enforceAllowlist(allowedAppRecovery:spaceChangedUnexpectedly)"}));
    EXPECT_FALSE(logs.contains("Allowed-app recovery deferred"));
}

// Only the editor is visible. Bundles off the allowlist are dropped before the check, so {editor,
// other} is discarded just like {editor}. {other} alone leaves no allowed target, so it is
// scheduled.
TEST_F(AllowedAppRecoveryTest, ATargetedRequestIsDiscardedOnlyWhenEveryAllowedTargetIsVisible)
{
    detector->visible = {editorID};
    const struct {
        std::set<QString> targets;
        bool discarded;
    } cases[] = {
        {{editorID}, true},
        // Targets off the allowlist do not count.
        {{editorID, "com.example.other"}, true},
        {{editorID, notesID}, false},
        {{"com.example.other"}, false},
    };
    for (const auto& c : cases) {
        // Cancelling first keeps an earlier case's pending request from counting. The logs are
        // read right after schedule, so the discard is decided when the request is made.
        recovery.cancel();
        logs.clear();
        recovery.schedule(QStringLiteral("allowedWindowsOccluded"), c.targets, true);
        EXPECT_EQ(logs.contains("Deferred allowed-app recovery discarded"), c.discarded) << c.targets.size();
        EXPECT_EQ(logs.contains("Scheduled allowed-app recovery"), !c.discarded) << c.targets.size();
    }
}

TEST_F(AllowedAppRecoveryTest, AnAppInTheStageQueueIsLeftHiddenUnlessTheRequestIsAboutIt)
{
    workspace->run(editorID);
    stage->queued = {notesID};

    const struct {
        const char* name;
        std::optional<std::set<QString>> targets;
        QStringList notesCalls;
    } cases[] = {
        {"a general pass", std::nullopt, {}},
        {"a pass about another app", std::set<QString>{editorID}, {}},
        {"a pass about the queued app",
         std::set<QString>{notesID},
         {"app.unhide(com.example.notes)", "app.activate(com.example.notes)"}},
    };
    for (const auto& c : cases) {
        // Every app is hidden before each case, so any unhide or activate in the trace comes from
        // this pass alone.
        for (const auto& app : workspace->apps)
            app->hidden = true;
        const qsizetype mark = trace.calls.size();
        recovery.schedule(QStringLiteral("quickAccessClosed"), c.targets, false);
        scheduler.advance(0.15);
        // Only app calls that name the notes bundle are kept. A general pass, or one about the
        // editor, leaves the queued notes untouched, while a pass about notes unhides and
        // activates it.
        EXPECT_EQ(trace.since(mark).filter(notesID).filter("app."), c.notesCalls) << c.name;
        EXPECT_TRUE(trace.since(mark).contains("app.activate(com.example.editor)")) << c.name;
    }
}

TEST_F(AllowedAppRecoveryTest, WhileTheUserTypesIntoVesksPanelOnlyARequestAboutAnAppTakesTheKeyboard)
{
    workspace->run(editorID);
    ui->typingPanelShown = true;
    const struct {
        const char* name;
        std::optional<std::set<QString>> targets;
        QStringList editorCalls;
    } cases[] = {
        {"a general pass", std::nullopt, {"app.unhide(com.example.editor)"}},
        {"a pass about the editor",
         std::set<QString>{editorID},
         {"app.unhide(com.example.editor)", "app.activate(com.example.editor)"}},
    };
    for (const auto& c : cases) {
        for (const auto& app : workspace->apps)
            app->hidden = true;
        const qsizetype mark = trace.calls.size();
        recovery.schedule(QStringLiteral("sessionStart"), c.targets, false);
        scheduler.advance(0.15);
        // With the typing panel shown, a general pass only unhides the editor; a pass that names
        // the editor also activates it.
        EXPECT_EQ(trace.since(mark).filter(editorID).filter("app."), c.editorCalls) << c.name;
    }
}
