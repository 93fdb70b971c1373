// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/TelemetryAnalyticsService.h"

#include "analytics/client/Telemetry.h"
#include "analytics/client/TelemetryManagerConfiguration.h"
#include "settings/VeskDefaultsStore.h"

#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace vesk {

QString TelemetryAnalyticsService::configuredAppID()
{
    // qEnvironmentVariable gives an empty string both when the variable is unset and when it is
    // set empty, and both fall back to analyticsAppID.
    const QString fromEnvironment = qEnvironmentVariable(appIDVariable);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(analyticsAppID) : fromEnvironment;
}

std::optional<QUrl> TelemetryAnalyticsService::configuredBaseURL()
{
    const QString fromEnvironment = qEnvironmentVariable(baseURLVariable);
    // An unset or empty variable means no override, so the client uses its standard endpoint.
    if (fromEnvironment.isEmpty())
        return std::nullopt;
    return QUrl(fromEnvironment);
}

TelemetryAnalyticsService::InitializeSDK
TelemetryAnalyticsService::clientInitializer(telemetry::ClientHost host, std::optional<QUrl> baseURL, bool testMode)
{
    // The host is a copy, and sendsSignals is decided here from whether a base URL exists,
    // whatever value the caller gave it.
    host.sendsSignals = baseURL.has_value();
    // Host, URL and mode are captured by value because the initializer runs later, at the first
    // permitted track call, not when it is built.
    return [host, baseURL, testMode](const QString& appID) {
        auto configuration = std::make_shared<telemetry::TelemetryManagerConfiguration>(appID, std::nullopt, baseURL);
        if (testMode)
            configuration->setTestMode(true);
        // The client's debug rows (a send that found no server) go to the log file, as every logger's do.
        configuration->logHandler = telemetry::LogHandler::standard(telemetry::LogHandler::LogLevel::debug);
        // The client takes over the configuration; a new configuration is built on each call of
        // the initializer.
        telemetry::Telemetry::initialize(std::move(configuration), host);
    };
}

TelemetryAnalyticsService::SendSignal TelemetryAnalyticsService::clientSignalSender()
{
    // A stateless forwarder, kept separate so the service can be built with another sender.
    return [](const QString& name, const std::map<QString, QString>& parameters) {
        telemetry::Telemetry::signal(name, parameters);
    };
}

TelemetryAnalyticsService::TelemetryAnalyticsService(VeskDefaultsStore& defaults, QString appID,
                                                     InitializeSDK initializeSDK, SendSignal sendSignal)
    : defaults_(defaults)
    , appID_(std::move(appID))
    , initializeSDK_(std::move(initializeSDK))
    , sendSignal_(std::move(sendSignal))
{
}

TelemetryAnalyticsService::~TelemetryAnalyticsService()
{
    // Stops the client only if this instance started it. When no event was ever permitted, the
    // client was never started and nothing is terminated.
    if (isInitialized_)
        telemetry::Telemetry::terminate();
}

void TelemetryAnalyticsService::track(const AnalyticsEvent& event)
{
    const QString name = event.signalName();
    // The setting is read at every event, so switching analytics off takes effect at the very next
    // event. Dropped events are not queued.
    if (!defaults_.analyticsEnabled()) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Signal dropped — analytics disabled, signal=") + name);
        return;
    }
    // The client starts lazily, just before the first permitted signal, so a user who keeps
    // analytics off never starts it.
    if (!isInitialized_) {
        initializeSDK_(appID_);
        isInitialized_ = true;
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Telemetry initialized — appID=") + appID_.left(8) + QStringLiteral("…"));
    }
    // Parameters are built only after the enabled check, so a dropped event costs no more than its
    // signal name.
    const std::map<QString, QString> parameters = event.parameters();
    sendSignal_(name, parameters);
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Signal sent — name=%1, params=%2").arg(name, dictionaryText(parameters)));
}

// std::map iterates in key order, so {"b":"2","a":"1"} prints as ["a": "1", "b": "2"].
QString TelemetryAnalyticsService::dictionaryText(const std::map<QString, QString>& parameters)
{
    if (parameters.empty())
        return QStringLiteral("[:]");
    QStringList entries;
    for (const auto& [key, value] : parameters)
        entries << QStringLiteral("\"%1\": \"%2\"").arg(key, value);
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace vesk
