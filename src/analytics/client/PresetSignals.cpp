// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/PresetSignals.h"

#include "analytics/client/IdentifiableError.h"
#include "analytics/client/TelemetryManager.h"
#include "analytics/client/TelemetryManagerConfiguration.h"

namespace vesk::telemetry {

namespace {

// Function-local static shared by every navigation call in the process: none until the first path
// change, and none again after resetNavigationPath.
std::optional<QString>& navigationPath()
{
    static std::optional<QString> path;
    return path;
}

} // namespace

void PresetSignals::send(const QString& name, SignalParameters own, const SignalParameters& parameters,
                         std::optional<double> floatValue, const User& user)
{
    // The merge runs before the client check, so it is done even when the signal is then dropped.
    mergeParameters(own, parameters);
    // Without a running client the signal is dropped silently.
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->sendInternalSignal(name, own, floatValue, user);
}

void PresetSignals::userAcquired(const QString& channel, const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Acquisition.userAcquired", {{"Telemetry.Acquisition.channel", channel}}, parameters, std::nullopt,
         user);
}

void PresetSignals::leadStarted(const QString& leadID, const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Acquisition.leadStarted", {{"Telemetry.Acquisition.leadID", leadID}}, parameters, std::nullopt,
         user);
}

void PresetSignals::leadConverted(const QString& leadID, const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Acquisition.leadConverted", {{"Telemetry.Acquisition.leadID", leadID}}, parameters, std::nullopt,
         user);
}

void PresetSignals::onboardingCompleted(const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Activation.onboardingCompleted", {}, parameters, std::nullopt, user);
}

void PresetSignals::coreFeatureUsed(const QString& featureName, const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Activation.coreFeatureUsed", {{"Telemetry.Activation.featureName", featureName}}, parameters,
         std::nullopt, user);
}

void PresetSignals::referralSent(int receiversCount, const std::optional<QString>& kind,
                                 const SignalParameters& parameters, const User& user)
{
    // The count is sent as decimal text, so 3 becomes "3"; the kind key is added only when a kind
    // is given.
    SignalParameters own{{"Telemetry.Referral.receiversCount", QString::number(receiversCount)}};
    if (kind)
        own["Telemetry.Referral.kind"] = *kind;
    send("Telemetry.Referral.sent", std::move(own), parameters, std::nullopt, user);
}

void PresetSignals::userRatingSubmitted(int rating, const std::optional<QString>& comment,
                                        const SignalParameters& parameters, const User& user)
{
    // Both ends are allowed, so 0 and 10 pass while -1 and 11 are refused. The error line is
    // written only when a client is running, and nothing is sent either way.
    if (rating < 0 || rating > 10) {
        if (TelemetryManager* manager = TelemetryManager::shared())
            logWith(manager->configuration().logHandler, LogHandler::LogLevel::error,
                    [] { return QStringLiteral("Rating must be between 0 and 10"); });
        return;
    }
    // Unlike the other rating functions' names, its keys sit under the Referral prefix.
    SignalParameters own{{"Telemetry.Referral.ratingValue", QString::number(rating)}};
    if (comment)
        own["Telemetry.Referral.ratingComment"] = *comment;
    send("Telemetry.Referral.userRatingSubmitted", std::move(own), parameters, std::nullopt, user);
}

void PresetSignals::paywallShown(const QString& reason, const SignalParameters& parameters, const User& user)
{
    send("Telemetry.Revenue.paywallShown", {{"Telemetry.Revenue.paywallShowReason", reason}}, parameters, std::nullopt,
         user);
}

void PresetSignals::errorOccurred(const QString& id, std::optional<ErrorCategory> category,
                                  const std::optional<QString>& message, const SignalParameters& parameters,
                                  std::optional<double> floatValue, const User& user)
{
    // The id is always sent. The category goes as its raw text (userInput gives "user-input"), and
    // the message key is added only when a message is given.
    SignalParameters own{{"Telemetry.Error.id", id}};
    if (category)
        own["Telemetry.Error.category"] = toRaw(*category);
    if (message)
        own["Telemetry.Error.message"] = *message;
    send("Telemetry.Error.occurred", std::move(own), parameters, floatValue, user);
}

void PresetSignals::errorOccurred(const IdentifiableError& error, ErrorCategory category,
                                  const SignalParameters& parameters, std::optional<double> floatValue,
                                  const User& user)
{
    // The error's localizedDescription becomes the message.
    errorOccurred(error.id(), category, error.localizedDescription(), parameters, floatValue, user);
}

void PresetSignals::errorOccurred(const IdentifiableError& error, ErrorCategory category,
                                  const std::optional<QString>& message, const SignalParameters& parameters,
                                  std::optional<double> floatValue, const User& user)
{
    // The category is always set here; the message may still be none.
    errorOccurred(error.id(), category, message, parameters, floatValue, user);
}

void PresetSignals::navigationPathChanged(const QString& source, const QString& destination, const User& user)
{
    // Stored before sending, so it changes even without a running client; the next one-argument
    // call uses it as its source.
    navigationPath() = destination;
    // No caller parameters are merged. The identifier joins the paths, so "Home" and "Settings"
    // give "Home -> Settings".
    send("Telemetry.Navigation.pathChanged",
         {{"Telemetry.Navigation.schemaVersion", "1"},
          {"Telemetry.Navigation.identifier", source + " -> " + destination},
          {"Telemetry.Navigation.sourcePath", source},
          {"Telemetry.Navigation.destinationPath", destination}},
         {}, std::nullopt, user);
}

void PresetSignals::navigationPathChanged(const QString& destination, const User& user)
{
    // Before any change, or after a reset, the source is empty text, so "Settings" gives the
    // identifier " -> Settings".
    navigationPathChanged(navigationPath().value_or(QString()), destination, user);
}

std::optional<QString> PresetSignals::previousNavigationPath()
{
    return navigationPath();
}

void PresetSignals::resetNavigationPath()
{
    // After this, previousNavigationPath gives none.
    navigationPath().reset();
}

} // namespace vesk::telemetry
