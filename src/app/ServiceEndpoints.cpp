// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServiceEndpoints.h"

#include "analytics/TelemetryAnalyticsService.h"
#include "analytics/client/TelemetryManagerConfiguration.h"
#include "feedback/BugReportEndpoint.h"
#include "update/FeedUpdater.h"

#include <QJsonValue>

namespace vesk {

namespace {

std::optional<QUrl> namedBy(const char* variable)
{
    const QString text = qEnvironmentVariable(variable);
    // An unset variable and an empty one both give none. Any other text becomes a URL without a
    // validity check.
    return text.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(text));
}

QJsonValue urlValue(const std::optional<QUrl>& url)
{
    // A missing address becomes JSON null, so all three keys are always present.
    return url ? QJsonValue(url->toString()) : QJsonValue();
}

} // namespace

ServiceEndpoints ServiceEndpoints::configured()
{
    // An empty report endpoint text gives reports no address. Any other text is turned into a URL
    // as it stands.
    const QString reports = bugReportEndpointText();
    // Analytics falls back to the client's default base URL, so `configured()` always has an
    // analytics address. The update feed is taken as `FeedUpdater` reports it, possibly none.
    return {TelemetryAnalyticsService::configuredBaseURL().value_or(
                QUrl(telemetry::TelemetryManagerConfiguration::defaultApiBaseURL)),
            reports.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(reports)), FeedUpdater::configuredFeedURL()};
}

ServiceEndpoints ServiceEndpoints::namedByEnvironment()
{
    // The values follow the field order: analytics, reports, update feed.
    return {namedBy(TelemetryAnalyticsService::baseURLVariable), namedBy(bugReportEndpointVariable),
            namedBy(FeedUpdater::feedURLVariable)};
}

QJsonObject ServiceEndpoints::toJson() const
{
    return {{"analytics", urlValue(analytics)}, {"reports", urlValue(reports)}, {"updates", urlValue(updateFeed)}};
}

} // namespace vesk
