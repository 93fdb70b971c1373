// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/CrashDiagnosticsService.h"

#include "core/Clock.h"
#include "core/FileIO.h"
#include "core/Scheduler.h"
#include "feedback/BugReportSending.h"
#include "feedback/GzipEncoder.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace vesk {

CrashDiagnosticsService::CrashDiagnosticsService(std::shared_ptr<BugReportSending> sender,
                                                 std::function<bool()> isEnabled, Environment environment)
    : sender_(std::move(sender))
    , isEnabled_(std::move(isEnabled))
    , environment_(std::move(environment))
{
}

void CrashDiagnosticsService::didReceive(const std::vector<QByteArray>& payloads)
{
    std::vector<CrashDiagnostic> diagnostics;
    // Parsing and counting happen here on the system's thread. Payloads with no crashes or hangs
    // are dropped at once.
    for (const QByteArray& payload : payloads) {
        if (std::optional<CrashDiagnostic> diagnostic = CrashDiagnostic::fromPayload(payload))
            diagnostics.push_back(std::move(*diagnostic));
    }
    // Only the counted list crosses to the main queue. The weak pointer lets a service destroyed
    // in the meantime skip forwarding. It also requires the service to be owned by a `shared_ptr`;
    // otherwise `weak_from_this` is empty and nothing is ever forwarded.
    environment_.mainQueue.async([weak = weak_from_this(), diagnostics = std::move(diagnostics)] {
        if (const auto self = weak.lock())
            self->forward(diagnostics);
    });
}

void CrashDiagnosticsService::forward(const std::vector<CrashDiagnostic>& diagnostics)
{
    // An empty batch returns before `isEnabled_` is asked and without logging.
    if (diagnostics.empty())
        return;
    // The analytics choice is read at forward time on the main thread, so a late change of the
    // setting still counts.
    if (!isEnabled_()) {
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("%1 crash/hang diagnostic(s) dropped — analytics disabled").arg(diagnostics.size()));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Forwarding %1 crash/hang diagnostic(s)").arg(diagnostics.size()));
    for (const CrashDiagnostic& diagnostic : diagnostics)
        sendReport(diagnostic);
}

void CrashDiagnosticsService::sendReport(const CrashDiagnostic& diagnostic)
{
    // A missing attachment does not stop the report; it is sent without a file.
    const std::optional<QString> attachment = makeAttachment(diagnostic.json);
    BugReport report;
    report.category = BugReportCategory::bug;
    report.title = QStringLiteral("Automatische Diagnose: %1 Crash(es), %2 Hang(s)")
                       .arg(diagnostic.crashCount)
                       .arg(diagnostic.hangCount);
    report.description = QStringLiteral(
        "Automatisch von MetricKit erfasste Crash-/Hang-Diagnose (keine Inhalte, nur technische Daten).");
    report.includeLogs = false;
    // Metadata describes the moment of forwarding, not the earlier run that crashed.
    report.metadata = BugReportMetadata::current(environment_.screens, environment_.clock);

    // The completion copies the logger and the path rather than using `this`, since it may run
    // after the service is gone. The temporary file is removed after both success and failure.
    sender_->send(report, attachment,
                  [logger = logger_, attachment, crashes = diagnostic.crashCount,
                   hangs = diagnostic.hangCount](std::optional<BugReportSendError> error) {
                      if (error)
                          logger.log(VeskLogLevel::warning,
                                     QStringLiteral("Diagnostic send failed — ") + toText(*error));
                      else
                          logger.log(VeskLogLevel::info,
                                     QStringLiteral("Diagnostic sent (crashes=%1, hangs=%2)").arg(crashes).arg(hangs));
                      if (attachment)
                          QFile::remove(*attachment);
                  });
}

// Each attachment has a name of its own, so that reports built in the same
// second neither overwrite nor delete each other's files.
std::optional<QString> CrashDiagnosticsService::makeAttachment(const QByteArray& json)
{
    // Empty JSON is refused before compressing; `gzipCompress` would also return none for it.
    const std::optional<QByteArray> gzip = json.isEmpty() ? std::nullopt : gzipCompress(json);
    if (!gzip) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("makeAttachment: empty or non-gzippable payload"));
        return std::nullopt;
    }
    // The first 8 of the UUID's 32 hex digits, giving names like "vesk-diagnostic-<seconds>-<8
    // hex>.json.gz".
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString path = QDir(environment_.temporaryFolder)
                             .filePath(QStringLiteral("vesk-diagnostic-%1-%2.json.gz")
                                           .arg(environment_.clock.now().toSecsSinceEpoch())
                                           .arg(unique));
    // `writeFileAtomically` returns error text on failure and none on success.
    if (const std::optional<QString> failure = writeFileAtomically(path, *gzip)) {
        logger_.log(VeskLogLevel::error, QStringLiteral("makeAttachment: write failed — ") + *failure);
        return std::nullopt;
    }
    return path;
}

} // namespace vesk
