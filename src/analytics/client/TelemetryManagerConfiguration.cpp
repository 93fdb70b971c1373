// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/TelemetryManagerConfiguration.h"

#include <QtGlobal>

namespace vesk::telemetry {

// Construction fills what was not given: a missing base URL becomes defaultApiBaseURL and a
// missing salt an empty string, while the namespace stays optional, so unset and empty remain
// distinct.
TelemetryManagerConfiguration::TelemetryManagerConfiguration(QString appID, std::optional<QString> salt,
                                                             std::optional<QUrl> baseURL,
                                                             std::optional<QString> namespaceName)
    : telemetryAppID_(std::move(appID))
    , apiBaseURL_(baseURL.value_or(QUrl(defaultApiBaseURL)))
    , namespace_(std::move(namespaceName))
    , salt_(salt.value_or(QString()))
{
}

void TelemetryManagerConfiguration::setSessionID(const QUuid& sessionID)
{
    sessionID_ = sessionID;
    // Each action runs only when its flag is on and the manager has set it; an empty std::function
    // is skipped, so before setSessionStartActions an assignment only stores the identifier. The
    // statistics start before the signal is sent.
    if (sessionStatsEnabled && sessionStartActions_.startSessionStatistics)
        sessionStartActions_.startSessionStatistics();
    if (sendNewSessionBeganSignal && sessionStartActions_.sendSessionStartedSignal)
        sessionStartActions_.sendSessionStartedSignal();
}

bool TelemetryManagerConfiguration::swiftUIPreviewMode() const
{
    // An explicit setting wins, even false; the environment decides only when nothing was ever
    // set.
    if (swiftUIPreviewMode_)
        return *swiftUIPreviewMode_;
    return qEnvironmentVariable("XCODE_RUNNING_FOR_PREVIEWS") == QLatin1String("1");
}

} // namespace vesk::telemetry
