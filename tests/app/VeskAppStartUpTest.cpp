// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VeskApp.h"

#include "LogCapture.h"
#include "TestDesktop.h"
#include "analytics/AnalyticsTracking.h"
#include "core/MainThread.h"
#include "core/ManualScheduler.h"
#include "feedback/BugReportEndpoint.h"
#include "feedback/DiagnosticPayloadSubscribing.h"
#include "feedback/WorkerBugReportSender.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "settings/VeskDefaultsStore.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace vesk;

namespace {

// Category "Recorder" marks the recorders' own lines, so the start-up test can pick them out of
// the captured log and set them among the lines of the application's components.
Q_LOGGING_CATEGORY(lcRecorder, "Recorder")

// Keeps every event; logs each one so that its place among the start-up's
// log lines shows. The real service reads whether analytics are allowed from
// the settings for every event: each event notes whether they were still there.
class RecordingAnalytics final : public AnalyticsTracking {
public:
    // Pushes the event and the settings flag together, so index i of events and of hadSettings
    // always describe the same call; the log line comes last, after the event is already stored.
    void track(const AnalyticsEvent& event) override
    {
        // Copied into the vector, so a test can still compare events after the application is
        // gone.
        events.push_back(event);
        // A QPointer reads null once the store it points at is destroyed, so false here means the
        // event arrived after the defaults store was gone.
        hadSettings.push_back(!settings.isNull());
        qCInfo(lcRecorder, "tracked %s", qPrintable(event.signalName()));
    }
    // Grows by one per track call, in call order; tests read the count and the last entry.
    std::vector<AnalyticsEvent> events;
    // Set by the analytics factory in makeApp to the application's own defaults store.
    QPointer<VeskDefaultsStore> settings;
    std::vector<bool> hadSettings;
};

// Payload deliveries can come from the simulated workspace's worker thread, so each read or write
// of these fields takes the mutex.
class RecordingCrashDiagnostics final : public DiagnosticPayloadSubscribing {
public:
    void didReceive(const std::vector<QByteArray>& payloads) override
    {
        std::lock_guard lock(mutex);
        received.insert(received.end(), payloads.begin(), payloads.end());
        // Latches: once any delivery has run on the main thread it stays true.
        receivedOnMainThread = receivedOnMainThread || isMainThread();
    }
    std::mutex mutex;
    std::vector<QByteArray> received;
    bool receivedOnMainThread = false;
};

class VeskAppStartUpTest : public ::testing::Test {
protected:
    // Builds a VeskApp without calling launch(); the two service factories record what VeskApp
    // hands them (its defaults store, the report sender, the enable switch), return the fixture's
    // recorders, and log a "built" line so that step's place in start-up shows in the captured
    // log.
    std::unique_ptr<VeskApp> makeApp(bool accessibilityTrusted = true)
    {
        EXPECT_TRUE(directory_.isValid());
        platform::DesktopScenario scenario = test::oneDisplayScenario();
        scenario.accessibilityTrusted = accessibilityTrusted;
        // Two payloads wait at start-up; the diagnostics test expects exactly this count to
        // arrive.
        scenario.diagnosticPayloads = {R"({"crashDiagnostics":[{"signal":11}]})", R"({"hangDiagnostics":[]})"};
        // An empty list from applyScenario is taken as success; any entry fails the test.
        EXPECT_TRUE(desktop_.applyScenario(scenario).isEmpty());
        VeskAppEnvironment environment{desktop_.interfaces(),
                                       scheduler_,
                                       scheduler_,
                                       std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                       directory_.filePath("VeskData.store"),
                                       directory_.filePath("defaults")};
        // Read at build time, so a test must set endpoints_ before calling makeApp.
        environment.endpoints = endpoints_;
        environment.makeAnalyticsService = [this](VeskDefaultsStore& defaults) {
            // Kept so a test can check by address that the factory got the application's store.
            analyticsDefaults_ = &defaults;
            analytics_->settings = &defaults;
            qCInfo(lcRecorder, "analytics built");
            return analytics_;
        };
        environment.makeCrashDiagnosticsService = [this](std::shared_ptr<BugReportSending> sender,
                                                         std::function<bool()> isEnabled) {
            sender_ = std::move(sender);
            isEnabled_ = std::move(isEnabled);
            qCInfo(lcRecorder, "crash diagnostics built");
            return crashDiagnostics_;
        };
        auto app = std::make_unique<VeskApp>(environment);
        // False would mean the start ended early, for example through the exit callback.
        EXPECT_TRUE(app->isReady());
        return app;
    }

    // Default endpoints unless a test fills them in before makeApp.
    ServiceEndpoints endpoints_;
    // Members initialise in declaration order: the folder and the scheduler must exist before
    // desktop_, which takes both.
    QTemporaryDir directory_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    // Shared with the application, which keeps its own reference; the diagnostics test drops the
    // fixture's share to show that.
    std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingCrashDiagnostics> crashDiagnostics_ = std::make_shared<RecordingCrashDiagnostics>();
    // Compared only by address; never dereferenced here.
    VeskDefaultsStore* analyticsDefaults_ = nullptr;
    std::shared_ptr<BugReportSending> sender_;
    std::function<bool()> isEnabled_;
};

TEST_F(VeskAppStartUpTest, ConfiguresStoreAnalyticsAndCrashDiagnosticsInOrder)
{
    // Created before the application so every start-up line is captured.
    test::LogCapture log;
    const auto app = makeApp();

    QStringList startUp;
    for (const test::LogCapture::Entry& entry : log.entries()) {
        // Keeps the two components' lines and the recorders' lines, in the order they were logged.
        if (entry.component == "SessionManager" || entry.component == "CrashDiagnosticsService")
            startUp << entry.component + ": " + entry.message;
        else if (entry.category == "Recorder")
            startUp << entry.category + ": " + entry.message;
        // The system log's subsystem is the running application's bundle identifier.
        if (!entry.component.isEmpty()) {
            // Each line from a named component is logged under the category "com.vesk.app."
            // followed by that component's name.
            EXPECT_EQ(entry.category, "com.vesk.app." + entry.component);
        }
    }
    const QString launchSignal = QStringLiteral("Recorder: tracked app.launched");
    // Order required: the store is configured, analytics is built and configured, the launch event
    // is tracked, and only then is crash diagnostics built and registered.
    EXPECT_EQ(startUp, (QStringList{"SessionManager: Configured session persistence store", "Recorder: analytics built",
                                    "SessionManager: Configured analytics tracking", launchSignal,
                                    "Recorder: crash diagnostics built",
                                    "CrashDiagnosticsService: Registered as MetricKit subscriber"}));
    EXPECT_EQ(analyticsDefaults_, &app->defaultsStore());
}

// Runs the launch-signal test once with accessibility trusted and once without.
class VeskAppLaunchSignalTest : public VeskAppStartUpTest, public ::testing::WithParamInterface<bool> { };

TEST_P(VeskAppLaunchSignalTest, CarriesTheAccessibilityTrustAndGoesStraightToTheAnalyticsService)
{
    // makeApp never calls launch(), so the one event already here was sent while VeskApp was being
    // constructed.
    const auto app = makeApp(GetParam());
    ASSERT_EQ(analytics_->events.size(), 1u);
    EXPECT_EQ(analytics_->events[0], AnalyticsEvent(AnalyticsEvent::AppLaunched{GetParam()}));

    // The same service is the session manager's: a session start reaches it.
    app->launch();
    // A session start, with launch() now called, adds a second event to the same recorder.
    app->sessionManager().startSession(60, {test::kEditorBundleID}, {}, std::nullopt, false, 0);
    ASSERT_EQ(analytics_->events.size(), 2u);
    EXPECT_EQ(analytics_->events[1].signalName(), "session.started");
}

// At quit during a session the session manager goes last of all and stops
// the session: its report still finds the settings it is read against.
TEST_F(VeskAppStartUpTest, ASessionStoppedAsTheApplicationGoesIsReportedWhileTheSettingsAreThere)
{
    auto app = makeApp();
    app->launch();
    app->sessionManager().startSession(60, {test::kEditorBundleID}, {}, std::nullopt, false, 0);
    ASSERT_TRUE(app->sessionManager().isSessionActive());
    // Destroying the application stops the running session; the recorder's last entry shows what
    // that stop reported.
    app.reset();
    ASSERT_EQ(analytics_->events.back().signalName(), "session.ended");
    // True means the defaults store still existed when the session.ended event arrived.
    EXPECT_TRUE(analytics_->hadSettings.back());
}

TEST_F(VeskAppStartUpTest, CrashDiagnosticsGetTheReportSenderAndFollowTheAnalyticsSetting)
{
    // Set before makeApp so it is part of the environment VeskApp builds the sender from.
    endpoints_.reports = QUrl(QString::fromUtf8(bugReportEndpoint));
    const auto app = makeApp();
    // The sender must be a WorkerBugReportSender; any other type yields null and fails here.
    const auto* sender = dynamic_cast<const WorkerBugReportSender*>(sender_.get());
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(sender->endpoint().has_value());
    EXPECT_EQ(*sender->endpoint(), QUrl(QString::fromUtf8(bugReportEndpoint)));
    EXPECT_EQ(sender->endpoint()->scheme(), "https");

    // The switch reads the setting each time it is asked.
    ASSERT_TRUE(isEnabled_);
    // The switch reads the analytics setting on each call: toggling the store flips the result
    // with no rebuild.
    app->defaultsStore().setAnalyticsEnabled(false);
    EXPECT_FALSE(isEnabled_());
    app->defaultsStore().setAnalyticsEnabled(true);
    EXPECT_TRUE(isEnabled_());
}

TEST_F(VeskAppStartUpTest, DiagnosticPayloadsReachTheCrashDiagnosticsForTheApplicationsLife)
{
    auto app = makeApp();
    // Delivery runs as queued work on the simulated workspace, so the test waits for it before
    // reading.
    desktop_.workspace().waitForCompletions();
    {
        std::lock_guard lock(crashDiagnostics_->mutex);
        EXPECT_EQ(crashDiagnostics_->received.size(), 2u) << "the payloads waiting at launch";
        // Neither of the two deliveries ran on the main thread.
        EXPECT_FALSE(crashDiagnostics_->receivedOnMainThread);
    }

    // A weak_ptr observes the recorder without keeping it alive, so expiry shows when the last
    // owner lets go.
    const std::weak_ptr<DiagnosticPayloadSubscribing> kept = crashDiagnostics_;
    crashDiagnostics_.reset();
    EXPECT_FALSE(kept.expired()) << "the application keeps its crash diagnostics";

    app.reset();
    // Destroying the application releases the last reference.
    EXPECT_TRUE(kept.expired());
    // A delivery after the application is gone reaches nothing of it: it
    // waits, whole, for the next subscriber.
    const QByteArray late = R"({"crashDiagnostics":[{}]})";
    // No subscriber exists now; the payload must be held until one appears.
    desktop_.deliverDiagnosticPayloads({late});
    desktop_.workspace().waitForCompletions();
    const auto next = std::make_shared<RecordingCrashDiagnostics>();
    desktop_.subscribeToDiagnosticPayloads(
        [next](const std::vector<QByteArray>& payloads) { next->didReceive(payloads); });
    desktop_.workspace().waitForCompletions();
    std::lock_guard lock(next->mutex);
    EXPECT_EQ(next->received, std::vector<QByteArray>{late});
}

INSTANTIATE_TEST_SUITE_P(AccessibilityTrust, VeskAppLaunchSignalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& testCase) {
                             // Names the instances Trusted and NotTrusted instead of 0 and 1.
                             return testCase.param ? std::string("Trusted") : std::string("NotTrusted");
                         });

} // namespace
