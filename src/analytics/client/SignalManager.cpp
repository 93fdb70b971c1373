// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SignalManager.h"

#include "analytics/client/ClientIdentity.h"
#include "analytics/client/DefaultSignalPayload.h"
#include "analytics/client/SessionStatistics.h"
#include "analytics/client/SignalEnricher.h"
#include "analytics/client/SystemFactsProviding.h"
#include "analytics/client/TelemetryError.h"
#include "analytics/client/TelemetryManagerConfiguration.h"
#include "core/AnswerSizeLimit.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "core/UserDefaults.h"
#include "platform/ApplicationActivity.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <cmath>

namespace vesk::telemetry {

namespace {

using Level = LogHandler::LogLevel;
const QString kDefaultUserIdentifierKey = QStringLiteral("defaultUserIdentifier");

// Returns nothing when the bytes are not valid UTF-8, so a reply body is logged only when it
// decodes cleanly.
std::optional<QString> utf8Text(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// In preview mode the cache gets no log handler; the cache reads its file while being built,
// before the first send in the body below.
SignalManager::SignalManager(std::shared_ptr<TelemetryManagerConfiguration> configuration,
                             const ClientEnvironment& environment, const SessionStatistics& sessionStatistics,
                             QObject* parent)
    : QObject(parent)
    , configuration_(std::move(configuration))
    , scheduler_(environment.scheduler)
    , clock_(environment.clock)
    , systemFacts_(environment.systemFacts)
    , clientSuite_(environment.clientSuite)
    , sessionStatistics_(sessionStatistics)
    , signalCache_(configuration_->swiftUIPreviewMode() ? std::nullopt : configuration_->logHandler,
                   configuration_->cacheLimit, environment.cacheFilePath)
    , sendsSignals_(environment.sendsSignals)
{
    // Saving to disk is tied to the application's termination; the destructor by itself never
    // writes the file.
    connect(&environment.applicationActivity, &platform::ApplicationActivity::willTerminate, this,
            &SignalManager::appWillTerminate);
    // Sends what the cache file brought at once; every attempt books the next one.
    checkAndSend();
}

SignalManager::~SignalManager()
{
    // Cancelling first keeps a booked send from firing later; the in-flight batches then go back
    // to the cache, which is not saved here.
    sendTimer_.cancel();
    returnRequestsInFlightToCache();
}

template <typename MessageBuilder>
void SignalManager::log(Level level, MessageBuilder&& message) const
{
    logWith(configuration_->logHandler, level, std::forward<MessageBuilder>(message));
}

// --- Building signals -------------------------------------------------------------------

void SignalManager::processSignal(const QString& signalType, const SignalParameters& parameters,
                                  std::optional<double> floatValue, const std::optional<QString>& customUserID,
                                  const TelemetryManagerConfiguration& configuration)
{
    // JSON carries no NaN or infinity: such a body could never be sent, and
    // would keep the whole cache from being saved.
    if (floatValue && !std::isfinite(*floatValue)) {
        // The signal is dropped here and never reaches the cache.
        log(Level::error, [&] {
            return QStringLiteral("Dropping signal '%1': its float value %2 cannot be sent")
                .arg(signalType)
                .arg(*floatValue);
        });
        return;
    }
    // One reading of the clock dates both the default payload and the body.
    const QDateTime now = clock_.now();
    // defaultUserIdentifier() is evaluated as the value_or argument even when a custom user is
    // given, so it may still create and store the default identifier; the chosen user is then
    // hashed with the configuration's salt.
    const QString clientUser = userHash(customUserID.value_or(defaultUserIdentifier()), configuration.salt());
    SignalParameters payload =
        DefaultSignalPayload::parameters(systemFacts_.currentFacts(), now, sessionStatistics_.payloadEntries());
    SignalParameters enrichments;
    // Each enricher is asked in configuration order and its entries are gathered apart, then
    // merged into the payload before the caller's own parameters.
    for (const std::shared_ptr<SignalEnricher>& enricher : configuration.metadataEnrichers)
        mergeParameters(enrichments, enricher->payloadAdditions(signalType, clientUser, floatValue));
    mergeParameters(payload, enrichments);
    mergeParameters(payload, parameters);

    // The body takes the configuration passed in, not configuration_, for the app, session and
    // test flag.
    SignalPostBody body{now,        configuration.telemetryAppID(),
                        clientUser, uuidText(configuration.sessionID()),
                        signalType, floatValue,
                        payload,    boolText(configuration.testMode())};
    // Logged with wire dates, the form the service receives, whereas the cache file keeps numbers.
    log(Level::debug, [&] {
        return QStringLiteral("Process signal: ")
               + QString::fromUtf8(
                   QJsonDocument(body.toJson(SignalPostBody::DateForm::wire)).toJson(QJsonDocument::Compact));
    });
    // Only cached here: sending waits for the next timer run or an explicit attempt, and append
    // may drop the oldest bodies beyond the limit.
    signalCache_.append(std::move(body));
}

QString SignalManager::defaultUserIdentifier()
{
    if (configuration_->defaultUser)
        return *configuration_->defaultUser;
    if (clientSuite_) {
        if (const std::optional<QString> stored = clientSuite_->stringForKey(kDefaultUserIdentifierKey))
            return *stored;
    }
    const QString identifier = uuidText(QUuid::createUuid());
    // Stored so later calls return the same identifier; without a suite, every call yields a new
    // one.
    if (clientSuite_)
        clientSuite_->setString(kDefaultUserIdentifierKey, identifier);
    return identifier;
}

// --- Sending ----------------------------------------------------------------------------

void SignalManager::attemptToSendNextBatchOfCachedSignals()
{
    // Starts a send at once, alongside any request already in flight; its completion reschedules
    // the timer.
    checkAndSend();
}

void SignalManager::appWillTerminate()
{
    log(Level::debug, [] { return QStringLiteral("appWillTerminate()"); });
    // The in-flight batches are returned first so that the save includes those cut off by the
    // termination.
    returnRequestsInFlightToCache();
    signalCache_.saveToDisk();
}

// A request cut off by the termination may or may not have reached the
// service; its batch is kept, since a signal counted twice does less harm
// than one lost.
void SignalManager::returnRequestsInFlightToCache()
{
    while (!requestsInFlight_.empty()) {
        auto node = requestsInFlight_.extract(requestsInFlight_.begin());
        QNetworkReply* reply = node.key();
        RequestInFlight& request = node.mapped();
        request.timeout.cancel();
        // Disconnected before the abort, so no handler of this manager runs for the reply
        // afterwards.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        log(Level::debug, [&] {
            return QStringLiteral("Keeping %1 signals of an unfinished request in the cache").arg(request.batch.size());
        });
        // appendAll trims, so with a full cache the oldest signals may give way to these batches.
        signalCache_.appendAll(std::move(request.batch));
    }
}

double SignalManager::transmitDelay(int consecutiveFailures) const
{
    // Doubles per failure up to the cap: an interval of 10 s with three failures gives 10 × 2³ =
    // 80 s unless maxBackoffInterval is lower; no failures gives the plain interval.
    return std::min(configuration_->maxBackoffInterval,
                    configuration_->transmitInterval * std::pow(2.0, consecutiveFailures));
}

void SignalManager::scheduleTimer()
{
    sendTimer_.cancel();
    // Only one timer is booked at a time, the previous one being cancelled; the QPointer makes a
    // firing after destruction do nothing.
    sendTimer_ = scheduler_.asyncAfter(transmitDelay(consecutiveFailures_), [self = QPointer<SignalManager>(this)] {
        if (self)
            self->checkAndSend();
    });
}

void SignalManager::checkAndSend()
{
    // Returns without booking the timer, so no further attempts follow; the cache is kept for the
    // termination save.
    if (!sendsSignals_) {
        log(Level::debug, [&] {
            return QStringLiteral("Not sending: no endpoint; %1 signals stay in the cache")
                .arg(signalCache_.storedCount());
        });
        return;
    }
    log(Level::debug, [&] { return QStringLiteral("Current signal cache count: %1").arg(signalCache_.storedCount()); });
    std::vector<SignalPostBody> batch = signalCache_.takeBatch();
    // An empty cache still counts as a success, which books the next check at the plain interval
    // and keeps the polling going.
    if (batch.empty()) {
        completeWithSuccess();
        return;
    }
    log(Level::info, [&] {
        return QStringLiteral("Sending %1 signals leaving a cache of %2 signals")
            .arg(batch.size())
            .arg(signalCache_.storedCount());
    });
    QString encodingError;
    // Dates go out in wire text form here; the error text is filled in only for the log.
    const std::optional<QByteArray> body =
        SignalPostBody::encodeArray(batch, SignalPostBody::DateForm::wire, &encodingError);
    if (!body) {
        log(Level::error, [&] {
            return TelemetryError{TelemetryError::Kind::encodeFailed, encodingError}.localizedDescription();
        });
        // The batch can never be sent: drop it and go on with the next one.
        completeWithSuccess();
        return;
    }
    send(std::move(batch), *body);
}

void SignalManager::send(std::vector<SignalPostBody> batch, const QByteArray& body)
{
    const std::optional<QString>& namespaceName = configuration_->namespaceName();
    // A base URL or namespace that gives no valid absolute URL puts the batch back and backs off
    // like a network failure.
    const std::optional<QUrl> endpoint = signalEndpoint(configuration_->apiBaseURL(), namespaceName);
    if (!endpoint) {
        log(Level::error, [&] {
            return QStringLiteral("Unable to construct signal API URL for namespace ")
                   + namespaceName.value_or(QStringLiteral("nil"));
        });
        log(Level::error, [] {
            return TelemetryError{TelemetryError::Kind::invalidEndpointUrl, {}}.localizedDescription();
        });
        completeWithFailure(std::move(batch));
        return;
    }
    QNetworkRequest request(*endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    log(Level::debug, [&] { return QString::fromUtf8(body); }); // JSON is UTF-8

    QNetworkReply* reply = network().post(request, body);
    limitAnswerSize(*reply, kMaximumAnswerBytes);
    // Shared with the finished handler so the log can tell an abort by timeout apart from other
    // missing answers.
    auto timedOut = std::make_shared<bool>(false);
    WorkItem timeout =
        scheduler_.asyncAfter(kRequestTimeoutSeconds, [reply = QPointer<QNetworkReply>(reply), timedOut] {
            // The reply may already be gone when the timeout fires; the QPointer turns that case
            // into nothing.
            if (!reply)
                return;
            *timedOut = true;
            reply->abort();
        });
    // The batch lives in the map until the reply finishes or the requests are taken back, and is
    // not in the cache meanwhile.
    requestsInFlight_.emplace(reply, RequestInFlight{std::move(batch), timeout});
    connect(reply, &QNetworkReply::finished, this, [this, reply, timedOut] {
        auto node = requestsInFlight_.extract(reply);
        // Empty when returnRequestsInFlightToCache has already taken the request back.
        if (node.empty())
            return;
        node.mapped().timeout.cancel();
        // Deletion is deferred, so the reply stays usable through handleReply below.
        reply->deleteLater();
        handleReply(*reply, *timedOut, std::move(node.mapped().batch));
    });
}

void SignalManager::handleReply(QNetworkReply& reply, bool timedOut, std::vector<SignalPostBody> batch)
{
    // Only logged: a cut-off answer does not by itself change how the batch is handled.
    if (answerSizeExceeded(reply))
        log(Level::error,
            [] { return answerTooLargeText(kMaximumAnswerBytes) + QStringLiteral("; stopped reading it"); });
    // Qt reports 4xx and 5xx answers as errors too: the status decides first.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No answer at all (offline, the host not found, a timeout) is expected
    // now and then: the batch stays cached and is tried again.
    if (!status.isValid()) {
        log(Level::debug, [&] { return timedOut ? QStringLiteral("The request timed out.") : reply.errorString(); });
        completeWithFailure(std::move(batch));
        return;
    }
    const int code = status.toInt();
    // Any 2xx answer is a success; the body is logged only if it is valid UTF-8.
    if (code >= 200 && code <= 299) {
        if (const std::optional<QString> text = utf8Text(reply.readAll()))
            log(Level::debug, [&] { return *text; });
        completeWithSuccess();
    } else if (const std::optional<QString> reason = rejectionReason(code)) {
        log(Level::error, [&] {
            return QStringLiteral("Dropping %1 signal(s): rejected by server %2").arg(batch.size()).arg(*reason);
        });
        completeWithSuccess();
    } else {
        log(Level::debug,
            [&] { return QStringLiteral("Failed to send events (status %1), will try again later").arg(code); });
        // Any other status, such as 500 or 503, keeps the batch and backs off.
        completeWithFailure(std::move(batch));
    }
}

void SignalManager::completeWithSuccess()
{
    // Counts every finished attempt, whatever its outcome.
    ++sendCompletions_;
    // Resetting here makes the next attempt come after the plain transmit interval.
    consecutiveFailures_ = 0;
    scheduleTimer();
}

void SignalManager::completeWithFailure(std::vector<SignalPostBody> batch)
{
    // The batch goes back at the newest end, and trim then drops the oldest bodies beyond the
    // limit: a limit of 10 with 8 cached and a batch of 5 drops 3.
    signalCache_.appendAll(std::move(batch));
    ++sendCompletions_;
    ++consecutiveFailures_;
    scheduleTimer();
}

QNetworkAccessManager& SignalManager::network()
{
    // A network manager from the configuration wins; otherwise one is made on first use and owned
    // by this manager through the QObject parent.
    if (configuration_->urlSession)
        return *configuration_->urlSession;
    if (!ownNetwork_)
        ownNetwork_ = new QNetworkAccessManager(this);
    return *ownNetwork_;
}

std::optional<QUrl> SignalManager::signalEndpoint(const QUrl& baseURL, const std::optional<QString>& namespaceName)
{
    QString text = baseURL.toString(QUrl::FullyEncoded);
    // Ensures exactly one separator, so the base's last segment and "v2" do not run together.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    // An empty namespace is treated like none and gives the plain v2/ path.
    if (namespaceName && !namespaceName->isEmpty())
        text += QStringLiteral("v2/namespace/") + *namespaceName + QLatin1Char('/');
    else
        text += QStringLiteral("v2/");
    // Strict parsing rejects characters a URL may not hold, such as a space in the namespace; a
    // relative result, from a base without a scheme, is also refused.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<QString> SignalManager::rejectionReason(int httpStatus)
{
    // Statuses not listed, including other 4xx and 5xx codes, give no reason, so handleReply
    // retries their batch.
    switch (httpStatus) {
    case 400:
        return QStringLiteral("Bad Request (400)");
    case 401:
        return QStringLiteral("Unauthorized (401)");
    case 403:
        return QStringLiteral("Forbidden (403)");
    case 404:
        return QStringLiteral("Not Found (404)");
    case 413:
        return QStringLiteral("Payload Too Large (413)");
    case 422:
        return QStringLiteral("Unprocessable Entity (422)");
    case 501:
        return QStringLiteral("Not Implemented (501)");
    case 505:
        return QStringLiteral("HTTP Version Not Supported (505)");
    default:
        return std::nullopt;
    }
}

} // namespace vesk::telemetry
