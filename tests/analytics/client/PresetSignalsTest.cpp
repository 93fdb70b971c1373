// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/PresetSignals.h"
#include "RunningClientScene.h"
#include "analytics/client/AnyIdentifiableError.h"
#include "analytics/client/DefaultSignalPayload.h"
#include "analytics/client/SessionStatistics.h"

#include <gtest/gtest.h>

using namespace vesk::telemetry;

namespace {

// The client runs without session signals, so the cache holds only what each test sends. The
// navigation path is reset so that one test's last destination cannot become the next test's
// source path.
class PresetSignalsTest : public vesk::telemetry::testing::RunningClientScene {
protected:
    void SetUp() override
    {
        RunningClientScene::SetUp();
        startWithoutSessionSignals();
        PresetSignals::resetNavigationPath();
    }

    // The one cached signal: its type and the payload entries that the default payload lacks or differs in.
    std::pair<QString, SignalParameters> onlySignal()
    {
        // cached() runs the main queue first, so a signal queued by the preset call is already in
        // the cache here.
        const std::vector<SignalPostBody> bodies = cached();
        EXPECT_EQ(bodies.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty cache returns an empty pair instead of
        // reading past the end; the caller's own checks then fail.
        if (bodies.empty())
            return {};
        // The defaults are rebuilt from the same facts, time and session statistics the client
        // uses. A payload entry equal to its default is left out, so a lead signal whose payload
        // is the defaults plus leadID yields just {leadID}.
        const SignalParameters defaults =
            DefaultSignalPayload::parameters(facts.currentFacts(), scheduler.now(),
                                             TelemetryManager::shared()->sessionStatistics().payloadEntries());
        SignalParameters own;
        for (const auto& [key, value] : bodies.front().payload)
            if (!defaults.contains(key) || defaults.at(key) != value)
                own[key] = value;
        return {bodies.front().type, own};
    }

    // takeBatch removes a batch of the oldest signals. Each test here leaves far fewer than one
    // batch, so this empties the cache between sends.
    void clear() { TelemetryManager::shared()->signalManager().signalCache().takeBatch(); }
};

TEST_F(PresetSignalsTest, CallerParametersWinOverTheOperationsOwnKeys)
{
    // userAcquired is given "newsletter" as its channel, but the caller's map also names the
    // channel key. The expected "friend" shows that caller parameters are merged last.
    PresetSignals::userAcquired("newsletter", {{"Telemetry.Acquisition.channel", "friend"}, {"campaign", "x"}});
    const auto [type, own] = onlySignal();
    EXPECT_EQ(type, "Telemetry.Acquisition.userAcquired");
    EXPECT_EQ(own.at("Telemetry.Acquisition.channel"), "friend");
    EXPECT_EQ(own.at("campaign"), "x");
}

// send performs the operation under test. keys is compared with == against every non-default
// entry, so an extra key fails the row as well as a missing one.
struct PresetCase {
    std::function<void()> send;
    QString type;
    SignalParameters keys;
};

class PresetSignalTable : public PresetSignalsTest, public ::testing::WithParamInterface<PresetCase> { };

TEST_P(PresetSignalTable, SendsItsNameAndKeys)
{
    GetParam().send();
    const auto [type, own] = onlySignal();
    EXPECT_EQ(type, GetParam().type);
    EXPECT_EQ(own, GetParam().keys);
}

// The rows show that optional arguments add their key only when given: referralSent adds kind,
// userRatingSubmitted adds comment, and errorOccurred adds category. Both rating bounds, 0 and 10,
// are accepted.
INSTANTIATE_TEST_SUITE_P(
    Operations, PresetSignalTable,
    ::testing::Values(
        PresetCase{[] { PresetSignals::leadStarted("L1"); },
                   "Telemetry.Acquisition.leadStarted",
                   {{"Telemetry.Acquisition.leadID", "L1"}}},
        PresetCase{[] { PresetSignals::leadConverted("L1"); },
                   "Telemetry.Acquisition.leadConverted",
                   {{"Telemetry.Acquisition.leadID", "L1"}}},
        PresetCase{[] { PresetSignals::onboardingCompleted(); }, "Telemetry.Activation.onboardingCompleted", {}},
        PresetCase{[] { PresetSignals::coreFeatureUsed("focus"); },
                   "Telemetry.Activation.coreFeatureUsed",
                   {{"Telemetry.Activation.featureName", "focus"}}},
        PresetCase{[] { PresetSignals::referralSent(3); },
                   "Telemetry.Referral.sent",
                   {{"Telemetry.Referral.receiversCount", "3"}}},
        PresetCase{[] { PresetSignals::referralSent(2, QString("mail")); },
                   "Telemetry.Referral.sent",
                   {{"Telemetry.Referral.receiversCount", "2"}, {"Telemetry.Referral.kind", "mail"}}},
        PresetCase{[] { PresetSignals::userRatingSubmitted(0); },
                   "Telemetry.Referral.userRatingSubmitted",
                   {{"Telemetry.Referral.ratingValue", "0"}}},
        PresetCase{[] { PresetSignals::userRatingSubmitted(10, QString("great")); },
                   "Telemetry.Referral.userRatingSubmitted",
                   {{"Telemetry.Referral.ratingValue", "10"}, {"Telemetry.Referral.ratingComment", "great"}}},
        PresetCase{[] { PresetSignals::paywallShown("limit"); },
                   "Telemetry.Revenue.paywallShown",
                   {{"Telemetry.Revenue.paywallShowReason", "limit"}}},
        PresetCase{[] { PresetSignals::errorOccurred("E1", ErrorCategory::userInput); },
                   "Telemetry.Error.occurred",
                   {{"Telemetry.Error.id", "E1"}, {"Telemetry.Error.category", "user-input"}}},
        PresetCase{[] { PresetSignals::errorOccurred("E2"); },
                   "Telemetry.Error.occurred",
                   {{"Telemetry.Error.id", "E2"}}},
        PresetCase{[] {
                       // An error built with withIdentifier contributes both its identifier and
                       // its message text to the payload.
                       PresetSignals::errorOccurred(AnyIdentifiableError::withIdentifier("E3", "disk full"),
                                                    ErrorCategory::appState);
                   },
                   "Telemetry.Error.occurred",
                   {{"Telemetry.Error.id", "E3"},
                    {"Telemetry.Error.category", "app-state"},
                    {"Telemetry.Error.message", "disk full"}}},
        PresetCase{[] {
                       // Passing std::nullopt as the third argument leaves out the message key,
                       // even though the error carries a message.
                       PresetSignals::errorOccurred(AnyIdentifiableError("E4", "disk full"),
                                                    ErrorCategory::thrownException, std::nullopt);
                   },
                   "Telemetry.Error.occurred",
                   {{"Telemetry.Error.id", "E4"}, {"Telemetry.Error.category", "thrown-exception"}}}));

TEST_F(PresetSignalsTest, RatingsOutsideZeroToTenAreRefusedWithALogLine)
{
    PresetSignals::userRatingSubmitted(-1);
    PresetSignals::userRatingSubmitted(11);
    // Both -1 and 11 are refused, while the table accepts 0 and 10, so the bounds are inclusive.
    EXPECT_TRUE(cached().empty());
    // logLines comes from the scene's error-level recording handler, with one line per refused
    // rating.
    EXPECT_EQ(logLines,
              (QStringList{"[ERROR] Rating must be between 0 and 10", "[ERROR] Rating must be between 0 and 10"}));
}

TEST_F(PresetSignalsTest, NavigationStartsFromTheLastDestination)
{
    // There is no earlier destination yet, so the source path is empty and the identifier starts
    // with a space before the arrow.
    PresetSignals::navigationPathChanged("home");
    EXPECT_EQ(onlySignal().second, (SignalParameters{{"Telemetry.Navigation.schemaVersion", "1"},
                                                     {"Telemetry.Navigation.identifier", " -> home"},
                                                     {"Telemetry.Navigation.sourcePath", ""},
                                                     {"Telemetry.Navigation.destinationPath", "home"}}));
    // clear() empties the cache so onlySignal's single-signal check holds for the second send. The
    // remembered last destination is not affected.
    clear();
    PresetSignals::navigationPathChanged("settings");
    EXPECT_EQ(onlySignal().second.at("Telemetry.Navigation.identifier"), "home -> settings");
    EXPECT_EQ(onlySignal().second.at("Telemetry.Navigation.sourcePath"), "home");
}

TEST(ErrorCategoryTest, ReadsOnlyTheExactRawTexts)
{
    // Matching is exact in case and hyphenation, and the camel-case enumerator name is not
    // accepted as raw text.
    EXPECT_EQ(vesk::fromRaw<ErrorCategory>("user-input"), ErrorCategory::userInput);
    EXPECT_EQ(vesk::fromRaw<ErrorCategory>("User-Input"), std::nullopt);
    EXPECT_EQ(vesk::fromRaw<ErrorCategory>("thrownException"), std::nullopt);
}

} // namespace
