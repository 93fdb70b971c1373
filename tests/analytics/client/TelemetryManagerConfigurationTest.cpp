// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/TelemetryManagerConfiguration.h"

#include <gtest/gtest.h>

using vesk::telemetry::LogHandler;
using vesk::telemetry::TelemetryManagerConfiguration;

namespace {

// Builds a configuration from the app ID alone and checks each default. The last check builds a
// second configuration the same way and gets a different session ID, so every construction draws a
// fresh one.
TEST(TelemetryManagerConfiguration, BuiltFromTheAppIDAloneTakesEveryDefault)
{
    const TelemetryManagerConfiguration configuration("APP-ID");
    EXPECT_EQ(configuration.telemetryAppID(), "APP-ID");
    EXPECT_EQ(configuration.apiBaseURL(), QUrl("https://analytics.vesk.app/"));
    EXPECT_TRUE(configuration.apiBaseURL().isValid());
    EXPECT_EQ(configuration.namespaceName(), std::nullopt);
    EXPECT_EQ(configuration.salt(), "");
    EXPECT_EQ(configuration.defaultUser, std::nullopt);
    EXPECT_EQ(configuration.defaultSignalPrefix, std::nullopt);
    EXPECT_EQ(configuration.defaultParameterPrefix, std::nullopt);
    EXPECT_TRUE(configuration.defaultParameters().empty());
    EXPECT_TRUE(configuration.sendNewSessionBeganSignal);
    EXPECT_FALSE(configuration.sessionID().isNull());
    EXPECT_EQ(configuration.urlSession, nullptr);
    EXPECT_EQ(configuration.cacheLimit, 10000);
    EXPECT_EQ(configuration.transmitInterval, 10.0);
    EXPECT_EQ(configuration.maxBackoffInterval, 300.0);
    EXPECT_FALSE(configuration.sendSignalsInDebugConfiguration);
    EXPECT_FALSE(configuration.testMode());
    EXPECT_FALSE(configuration.analyticsDisabled);
    EXPECT_TRUE(configuration.reservedParameterWarningsEnabled);
    EXPECT_TRUE(configuration.sessionStatsEnabled);
    EXPECT_FALSE(configuration.showDebugLogs);
    // ASSERT rather than EXPECT because the next line dereferences logHandler, and a null handler
    // would crash instead of failing.
    ASSERT_TRUE(configuration.logHandler);
    EXPECT_EQ(configuration.logHandler->logLevel(), LogHandler::LogLevel::info);
    EXPECT_TRUE(configuration.metadataEnrichers.empty());
    EXPECT_NE(TelemetryManagerConfiguration("APP-ID").sessionID(), configuration.sessionID());
}

TEST(TelemetryManagerConfiguration, ConstructionArgumentsAreKept)
{
    // The arguments come in this order: app ID, salt, API base URL, namespace name. The checks
    // below read each one back unchanged.
    const TelemetryManagerConfiguration configuration("APP-ID", QString("pepper"), QUrl("http://127.0.0.1:8080"),
                                                      QString("team"));
    EXPECT_EQ(configuration.salt(), "pepper");
    EXPECT_EQ(configuration.apiBaseURL(), QUrl("http://127.0.0.1:8080"));
    EXPECT_EQ(configuration.namespaceName(), QString("team"));
}

TEST(TelemetryManagerConfiguration, PreviewModeFollowsTheEnvironmentUntilSet)
{
    TelemetryManagerConfiguration configuration("APP-ID");
    // Only the exact value "1" means preview mode. "true" and the empty string both read as false.
    // Each case streams its value so a failure names it.
    for (const auto& [value, preview] :
         std::vector<std::pair<const char*, bool>>{{"1", true}, {"0", false}, {"true", false}, {"", false}}) {
        qputenv("XCODE_RUNNING_FOR_PREVIEWS", value);
        EXPECT_EQ(configuration.swiftUIPreviewMode(), preview) << value;
    }
    // An explicit setter wins over the environment in both directions. Setting false while the
    // variable is "1" reads false. Setting true after the variable is removed reads true.
    qputenv("XCODE_RUNNING_FOR_PREVIEWS", "1");
    configuration.setSwiftUIPreviewMode(false);
    EXPECT_FALSE(configuration.swiftUIPreviewMode());
    // Removing the variable also keeps it from reaching later tests in the same process.
    qunsetenv("XCODE_RUNNING_FOR_PREVIEWS");
    configuration.setSwiftUIPreviewMode(true);
    EXPECT_TRUE(configuration.swiftUIPreviewMode());
}

TEST(TelemetryManagerConfiguration, AliasesShareTheirValue)
{
    TelemetryManagerConfiguration configuration("APP-ID");
    // setTelemetryAllowDebugBuilds and sendSignalsInDebugConfiguration read and write one value. A
    // write through either name shows through the other.
    configuration.setTelemetryAllowDebugBuilds(true);
    EXPECT_TRUE(configuration.sendSignalsInDebugConfiguration);
    configuration.sendSignalsInDebugConfiguration = false;
    EXPECT_FALSE(configuration.telemetryAllowDebugBuilds());
    configuration.setTestMode(true);
    EXPECT_TRUE(configuration.testMode());
}

TEST(TelemetryManagerConfiguration, EveryAssignmentOfTheSessionIDStartsASessionAsTheFlagsAllow)
{
    TelemetryManagerConfiguration configuration("APP-ID");
    QStringList actions;
    // The actions run in list order on each session start. The first reads sessionID() when it
    // runs, so it sees the ID that was just assigned.
    configuration.setSessionStartActions({
        [&] { actions << "statistics " + configuration.sessionID().toString(QUuid::WithoutBraces); },
        [&] { actions << "signal"; },
    });
    const QUuid id = QUuid::fromString(QStringLiteral("0f8c3b9a-1c2d-4e5f-8a9b-0c1d2e3f4a5b"));
    configuration.setSessionID(id);
    // Assigning the same ID a second time runs both actions again, so the code does not check
    // whether the ID changed.
    configuration.setSessionID(id);
    EXPECT_EQ(actions, (QStringList{"statistics 0f8c3b9a-1c2d-4e5f-8a9b-0c1d2e3f4a5b", "signal",
                                    "statistics 0f8c3b9a-1c2d-4e5f-8a9b-0c1d2e3f4a5b", "signal"}));

    actions.clear();
    // With stats off, setSessionID runs only the signal action and records "signal". With the
    // signal flag also off, the next call runs nothing. That gives one entry in all, and the ID is
    // still stored.
    configuration.sessionStatsEnabled = false;
    configuration.setSessionID(QUuid::createUuid());
    configuration.sendNewSessionBeganSignal = false;
    configuration.setSessionID(id);
    EXPECT_EQ(actions, (QStringList{"signal"}));
    EXPECT_EQ(configuration.sessionID(), id);
}

} // namespace
