// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/FeedUpdater.h"

#include "core/AnswerSizeLimit.h"
#include "update/UpdateAddress.h"
#include "update/UpdateVersion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <variant>

namespace vesk {

namespace {

// The built-in feed address, used unless the variable named by feedURLVariable is set; see
// configuredFeedURL.
const QString builtInFeedURL = QStringLiteral("https://updates.vesk.app/feed.json");
// The archive while it arrives and until it is installed.
const QString downloadFileName = QStringLiteral("Vesk-update.tar.gz");

// The offered item together with the lower-case hex SHA-256 and the decoded signature bytes that
// the downloaded archive must match in verifyDownload.
struct FeedEntry {
    platform::UpdateFeedItem item;
    QByteArray sha256;
    QByteArray signature;
};

// A whole number of bytes from 1 to the largest archive; JSON numbers are
// doubles, which hold every whole number in that range exactly.
std::optional<std::uint64_t> archiveLength(const QJsonValue& value)
{
    // Strings, null and missing fields are refused here. The negated comparison below also refuses
    // NaN, and the floor test refuses fractions: 0 and 2.5 fail, 1 passes.
    if (!value.isDouble())
        return std::nullopt;
    const double length = value.toDouble();
    if (!(length >= 1 && length <= static_cast<double>(FeedUpdater::maximumArchiveBytes))
        || std::floor(length) != length)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

bool isSha256Hex(const QByteArray& text)
{
    // The pattern is compiled once and is anchored and lower-case only, which is why parseFeed
    // lowers the text before testing it.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return form.match(QString::fromLatin1(text)).hasMatch();
}

// The feed's entry, or why it is none.
std::variant<FeedEntry, QString> parseFeed(const QByteArray& body)
{
    // Invalid JSON or a top level that is not an object gives an empty object. The checks then run
    // in order and return the first problem, here the version.
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString version = feed.value(QStringLiteral("version")).toString();
    if (!UpdateVersion::parse(version))
        return QStringLiteral("no version, or not one of dot-separated numbers");
    const std::optional<std::uint64_t> length = archiveLength(feed.value(QStringLiteral("length")));
    if (!length)
        return QStringLiteral("the length is not a whole number of bytes from 1 to %1")
            .arg(FeedUpdater::maximumArchiveBytes);
    const QUrl archive(feed.value(QStringLiteral("url")).toString());
    if (!isAllowedUpdateAddress(archive))
        return QStringLiteral("the archive's address is not https: ") + archive.toString();
    FeedEntry entry;
    // Lowered so that an upper-case hash in the feed still matches the pattern and the lower-case
    // output of sha256Hex.
    entry.sha256 = feed.value(QStringLiteral("sha256")).toString().toLatin1().toLower();
    if (!isSha256Hex(entry.sha256))
        return QStringLiteral("no sha256 of 64 hex digits");
    // Decoding aborts on any stray character instead of skipping it. The decoded length must then
    // equal signatureBytes exactly.
    const auto signature = QByteArray::fromBase64Encoding(feed.value(QStringLiteral("signature")).toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != UpdateSignatureVerifier::signatureBytes)
        return QStringLiteral("no signature: the base64 of %1 bytes").arg(UpdateSignatureVerifier::signatureBytes);
    entry.signature = signature.decoded;
    entry.item.versionString = version;
    // A missing or non-string displayVersion falls back to the version itself.
    entry.item.displayVersionString = feed.value(QStringLiteral("displayVersion")).toString(version);
    entry.item.contentLength = *length;
    // itemDescription is set only when the key is present; otherwise the item's default stays.
    if (feed.contains(QStringLiteral("releaseNotes")))
        entry.item.itemDescription = feed.value(QStringLiteral("releaseNotes")).toString();
    entry.item.archiveURL = archive;
    return entry;
}

// Set on a reply that was aborted for a redirect the updater may not follow.
const char* const refusedRedirectProperty = "vesk.refusedRedirect";

// An open or read failure returns an empty result. That never equals a 64-digit expected hash, so
// verifyDownload reports the archive as damaged. The file is reopened read-only here after
// downloadFinished closed it.
QByteArray sha256Hex(QFile& file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    file.close();
    return hash.result().toHex();
}

} // namespace

FeedUpdater::FeedUpdater(Configuration configuration, platform::UpdateUserDriver& driver, Scheduler& scheduler,
                         Installer installer, LocalizerSource localizer)
    : feedURL_(std::move(configuration.feedURL))
    , runningVersion_(std::move(configuration.runningVersion))
    , downloadDirectory_(std::move(configuration.downloadDirectory))
    , unavailableReason_(std::move(configuration.unavailableReason))
    , versionThatDidNotStart_(std::move(configuration.versionThatDidNotStart))
    , transferTimeoutMs_(std::max(1, static_cast<int>(std::lround(configuration.transferTimeoutSeconds * 1000))))
    , installCheck_(std::move(configuration.installCheck))
    , unpack_(std::move(configuration.unpack))
    , driver_(driver)
    , scheduler_(scheduler)
    , installer_(std::move(installer))
    , localizer_(std::move(localizer))
    , network_(new QNetworkAccessManager(this))
    , verifier_(std::move(configuration.publicKey))
{
    // An archive left by a download or an install that did not finish (Vesk
    // was killed, say): no update waits from an earlier run, so it goes.
    if (!downloadDirectory_.isEmpty()) {
        const QFileInfo leftOver(QDir(downloadDirectory_).filePath(downloadFileName));
        // isSymLink catches a dangling link as well, which exists() reports as absent.
        if (leftOver.exists() || leftOver.isSymLink()) {
            QFile::remove(leftOver.filePath());
            logger_.log(VeskLogLevel::info, QStringLiteral("Removed an update archive an earlier run left"));
        }
    }
}

FeedUpdater::~FeedUpdater()
{
    // The scheduled check and notice are cancelled first, so neither callback runs into an object
    // being destroyed.
    automaticCheck_.cancel();
    startFailureNotice_.cancel();
    abortRunningReply();
    // Vesk ends while an update unpacks: it stops (its tar is ended) and
    // removes what it unpacked before Vesk goes on ending.
    if (unpacking_) {
        // The flag is seen by the running unpack function, and wait() blocks until it returns. The
        // thread is then deleted here instead of being left to its finished handler.
        unpackCancelled_ = true;
        unpacking_->wait();
        delete unpacking_;
    }
}

QUrl FeedUpdater::configuredFeedURL()
{
    // Any non-empty value of the variable replaces the built-in address; whether it is valid and
    // allowed is checked in startUpdater.
    const QByteArray overridden = qgetenv(feedURLVariable);
    return QUrl(overridden.isEmpty() ? builtInFeedURL : QString::fromUtf8(overridden));
}

QString FeedUpdater::defaultDownloadDirectory()
{
    // The per-application cache location with an "updates" subfolder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("updates"));
}

bool FeedUpdater::isNewerVersion(const QString& offered, const QString& running)
{
    const std::optional<UpdateVersion> a = UpdateVersion::parse(offered);
    const std::optional<UpdateVersion> b = UpdateVersion::parse(running);
    // If either side fails to parse, the offer counts as not newer, so no update is offered
    // against an unreadable running version.
    return a && b && *a > *b;
}

std::optional<QString> FeedUpdater::startUpdater()
{
    // started_ is set only after every check below passes, so a start that fails may be tried
    // again.
    if (started_)
        return QStringLiteral("The updater has already been started.");
    // Told whether or not the updater can start, once the main window is up.
    if (!versionThatDidNotStart_.isEmpty()) {
        // Taking the value clears it, so a second call does not post the notice again. The notice
        // goes out even when the start then fails.
        const QString version = std::exchange(versionThatDidNotStart_, QString());
        logger_.log(VeskLogLevel::error, QStringLiteral("The update to version %1 did not start; version %2 runs again")
                                             .arg(version, runningVersion_));
        // A zero delay runs the notice after this call returns. The handle is kept so the
        // destructor can cancel it.
        startFailureNotice_ = scheduler_.asyncAfter(0, [this, version] {
            fail(localized(QT_TRANSLATE_NOOP("FeedUpdater",
                                             "Das Update auf Version %1 ließ sich nicht starten. VESK läuft "
                                             "weiter mit Version %2."))
                     .arg(version, runningVersion_));
        });
    }
    if (!unavailableReason_.isEmpty())
        return unavailableReason_;
    // A missing, invalid or relative address is refused.
    if (!feedURL_ || !feedURL_->isValid() || feedURL_->isRelative())
        return QStringLiteral("The update feed's address is missing or not valid.");
    if (!isAllowedUpdateAddress(*feedURL_))
        return QStringLiteral("The update feed's address must be https: ") + feedURL_->toString();
    started_ = true;
    setCanCheck(true);
    scheduleAutomaticCheck();
    return std::nullopt;
}

void FeedUpdater::observeCanCheckForUpdates(std::function<void(bool)> observer)
{
    // The observer is told the current state at once, so it needs no separate query; an empty
    // function just clears it.
    canCheckObserver_ = std::move(observer);
    if (canCheckObserver_)
        canCheckObserver_(canCheck_);
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool checks)
{
    automaticChecks_ = checks;
    // Rescheduling cancels the pending timer, so turning checks on restarts the interval from now
    // and turning them off stops them.
    scheduleAutomaticCheck();
}

void FeedUpdater::checkForUpdates()
{
    // A result still on screen (no update, an error) ends with the new check;
    // its acknowledgement, if it comes later, no longer ends anything.
    if (awaitingAcknowledgement_) {
        awaitingAcknowledgement_ = false;
        endFlow();
    }
    // canCheck_ is false before start and during a check, download or install, so a request then
    // is dropped without a word.
    if (!canCheck_)
        return;
    // Cancelling works because abortRunningReply clears runningReply_ before aborting, so the
    // reply's finished handler no longer acts.
    driver_.showUserInitiatedUpdateCheck([this] {
        logger_.log(VeskLogLevel::info, QStringLiteral("Update check cancelled"));
        abortRunningReply();
        endFlow();
    });
    beginCheck(true);
}

void FeedUpdater::beginCheck(bool userInitiated)
{
    // The flow stays busy from here until endFlow.
    setCanCheck(false);
    feedBody_.clear();
    feedTooLarge_ = false;
    // feedURL_ is set here, because checks run only once startUpdater succeeded: canCheck_ and
    // scheduling both depend on started_.
    QNetworkReply* reply = request(*feedURL_);
    // An announced length past the cap ends it at once; what arrives is
    // counted as it is read, with at most a small buffer unread in between.
    limitAnswerSize(*reply, maximumFeedBytes);
    // Handlers act only while their reply is runningReply_, so an aborted or replaced reply
    // reports nothing.
    runningReply_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (runningReply_ == reply)
            feedReceived(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
        // deleteLater is called even for a stale reply, so every reply is freed.
        reply->deleteLater();
        if (runningReply_ == reply)
            feedArrived(reply, userInitiated);
    });
}

void FeedUpdater::feedReceived(QNetworkReply* reply)
{
    if (feedTooLarge_)
        return;
    // At most one byte past the cap is read. With cap N and N−10 bytes held, up to 11 are taken,
    // and reaching N+1 proves the feed is too large without reading further.
    feedBody_ += reply->read(maximumFeedBytes + 1 - feedBody_.size());
    if (feedBody_.size() <= maximumFeedBytes)
        return;
    feedTooLarge_ = true;
    // The body is dropped and the reply aborted. finished still arrives, and feedArrived sees
    // feedTooLarge_.
    feedBody_.clear();
    reply->abort();
}

void FeedUpdater::feedArrived(QNetworkReply* reply, bool userInitiated)
{
    runningReply_ = nullptr;
    // Drains whatever the last readyRead left in the buffer.
    if (!feedTooLarge_ && reply->error() == QNetworkReply::NoError)
        feedReceived(reply);
    // This catches both the overflow counted here and the announced-length cap set through
    // limitAnswerSize.
    if (feedTooLarge_ || answerSizeExceeded(*reply)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Update feed not read — ") + answerTooLargeText(maximumFeedBytes));
        // A background check only logs and shows no dialog.
        if (userInitiated)
            return fail(localized(QT_TRANSLATE_NOOP("FeedUpdater", "Der Update-Feed ist ungültig.")));
        return endFlow();
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (userInitiated)
            return fail(localized(QT_TRANSLATE_NOOP("FeedUpdater", "Der Update-Feed ist nicht erreichbar: %1"))
                            .arg(failureText(*reply)));
        logger_.log(VeskLogLevel::warning, QStringLiteral("Background update check failed — ") + failureText(*reply));
        return endFlow();
    }
    // The body is moved out, so the buffer is empty for the next check.
    const std::variant<FeedEntry, QString> parsed = parseFeed(std::exchange(feedBody_, QByteArray()));
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Update feed refused — ") + *problem);
        if (userInitiated)
            return fail(localized(QT_TRANSLATE_NOOP("FeedUpdater", "Der Update-Feed ist ungültig.")));
        return endFlow();
    }
    const FeedEntry* entry = std::get_if<FeedEntry>(&parsed);
    // The same version is already downloaded and waiting. A background check ends quietly; a user
    // check offers to install it now.
    if (pendingInstall_ && pendingInstall_->versionString == entry->item.versionString) {
        if (!userInitiated)
            return endFlow();
        return offerPendingUpdate(*pendingInstall_);
    }
    // Covers equal, older and unparsable versions alike.
    if (!isNewerVersion(entry->item.versionString, runningVersion_)) {
        if (!userInitiated)
            return endFlow();
        // The flow stays busy until the user closes the message or starts a new check.
        awaitingAcknowledgement_ = true;
        return driver_.showUpdateNotFound(
            localized(QT_TRANSLATE_NOOP("FeedUpdater", "Version %1 ist die neueste Version.")).arg(runningVersion_),
            [this] { acknowledged(); });
    }
    // A newer release replaces the one waiting for the termination.
    if (pendingInstall_) {
        // The waiting archive belongs to an older release and is removed before the new one is
        // fetched.
        pendingInstall_.reset();
        discardDownload();
    }
    // Stored for verifyDownload; they describe the entry that is about to be offered.
    expectedSha256_ = entry->sha256;
    expectedSignature_ = entry->signature;
    offer(entry->item, userInitiated);
}

void FeedUpdater::offer(const platform::UpdateFeedItem& item, bool userInitiated)
{
    // A background check with automatic downloads fetches the update silently and marks it to
    // install when Vesk quits.
    if (!userInitiated && automaticDownloads_)
        return download(item, true);
    driver_.showUpdateFound(item, {platform::UserUpdateState::Stage::notDownloaded, userInitiated},
                            [this, item](platform::UserUpdateChoice choice) {
                                if (choice == platform::UserUpdateChoice::install)
                                    download(item, false);
                                else
                                    endFlow();
                            });
}

// Already downloaded and verified: the user may install it now, and relaunch.
void FeedUpdater::offerPendingUpdate(const platform::UpdateFeedItem& item)
{
    // The archive is already verified, so the dialog opens at the installing stage.
    // pendingInstall_ is cleared on install so installPendingUpdate cannot install it a second
    // time.
    driver_.showUpdateFound(item, {platform::UserUpdateState::Stage::installing, true},
                            [this, item](platform::UserUpdateChoice choice) {
                                if (choice != platform::UserUpdateChoice::install)
                                    return endFlow();
                                pendingInstall_.reset();
                                install(item);
                            });
}

void FeedUpdater::download(const platform::UpdateFeedItem& item, bool installsAtTermination)
{
    // Found out before the download, not after it.
    if (installCheck_) {
        // The folder is checked before any bytes are fetched.
        if (const std::optional<QString> problem = installCheck_()) {
            logger_.log(VeskLogLevel::error,
                        QStringLiteral("Update not downloaded — it cannot be installed: ") + *problem);
            return fail(
                localized(QT_TRANSLATE_NOOP("FeedUpdater", "In den Ordner von VESK kann nicht geschrieben werden: %1"))
                    .arg(*problem));
        }
    }
    // The progress counters and any stop reason from an earlier download are reset.
    reportedBytes_ = 0;
    expectedLengthReported_ = false;
    downloadStopReason_.reset();
    driver_.showDownloadInitiated([this] {
        logger_.log(VeskLogLevel::info, QStringLiteral("Update download cancelled"));
        abortRunningReply();
        discardDownload();
        endFlow();
    });
    // This is the fixed name the constructor removes on start; Truncate overwrites any earlier
    // file.
    download_ = std::make_unique<QFile>(QDir(downloadDirectory_).filePath(downloadFileName));
    // Unbuffered: a write that fails (a full disk) fails at once and says why.
    if (!QDir().mkpath(downloadDirectory_)
        || !download_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // The reason is read before discardDownload resets download_.
        const QString reason = download_->errorString();
        discardDownload();
        return fail(
            localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das Update konnte nicht geladen werden: %1")).arg(reason));
    }
    QNetworkReply* reply = request(item.archiveURL);
    runningReply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, item](qint64 received, qint64 total) { downloadProgressed(item, received, total); });
    // This handler does not check runningReply_; downloadReceived instead ignores data once
    // download_ is gone or a stop reason is set.
    connect(reply, &QNetworkReply::readyRead, this, [this, item, reply] { downloadReceived(item, reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, item, installsAtTermination] {
        reply->deleteLater();
        if (runningReply_ == reply)
            downloadFinished(item, installsAtTermination, reply);
    });
}

QNetworkReply* FeedUpdater::request(const QUrl& url)
{
    QNetworkRequest request(url);
    // A redirect may lead only where the updater may go itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A server that sends nothing for this long is given up (TimeoutError).
    request.setTransferTimeout(transferTimeoutMs_);
    QNetworkReply* reply = network_->get(request);
    // Qt's own buffer is capped, so unread data cannot pile up in memory beyond replyBufferBytes.
    reply->setReadBufferSize(replyBufferBytes);
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& target) {
        if (isAllowedUpdateAddress(target)) {
            emit reply->redirectAllowed();
            return;
        }
        logger_.log(VeskLogLevel::warning, QStringLiteral("Update redirect refused — ") + target.toString());
        // The mark lets failureText tell this abort apart from a cancel or a timeout.
        reply->setProperty(refusedRedirectProperty, target.toString());
        reply->abort();
    });
    return reply;
}

void FeedUpdater::downloadProgressed(const platform::UpdateFeedItem& item, qint64 received, qint64 total)
{
    // total is 0 or −1 when unknown. Only a known total above the feed's length stops the
    // download; a shorter file is caught by the size check in verifyDownload.
    if (total > 0 && static_cast<std::uint64_t>(total) > item.contentLength) {
        stopDownload(
            QStringLiteral("The server announces %1 bytes, more than the feed's %2").arg(total).arg(item.contentLength),
            localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das geladene Update ist größer als angekündigt.")));
        return;
    }
    // The expected length is reported once per download.
    if (!expectedLengthReported_ && total > 0) {
        expectedLengthReported_ = true;
        driver_.showDownloadDidReceiveExpectedContentLength(static_cast<std::uint64_t>(total));
    }
    // Only the increase is reported: with 4000 bytes already reported and 6500 received, 2500 is
    // passed on, and repeated counts pass nothing.
    if (received <= static_cast<qint64>(reportedBytes_))
        return;
    const auto fresh = static_cast<std::uint64_t>(received) - reportedBytes_;
    reportedBytes_ = static_cast<std::uint64_t>(received);
    driver_.showDownloadDidReceiveDataOfLength(fresh);
}

void FeedUpdater::downloadReceived(const platform::UpdateFeedItem& item, QNetworkReply* reply)
{
    // Data arriving after a stop or a discard is dropped.
    if (!download_ || downloadStopReason_)
        return;
    const QByteArray chunk = reply->readAll();
    // The length is checked before writing, so the file never grows past contentLength. At
    // position 990 of 1000, a 20-byte chunk stops the download unwritten.
    if (static_cast<std::uint64_t>(download_->pos()) + static_cast<std::uint64_t>(chunk.size()) > item.contentLength)
        return stopDownload(QStringLiteral("The download goes on past the feed's %1 bytes").arg(item.contentLength),
                            localized(
                                QT_TRANSLATE_NOOP("FeedUpdater", "Das geladene Update ist größer als angekündigt.")));
    if (!writeWhole(chunk))
        stopDownload(QStringLiteral("The download could not be written: ") + download_->errorString(),
                     localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das Update konnte nicht geladen werden: %1"))
                         .arg(writeFailureText()));
}

// A write that the disk takes only in part (it filled up) is tried on with
// the rest, so that the failure comes with its reason, not a bare short count.
bool FeedUpdater::writeWhole(const QByteArray& chunk)
{
    // Keeps writing the remainder until it is all written or a write returns 0 or −1.
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 step = download_->write(chunk.constData() + written, chunk.size() - written);
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

// A full disk in the interface's language; any other failure in Qt's words.
QString FeedUpdater::writeFailureText() const
{
    // Both Qt's resource error and the system's own ENOSPC text count as a full disk.
    if (download_->error() == QFileDevice::ResourceError
        || download_->errorString() == QString::fromLocal8Bit(std::strerror(ENOSPC)))
        return localized(QT_TRANSLATE_NOOP("FeedUpdater", "Auf dem Datenträger ist kein Platz mehr frei."));
    return download_->errorString();
}

void FeedUpdater::stopDownload(const QString& reason, const QString& description)
{
    // The description is kept so that downloadFinished, reached through the abort, reports it
    // instead of the abort's error.
    downloadStopReason_ = description;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Update download stopped — ") + reason);
    if (QNetworkReply* reply = runningReply_)
        reply->abort();
}

void FeedUpdater::downloadFinished(const platform::UpdateFeedItem& item, bool installsAtTermination,
                                   QNetworkReply* reply)
{
    runningReply_ = nullptr;
    // The last buffered data is drained only when the transfer succeeded.
    if (reply->error() == QNetworkReply::NoError)
        downloadReceived(item, reply);
    // Checked before the reply's error, because the abort in stopDownload sets an error as well.
    if (downloadStopReason_) {
        discardDownload();
        return fail(*downloadStopReason_);
    }
    if (reply->error() != QNetworkReply::NoError) {
        discardDownload();
        return fail(localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das Update konnte nicht geladen werden: %1"))
                        .arg(failureText(*reply)));
    }
    // Closed before verification, which reopens the file read-only.
    download_->close();
    driver_.showDownloadDidStartExtractingUpdate();
    if (const std::optional<QString> problem = verifyDownload(item)) {
        discardDownload();
        return fail(*problem);
    }
    driver_.showExtractionReceivedProgress(1.0);
    // The archive stays on disk and download_ keeps its name for installPendingUpdate.
    if (installsAtTermination) {
        pendingInstall_ = item;
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Update downloaded and verified — installs when Vesk quits, version=")
                        + item.versionString);
        driver_.dismissUpdateInstallation();
        return endFlow();
    }
    driver_.showReadyToInstallAndRelaunch([this, item](platform::UserUpdateChoice choice) {
        if (choice == platform::UserUpdateChoice::install)
            return install(item);
        // Declined: the verified archive is removed.
        discardDownload();
        endFlow();
    });
}

// The description of the first check the archive fails, none when it passes them all.
std::optional<QString> FeedUpdater::verifyDownload(const platform::UpdateFeedItem& item)
{
    // Checks run cheapest first: size, then hash, then signature.
    if (static_cast<std::uint64_t>(download_->size()) != item.contentLength)
        return localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das geladene Update ist unvollständig."));
    if (sha256Hex(*download_) != expectedSha256_)
        return localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das geladene Update ist beschädigt."));
    if (!verifier_.verifiesFile(download_->fileName(), expectedSignature_)) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Update refused — the archive's signature does not match the "
                                                        "publisher's key"));
        return localized(QT_TRANSLATE_NOOP("FeedUpdater", "Die Signatur des Updates ist ungültig."));
    }
    return std::nullopt;
}

void FeedUpdater::install(const platform::UpdateFeedItem& item)
{
    driver_.showInstallingUpdate(false, {});
    // A second install request while unpacking only shows the progress again.
    if (unpacking_)
        return;
    // Without an unpack step, the installer is called straight away.
    if (!unpack_)
        return finishInstall(item, std::nullopt);
    // Off the main thread, so that the window goes on drawing while tar runs.
    auto result = std::make_shared<std::optional<QString>>();
    unpackCancelled_ = false;
    // The thread reads unpackCancelled_ through this; the function, item, path and result are
    // copied into the lambda.
    unpacking_ = QThread::create([unpack = unpack_, item, path = download_->fileName(), result, this] {
        *result = unpack(item, path, unpackCancelled_);
    });
    connect(unpacking_, &QThread::finished, this, [this, item, result] {
        // deleteLater defers deletion until the thread object's signal handling is done.
        unpacking_->deleteLater();
        unpacking_ = nullptr;
        // An empty result means the unpack succeeded.
        if (!*result) {
            finishInstall(item, std::nullopt);
            return;
        }
        logger_.log(VeskLogLevel::error, QStringLiteral("Update not installed — ") + **result);
        finishInstall(item, *result);
    });
    unpacking_->start();
}

void FeedUpdater::finishInstall(const platform::UpdateFeedItem& item, const std::optional<QString>& unpackProblem)
{
    // The installer runs only after an unpack with no problem, and must exist and return true.
    const bool installed = !unpackProblem && installer_ && installer_(item, download_->fileName());
    // The archive is removed whether or not the install worked.
    discardDownload();
    if (!installed)
        return fail(localized(QT_TRANSLATE_NOOP("FeedUpdater", "Das Update konnte nicht installiert werden.")));
    logger_.log(VeskLogLevel::info, QStringLiteral("Update installed — version=") + item.versionString);
    // Later checks compare against the installed version.
    runningVersion_ = item.versionString;
    endFlow();
}

bool FeedUpdater::installPendingUpdate()
{
    // Returns false, installing nothing, when no update waits or automatic downloads have since
    // been turned off.
    if (!pendingInstall_ || !automaticDownloads_)
        return false;
    // Cleared first, so the pending update is never taken twice.
    const platform::UpdateFeedItem item = *std::exchange(pendingInstall_, std::nullopt);
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Installing the downloaded update as Vesk quits — version=") + item.versionString);
    // Vesk ends once this returns: no window waits to be drawn.
    std::optional<QString> problem;
    if (unpack_) {
        // Unpacks on the calling thread, with a flag that stays false.
        const std::atomic<bool> notCancelled{false};
        problem = unpack_(item, download_->fileName(), notCancelled);
    }
    const bool installed = !problem && installer_ && installer_(item, download_->fileName());
    discardDownload();
    if (!installed) {
        logger_.log(VeskLogLevel::error, QStringLiteral("The downloaded update could not be installed")
                                             + (problem ? QStringLiteral(" — ") + *problem : QString()));
        return false;
    }
    runningVersion_ = item.versionString;
    return true;
}

void FeedUpdater::discardDownload()
{
    // Does nothing without a download, so repeated calls have no effect.
    if (!download_)
        return;
    download_->close();
    download_->remove();
    download_.reset();
}

void FeedUpdater::fail(const QString& description)
{
    // The flow stays busy until the message is acknowledged or a new check starts.
    awaitingAcknowledgement_ = true;
    driver_.showUpdaterError(description, [this] { acknowledged(); });
}

QString FeedUpdater::localized(const char* text) const
{
    // The localizer is asked on each call, so a changed language is picked up.
    return localizer_().translate("FeedUpdater", text);
}

void FeedUpdater::acknowledged()
{
    // An acknowledgement that arrives after checkForUpdates already ended the flow does nothing.
    if (!awaitingAcknowledgement_)
        return;
    awaitingAcknowledgement_ = false;
    endFlow();
}

void FeedUpdater::endFlow()
{
    // Checks are allowed again only if the updater has started.
    setCanCheck(started_);
}

void FeedUpdater::setCanCheck(bool canCheck)
{
    // The observer hears only real changes.
    if (canCheck_ == canCheck)
        return;
    canCheck_ = canCheck;
    if (canCheckObserver_)
        canCheckObserver_(canCheck_);
}

void FeedUpdater::scheduleAutomaticCheck()
{
    automaticCheck_.cancel();
    if (!started_ || !automaticChecks_)
        return;
    // Each run skips the check while busy or while an update waits, then schedules the next
    // interval.
    automaticCheck_ = scheduler_.asyncAfter(automaticCheckIntervalSeconds, [this] {
        if (canCheck_ && !pendingInstall_)
            beginCheck(false);
        scheduleAutomaticCheck();
    });
}

// Why a request failed, in the words of Qt's own error texts (which are not
// translated): a transfer timeout and a refused redirect both end as an
// abort, which Qt calls "Operation canceled".
QString FeedUpdater::failureText(const QNetworkReply& reply) const
{
    const QString refused = reply.property(refusedRedirectProperty).toString();
    if (!refused.isEmpty())
        return QStringLiteral("redirected to an address that is not allowed (%1)").arg(refused);
    // A timeout reads, for example, "no data within 30 s" for 30000 ms.
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("no data within %1 s").arg(transferTimeoutMs_ / 1000.0);
    return reply.errorString();
}

void FeedUpdater::abortRunningReply()
{
    if (QNetworkReply* reply = runningReply_) {
        // Cleared before the abort, so the reply's finished handler sees it is no longer current
        // and reports nothing.
        runningReply_ = nullptr;
        reply->abort();
    }
}

} // namespace vesk
