// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/TelemetryAnalyticsService.h"

#include "LogCapture.h"
#include "core/UserDefaults.h"
#include "settings/VeskDefaultsStore.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Fixture that gives the service a settings store backed by defaults in a temporary folder. It
// also passes two callbacks that record each client start and each sent signal, so nothing goes
// out over the network.
class TelemetryAnalyticsServiceTest : public ::testing::Test {
protected:
    TelemetryAnalyticsService makeService()
    {
        // The first callback receives the app ID when the client starts. The second receives the
        // signal name and parameters of each send.
        return TelemetryAnalyticsService(
            store, "7C4E2B91-3D5A-4F68-9E1B-A2C0D4F85E63", [this](const QString& appID) { initializations << appID; },
            [this](const QString& name, const std::map<QString, QString>& parameters) {
                sent.emplace_back(name, parameters);
            });
    }

    QTemporaryDir folder;
    // Declared after folder because members are built in declaration order, so the temporary
    // directory exists before the defaults use its path.
    UserDefaults defaults{QStringLiteral("analytics-test"), folder.path()};
    VeskDefaultsStore store{defaults};
    test::LogCapture log;
    QStringList initializations;
    std::vector<std::pair<QString, std::map<QString, QString>>> sent;
};

// Shared by the tests below and compared against its own parameters.
const AnalyticsEvent launched(AnalyticsEvent::AppLaunched{true});

// Two events must give one initialization and two sends in order. In the log, the app ID is cut
// after its first eight characters and parameters appear as a dictionary-style text, with an empty
// map shown as "[:]".
TEST_F(TelemetryAnalyticsServiceTest, StartsTheClientOnceWithTheFirstEventAndLogsEachSignal)
{
    TelemetryAnalyticsService service = makeService();
    service.track(launched);
    service.track(AnalyticsEvent(AnalyticsEvent::ReflectionSkipped{}));

    EXPECT_EQ(initializations, QStringList{"7C4E2B91-3D5A-4F68-9E1B-A2C0D4F85E63"});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "app.launched");
    EXPECT_EQ(sent[0].second, launched.parameters());
    EXPECT_EQ(sent[1].first, "reflection.skipped");
    EXPECT_EQ(log.messages("AnalyticsService"),
              (QStringList{"Telemetry initialized — appID=7C4E2B91…",
                           "Signal sent — name=app.launched, params=[\"accessibilityGranted\": \"true\"]",
                           "Signal sent — name=reflection.skipped, params=[:]"}));
}

// The enabled setting is read at each track call. An event tracked while disabled is logged as
// dropped and is not sent once analytics is enabled. Disabling again stops the sends but leaves
// the client initialized.
TEST_F(TelemetryAnalyticsServiceTest, ReadsTheSettingAtEveryEventAndKeepsNothingDropped)
{
    store.setAnalyticsEnabled(false);
    TelemetryAnalyticsService service = makeService();
    service.track(launched);
    EXPECT_TRUE(initializations.isEmpty());
    EXPECT_FALSE(service.isInitialized());
    EXPECT_EQ(log.messages("AnalyticsService"),
              QStringList{"Signal dropped — analytics disabled, signal=app.launched"});

    store.setAnalyticsEnabled(true);
    service.track(AnalyticsEvent(AnalyticsEvent::ReflectionSkipped{}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "reflection.skipped");
    EXPECT_EQ(initializations.size(), 1);

    // Off again: the client keeps running, but no further signal leaves.
    store.setAnalyticsEnabled(false);
    service.track(launched);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(service.isInitialized());
}

// Changes the process environment, so the base URL variable is saved here and put back at the end.
// With both variables unset, the built-in app ID is a parseable 36-character UUID and there is no
// base URL.
TEST(TelemetryAnalyticsServiceConfiguration, IdentifierAndBaseURLFollowTheEnvironment)
{
    const QByteArray savedBase = qgetenv(TelemetryAnalyticsService::baseURLVariable);
    qunsetenv(TelemetryAnalyticsService::appIDVariable);
    qunsetenv(TelemetryAnalyticsService::baseURLVariable);
    EXPECT_EQ(TelemetryAnalyticsService::configuredAppID().size(), 36);
    EXPECT_FALSE(QUuid::fromString(TelemetryAnalyticsService::configuredAppID()).isNull());
    EXPECT_EQ(TelemetryAnalyticsService::configuredBaseURL(), std::nullopt);

    qputenv(TelemetryAnalyticsService::appIDVariable, "00000000-1111-2222-3333-444444444444");
    qputenv(TelemetryAnalyticsService::baseURLVariable, "http://127.0.0.1:8080/");
    EXPECT_EQ(TelemetryAnalyticsService::configuredAppID(), "00000000-1111-2222-3333-444444444444");
    EXPECT_EQ(TelemetryAnalyticsService::configuredBaseURL(), QUrl("http://127.0.0.1:8080/"));
    qunsetenv(TelemetryAnalyticsService::appIDVariable);
    // Puts back the base URL value read at the start of the test.
    qputenv(TelemetryAnalyticsService::baseURLVariable, savedBase);
}

} // namespace
