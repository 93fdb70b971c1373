// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopSpecs.h"
#include "SessionLogCapture.h"
#include "SessionTestDoubles.h"

#include "enforcement/SystemWorkspace.h"
#include "overlay/OverlayPanel.h"
#include "overlay/OverlayService.h"
#include "overlay/SystemMouseInteractionDetector.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/simulated/DesktopScenario.h"
#include "platform/simulated/DesktopScreenProvider.h"
#include "platform/simulated/DesktopWindowListProvider.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/BundleApplicationCapabilityDetector.h"
#include "session/SystemAllowedWindowDetector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
namespace p = vesk::platform;

namespace {

// Bundle identifiers shared by the fixture and the tests; the scenario installs all six, and only
// the editor, the notes application and the other application run at the start.
const QString editor = "com.example.editor";
const QString notes = "com.example.notes";
const QString browser = "com.example.browser";
const QString game = "com.example.game";
const QString chat = "com.example.chat";
const QString other = "com.example.other";

// The real overlay, with its calls put into the trace. The session core sets
// its handlers on this object; the overlay's own handlers forward to them, and
// are put back after the overlay's deactivation clears them.
class TracingOverlay final : public OverlayControlling {
public:
    // The forwarders go onto the inner overlay at construction, before the session core sets any
    // handler; until it does, the local slots are empty and call() drops each event.
    TracingOverlay(CallTrace& trace, OverlayService& inner) : trace_(trace), inner_(inner) { forwardHandlers(); }

    // Each command is recorded before it is delegated, so the trace shows the call ahead of any
    // handler the inner overlay runs during it.
    void activate(const std::set<QString>& allowed) override
    {
        trace_.record("overlay.activate");
        inner_.activate(allowed);
    }
    void updateAllowlist(const std::set<QString>& allowed) override
    {
        trace_.record("overlay.updateAllowlist");
        inner_.updateAllowlist(allowed);
    }
    // The local slots are emptied only after the inner deactivation has run, so a callback the
    // inner overlay still fires while going down reaches the session's handlers. forwardHandlers()
    // comes last, and later frames then reach only empty slots.
    void deactivate() override
    {
        trace_.record("overlay.deactivate");
        inner_.deactivate();
        missing_ = {};
        temporarilyMissing_ = {};
        occluded_ = {};
        passthroughRects_ = {};
        motion_ = {};
        seamDragHandoff_ = {};
        forwardHandlers();
    }
    // Queries pass through without a trace entry, so the trace holds commands only and tests can
    // compare it call by call.
    AllowedWindowDragState allowedWindowDragState(const QDateTime& now) const override
    {
        return inner_.allowedWindowDragState(now);
    }
    void prepareBackingForAllowedAppActivation(const QString& reason) override
    {
        trace_.record("overlay.prepareBacking(" + reason + ")");
        inner_.prepareBackingForAllowedAppActivation(reason);
    }
    void suppressPassthroughImmediately(const QString& bundleID, const QString& reason) override
    {
        trace_.record("overlay.suppressPassthrough(" + bundleID + ")");
        inner_.suppressPassthroughImmediately(bundleID, reason);
    }
    bool coversDisplays() const override { return inner_.coversDisplays(); }
    // The setters keep the handler here instead of on the inner overlay, which keeps the
    // forwarders that forwardHandlers() installed.
    void setAllowedWindowsMissingHandler(MissingHandler handler) override { missing_ = std::move(handler); }
    void setAllowedWindowsTemporarilyMissingHandler(MissingHandler handler) override
    {
        temporarilyMissing_ = std::move(handler);
    }
    void setAllowedWindowsOccludedHandler(OccludedHandler handler) override { occluded_ = std::move(handler); }
    void setPassthroughRectsChangedHandler(PassthroughRectsHandler handler) override
    {
        passthroughRects_ = std::move(handler);
    }
    void setAllowedWindowMotionHandler(MotionHandler handler) override { motion_ = std::move(handler); }
    void setSeamDragHandoffHandler(SeamDragHandoffHandler handler) override { seamDragHandoff_ = std::move(handler); }

    // Frames the overlay has run; every frame ends with the hole report.
    int frames = 0;

private:
    // The slot is copied before it is invoked. A handler that replaces or clears its own slot
    // while it runs, as a deactivation started from inside a handler does, then cannot destroy the
    // function object that is executing. An empty slot tests false, and the event is dropped.
    template <typename Handler, typename... Args>
    static void call(const Handler& slot, Args&&... args)
    {
        if (const Handler handler = slot)
            handler(std::forward<Args>(args)...);
    }

    // Each forwarder captures this and reads its slot when the event arrives, so handlers set
    // after construction are reached. The passthrough forwarder also counts frames, and
    // advanceFrames() steps time against that count.
    void forwardHandlers()
    {
        inner_.setAllowedWindowsMissingHandler([this] { call(missing_); });
        inner_.setAllowedWindowsTemporarilyMissingHandler([this] { call(temporarilyMissing_); });
        inner_.setAllowedWindowsOccludedHandler([this](const std::set<QString>& ids) { call(occluded_, ids); });
        inner_.setPassthroughRectsChangedHandler([this](const std::vector<Rect>& rects) {
            ++frames;
            call(passthroughRects_, rects);
        });
        inner_.setAllowedWindowMotionHandler(
            [this](const std::vector<OverlayWindowMotionEvent>& events) { call(motion_, events); });
        inner_.setSeamDragHandoffHandler([this](const QString& id, Point point) { call(seamDragHandoff_, id, point); });
    }

    CallTrace& trace_;
    OverlayService& inner_;
    // The session core's handlers. They are empty before it sets them and again after each
    // deactivate().
    MissingHandler missing_;
    MissingHandler temporarilyMissing_;
    OccludedHandler occluded_;
    PassthroughRectsHandler passthroughRects_;
    MotionHandler motion_;
    SeamDragHandoffHandler seamDragHandoff_;
};

// An installed bundle whose path is built from its name: bundle(editor, "Editor") gives
// /Applications/Editor.app. The URL schemes and the launch behaviour keep their defaults unless
// the caller changes them.
p::BundleSpec bundle(const QString& bundleID, const QString& name)
{
    p::BundleSpec spec;
    spec.path = "/Applications/" + name + ".app";
    spec.bundleIdentifier = bundleID;
    spec.name = name;
    return spec;
}

// A running process with exactly one window, titled after the bundle and placed at the given
// bounds. windowOf() depends on that single window being the front of the process's list.
p::ApplicationSpec runningApplication(const p::BundleSpec& bundle, QRectF quartzBounds)
{
    p::ApplicationSpec spec;
    spec.bundleIdentifier = bundle.bundleIdentifier;
    spec.name = bundle.name;
    spec.bundlePath = bundle.path;
    p::WindowSpec window;
    window.title = bundle.name;
    window.bounds = quartzBounds;
    spec.windows = {window};
    return spec;
}

// A session over the simulated desktop (one 1440 × 900 display): its
// workspace with launch completions on the workspace's own thread, its window
// list and screens, the real overlay, allowed-window detector, waiter and
// capability detector. The editor and the notes application run, each with one
// window; a web browser whose windows never show up on their own and two
// other applications are installed. The remaining services are recording doubles.
class SessionManagerScenarioTest : public ::testing::Test {
protected:
    // The ASSERT macros return from SetUp() on failure, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(temporary.isValid());
        p::DesktopScenario scenario;
        p::DisplaySpec display;
        display.displayID = 1;
        display.bounds = QRectF(0, 0, 1440, 900);
        scenario.displays = {display};
        const p::BundleSpec editorBundle = bundle(editor, "Editor");
        const p::BundleSpec notesBundle = bundle(notes, "Notes");
        const p::BundleSpec otherBundle = bundle(other, "Other");
        p::BundleSpec browserBundle = bundle(browser, "Browser");
        // Only the browser declares URL schemes, which makes it the one bundle that can open a web
        // page.
        browserBundle.urlSchemes = {"http", "https"};
        // Launching the browser never produces a window, so the dynamic-reveal test runs through
        // every attempt and both fallbacks.
        browserBundle.launch.appearance = p::WindowAppearance::never;
        scenario.bundles = {editorBundle,         notesBundle,          browserBundle,
                            bundle(game, "Game"), bundle(chat, "Chat"), otherBundle};
        // The other application's small window sits in the lower right, away from the editor's and
        // the notes windows. The drag test moves it over the editor and then back to these same
        // bounds.
        scenario.applications = {runningApplication(otherBundle, QRectF(1300, 800, 100, 60)),
                                 runningApplication(editorBundle, QRectF(100, 100, 600, 500)),
                                 runningApplication(notesBundle, QRectF(800, 100, 500, 500))};
        scenario.frontmost = notes;
        desktop = std::make_unique<p::SimulatedDesktop>(scheduler, root.path());
        // The scenario has to apply with nothing reported back; otherwise every later step would
        // run against a partly built desktop.
        ASSERT_TRUE(desktop->applyScenario(scenario).isEmpty());

        windowList = std::make_unique<p::DesktopWindowListProvider>(*desktop);
        screens = std::make_shared<p::DesktopScreenProvider>(*desktop);
        // A single reader serves the overlay, the detector and the snapshot callbacks, so all
        // three see the same simulated windows.
        reader = std::make_unique<WindowSnapshotReader>(*windowList, bundleIdentifierLookup(*desktop));
        mouseInteraction = std::make_unique<SystemMouseInteractionDetector>(desktop->pointer());
        realOverlay = std::make_unique<OverlayService>(
            scheduler, scheduler,
            OverlayService::DesktopParts{*screens, *screens, *desktop, desktop->pointer(),
                                         desktop->ownApplication().bundleIdentifier.value_or(QString())},
            *reader, *mouseInteraction);
        overlay = std::make_shared<TracingOverlay>(trace, *realOverlay);
        detector = std::make_shared<SystemAllowedWindowDetector>(*reader, *screens, "com.vesk.app");

        // Real services and trace doubles are mixed. The doubles that are fixture members (app
        // monitor, mouse blocker, space monitor, window manager, store and analytics) are the ones
        // that tests inspect or whose stored handlers they call.
        SessionServices s;
        s.overlay = overlay;
        s.kiosk = std::make_shared<TraceKiosk>(trace);
        s.appMonitor = appMonitor;
        s.mouseBlocker = mouseBlocker;
        s.spaceBlocker = std::make_shared<TraceSpaceBlocker>(trace);
        s.spaceMonitor = spaceMonitor;
        s.spaceTransitionProbe = std::make_shared<TraceSpaceProbe>(trace);
        s.desktopIsolation = std::make_shared<TraceDesktopIsolation>(trace);
        s.emergencyHotkey = std::make_shared<TraceHotkey>(trace);
        s.uiController = std::make_shared<TraceUI>(trace);
        // The waiter polls the same detector that the session uses, and it runs on the virtual
        // scheduler.
        s.allowedWindowWaiter = std::make_shared<AllowedWindowWaiter>(detector, scheduler);
        s.allowedWindowDetector = detector;
        // The timers run on the manual scheduler, so the countdown moves only when a test advances
        // virtual time.
        s.timerFactory = std::make_shared<ManualTimerFactory>(trace, scheduler);
        s.workspace = std::make_shared<SystemWorkspace>(desktop->workspace());
        s.applicationCapabilityDetector =
            std::make_shared<BundleApplicationCapabilityDetector>(desktop->interfaces().bundles);
        s.screenshotService = std::make_shared<FakeScreenshots>();
        s.screenshotThumbnailSuppression = std::make_shared<TraceThumbnailSuppression>(trace);
        s.transitionPresenter = std::make_shared<TraceTransition>(trace);
        s.windowManager = windowManager;
        s.windowMaterializer = std::make_shared<TraceMaterializer>(trace);
        s.stage = std::make_shared<TraceStage>(trace);
        s.screens = screens;
        s.sessionStore = store;
        s.analytics = analytics;
        // These callbacks capture this and read the reader or the directory when they are called,
        // not when they are set up.
        s.onScreenWindowSnapshots = [this] { return reader->copyOnScreenWindowSnapshots(); };
        s.allWindowSnapshots = [this] { return reader->copyAllWindowSnapshots(); };
        s.temporaryDirectory = [this] { return temporary.path(); };
        // Returns the installed bundle's name, or nullopt for an identifier that no installed
        // bundle has. The unknown identifier in the ghost test takes the nullopt branch.
        s.installedAppName = [this](const QString& bundleID) -> std::optional<QString> {
            const p::BundleSpec* installed = desktop->bundleForIdentifier(bundleID);
            return installed ? std::optional(installed->name) : std::nullopt;
        };
        manager = std::make_unique<SessionManager>(s, scheduler, scheduler);
    }

    void TearDown() override
    {
        // The manager goes first, so its stop still runs against a live desktop. The wait then
        // drains the workspace thread, so none of its work is still running while the members are
        // destroyed.
        manager.reset();
        desktop->workspace().waitForCompletions();
    }

    // Lets virtual time pass in short slices; after each slice the completions
    // that the workspace's thread handed to the main queue run.
    void advance(double seconds)
    {
        // The target is fixed once. The 1e-9 tolerance keeps sums of 0.01 s steps from triggering
        // one more tiny slice: advance(0.25) runs 25 slices. With zero or negative seconds the
        // loop is skipped, but the final settle() still runs whatever is pending.
        const double target = scheduler.uptime() + seconds;
        while (scheduler.uptime() < target - 1e-9) {
            scheduler.advance(std::min(0.01, target - scheduler.uptime()));
            settle();
        }
        settle();
    }

    void settle()
    {
        // The workspace thread is drained first, so the completions it hands to the main queue are
        // already queued when runPending() runs them.
        desktop->workspace().waitForCompletions();
        scheduler.runPending();
    }

    // Moves time on until a line of the session core contains the text; false
    // when none did within the limit.
    bool advanceUntilLogged(const QString& text, double limit,
                            const QString& component = QStringLiteral("SessionManager"))
    {
        // The log is checked before each step, so a line that is already there returns true
        // without moving time. Steps of 0.01 s overshoot the moment of the line by at most that
        // much, and the method returns false once the limit is reached.
        const double end = scheduler.uptime() + limit;
        while (!logs.contains(text, component)) {
            if (scheduler.uptime() >= end)
                return false;
            advance(0.01);
        }
        return true;
    }

    // Runs until the overlay has drawn `count` more frames.
    void advanceFrames(int count)
    {
        // Time moves in 1 ms steps without settle(), so workspace completions wait; only the
        // overlay's frame count ends the loop.
        const int target = overlay->frames + count;
        while (overlay->frames < target)
            scheduler.advance(0.001);
    }

    void startSession(const std::set<QString>& allowed, bool hardcore = false)
    {
        // One second of virtual time lets the waiter see the running allowed window and lets the
        // start's second half finish. The assertions below confirm that the session is fully up.
        manager->startSession(600, allowed, {}, std::nullopt, hardcore, 5);
        advance(1);
        ASSERT_TRUE(manager->isSessionActive());
        ASSERT_FALSE(manager->isStartingSession());
        ASSERT_TRUE(realOverlay->isActive());
    }

    p::WindowNumber windowOf(const QString& bundleID) const
    {
        // The first window of the application's process; each running application in the scenario
        // has one window, so this is that window.
        return desktop->windowsOf(desktop->runningApplication(bundleID)->pid).front()->number;
    }

    // Dereferences the optional URL, so it is only used for installed bundles.
    QUrl bundleURL(const QString& bundleID) const { return *desktop->workspace().urlForApplication(bundleID); }

    // Members are destroyed in the reverse of this order. The manager is destroyed first, and the
    // trace and the scheduler, which are handed to the desktop, the overlay and the doubles, are
    // destroyed last.
    CallTrace trace;
    ManualScheduler scheduler;
    SessionLogCapture logs;
    // root holds the simulated desktop's files; temporary is the session's temporary directory,
    // where the blank browser documents are written.
    QTemporaryDir root;
    QTemporaryDir temporary;
    std::unique_ptr<p::SimulatedDesktop> desktop;
    std::unique_ptr<p::DesktopWindowListProvider> windowList;
    std::shared_ptr<p::DesktopScreenProvider> screens;
    std::unique_ptr<WindowSnapshotReader> reader;
    std::unique_ptr<SystemMouseInteractionDetector> mouseInteraction;
    std::unique_ptr<OverlayService> realOverlay;
    std::shared_ptr<TracingOverlay> overlay;
    std::shared_ptr<SystemAllowedWindowDetector> detector;
    // Initialised at construction, before SetUp() runs. This works because trace is declared and
    // built earlier.
    std::shared_ptr<TraceAppMonitor> appMonitor = std::make_shared<TraceAppMonitor>(trace);
    std::shared_ptr<TraceMouseBlocker> mouseBlocker = std::make_shared<TraceMouseBlocker>(trace);
    std::shared_ptr<TraceSpaceMonitor> spaceMonitor = std::make_shared<TraceSpaceMonitor>(trace);
    std::shared_ptr<TraceAXWindowManager> windowManager = std::make_shared<TraceAXWindowManager>(trace);
    std::shared_ptr<TraceStore> store = std::make_shared<TraceStore>(trace);
    std::shared_ptr<TraceAnalytics> analytics = std::make_shared<TraceAnalytics>(trace);
    std::unique_ptr<SessionManager> manager;
};

} // namespace

TEST_F(SessionManagerScenarioTest, AWindowBackWithinTheConfirmationDelayOnlyCancelsTheConfirmation)
{
    startSession({editor});
    EXPECT_TRUE(
        logs.contains("Allowed app window detected — proceeding with overlay activation", "AllowedWindowWaiter"));
    EXPECT_FALSE(mouseBlocker->passthroughRects.empty());
    // The minimised window still has its Accessibility window.
    windowManager->counts[editor] = {1, 1};
    // From here on the log holds only the lines caused by the minimising.
    logs.clear();

    // The start of the overlay's grace period, measured against the confirmation line below.
    const double vanishedAt = scheduler.uptime();
    desktop->setWindowMinimized(windowOf(editor), true);
    // Allows up to three virtual seconds for the overlay's grace period and the session's reaction
    // to it.
    ASSERT_TRUE(advanceUntilLogged("No allowed windows detected — confirming empty-session state in 0.25s", 3.0));
    // The overlay waited out its grace period; meanwhile a recovery left the minimised window alone.
    EXPECT_GE(scheduler.uptime() - vanishedAt, 1.5);
    EXPECT_TRUE(logs.contains("Allowed windows temporarily missing, but allowed apps are still running — treating as "
                              "possible minimized state"));
    EXPECT_TRUE(logs.contains("Recovery skipped blind activation for minimized app — bundleID=com.example.editor, "
                              "reason=allowedWindowsTemporarilyMissing"));
    // The recovery pass left the window minimised; it did not bring it back.
    EXPECT_TRUE(desktop->window(windowOf(editor))->minimized);

    logs.clear();
    // Calls recorded after this mark are the ones caused by restoring the window.
    const qsizetype mark = trace.calls.size();
    desktop->setWindowMinimized(windowOf(editor), false);
    // The restored window shows up within the 0.25 s announced in the confirmation line, so only
    // the cancellation runs.
    advance(0.25);

    EXPECT_EQ(logs.count("Fail-open confirmation cancelled — allowed windows visible again"), 1);
    EXPECT_FALSE(logs.contains("No allowed windows confirmed"));
    EXPECT_FALSE(logs.contains("Scheduled allowed-app recovery"));
    // On failure, the unexpected calls are printed joined by semicolons.
    EXPECT_TRUE(trace.since(mark).isEmpty()) << trace.since(mark).join("; ").toStdString();
    EXPECT_TRUE(manager->isSessionActive());
    // Once the overlay's wait for the restore animation is over, the hole reaches the mouse blocker again.
    advance(1.5);
    // The passthrough hole is back, so clicks inside the editor's window reach it again.
    EXPECT_FALSE(mouseBlocker->passthroughRects.empty());
}

TEST_F(SessionManagerScenarioTest, TheSessionStaysActiveWhenEveryAllowedAppQuits)
{
    startSession({editor, notes});

    // Both allowed processes end at once, without quitting normally.
    desktop->forceTerminate(desktop->runningApplication(editor)->pid);
    desktop->forceTerminate(desktop->runningApplication(notes)->pid);
    // The session core has to keep the empty session, rather than stop it, within three seconds.
    ASSERT_TRUE(advanceUntilLogged("No allowed windows confirmed and no allowed apps are running — keeping empty VESK "
                                   "session active",
                                   3.0));
    EXPECT_TRUE(
        logs.contains("Allowed windows temporarily missing and no allowed apps are running — keeping empty VESK "
                      "session active"));

    // A full minute later, nothing has ended the session.
    advance(60);
    EXPECT_TRUE(manager->isSessionActive());
    EXPECT_FALSE(store->stopped);
    EXPECT_TRUE(realOverlay->isActive());
    // With no allowed window on screen, the overlay offers no holes.
    EXPECT_TRUE(mouseBlocker->passthroughRects.empty());
    // The snapshots follow the allowlist's order, editor first, and both report notRunning.
    EXPECT_EQ(manager->allowedAppVisibilitySnapshots(),
              (std::vector<AllowedAppVisibilitySnapshot>{{editor, AllowedAppVisibility::notRunning},
                                                         {notes, AllowedAppVisibility::notRunning}}));
}

TEST_F(SessionManagerScenarioTest, OnceTheOverlayIsClosedTheFailOpenStopEndsAndStoresTheSessionInEveryMode)
{
    // Both modes run in one fixture. The end of each iteration restores the window and clears the
    // stop record, so the hardcore run starts from the same state.
    for (const bool hardcore : {false, true}) {
        SCOPED_TRACE(hardcore ? "hardcore" : "normal");
        startSession({editor}, hardcore);
        ASSERT_EQ(manager->isHardcoreSession(), hardcore);
        // The window system closes the overlay's panel, as a close request
        // from the window manager does; the allowed window goes away after it.
        ASSERT_EQ(realOverlay->panels().size(), 1u);
        // Closing the only panel leaves the displays uncovered before the allowed window goes
        // away.
        realOverlay->panels().front()->close();
        logs.clear();
        desktop->setWindowMinimized(windowOf(editor), true);

        // The grace-period line comes from the overlay, so the component is passed explicitly.
        ASSERT_TRUE(advanceUntilLogged("Grace period expired — triggering fail-open session stop", 3.0,
                                       "OverlayService"));
        advance(0.25);
        // Exactly one fail-open line is expected: the stop runs once, even after the grace period
        // ends.
        EXPECT_EQ(logs.count("Overlay no longer covers the displays — stopping session fail-open"), 1);
        EXPECT_FALSE(manager->isSessionActive());
        EXPECT_FALSE(realOverlay->isActive());
        ASSERT_TRUE(store->stopped);
        EXPECT_EQ(store->stopped->endReason, SessionEndReason::noAllowedWindows);
        // The stop closes the record that this session's start created, not a new one.
        EXPECT_EQ(store->stopped->id, store->created->id);

        // Restores the window and clears the stop so that the next iteration can start a session
        // and assert again.
        desktop->setWindowMinimized(windowOf(editor), false);
        store->stopped.reset();
        advance(1);
    }
}

TEST_F(SessionManagerScenarioTest, AddingANotRunningWebAppLaunchesItThenOpensABlankPageWithIt)
{
    startSession({editor, notes});
    // Trace, open requests and time are all marked before the add, so each later check measures
    // from it.
    const qsizetype mark = trace.calls.size();
    const auto requestsBefore = desktop->workspace().openRequests().size();
    const double addedAt = scheduler.uptime();

    // Screen 1 is the only display in the scenario.
    manager->addApp(browser, std::nullopt, StageVeskScreenID{1});

    // Only the first nine calls are compared; what follows depends on the timing of the reveal.
    EXPECT_EQ(trace.since(mark).mid(0, 9), allowlistFanOut()
                                               + QStringList({
                                                   "stage.requestStagePlacement(com.example.browser)",
                                                   "spaceProbe.startBurst(reveal:com.example.browser)",
                                               }));
    // The updated allowlist reaches the store sorted, with the browser first.
    EXPECT_EQ(store->updatedAllowed, QStringList({browser, editor, notes}));
    EXPECT_EQ(store->updatedAllAllowed, QStringList({browser, editor, notes}));
    EXPECT_TRUE(realOverlay->allowedBundleIDs().contains(browser));

    // Attempt 0 launches it.
    const auto& requests = desktop->workspace().openRequests();
    // Exactly one new open request is expected, and it names the application with no documents.
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    EXPECT_EQ(requests.back().applicationURL, bundleURL(browser));
    EXPECT_TRUE(requests.back().urls.isEmpty());
    EXPECT_TRUE(logs.contains("Dynamic reveal app-open fallback — bundleID=com.example.browser, attempt=0, url="
                              + bundleURL(browser).toLocalFile()));
    // The completion comes from the workspace's thread through the main queue.
    advance(0.2);
    EXPECT_TRUE(
        logs.contains("Launched allowed app: com.example.browser, source=dynamicReveal, trackAsVeskStarted=true"));
    EXPECT_TRUE(manager->veskStartedBundleIDs().contains(browser));
    ASSERT_NE(desktop->runningApplication(browser), nullptr);

    // Attempt 1, 0.25 s after the add: running without a window, so a blank page is opened with it.
    const QString blankPath = QDir(temporary.path()).filePath("VESKBlankDocuments/com.example.browser.html");
    // The blank document does not exist before attempt 1, so that attempt is what writes it.
    EXPECT_FALSE(QFile::exists(blankPath));
    // Moves time to 0.26 s after the add, 10 ms past attempt 1.
    advance(addedAt + 0.26 - scheduler.uptime());
    QFile blank(blankPath);
    ASSERT_TRUE(blank.open(QIODevice::ReadOnly));
    // The size of the written page is pinned, so any change to its contents shows up here.
    EXPECT_EQ(blank.size(), 99);
    ASSERT_EQ(requests.size(), requestsBefore + 2);
    EXPECT_EQ(requests.back().applicationURL, bundleURL(browser));
    // The second request opens the browser with the blank file as its only document.
    EXPECT_EQ(requests.back().urls, QList<QUrl>({QUrl::fromLocalFile(blankPath)}));
    EXPECT_TRUE(logs.contains("Dynamic reveal blank fallback — bundleID=com.example.browser, attempt=1"));
    EXPECT_TRUE(
        logs.contains("Dynamic reveal blank fallback opened — bundleID=com.example.browser, blankURL=" + blankPath));

    // The retries run 0.75, 1.5 and 3.0 s after the add, then the reveal ends.
    const struct {
        // Offsets count from the add. Each delay in the log is the gap to the previous offset:
        // 0.75 − 0.25 = 0.50, 1.5 − 0.75 = 0.75, 3.0 − 1.5 = 1.50.
        double offset;
        int attempt;
        const char* scheduled;
    } retries[] = {
        {0.75, 2, "nextAttempt=2, delay=0.50s, offset=0.75s"},
        {1.5, 3, "nextAttempt=3, delay=0.75s, offset=1.50s"},
        {3.0, 4, "nextAttempt=4, delay=1.50s, offset=3.00s"},
    };
    // Attempt 0 scheduled attempt 1 at 0.25 s after the add, which is also its delay.
    EXPECT_TRUE(logs.contains("Scheduled dynamic reveal retry — bundleID=com.example.browser, nextAttempt=1, "
                              "delay=0.25s, offset=0.25s"));
    // Each attempt's schedule line is already logged by the previous attempt. Checking 10 ms
    // before and 10 ms after the offset places each attempt within a 20 ms window.
    for (const auto& retry : retries) {
        const QString line =
            QStringLiteral("Dynamic reveal attempt — bundleID=com.example.browser, attempt=%1").arg(retry.attempt);
        EXPECT_TRUE(logs.contains(QStringLiteral("Scheduled dynamic reveal retry — bundleID=com.example.browser, ")
                                  + retry.scheduled))
            << retry.attempt;
        advance(addedAt + retry.offset - 0.01 - scheduler.uptime());
        EXPECT_FALSE(logs.contains(line)) << retry.attempt;
        advance(0.02);
        EXPECT_TRUE(logs.contains(line)) << retry.attempt;
    }
    // The five attempts are numbers 0 to 4; both fallbacks were used once.
    EXPECT_TRUE(
        logs.contains("Dynamic reveal finished without visible window — bundleID=com.example.browser, attempts=5, "
                      "appOpenFallback=true, blankFallback=true"));
    // Both fallbacks are spent: nothing more is opened.
    EXPECT_EQ(requests.size(), requestsBefore + 2);
}

TEST_F(SessionManagerScenarioTest, AnAppWithoutABundleEndsTheRevealAfterFiveAttempts)
{
    startSession({editor});
    const auto requestsBefore = desktop->workspace().openRequests().size();
    // An identifier with no installed bundle, so no application URL can be resolved.
    manager->addApp("com.example.ghost", std::nullopt, std::nullopt);
    // 3.1 s passes the last offset of 3.0 s, so all five attempts and the end of the reveal have
    // run.
    advance(3.1);

    // Each of the five attempts fails to resolve the URL, so the line appears five times.
    EXPECT_EQ(logs.count(
                  "Dynamic reveal app-open fallback failed — could not resolve app URL, bundleID=com.example.ghost"),
              5);
    EXPECT_TRUE(
        logs.contains("Dynamic reveal finished without visible window — bundleID=com.example.ghost, attempts=5, "
                      "appOpenFallback=false, blankFallback=false"));
    // Because no URL was resolved, no open request is added.
    EXPECT_EQ(desktop->workspace().openRequests().size(), requestsBefore);
    EXPECT_TRUE(manager->isSessionActive());
}

TEST_F(SessionManagerScenarioTest, OfTwoRecoveryRequestsATenthOfASecondApartOnlyTheSecondRuns)
{
    startSession({editor, notes});
    // Bringing another application to the front gives the recovery something to correct.
    desktop->activate(desktop->runningApplication(other)->pid, 0);
    const qsizetype mark = trace.calls.size();
    logs.clear();

    // The second request arrives 0.1 s after the first.
    manager->restoreAllowedApp(editor);
    advance(0.1);
    manager->restoreAllowedApp(notes);
    advance(1);

    // Only one pass completes, and its reason names the notes application, so the first request
    // was replaced rather than run.
    EXPECT_EQ(logs.count("Allowed-app recovery completed"), 1);
    EXPECT_TRUE(logs.contains("Allowed-app recovery completed — reason=restoreAllowedApp:com.example.notes, "
                              "activatedAllowedApps=2, skippedSpaceBlocked=0, targets=[\"com.example.notes\"]"));
    // A single enforcement call confirms that the editor's request never reached the app monitor.
    EXPECT_EQ(trace.since(mark).filter("enforceAllowlist"),
              QStringList({"appMonitor.enforceAllowlist(allowedAppRecovery:restoreAllowedApp:com.example.notes)"}));
    // The pass activated the allowed applications in order, the notes application last.
    EXPECT_EQ(desktop->frontmostPID(), desktop->runningApplication(notes)->pid);
}

TEST_F(SessionManagerScenarioTest, ARecoveryRequestDuringADragWaitsForTheDragToSettle)
{
    startSession({editor, notes});
    const p::WindowNumber editorWindow = windowOf(editor);
    const p::WindowNumber cover = windowOf(other);

    // Frames after the last motion of a drag at which the overlay finds the window covered.
    const struct {
        // Each case counts frames after the drag's last motion. The later the occlusion, the
        // shorter the deferral, from 0.60 s at 12 frames to 0.15 s at 42 frames; at 48 frames
        // there is none.
        int frames;
        const char* delay; // none: no deferral
    } cases[] = {{12, "0.60"}, {42, "0.15"}, {48, nullptr}};
    for (const auto& c : cases) {
        // Drag the editor's window a little, frame by frame, and let go.
        desktop->setMouseButtonDown(0, true);
        // Three steps of 10 px to the right, one frame each, give the overlay a drag to report.
        // The shift adds up over the cases, 30 px per case.
        for (int step = 0; step < 3; ++step) {
            QRectF bounds = desktop->window(editorWindow)->bounds;
            bounds.translate(10, 0);
            desktop->setWindowBounds(editorWindow, bounds);
            advanceFrames(1);
        }
        desktop->setMouseButtonDown(0, false);
        // The drag state is read after the button is released, so it reports the last motion, not
        // an ongoing drag.
        const auto drag = overlay->allowedWindowDragState(scheduler.now());
        ASSERT_TRUE(drag.lastMotionAt) << c.frames;
        EXPECT_EQ(drag.bundleIDs, std::set<QString>{editor});
        // Running the pending work lets the drag reach the stage double.
        settle();
        EXPECT_TRUE(trace.calls.contains("stage.syncUserDrag(com.example.editor)"));

        // Another application's window comes over it just before the frame.
        advanceFrames(c.frames - 1);
        // After c.frames − 1 frames, the cover moves in; the next frame is the c.frames-th one
        // after the last motion.
        logs.clear();
        // The cover extends 10 px past the editor's window on every side and is raised, so it
        // hides the window entirely.
        desktop->setWindowBounds(cover, desktop->window(editorWindow)->bounds.adjusted(-10, -10, 10, 10));
        desktop->raiseWindow(cover);
        advanceFrames(1);

        EXPECT_TRUE(
            logs.contains("Allowed app windows occluded — scheduling recovery, bundleIDs=[\"com.example.editor\"]"))
            << c.frames;
        if (c.delay) {
            EXPECT_TRUE(logs.contains("Allowed-app recovery deferred during allowed-window drag — "
                                      "reason=allowedWindowsOccluded, bundleIDs=[\"com.example.editor\"], "
                                      "mouseInteraction=false, lastMotionAge="))
                << c.frames;
            // The delay is matched on its own because the line's lastMotionAge part varies.
            EXPECT_TRUE(logs.contains(QStringLiteral("delay=%1s").arg(c.delay))) << c.frames;
        } else {
            EXPECT_FALSE(logs.contains("Allowed-app recovery deferred")) << c.frames;
            EXPECT_TRUE(logs.contains("Scheduled allowed-app recovery — reason=allowedWindowsOccluded, delay=0.15s, "
                                      "dragDeferrable=true"));
        }

        // The recovery brings the editor forward again; the covering window goes away.
        advance(1.5);
        // The cover goes back to its scenario bounds, so the next case starts uncovered.
        desktop->setWindowBounds(cover, QRectF(1300, 800, 100, 60));
        advance(1.0);
    }
}

TEST_F(SessionManagerScenarioTest, ASecondDisallowedLaunchWhileAPromptIsOpenIsSkipped)
{
    startSession({editor});
    // The launch goes through the workspace with a default configuration. The 0.2 s lets its
    // completion run on the main queue before the decision handler is called directly.
    const auto launch = [&](const QString& bundleID) {
        desktop->workspace().openApplication(bundleURL(bundleID), p::OpenConfiguration{}, {});
        advance(0.2);
        ASSERT_NE(desktop->runningApplication(bundleID), nullptr);
        // What the application monitor does for a launched application that is not allowed.
        appMonitor->appLaunchNeedingDecisionHandler(bundleID, desktop->runningApplication(bundleID)->pid);
    };

    launch(game);
    // The first disallowed launch opens the prompt, named from the installed bundle.
    ASSERT_TRUE(manager->pendingAppLaunchPrompt());
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->bundleID, game);
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->appName, "Game");

    launch(chat);
    // The chat launch finds the game's prompt open and is skipped; the prompt still shows the
    // game.
    EXPECT_TRUE(logs.contains("Skipping app-launch prompt — another prompt is open, bundleID=com.example.chat"));
    EXPECT_EQ(manager->pendingAppLaunchPrompt()->bundleID, game);
    // The skipped application keeps waiting for its decision.
    EXPECT_FALSE(trace.calls.contains("appMonitor.removePendingDecision(com.example.chat)"));

    // Declining the prompt ends the game, and the skipped chat application is left running.
    manager->confirmAppLaunchPrompt(false);
    advance(0.1);
    EXPECT_EQ(desktop->runningApplication(game), nullptr);
    EXPECT_NE(desktop->runningApplication(chat), nullptr);
    EXPECT_FALSE(manager->pendingAppLaunchPrompt());
    // Only one prompt was shown over both launches.
    EXPECT_EQ(trace.calls.count("ui.showAppLaunchPrompt"), 1);
}

TEST_F(SessionManagerScenarioTest, AReflectionWithoutAnswersStoresNonesAndAFailedSaveKeepsTheCard)
{
    startSession({editor});
    // Five seconds of session time, then a manual stop that leaves the applications open and puts
    // up the reflection card.
    advance(5);
    manager->stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    ASSERT_TRUE(manager->pendingReflection());
    const QUuid id = manager->pendingReflection()->id;
    // Clears the start and end events, so only what the reflection sends is counted.
    analytics->events.clear();

    // The store double fails with this message until it is reset.
    store->failure = QStringLiteral("disk full");
    manager->saveReflection(GoalStatus::done, VeskHelpful::yes, QStringLiteral("Went well"),
                            ReflectionReasonCategory::other, scheduler.now());
    EXPECT_TRUE(logs.contains("Failed to save post-session reflection: disk full"));
    // The failed save keeps the same card, sends no event and stores nothing.
    EXPECT_EQ(manager->pendingReflection()->id, id);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(store->reflection);

    store->failure.reset();
    // Every answer is left out; the stored reflection keeps them empty and the log prints them as
    // nil.
    manager->saveReflection(std::nullopt, std::nullopt, std::nullopt, std::nullopt, scheduler.now());
    ASSERT_TRUE(store->reflection);
    EXPECT_EQ(store->reflection->id, id);
    EXPECT_FALSE(store->reflection->goalStatus);
    EXPECT_FALSE(store->reflection->helpful);
    EXPECT_FALSE(store->reflection->note);
    EXPECT_TRUE(logs.contains("Post-session reflection saved — focusSessionID=" + uuidText(id)
                              + ", goalStatus=nil, veskHelpful=nil, hasNote=false"));
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].signalName(), "reflection.answered");
    // With no answers the event carries no parameters.
    EXPECT_TRUE(analytics->events[0].parameters().empty());
    EXPECT_FALSE(manager->pendingReflection());
}

TEST_F(SessionManagerScenarioTest, WindowsOffScreenWithoutAccessibilityWindowsReadAsAnotherSpace)
{
    startSession({editor, notes});
    // The notes window is minimised; the editor's stays on screen.
    desktop->setWindowMinimized(windowOf(notes), true);

    const auto snapshots = manager->allowedAppVisibilitySnapshots();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].visibility, AllowedAppVisibility::visible);
    // The window manager double reports no Accessibility window, so the
    // off-screen window cannot count as minimised.
    EXPECT_EQ(snapshots[1].visibility, AllowedAppVisibility::onOtherSpace);
}
