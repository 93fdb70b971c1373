// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionLogCapture.h"
#include "SessionTestDoubles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test {

// Bundle identifiers shared by the session tests and by the fixture constructor below.
inline const QString editorID = QStringLiteral("com.example.editor");
inline const QString notesID = QStringLiteral("com.example.notes");

// Recording doubles of the session manager's services in virtual time, over
// one 1440 × 900 display. The editor is installed but not running; the notes
// application runs.
class SessionServicesFixture : public ::testing::Test {
protected:
    // Declared first so it exists before every trace double that keeps a reference to it; members
    // are built in declaration order.
    CallTrace trace;
    // Declared before waiter and timerFactory, which keep references to it.
    ManualScheduler scheduler;
    SessionLogCapture logs;
    // The same detector object goes to the waiter below, so a test changing its visible or covered
    // sets changes what the waiter's polls see.
    std::shared_ptr<FakeDetector> detector = std::make_shared<FakeDetector>();
    std::shared_ptr<TraceOverlay> overlay = std::make_shared<TraceOverlay>(trace);
    std::shared_ptr<TraceMouseBlocker> mouseBlocker = std::make_shared<TraceMouseBlocker>(trace);
    std::shared_ptr<TraceAppMonitor> appMonitor = std::make_shared<TraceAppMonitor>(trace);
    std::shared_ptr<TraceKiosk> kiosk = std::make_shared<TraceKiosk>(trace);
    std::shared_ptr<TraceSpaceBlocker> spaceBlocker = std::make_shared<TraceSpaceBlocker>(trace);
    std::shared_ptr<TraceSpaceMonitor> spaceMonitor = std::make_shared<TraceSpaceMonitor>(trace);
    std::shared_ptr<TraceSpaceProbe> spaceProbe = std::make_shared<TraceSpaceProbe>(trace);
    std::shared_ptr<TraceDesktopIsolation> desktopIsolation = std::make_shared<TraceDesktopIsolation>(trace);
    std::shared_ptr<TraceHotkey> hotkey = std::make_shared<TraceHotkey>(trace);
    std::shared_ptr<TraceThumbnailSuppression> thumbnail = std::make_shared<TraceThumbnailSuppression>(trace);
    std::shared_ptr<TraceUI> ui = std::make_shared<TraceUI>(trace);
    std::shared_ptr<TraceTransition> transition = std::make_shared<TraceTransition>(trace);
    std::shared_ptr<TraceStage> stage = std::make_shared<TraceStage>(trace);
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>(trace);
    // Built from detector and scheduler, so both must be declared above it.
    std::shared_ptr<TraceWaiter> waiter = std::make_shared<TraceWaiter>(trace, detector, scheduler);
    std::shared_ptr<ManualTimerFactory> timerFactory = std::make_shared<ManualTimerFactory>(trace, scheduler);
    std::shared_ptr<TraceStore> store = std::make_shared<TraceStore>(trace);
    std::shared_ptr<TraceAnalytics> analytics = std::make_shared<TraceAnalytics>(trace);
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<TraceAXWindowManager> windowManager = std::make_shared<TraceAXWindowManager>(trace);
    std::shared_ptr<TraceMaterializer> materializer = std::make_shared<TraceMaterializer>(trace);
    std::shared_ptr<FakeCapabilityDetector> capabilities = std::make_shared<FakeCapabilityDetector>();
    std::shared_ptr<FakeScreenshots> screenshots = std::make_shared<FakeScreenshots>();
    // Returned by the snapshot lambdas at each call, so a test can change them after services()
    // has been built.
    std::vector<AllowedWindowSnapshot> onScreenWindows;
    std::vector<AllowedWindowSnapshot> allWindows;
    QTemporaryDir temporaryDirectory;
    // Lies outside the display's 0–1440 × 0–900 frame until a test moves it.
    Point mouseLocation{-5000, -5000};

    SessionServicesFixture()
    {
        // Display ID 1 at the origin; FakeScreens copies this frame into visibleFrame too.
        screens->add(1, QRectF(0, 0, 1440, 900));
        workspace->install(editorID, QStringLiteral("Editor"));
        workspace->install(notesID, QStringLiteral("Notes"));
        // Only notes runs, so it receives the workspace's first process ID.
        workspace->run(notesID);
    }

    SessionServices services()
    {
        // Each call builds a fresh bundle over the same shared doubles, so state set on a double
        // before or after this call is what the manager sees.
        SessionServices s;
        s.overlay = overlay;
        s.kiosk = kiosk;
        s.appMonitor = appMonitor;
        s.mouseBlocker = mouseBlocker;
        s.spaceBlocker = spaceBlocker;
        s.spaceMonitor = spaceMonitor;
        s.spaceTransitionProbe = spaceProbe;
        s.desktopIsolation = desktopIsolation;
        s.emergencyHotkey = hotkey;
        s.uiController = ui;
        s.allowedWindowWaiter = waiter;
        s.allowedWindowDetector = detector;
        s.timerFactory = timerFactory;
        s.workspace = workspace;
        s.applicationCapabilityDetector = capabilities;
        s.screenshotService = screenshots;
        s.screenshotThumbnailSuppression = thumbnail;
        s.transitionPresenter = transition;
        s.windowManager = windowManager;
        s.windowMaterializer = materializer;
        s.stage = stage;
        s.screens = screens;
        s.sessionStore = store;
        s.analytics = analytics;
        // These lambdas capture this and read the fields when called, so the fixture must outlive
        // any manager built from these services.
        s.mouseLocation = [this] { return mouseLocation; };
        // Records only the duration in the trace; the allowlist argument is ignored.
        s.logSessionStart = [this](int duration, const std::set<QString>&) {
            trace.record(QStringLiteral("log.sessionStart(%1)").arg(duration));
        };
        s.onScreenWindowSnapshots = [this] { return onScreenWindows; };
        s.allWindowSnapshots = [this] { return allWindows; };
        // A fixed path, so no test depends on a real home directory.
        s.homeDirectory = [] { return QStringLiteral("/Users/tester"); };
        s.temporaryDirectory = [this] { return temporaryDirectory.path(); };
        // Only com.example.game has an installed name here; every other ID yields nullopt,
        // independent of the workspace's installed map.
        s.installedAppName = [](const QString& bundleID) -> std::optional<QString> {
            if (bundleID == QStringLiteral("com.example.game"))
                return QStringLiteral("Game");
            return std::nullopt;
        };
        return s;
    }

    // A window of the application on layer 0, opaque, in top-left coordinates.
    static AllowedWindowSnapshot window(const QString& bundleID, Rect bounds = {100, 100, 800, 600})
    {
        // Only bundleID and bounds are set; layer and opacity keep AllowedWindowSnapshot's
        // defaults.
        AllowedWindowSnapshot snapshot;
        snapshot.bundleID = bundleID;
        snapshot.bounds = bounds;
        return snapshot;
    }
};

} // namespace vesk::test
