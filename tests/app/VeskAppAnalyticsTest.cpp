// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VeskApp.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "TestDesktop.h"
#include "analytics/AnalyticsTracking.h"
#include "analytics/TelemetryAnalyticsService.h"
#include "analytics/client/Telemetry.h"
#include "core/ManualScheduler.h"
#include "core/UserDefaults.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "settings/VeskDefaultsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The application with its real analytics service, pointed at a local server.
class VeskAppAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous value of the base-URL variable is kept so TearDown can restore it. The
        // variable is then pointed at server_ before any app exists, so the analytics service
        // built in startApp sends there.
        savedBaseURL_ = qgetenv(TelemetryAnalyticsService::baseURLVariable);
        qputenv(TelemetryAnalyticsService::baseURLVariable, server_.url("/").toString().toUtf8());
        ASSERT_TRUE(desktop_.applyScenario(test::oneDisplayScenario()).isEmpty());
    }

    void TearDown() override
    {
        // The app is destroyed while server_ and directory_ still exist, because fixture members
        // are destroyed only after TearDown returns.
        app_.reset();
        qputenv(TelemetryAnalyticsService::baseURLVariable, savedBaseURL_);
    }

    void startApp(bool analyticsEnabled)
    {
        // The analytics choice is written to the same defaults file the environment below hands to
        // the app, so the app already finds it when it is constructed.
        UserDefaults(QString::fromUtf8(UserDefaults::standardSuiteName), directory_.filePath("defaults"))
            .setBool("vesk.analyticsEnabled", analyticsEnabled);
        VeskAppEnvironment environment{desktop_.interfaces(),
                                       scheduler_,
                                       scheduler_,
                                       std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                       directory_.filePath("VeskData.store"),
                                       directory_.filePath("defaults")};
        // The client's signal cache goes into the temporary directory, so no run sees signals
        // cached by another.
        environment.analyticsCacheFilePath = directory_.filePath("caches/telemetrysignalcache");
        app_ = std::make_unique<VeskApp>(environment);
        ASSERT_TRUE(app_->isReady());
    }

    // The signal types of every request the server received, in order.
    QStringList receivedTypes() const
    {
        // Each request body is parsed as a JSON array of signals. A body that is not a JSON array
        // adds no types.
        QStringList types;
        for (const test::LocalHttpServer::Request& request : server_.requests())
            for (const QJsonValue& body : QJsonDocument::fromJson(request.body).array())
                types << body["type"].toString();
        return types;
    }

    // Holds the variable's value from before SetUp, restored in TearDown.
    QByteArray savedBaseURL_;
    QTemporaryDir directory_;
    test::LocalHttpServer server_;
    ManualScheduler scheduler_;
    // Declared after directory_ and scheduler_, so both exist when this initializer uses them.
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    std::unique_ptr<VeskApp> app_;
};

TEST_F(VeskAppAnalyticsTest, DeliversTheLaunchSignalAndTheClientsSessionStart)
{
    test::LogCapture log;
    startApp(true);
    EXPECT_TRUE(telemetry::Telemetry::isInitialized());
    // Advancing the manual scheduler lets the queued send run. The request itself travels over a
    // real socket, so the test then waits for it in real time.
    scheduler_.advance(11);
    ASSERT_TRUE(server_.waitForRequests(1));

    // The app's launch signal comes first, followed by the two signals the client adds on its own
    // first start.
    EXPECT_EQ(receivedTypes(),
              (QStringList{"app.launched", "Telemetry.Acquisition.newInstallDetected", "Telemetry.Session.started"}));
    const QJsonObject launch = QJsonDocument::fromJson(server_.requests().front().body).array()[0].toObject();
    // The app ID is read from the first signal of the first request.
    EXPECT_EQ(launch["appID"].toString(), TelemetryAnalyticsService::configuredAppID());
    EXPECT_TRUE(launch["payload"].toObject().contains("accessibilityGranted"));
    const QStringList lines = log.messages("AnalyticsService");
    ASSERT_EQ(lines.size(), 2);
    // The log shows only the first eight characters of the app ID, followed by an ellipsis.
    EXPECT_EQ(lines[0], "Telemetry initialized — appID=" + TelemetryAnalyticsService::configuredAppID().left(8) + "…");
    EXPECT_TRUE(lines[1].startsWith("Signal sent — name=app.launched, params=[\"accessibilityGranted\": "));
}

TEST_F(VeskAppAnalyticsTest, WithAnalyticsOffTheClientStartsOnlyWithTheFirstSignalAllowedLater)
{
    test::LogCapture log;
    startApp(false);
    scheduler_.advance(11);
    // With analytics off, the launch signal is dropped and the client is never initialized.
    EXPECT_FALSE(telemetry::Telemetry::isInitialized());
    EXPECT_EQ(log.messages("AnalyticsService"),
              QStringList{"Signal dropped — analytics disabled, signal=app.launched"});
    // A short wait that finds no request shows that nothing was sent.
    EXPECT_FALSE(server_.waitForRequests(1, 200));

    // Turning analytics on does not start the client by itself. The first signal tracked
    // afterwards initializes it, and that signal is sent ahead of the client's own two.
    app_->defaultsStore().setAnalyticsEnabled(true);
    app_->analytics().track(AnalyticsEvent(AnalyticsEvent::ReflectionSkipped{}));
    EXPECT_TRUE(telemetry::Telemetry::isInitialized());
    scheduler_.advance(11);
    ASSERT_TRUE(server_.waitForRequests(1));
    EXPECT_EQ(receivedTypes(), (QStringList{"reflection.skipped", "Telemetry.Acquisition.newInstallDetected",
                                            "Telemetry.Session.started"}));
}

// Offline, the client's failed attempt is a debug row of the log, never a
// line on the terminal (which hears of errors only).
TEST_F(VeskAppAnalyticsTest, AnAttemptThatFindsNoServerIsADebugRowOfTheLog)
{
    // A server opened and destroyed within this scope leaves a URL whose port no longer listens.
    QUrl closedPort;
    {
        test::LocalHttpServer gone;
        closedPort = gone.url("/");
    }
    // This replaces the URL set in SetUp. TearDown still restores the value saved before SetUp.
    qputenv(TelemetryAnalyticsService::baseURLVariable, closedPort.toString().toUtf8());
    test::LogCapture log;
    startApp(true);
    scheduler_.advance(11);
    // qWaitFor processes events while it polls, for up to 5000 ms, until a refused attempt has
    // been logged.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !log.categoryMessages("Telemetry.LogHandler").filter("refused").isEmpty(); },
                        5000));
    // Every refused attempt is checked, not only the first, so none of them may be logged above
    // debug level.
    for (const test::LogCapture::Entry& entry : log.entries()) {
        if (entry.category != "Telemetry.LogHandler" || !entry.message.contains("refused"))
            continue;
        EXPECT_EQ(entry.type, QtDebugMsg) << entry.message.toStdString();
    }
}

} // namespace
