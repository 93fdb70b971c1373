// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Recording doubles of every service the session manager works through. They
// all write into one shared call trace, so a test can check the order of calls
// across services.

#include "session/SessionManager.h"

#include "core/ManualScheduler.h"
#include "core/TextFormat.h"
#include "session/AllowedWindowWaiter.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::test {

// Every trace double below holds a reference to one of these, so the trace must outlive them all.
struct CallTrace {
    QStringList calls;
    // Appends in call order without deduplication, so a repeated call shows up twice.
    void record(const QString& call) { calls << call; }
    // The calls recorded since `mark`.
    QStringList since(qsizetype mark) const { return calls.mid(mark); }
};

// What a change of the session's allowlist tells the services, in order.
inline QStringList allowlistFanOut()
{
    // Tests compare a since(mark) slice against this list, so any change to the order or set of
    // calls the manager makes on an allowlist change must be mirrored here.
    return {
        "overlay.updateAllowlist",      "mouseBlocker.updateAllowlist",      "appMonitor.updateAllowlist",
        "spaceBlocker.updateAllowlist", "spaceProbe.updateAllowedBundleIDs", "stage.updateAllowlist",
        "store.updateSessionAllowlist",
    };
}

// Records lifecycle calls and holds the six handlers the manager installs, so a test can invoke
// them as the overlay would.
class TraceOverlay final : public OverlayControlling {
public:
    explicit TraceOverlay(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>&) override
    {
        trace_.record("overlay.activate");
        // Snapshots which handlers were set at activation, so a test can check that the manager
        // installed them before calling activate.
        handlersAtActivate = installedHandlers();
    }
    void updateAllowlist(const std::set<QString>&) override { trace_.record("overlay.updateAllowlist"); }
    void deactivate() override
    {
        trace_.record("overlay.deactivate");
        // The same snapshot at deactivation, showing whether the manager cleared its handlers
        // before or after taking the overlay down.
        handlersAtDeactivate = installedHandlers();
    }
    // Returns whatever dragState holds; the date argument is ignored.
    AllowedWindowDragState allowedWindowDragState(const QDateTime&) const override { return dragState; }
    void prepareBackingForAllowedAppActivation(const QString& reason) override
    {
        trace_.record("overlay.prepareBacking(" + reason + ")");
    }
    void suppressPassthroughImmediately(const QString& bundleID, const QString&) override
    {
        trace_.record("overlay.suppressPassthrough(" + bundleID + ")");
    }
    bool coversDisplays() const override { return coveringDisplays; }
    // The handler setters store without recording, so installing handlers leaves the trace
    // unchanged and only installedHandlers reveals them.
    void setAllowedWindowsMissingHandler(MissingHandler handler) override
    {
        onAllowedWindowsMissing = std::move(handler);
    }
    void setAllowedWindowsTemporarilyMissingHandler(MissingHandler handler) override
    {
        onAllowedWindowsTemporarilyMissing = std::move(handler);
    }
    void setAllowedWindowsOccludedHandler(OccludedHandler handler) override
    {
        allowedWindowsOccludedHandler = std::move(handler);
    }
    void setPassthroughRectsChangedHandler(PassthroughRectsHandler handler) override
    {
        passthroughRectsChangedHandler = std::move(handler);
    }
    void setAllowedWindowMotionHandler(MotionHandler handler) override
    {
        allowedWindowMotionHandler = std::move(handler);
    }
    void setSeamDragHandoffHandler(SeamDragHandoffHandler handler) override
    {
        seamDragHandoffHandler = std::move(handler);
    }

    // The names of the handlers that are set.
    QStringList installedHandlers() const
    {
        // Names come out in this fixed order whatever order the handlers were set in, so
        // comparisons against the snapshots follow it.
        QStringList names;
        if (onAllowedWindowsMissing)
            names << "onAllowedWindowsMissing";
        if (onAllowedWindowsTemporarilyMissing)
            names << "onAllowedWindowsTemporarilyMissing";
        if (allowedWindowsOccludedHandler)
            names << "allowedWindowsOccludedHandler";
        if (passthroughRectsChangedHandler)
            names << "passthroughRectsChangedHandler";
        if (allowedWindowMotionHandler)
            names << "allowedWindowMotionHandler";
        if (seamDragHandoffHandler)
            names << "seamDragHandoffHandler";
        return names;
    }

    // The handlers the session core set, as the overlay holds them.
    MissingHandler onAllowedWindowsMissing;
    MissingHandler onAllowedWindowsTemporarilyMissing;
    OccludedHandler allowedWindowsOccludedHandler;
    PassthroughRectsHandler passthroughRectsChangedHandler;
    MotionHandler allowedWindowMotionHandler;
    SeamDragHandoffHandler seamDragHandoffHandler;

    // Starts idle; a test assigns another state to simulate a drag in progress.
    AllowedWindowDragState dragState = AllowedWindowDragState::idle();
    // Whether the black panels are up; a test takes them away.
    bool coveringDisplays = true;
    QStringList handlersAtActivate;
    QStringList handlersAtDeactivate;

private:
    CallTrace& trace_;
};

class TraceMouseBlocker final : public MouseBlocking {
public:
    explicit TraceMouseBlocker(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>&) override { trace_.record("mouseBlocker.activate"); }
    void updateAllowlist(const std::set<QString>&) override { trace_.record("mouseBlocker.updateAllowlist"); }
    void deactivate() override { trace_.record("mouseBlocker.deactivate"); }
    void updateVeskControlRects(const std::vector<Rect>&) override
    {
        trace_.record("mouseBlocker.updateVeskControlRects");
    }
    // Stored without a trace entry, so frequent updates do not crowd the trace; tests read
    // passthroughRects instead.
    void setVisiblePassthroughRects(const std::vector<Rect>& rects) override { passthroughRects = rects; }
    void setAllowedWindowControlClickHandler(ControlClickHandler handler) override
    {
        // The trace entry tells an empty handler (a clear) from a real one, so a test can see when
        // the manager detaches.
        trace_.record(handler ? "mouseBlocker.setControlClickHandler" : "mouseBlocker.clearControlClickHandler");
        controlClickHandler = std::move(handler);
    }
    void setClickObserver(ClickObserver observer) override
    {
        // Same set-or-clear distinction as the control-click handler above.
        trace_.record(observer ? "mouseBlocker.setClickObserver" : "mouseBlocker.clearClickObserver");
        clickObserver = std::move(observer);
    }
    std::vector<Rect> passthroughRects;
    ControlClickHandler controlClickHandler;
    ClickObserver clickObserver;

private:
    CallTrace& trace_;
};

class TraceAppMonitor final : public AppMonitoring {
public:
    explicit TraceAppMonitor(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>&) override { trace_.record("appMonitor.activate"); }
    void updateAllowlist(const std::set<QString>&) override { trace_.record("appMonitor.updateAllowlist"); }
    void deactivate() override { trace_.record("appMonitor.deactivate"); }
    // The reason string is part of the trace entry, so tests can tell which event triggered
    // enforcement.
    void enforceAllowlist(const QString& reason) override
    {
        trace_.record("appMonitor.enforceAllowlist(" + reason + ")");
    }
    void setDisallowedAppHiddenHandler(BundleHandler handler) override
    {
        // Set and clear are recorded under different names, as with the mouse blocker.
        trace_.record(handler ? "appMonitor.setDisallowedAppHiddenHandler"
                              : "appMonitor.clearDisallowedAppHiddenHandler");
        disallowedAppHiddenHandler = std::move(handler);
    }
    void setAppLaunchNeedingDecisionHandler(LaunchHandler handler) override
    {
        trace_.record(handler ? "appMonitor.setAppLaunchNeedingDecisionHandler"
                              : "appMonitor.clearAppLaunchNeedingDecisionHandler");
        appLaunchNeedingDecisionHandler = std::move(handler);
    }
    // Not traced; keeps the latest date, or nullopt, for the test to inspect.
    void setLastUserClickAt(std::optional<QDateTime> date) override { lastUserClickAt = date; }
    // Traced with the bundle ID so a test can check which pending decision was dropped.
    void removePendingDecision(const QString& bundleID) override
    {
        trace_.record("appMonitor.removePendingDecision(" + bundleID + ")");
    }
    BundleHandler disallowedAppHiddenHandler;
    LaunchHandler appLaunchNeedingDecisionHandler;
    std::optional<QDateTime> lastUserClickAt;

private:
    CallTrace& trace_;
};

class TraceKiosk final : public KioskControlling {
public:
    explicit TraceKiosk(CallTrace& trace) : trace_(trace) { }
    void activate() override { trace_.record("kiosk.activate"); }
    void deactivate() override { trace_.record("kiosk.deactivate"); }

private:
    CallTrace& trace_;
};

class TraceSpaceBlocker final : public SpaceBlocking {
public:
    explicit TraceSpaceBlocker(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>&, bool hardcore) override
    {
        // The hardcore flag is written into the trace entry, so tests can check which mode the
        // manager chose.
        trace_.record(QStringLiteral("spaceBlocker.activate(hardcore=%1)").arg(hardcore ? "true" : "false"));
    }
    void deactivate() override { trace_.record("spaceBlocker.deactivate"); }
    void updateAllowlist(const std::set<QString>&) override { trace_.record("spaceBlocker.updateAllowlist"); }

private:
    CallTrace& trace_;
};

class TraceSpaceMonitor final : public SpaceMonitoring {
public:
    explicit TraceSpaceMonitor(CallTrace& trace) : trace_(trace) { }
    // Holds the change handler so a test can fire a space change by calling onSpaceChange.
    void activate(SpaceChangeHandler handler) override
    {
        trace_.record("spaceMonitor.activate");
        onSpaceChange = std::move(handler);
    }
    void deactivate() override
    {
        trace_.record("spaceMonitor.deactivate");
        // Emptied on deactivate, so calling onSpaceChange afterwards throws
        // std::bad_function_call.
        onSpaceChange = {};
    }
    SpaceChangeHandler onSpaceChange;

private:
    CallTrace& trace_;
};

class TraceSpaceProbe final : public SpaceTransitionProbing {
public:
    explicit TraceSpaceProbe(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>&) override { trace_.record("spaceProbe.activate"); }
    void updateAllowedBundleIDs(const std::set<QString>&) override
    {
        trace_.record("spaceProbe.updateAllowedBundleIDs");
    }
    // Only the reason goes into the trace; the numeric argument is dropped.
    void startBurst(const QString& reason, double) override { trace_.record("spaceProbe.startBurst(" + reason + ")"); }
    void deactivate() override { trace_.record("spaceProbe.deactivate"); }

private:
    CallTrace& trace_;
};

class TraceDesktopIsolation final : public DesktopIsolating {
public:
    explicit TraceDesktopIsolation(CallTrace& trace) : trace_(trace) { }
    void activate() override { trace_.record("desktopIsolation.activate"); }
    void deactivate() override { trace_.record("desktopIsolation.deactivate"); }

private:
    CallTrace& trace_;
};

class TraceHotkey final : public EmergencyHotkeyHandling {
public:
    explicit TraceHotkey(CallTrace& trace) : trace_(trace) { }
    void activate(std::function<void()> trigger) override
    {
        trace_.record("hotkey.activate");
        // A test fires the emergency hotkey by calling onTrigger; deactivate empties it again.
        onTrigger = std::move(trigger);
    }
    void deactivate() override
    {
        trace_.record("hotkey.deactivate");
        onTrigger = {};
    }
    std::function<void()> onTrigger;

private:
    CallTrace& trace_;
};

class TraceThumbnailSuppression final : public ScreenshotThumbnailSuppressing {
public:
    explicit TraceThumbnailSuppression(CallTrace& trace) : trace_(trace) { }
    void activate() override { trace_.record("thumbnail.activate"); }
    void deactivate() override { trace_.record("thumbnail.deactivate"); }

private:
    CallTrace& trace_;
};

// Records every call; `onCall` lets a test act as a panel would while the
// manager is inside one of them.
class TraceUI final : public SessionUIControlling {
public:
    explicit TraceUI(CallTrace& trace) : trace_(trace) { }
    void showHUD(SessionControlling&) override { record("ui.showHUD"); }
    void dismissHUD() override { record("ui.dismissHUD"); }
    void showStageVeskPanel(SessionControlling&, StageVeskControlling&) override { record("ui.showStageVeskPanel"); }
    void dismissStageVeskPanel() override { record("ui.dismissStageVeskPanel"); }
    void showAppLaunchPrompt(SessionControlling&) override { record("ui.showAppLaunchPrompt"); }
    void dismissAppLaunchPrompt() override { record("ui.dismissAppLaunchPrompt"); }
    void toggleQuickAccessPanel(SessionControlling&) override { record("ui.toggleQuickAccessPanel"); }
    void dismissQuickAccessPanel() override { record("ui.dismissQuickAccessPanel"); }
    void toggleBugReportPanel() override { record("ui.toggleBugReportPanel"); }
    void dismissBugReportPanel() override { record("ui.dismissBugReportPanel"); }
    // Answers from typingPanelShown, which a test sets.
    bool isTypingPanelShown() const override { return typingPanelShown; }
    void handleGlobalClick(Point) override { record("ui.handleGlobalClick"); }
    void hideMainWindow() override { record("ui.hideMainWindow"); }
    void showMainWindow() override { record("ui.showMainWindow"); }
    void publishVeskControlRects() override { record("ui.publishVeskControlRects"); }
    // The handler is neither recorded nor kept.
    void setVeskControlRectsChangedHandler(ControlRectsHandler) override { }

    std::function<void(const QString& call)> onCall;
    bool typingPanelShown = false;

private:
    void record(const QString& call)
    {
        // The trace entry is written before onCall runs, so any call onCall makes back into the
        // manager lands after this one in the trace.
        trace_.record(call);
        if (onCall)
            onCall(call);
    }
    CallTrace& trace_;
};

class TraceTransition final : public SessionTransitionPresenting {
public:
    explicit TraceTransition(CallTrace& trace) : trace_(trace) { }
    void showEnteringTransition() override { trace_.record("transition.show"); }
    void dismissEnteringTransition(bool animated) override
    {
        // The animated flag is part of the trace entry.
        trace_.record(QStringLiteral("transition.dismiss(animated=%1)").arg(animated ? "true" : "false"));
    }

private:
    CallTrace& trace_;
};

class TraceStage final : public StageVeskControlling {
public:
    explicit TraceStage(CallTrace& trace) : trace_(trace) { }
    void activate(const std::set<QString>& allowed, const DisplayNames& names,
                  std::optional<StageVeskScreenID> anchor) override
    {
        trace_.record("stage.activate");
        // Keeps the activation arguments so a test can check the allowlist, display names and
        // anchor screen handed over.
        activatedWith = allowed;
        displayNames = names;
        anchorScreen = anchor;
    }
    void deactivate() override { trace_.record("stage.deactivate"); }
    void updateAllowlist(const std::set<QString>&, const DisplayNames&) override
    {
        trace_.record("stage.updateAllowlist");
    }
    void setOnAppFullyClosed(std::function<void(const QString&)> handler) override
    {
        // Set and clear are recorded under different names; a test fires onAppFullyClosed to
        // simulate an application closing.
        trace_.record(handler ? "stage.setOnAppFullyClosed" : "stage.clearOnAppFullyClosed");
        onAppFullyClosed = std::move(handler);
    }
    void closeApp(const QString& bundleID, Point, bool) override { trace_.record("stage.closeApp(" + bundleID + ")"); }
    void moveToQueue(const QString& bundleID) override { trace_.record("stage.moveToQueue(" + bundleID + ")"); }
    void toggleZoom(const QString& bundleID) override { trace_.record("stage.toggleZoom(" + bundleID + ")"); }
    void handleSeamDragHandoff(const QString& bundleID, Point) override
    {
        trace_.record("stage.handleSeamDragHandoff(" + bundleID + ")");
    }
    void syncUserDrag(const QString& bundleID, std::optional<Point>, std::optional<StageVeskScreenID>, Rect) override
    {
        trace_.record("stage.syncUserDrag(" + bundleID + ")");
    }
    void requestStagePlacement(const QString& bundleID, StageVeskScreenID) override
    {
        trace_.record("stage.requestStagePlacement(" + bundleID + ")");
    }
    void restoreIfQueued(const QString& bundleID, StageVeskScreenID fallbackScreen) override
    {
        // The fallback screen's raw value is part of the trace entry.
        trace_.record(QStringLiteral("stage.restoreIfQueued(%1, %2)").arg(bundleID).arg(fallbackScreen.rawValue));
    }
    // Answers from queued, which the test fills; nothing here adds to or removes from it.
    bool isQueued(const QString& bundleID) const override { return queued.contains(bundleID); }
    // nullopt until a test assigns phase.
    std::optional<StageVeskPhase> defaultScreenPhase() const override { return phase; }

    std::optional<StageVeskPhase> phase;
    // The applications waiting in the stage queue.
    std::set<QString> queued;
    std::set<QString> activatedWith;
    DisplayNames displayNames;
    std::optional<StageVeskScreenID> anchorScreen;
    std::function<void(const QString&)> onAppFullyClosed;

private:
    CallTrace& trace_;
};

class FakeRunningApplication final : public RunningApplicationControlling {
public:
    FakeRunningApplication(CallTrace& trace, QString bundleID, qint32 pid)
        : trace_(trace)
        , bundleID_(std::move(bundleID))
        , pid_(pid)
    {
    }
    std::optional<QString> bundleIdentifier() const override { return bundleID_; }
    qint32 processIdentifier() const override { return pid_; }
    // Reflects only what terminate set or the test assigned directly.
    bool isTerminated() const override { return terminated; }
    ApplicationActivationPolicy activationPolicy() const override { return policy; }
    bool isHidden() const override { return hidden; }
    bool activate(ApplicationActivationOptions options) override
    {
        trace_.record("app.activate(" + bundleID_ + ")");
        // Keeps each activation's options in call order and always reports success.
        activations.push_back(options);
        return true;
    }
    bool hide() override
    {
        trace_.record("app.hide(" + bundleID_ + ")");
        // hide and unhide flip hidden, so isHidden follows them.
        hidden = true;
        return true;
    }
    bool unhide() override
    {
        trace_.record("app.unhide(" + bundleID_ + ")");
        hidden = false;
        return true;
    }
    bool terminate() override
    {
        trace_.record("app.terminate(" + bundleID_ + ")");
        // With quitsOnRequest false the app stays running although terminate still returns true,
        // simulating an app that ignores the request.
        if (quitsOnRequest)
            terminated = true;
        return true;
    }

    bool terminated = false;
    bool hidden = false;
    bool quitsOnRequest = true;
    std::vector<ApplicationActivationOptions> activations;
    ApplicationActivationPolicy policy = ApplicationActivationPolicy::regular;

private:
    CallTrace& trace_;
    QString bundleID_;
    qint32 pid_;
};

// Installed bundles under /Applications; opening one starts it unless it runs.
class FakeWorkspace final : public WorkspaceControlling {
public:
    explicit FakeWorkspace(CallTrace& trace) : trace_(trace) { }

    std::shared_ptr<FakeRunningApplication> run(const QString& bundleID)
    {
        // Each call gets a new process ID counting up from 500, even for a bundle already running,
        // so two apps with one bundle ID can coexist.
        auto app = std::make_shared<FakeRunningApplication>(trace_, bundleID, nextPID_++);
        apps.push_back(app);
        return app;
    }
    void install(const QString& bundleID, const QString& name)
    {
        // Overwrites an earlier install of the same ID; the URL is the local file path
        // /Applications/<name>.app.
        installed[bundleID] = QUrl::fromLocalFile("/Applications/" + name + ".app");
    }

    std::vector<std::shared_ptr<RunningApplicationControlling>> runningApplications() const override
    {
        // Copies the shared pointers, converted to the interface type; terminated apps stay in the
        // list.
        return {apps.begin(), apps.end()};
    }
    std::optional<QUrl> urlForApplication(const QString& bundleID) const override
    {
        const auto it = installed.find(bundleID);
        if (it == installed.end())
            return std::nullopt;
        return it->second;
    }
    void openApplication(const QUrl& url, const WorkspaceOpenConfiguration&, OpenCompletion completion) override
    {
        trace_.record("workspace.openApplication(" + url.fileName() + ")");
        // Reverse lookup from URL to bundle ID; an unknown URL leaves bundleID empty.
        QString bundleID;
        for (const auto& [id, installedURL] : installed) {
            if (installedURL == url)
                bundleID = id;
        }
        std::shared_ptr<FakeRunningApplication> app;
        // The last non-terminated app with that ID wins, so a terminated earlier instance is never
        // reused.
        for (const auto& running : apps) {
            if (running->bundleIdentifier() == bundleID && !running->terminated)
                app = running;
        }
        // Starts the app only when it is installed and not running; an empty bundleID yields no
        // app and the "not installed" error.
        if (!app && !bundleID.isEmpty())
            app = run(bundleID);
        const std::optional<QString> error = app ? std::nullopt : std::optional<QString>("not installed");
        // When holding, the app is already started and in apps; only the completion with its app
        // and error is deferred.
        if (holdCompletions)
            heldCompletions.push_back([completion, app, error] { completion(app, error); });
        else
            completion(app, error);
    }
    void open(const std::vector<QUrl>&, const QUrl& url, const WorkspaceOpenConfiguration&,
              OpenCompletion completion) override
    {
        trace_.record("workspace.open(" + url.fileName() + ")");
        // Recorded, but always completes with no app and no error.
        completion(nullptr, std::nullopt);
    }

    std::vector<std::shared_ptr<FakeRunningApplication>> apps;
    std::map<QString, QUrl> installed;
    // Launch completions wait here until the test calls them.
    bool holdCompletions = false;
    // Tests run these themselves, in any order; nothing here drains the queue.
    std::vector<std::function<void()>> heldCompletions;

private:
    CallTrace& trace_;
    // The first process ID handed out is 500.
    qint32 nextPID_ = 500;
};

// Answers from sets the test sets.
class FakeDetector final : public AllowedWindowDetecting {
public:
    Result detectAllowedWindows(const std::set<QString>& allowed) const override
    {
        // onPoll runs before the sets are read, so it can change visible or covered for this very
        // detection.
        if (onPoll)
            onPoll();
        Result result;
        for (const QString& id : allowed) {
            // An ID in both sets counts as visible; IDs outside allowed are never reported.
            if (visible.contains(id))
                result.visible.insert(id);
            else if (covered.contains(id))
                result.covered.insert(id);
        }
        return result;
    }
    std::set<QString> visible;
    std::set<QString> covered;
    // Runs at every detection.
    std::function<void()> onPoll;
};

// Wraps the real waiter to put its calls into the trace.
class TraceWaiter final : public AllowedWindowWaiting {
public:
    // Wraps a real AllowedWindowWaiter driven by the shared detector and scheduler, so waits end
    // as the scheduler advances and the detector reports windows.
    TraceWaiter(CallTrace& trace, std::shared_ptr<AllowedWindowDetecting> detector, Scheduler& scheduler)
        : trace_(trace)
        , waiter_(std::move(detector), scheduler)
    {
    }
    void waitForAllowedWindows(const std::set<QString>& allowed, std::function<void()> completion) override
    {
        trace_.record("waiter.wait");
        // This is the unwrapped completion, so a test calling it directly skips the
        // "waiter.completion" trace entry.
        lastCompletion = completion;
        // The wrapper captures this; the inner waiter is a member, so its pending work cannot
        // outlive this object.
        waiter_.waitForAllowedWindows(allowed, [this, completion] {
            trace_.record("waiter.completion");
            completion();
        });
    }
    void cancel() override
    {
        trace_.record("waiter.cancel");
        // Traced first, then forwarded, so the trace shows the cancel even if the waiter had
        // nothing pending.
        waiter_.cancel();
    }

    // The completion the last wait was handed, as the waiter holds it.
    std::function<void()> lastCompletion;

private:
    CallTrace& trace_;
    AllowedWindowWaiter waiter_;
};

// Repeating timers in the test's virtual time.
class ManualTimerFactory final : public SessionTimerCreating {
public:
    ManualTimerFactory(CallTrace& trace, ManualScheduler& scheduler) : trace_(trace), scheduler_(scheduler) { }

    class Timer final : public SessionTimerControlling {
    public:
        Timer(CallTrace& trace, ManualScheduler& scheduler, double interval, std::function<void()> handler)
            : trace_(trace)
            , scheduler_(scheduler)
            , state_(std::make_shared<State>())
        {
            // State is shared with every scheduled callback, so a cancel or destruction sets the
            // flag a pending callback checks even after the Timer is gone.
            state_->handler = std::move(handler);
            schedule(scheduler_, state_, interval);
        }
        // Destruction stops the timer without a trace entry, unlike cancel().
        ~Timer() override { state_->cancelled = true; }
        void cancel() override
        {
            trace_.record("timer.cancel");
            state_->cancelled = true;
        }

    private:
        struct State {
            bool cancelled = false;
            std::function<void()> handler;
        };
        static void schedule(ManualScheduler& scheduler, std::shared_ptr<State> state, double interval)
        {
            // Each firing runs the handler and then schedules itself again after the same
            // interval, so the handler keeps repeating at that spacing in virtual time.
            scheduler.asyncAfter(interval, [&scheduler, state, interval] {
                // A cancelled state ends the chain: the handler does not run and nothing is
                // rescheduled.
                if (state->cancelled)
                    return;
                state->handler();
                schedule(scheduler, state, interval);
            });
        }
        CallTrace& trace_;
        ManualScheduler& scheduler_;
        std::shared_ptr<State> state_;
    };

    std::unique_ptr<SessionTimerControlling> makeTimer(double interval, std::function<void()> handler) override
    {
        // The interval is formatted into the trace entry, e.g. timer.make(0.5).
        trace_.record(QStringLiteral("timer.make(%1)").arg(interval));
        // A copy of the handler, so a test can fire it directly without advancing the scheduler.
        lastHandler = handler;
        return std::make_unique<Timer>(trace_, scheduler_, interval, std::move(handler));
    }

    // The handler of the last timer made, as its queue would call it.
    std::function<void()> lastHandler;

private:
    CallTrace& trace_;
    ManualScheduler& scheduler_;
};

class TraceStore final : public SessionPersisting {
public:
    explicit TraceStore(CallTrace& trace) : trace_(trace) { }

    StoreResult<int> recoverOrphanedSessions(const QDateTime&) override
    {
        trace_.record("store.recoverOrphanedSessions");
        // One failure field makes every store call except updateSessionAllowlist fail with the
        // same StoreError.
        if (failure)
            return StoreError{*failure};
        return orphanCount;
    }
    StoreResult<int> closeActiveSessions(const QDateTime&, SessionEndReason reason) override
    {
        // The end reason's raw form is part of the trace entry.
        trace_.record("store.closeActiveSessions(" + toRaw(reason) + ")");
        if (failure)
            return StoreError{*failure};
        return staleActiveCount;
    }
    StoreResult<> createSessionRecord(const QUuid& id, const QDateTime& startedAt, qint64 duration,
                                      const std::optional<QString>& goal, const QStringList& allowed,
                                      const QStringList& allAllowed) override
    {
        trace_.record("store.createSessionRecord");
        if (failure)
            return StoreError{*failure};
        // End time and end reason stay empty in a created record.
        created = Record{id, startedAt, duration, goal, allowed, allAllowed, {}, {}};
        return {};
    }
    StoreResult<> updateSessionAllowlist(const QUuid&, const QStringList& allowed,
                                         const QStringList& allAllowed) override
    {
        trace_.record("store.updateSessionAllowlist");
        // Allowlist updates always succeed and keep only the latest lists.
        updatedAllowed = allowed;
        updatedAllAllowed = allAllowed;
        return {};
    }
    QStringList updatedAllowed;
    QStringList updatedAllAllowed;
    StoreResult<> stopSessionRecord(const QUuid& id, const QDateTime& endedAt, SessionEndReason reason,
                                    const QStringList& allowed, const QStringList& allAllowed) override
    {
        trace_.record("store.stopSessionRecord(" + toRaw(reason) + ")");
        if (failure)
            return StoreError{*failure};
        // A stopped record keeps the id, lists, end time and reason; the start time, duration and
        // goal are left empty.
        stopped = Record{id, {}, 0, {}, allowed, allAllowed, endedAt, reason};
        return {};
    }
    StoreResult<> updateSessionReflection(const QUuid& id, std::optional<GoalStatus> goalStatus,
                                          std::optional<VeskHelpful> helpful, const std::optional<QString>& note,
                                          const QDateTime&) override
    {
        trace_.record("store.updateSessionReflection");
        if (failure)
            return StoreError{*failure};
        // Keeps the latest reflection, overwriting any earlier one.
        reflection = Reflection{id, goalStatus, helpful, note};
        return {};
    }
    struct Reflection {
        QUuid id;
        std::optional<GoalStatus> goalStatus;
        std::optional<VeskHelpful> helpful;
        std::optional<QString> note;
    };
    std::optional<Reflection> reflection;

    struct Record {
        QUuid id;
        QDateTime startedAt;
        qint64 durationSeconds = 0;
        std::optional<QString> goal;
        QStringList allowed;
        QStringList allAllowed;
        QDateTime endedAt;
        std::optional<SessionEndReason> endReason;
    };
    std::optional<Record> created;
    std::optional<Record> stopped;
    // Returned by closeActiveSessions and recoverOrphanedSessions when no failure is set.
    int staleActiveCount = 0;
    int orphanCount = 0;
    std::optional<QString> failure;

private:
    CallTrace& trace_;
};

class TraceAnalytics final : public AnalyticsTracking {
public:
    explicit TraceAnalytics(CallTrace& trace) : trace_(trace) { }
    void track(const AnalyticsEvent& event) override
    {
        // The signal name goes into the trace and the full event is kept for inspecting its
        // fields.
        trace_.record("analytics.track(" + event.signalName() + ")");
        events.push_back(event);
    }
    std::vector<AnalyticsEvent> events;

private:
    CallTrace& trace_;
};

class TraceAXWindowManager final : public AXWindowManaging {
public:
    explicit TraceAXWindowManager(CallTrace& trace) : trace_(trace) { }
    WindowCounts minimizedWindowCounts(const QString& bundleID) override
    {
        // An unknown bundle gets a default-constructed WindowCounts.
        const auto it = counts.find(bundleID);
        return it == counts.end() ? WindowCounts{} : it->second;
    }
    bool raise(const QString& bundleID) override
    {
        trace_.record("windowManager.raise(" + bundleID + ")");
        // raise and setMinimized are traced and report success.
        return true;
    }
    bool setMinimized(const QString& bundleID, bool minimized) override
    {
        trace_.record(QStringLiteral("windowManager.setMinimized(%1, %2)").arg(bundleID, minimized ? "true" : "false"));
        return true;
    }
    // The session core places, hides and closes no windows itself: the stage does.
    bool setFrame(const QString& bundleID, const Rect&) override { return record("setFrame", bundleID); }
    bool setPosition(const QString& bundleID, const Rect&) override { return record("setPosition", bundleID); }
    bool hide(const QString& bundleID) override { return record("hide", bundleID); }
    bool closeWindow(const QString& bundleID, std::optional<Point>) override { return record("closeWindow", bundleID); }
    bool isFullScreen(const QString& bundleID) override { return record("isFullScreen", bundleID); }
    bool exitFullScreen(const QString& bundleID) override { return record("exitFullScreen", bundleID); }
    std::map<QString, WindowCounts> counts;

private:
    // Every operation routed here is traced and reports failure.
    bool record(const char* operation, const QString& bundleID)
    {
        trace_.record(QStringLiteral("windowManager.%1(%2)").arg(QLatin1String(operation), bundleID));
        return false;
    }

    CallTrace& trace_;
};

class TraceMaterializer final : public WindowMaterializing {
public:
    explicit TraceMaterializer(CallTrace& trace) : trace_(trace) { }
    WindowMaterializationOutcome materialize(const QString& bundleID, const std::optional<QUrl>&,
                                             const QString& reason) override
    {
        trace_.record("materializer.materialize(" + bundleID + ", " + reason + ")");
        // Returns whatever outcome holds, unsupported by default.
        return outcome;
    }
    WindowMaterializationOutcome outcome = WindowMaterializationOutcome::unsupported();

private:
    CallTrace& trace_;
};

class FakeCapabilityDetector final : public ApplicationCapabilityDetecting {
public:
    // Matches on the URL's last path component, e.g. Notes.app for /Applications/Notes.app.
    bool supportsWebURLSchemes(const QUrl& url) const override { return webApplications.contains(url.fileName()); }
    std::set<QString> webApplications;
};

class FakeScreenshots final : public SessionScreenshotCapturing {
public:
    Result captureAndSave(const QDateTime&) override
    {
        // On failure returns no path with a description; otherwise a fixed path whatever the date.
        if (fails)
            return {std::nullopt, QStringLiteral("no display")};
        return {QStringLiteral("/Desktop/vesk-screenshot.png"), {}};
    }
    bool fails = false;
};

class FakeScreens final : public platform::ScreenProviding {
public:
    void add(quint32 displayID, QRectF cocoaFrame)
    {
        platform::ScreenInfo screen;
        screen.displayID = displayID;
        screen.frame = cocoaFrame;
        // The visible frame equals the full frame, so these displays have no menu-bar inset.
        screen.visibleFrame = cocoaFrame;
        screen.name = QStringLiteral("Display %1").arg(displayID);
        list.push_back(screen);
    }
    std::vector<platform::ScreenInfo> screens() const override { return list; }
    std::optional<platform::ScreenInfo> mainScreen() const override
    {
        if (list.empty())
            return std::nullopt;
        // The first display added counts as the main screen.
        return list.front();
    }
    // Yields nullopt for every display ID.
    std::optional<QRectF> displayBounds(quint32) const override { return std::nullopt; }
    std::vector<platform::ScreenInfo> list;
};

} // namespace vesk::test
