// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/Telemetry.h"

#include "analytics/client/DurationSignalTracker.h"
#include "analytics/client/TelemetryManager.h"
#include "core/TextFormat.h"

#include <cmath>

namespace vesk::telemetry {

void Telemetry::initialize(std::shared_ptr<TelemetryManagerConfiguration> configuration, const ClientHost& host)
{
    TelemetryManager::initialize(std::move(configuration), host);
}

void Telemetry::terminate()
{
    TelemetryManager::terminate();
}

bool Telemetry::isInitialized()
{
    return TelemetryManager::isInitialized();
}

// Signals sent while no manager is running are dropped, not held for a later one.
void Telemetry::signal(const QString& signalName, const SignalParameters& parameters, std::optional<double> floatValue,
                       const std::optional<QString>& customUserID)
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->signal(signalName, parameters, floatValue, customUserID);
}

void Telemetry::updateDefaultUserID(const std::optional<QString>& user)
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->updateDefaultUser(user);
}

void Telemetry::generateNewSession()
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->generateNewSession();
}

void Telemetry::requestImmediateSync()
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->requestImmediateSync();
}

void Telemetry::startDurationSignal(const QString& signalName, const SignalParameters& parameters,
                                    bool includeBackgroundTime)
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->durationTracker().startTracking(signalName, parameters, includeBackgroundTime);
}

// Stops the measurement and throws the measured time away, so nothing is sent.
void Telemetry::cancelDurationSignal(const QString& signalName)
{
    if (TelemetryManager* manager = TelemetryManager::shared())
        manager->durationTracker().stopTracking(signalName);
}

void Telemetry::stopAndSendDurationSignal(const QString& signalName, const SignalParameters& parameters,
                                          std::optional<double> floatValue, const std::optional<QString>& customUserID)
{
    TelemetryManager* manager = TelemetryManager::shared();
    if (!manager)
        return;
    auto measured = manager->durationTracker().stopTracking(signalName);
    // A name that is not being measured gives none, and the call ends without a signal.
    if (!measured)
        return;
    // The duration key goes in first, so the start's parameters and the caller's, merged after it,
    // replace it if they reuse the key.
    SignalParameters merged{{QString::fromLatin1(durationParameterKey), durationText(measured->first)}};
    mergeParameters(merged, measured->second);
    mergeParameters(merged, parameters);
    // Goes straight to the internal path, so neither the name nor these keys get the configured
    // prefixes, and no reserved-name warnings are logged for them.
    manager->sendInternalSignal(signalName, merged, floatValue, customUserID);
}

QString Telemetry::durationText(double seconds)
{
    // Rounds down, not to nearest: 12.3456 s gives 12345.6, floored to 12345, written as 12.345;
    // -0.0005 floors to -0.001.
    return doubleText(std::floor(seconds * 1000) / 1000);
}

} // namespace vesk::telemetry
