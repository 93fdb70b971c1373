// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/WorkerBugReportSender.h"

#include "core/AnswerSizeLimit.h"
#include "core/FileIO.h"
#include "core/Scheduler.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace vesk {

namespace {

// Multipart parts and headers end with CRLF.
const QByteArray crlf = QByteArrayLiteral("\r\n");

// An attachment is one log file or one diagnostic payload; anything larger
// than an input file is not sent.
std::optional<QByteArray> readAttachment(const QString& path)
{
    // An unreadable or too-large file gives none, and `multipartBody` then leaves the file part
    // out without any error.
    InputFileContents contents = readInputFile(path);
    if (!contents.ok())
        return std::nullopt;
    return std::move(contents.data);
}

// Each text part is written as: delimiter line, `Content-Disposition` with the field name, blank
// line, the UTF-8 value, CRLF.
void appendField(QByteArray& body, const QByteArray& boundary, const QString& name, const QString& value)
{
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + crlf + crlf;
    body += value.toUtf8() + crlf;
}

std::optional<QUrl> parseEndpoint(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A URL without a scheme fails the checks below. For example, a bare host name parses as a
    // path, so `host()` is empty and the URL is rejected.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The endpoint is parsed once. If it is invalid, every later `send` reports `notConfigured`.
WorkerBugReportSender::WorkerBugReportSender(const QString& endpoint, QNetworkAccessManager& network,
                                             Scheduler& scheduler)
    : endpoint_(parseEndpoint(endpoint))
    , network_(network)
    , scheduler_(scheduler)
{
}

QByteArray WorkerBugReportSender::multipartBody(const BugReport& report, const QString& boundary,
                                                const std::optional<QString>& attachmentPath)
{
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    // Title and description are sent trimmed. The contact part appears only when
    // `trimmedContactEmail` gives a value.
    appendField(body, b, QStringLiteral("category"), label(report.category));
    appendField(body, b, QStringLiteral("title"), report.title.trimmed());
    appendField(body, b, QStringLiteral("description"), report.description.trimmed());
    if (const std::optional<QString> contact = report.trimmedContactEmail())
        appendField(body, b, QStringLiteral("contactEmail"), *contact);
    const BugReportMetadata& metadata = report.metadata;
    // For example, app version "1.2" with build "34" becomes "1.2 (34)".
    appendField(body, b, QStringLiteral("appVersion"),
                QStringLiteral("%1 (%2)").arg(metadata.appVersion, metadata.build));
    appendField(body, b, QStringLiteral("osVersion"), metadata.osVersion);
    appendField(body, b, QStringLiteral("monitorCount"), QString::number(metadata.monitorCount));
    appendField(body, b, QStringLiteral("timestamp"), reportTimestampText(metadata.timestamp));

    // The file part is always named "log" with the type `application/gzip`, whether it holds logs
    // or a diagnostic payload.
    if (attachmentPath) {
        if (const std::optional<QByteArray> bytes = readAttachment(*attachmentPath)) {
            body += "--" + b + crlf;
            body += "Content-Disposition: form-data; name=\"log\"; filename=\""
                    + QFileInfo(*attachmentPath).fileName().toUtf8() + "\"" + crlf;
            body += "Content-Type: application/gzip" + crlf + crlf;
            body += *bytes + crlf;
        }
    }
    // The closing delimiter ends with "--".
    body += "--" + b + "--" + crlf;
    return body;
}

void WorkerBugReportSender::send(const BugReport& report, const std::optional<QString>& attachmentPath,
                                 BugReportSendCompletion completion)
{
    if (!endpoint_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("send: worker URL not configured"));
        // Even this immediate failure reaches `completion` through the scheduler, so callers
        // always get the result after `send` has returned.
        scheduler_.async([completion = std::move(completion)] { completion(BugReportSendError::notConfigured); });
        return;
    }
    // A fresh random boundary for each request; the same string goes into the header and the body.
    const QString boundary = QStringLiteral("vesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QNetworkRequest request(*endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);
    const QByteArray body = multipartBody(report, boundary, attachmentPath);
    logger_.log(VeskLogLevel::info, QStringLiteral("send: POST %1 category=%2 hasLog=%3")
                                        .arg(endpoint_->toString(), label(report.category),
                                             attachmentPath ? QStringLiteral("true") : QStringLiteral("false")));

    QNetworkReply* reply = network_.post(request, body);
    // The answer is capped at `maximumAnswerBytes`; the finished handler below only logs when the
    // cap was hit.
    limitAnswerSize(*reply, maximumAnswerBytes);
    // The flag is shared by the timeout task and the finished handler. It lets an abort caused by
    // the timeout be logged as a timeout instead of the reply's generic error text.
    auto timedOut = std::make_shared<bool>(false);
    // The `QPointer` becomes null once the reply is deleted, so a late timeout does nothing.
    WorkItem timeout = scheduler_.asyncAfter(requestTimeoutSeconds, [reply = QPointer<QNetworkReply>(reply), timedOut] {
        if (!reply || reply->isFinished())
            return;
        *timedOut = true;
        reply->abort();
    });
    // Using the reply as the context object ends the connection when the reply is destroyed.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timedOut, timeout, logger = logger_, completion = std::move(completion)]() mutable {
                         // Cancelling keeps the timeout from firing after the reply has finished.
                         timeout.cancel();
                         reply->deleteLater();
                         if (answerSizeExceeded(*reply))
                             logger.log(VeskLogLevel::warning, QStringLiteral("send: answer not read — ")
                                                                   + answerTooLargeText(maximumAnswerBytes));
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // No HTTP status means no answer arrived, whether from a network error, a
                         // timeout or an abort. All of these count as a transport failure.
                         if (!status.isValid()) {
                             const QString error =
                                 *timedOut ? QStringLiteral("The request timed out.") : reply->errorString();
                             logger.log(VeskLogLevel::error, QStringLiteral("send: network error — ") + error);
                             completion(BugReportSendError::transportFailed);
                             return;
                         }
                         const int code = status.toInt();
                         // Only 2xx counts as sent. Any other status, such as 404 or 500, is
                         // reported as a transport failure too.
                         if (code >= 200 && code <= 299) {
                             logger.log(VeskLogLevel::info, QStringLiteral("send: success (HTTP %1)").arg(code));
                             completion(std::nullopt);
                             return;
                         }
                         logger.log(VeskLogLevel::error, QStringLiteral("send: HTTP %1").arg(code));
                         completion(BugReportSendError::transportFailed);
                     });
}

} // namespace vesk
