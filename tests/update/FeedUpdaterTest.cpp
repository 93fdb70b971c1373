// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/FeedUpdater.h"

#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "SmallTmpfs.h"
#include "core/ManualScheduler.h"
#include "update/RecordingUpdateDriver.h"
#include "update/SignedRelease.h"
#include "update/UpdateAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using vesk::platform::UserUpdateChoice;

namespace vesk {
namespace {

// 200,000 bytes: the archive the feed is signed for, what the server serves, and what the install
// callback expects to find on disk.
const QByteArray archive(200'000, 'v');

class FeedUpdaterTest : public ::testing::Test {
protected:
    // The feed of a release signed with the test's key; `extra` replaces keys, a null value removes one.
    QByteArray feed(const QString& version, QJsonObject extra = {}) const
    {
        // Applied after the fixed keys, so `extra` can override anything signedFeed set (sha256,
        // signature, length, url). A default QJsonValue is null, so {"signature", QJsonValue()}
        // removes the signature.
        QJsonObject object = test::signedFeed(key, version, archive, server.url(QStringLiteral("/vesk.tar.gz")));
        object.insert("displayVersion", version + QStringLiteral(" Beta"));
        object.insert("releaseNotes", "<ul><li>Schneller</li></ul>");
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().isNull())
                object.remove(it.key());
            else
                object.insert(it.key(), it.value());
        }
        return QJsonDocument(object).toJson();
    }

    FeedUpdater& start(std::optional<QUrl> feedURL = std::nullopt)
    {
        // The given address wins over the server's /feed.json; the running version is 1.0.0
        // throughout.
        FeedUpdater::Configuration configuration{feedURL ? feedURL : server.url(QStringLiteral("/feed.json")),
                                                 QStringLiteral("1.0.0"), downloadFolder(), key.publicKey()};
        configuration.transferTimeoutSeconds = transferTimeoutSeconds;
        configuration.installCheck = installCheck;
        // The install callback records the version and path, and succeeds only if the file holds
        // exactly `archive`. The localizer callback builds a Localizer from `language` on each
        // call, so a test can change the language after start().
        updater = std::make_unique<FeedUpdater>(
            std::move(configuration), driver, scheduler,
            [this](const platform::UpdateFeedItem& item, const QString& archivePath) {
                installed = item.versionString;
                installedFrom = archivePath;
                return readAll(archivePath) == archive;
            },
            [this] { return Localizer(language); });
        // Records each reported change in order, so a test can check the sequence of availability
        // changes.
        updater->observeCanCheckForUpdates([this](bool canCheck) { canCheckValues.push_back(canCheck); });
        // A value here would be the reason the updater didn't start.
        EXPECT_EQ(updater->startUpdater(), std::nullopt);
        return *updater;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString downloadFolder() const { return downloadsOnDisk.isEmpty() ? downloads.path() : downloadsOnDisk; }
    // Hidden files are listed too, so no partial download can hide behind a leading dot.
    QStringList downloadedFiles() const { return QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden); }

    // A check that finds the feed, and the install chosen: until the error or the ready state.
    void checkAndDownload(const QByteArray& feedBody, test::LocalHttpServer::Response archiveResponse)
    {
        // Responses are served in the order of requests: first the feed, then the archive.
        server.enqueue({200, feedBody});
        server.enqueue(std::move(archiveResponse));
        // Cleared so the waits below can't be met by calls of an earlier round.
        driver.calls.clear();
        // Reused across rounds when a test runs several cases; each round goes through the same
        // updater.
        if (!updater)
            start();
        updater->checkForUpdates();
        ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
        driver.foundReply(UserUpdateChoice::install);
        // Returns at the error or at ready without failing on either, so the caller checks which
        // one came.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return driver.calls.contains(QStringLiteral("error")) || driver.calls.contains("ready"); }, 5000));
    }

    bool waitForCall(const QString& call)
    {
        // qWaitFor keeps processing events, so network replies and the updater's callbacks go on
        // while it waits.
        return QTest::qWaitFor([&] { return driver.calls.contains(call); }, 5000);
    }

    test::SigningKey key;
    QTemporaryDir downloads;
    // Not empty: the downloads go to this folder instead.
    QString downloadsOnDisk;
    test::LocalHttpServer server;
    test::RecordingUpdateDriver driver;
    ManualScheduler scheduler;
    std::unique_ptr<FeedUpdater> updater;
    std::vector<bool> canCheckValues;
    QString installed;
    QString installedFrom;
    // The interface's language, read by the updater at each error.
    QLocale language{QLocale::German};
    // A test may lower it before calling start(); it is copied into the configuration there.
    double transferTimeoutSeconds = FeedUpdater::defaultTransferTimeoutSeconds;
    // Empty unless a test sets it before start(). A returned text stops the flow before the
    // download.
    std::function<std::optional<QString>()> installCheck;
};

TEST_F(FeedUpdaterTest, WalksFromCheckThroughDownloadToInstall)
{
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    server.enqueue({200, archive});
    // Checks are blocked as soon as a check starts.
    start().checkForUpdates();
    EXPECT_FALSE(updater->canCheckForUpdates());
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
    EXPECT_EQ(driver.foundItem->displayVersionString, QStringLiteral("1.2.0 Beta"));
    // The feed's length comes through as the item's content length.
    EXPECT_EQ(driver.foundItem->contentLength, static_cast<std::uint64_t>(archive.size()));
    EXPECT_EQ(driver.foundItem->itemDescription, QStringLiteral("<ul><li>Schneller</li></ul>"));

    driver.foundReply(UserUpdateChoice::install);
    ASSERT_TRUE(waitForCall(QStringLiteral("ready")));
    EXPECT_EQ(driver.receivedBytes, static_cast<std::uint64_t>(archive.size()));
    // The archive is fetched from the address named in the feed.
    EXPECT_EQ(server.requests().at(1).path, QByteArray("/vesk.tar.gz"));
    // Still blocked while the ready archive waits for the user's reply.
    EXPECT_FALSE(updater->canCheckForUpdates());

    // Saved under a fixed name, whatever the archive's name in its address.
    EXPECT_EQ(downloadedFiles(), QStringList{"Vesk-update.tar.gz"}) << "downloaded into the cache folder";
    driver.installReply(UserUpdateChoice::install);
    EXPECT_EQ(installed, QStringLiteral("1.2.0"));
    EXPECT_EQ(QFileInfo(installedFrom).absolutePath(), downloads.path());
    // The callback read the file before it was removed, as `installed` above shows.
    EXPECT_TRUE(downloadedFiles().isEmpty()) << "the installed archive is removed";
    EXPECT_EQ(driver.calls,
              (QStringList{"check", "found 1.2.0", "download", QStringLiteral("expected %1").arg(archive.size()),
                           "data", "extracting", "ready", "installing"}));
    // Blocked and allowed again twice in alternation, ending allowed once installing has begun.
    EXPECT_EQ(canCheckValues, (std::vector<bool>{false, true, false, true}));
}

TEST_F(FeedUpdaterTest, ReportsNoUpdateForTheSameOrAnOlderVersion)
{
    // Each round calls start() again, replacing the updater. Both an equal version, written as
    // 1.0.0 or as 1.0, and an older one count as no update.
    for (const QString& version : {QStringLiteral("1.0.0"), QStringLiteral("1.0"), QStringLiteral("0.9.9")}) {
        driver.calls.clear();
        server.enqueue({200, feed(version)});
        start().checkForUpdates();
        ASSERT_TRUE(waitForCall(QStringLiteral("not found"))) << version.toStdString();
        EXPECT_FALSE(updater->canCheckForUpdates());
        // Checks stay blocked until the user acknowledges the answer.
        driver.acknowledgement();
        EXPECT_TRUE(updater->canCheckForUpdates());
    }
}

TEST_F(FeedUpdaterTest, AnUnreachableOrBrokenFeedIsAnError)
{
    // An HTTP 404 counts as unreachable.
    server.enqueueStatus(404);
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_TRUE(driver.lastError.startsWith(QStringLiteral("Der Update-Feed ist nicht erreichbar")));
    driver.acknowledgement();

    driver.calls.clear();
    // Valid JSON without the needed keys counts as invalid.
    server.enqueue({200, "{\"version\": \"2.0\"}"});
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
}

TEST_F(FeedUpdaterTest, AFeedLongerThanTheCapIsCutOffAndIsNoFeed)
{
    start();
    for (const bool announcesLength : {false, true}) {
        SCOPED_TRACE(announcesLength ? "length announced" : "length not announced");
        // Thirty-two times the feed cap is streamed, once without and once with a declared length;
        // neither must be read in full.
        server.enqueue(test::LocalHttpServer::streamed(32 * FeedUpdater::maximumFeedBytes, announcesLength));
        // The server's count of streams ended early by the client; only its increase is checked.
        const int cutOff = server.streamsCutOff();
        driver.calls.clear();
        updater->checkForUpdates();
        ASSERT_TRUE(waitForCall(QStringLiteral("error")));
        EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.streamsCutOff() > cutOff; }, 5000))
            << "the updater read the whole answer";
        driver.acknowledgement();
    }
}

TEST_F(FeedUpdaterTest, DescribesItsErrorsInTheInterfacesLanguageOfTheMoment)
{
    language = QLocale(QLocale::English);
    server.enqueueStatus(404);
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_TRUE(driver.lastError.startsWith(QStringLiteral("The update feed can't be reached: ")))
        << driver.lastError.toStdString();
    driver.acknowledgement();

    // The language changed while Vesk ran: the next error follows it.
    language = QLocale(QLocale::Italian);
    driver.calls.clear();
    server.enqueue({200, "{\"version\": \"2.0\"}"});
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Il feed degli aggiornamenti non è valido."));
    driver.acknowledgement();

    language = QLocale(QLocale::French);
    driver.calls.clear();
    server.enqueue({200, feed(QStringLiteral("1.0.0"))});
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("not found")));
    // A check that finds nothing also leaves a message in the current language.
    EXPECT_EQ(driver.lastError, QStringLiteral("La version 1.0.0 est la plus récente."));
}

TEST_F(FeedUpdaterTest, NoServerListeningIsAnError)
{
    QUrl closed;
    {
        // The server is destroyed at the end of this block, so nothing listens at the saved
        // address.
        test::LocalHttpServer gone;
        closed = gone.url(QStringLiteral("/feed.json"));
    }
    start(closed).checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
}

TEST_F(FeedUpdaterTest, AnArchiveThatFailsItsChecksumOrSignatureIsNeverOfferedForInstall)
{
    const test::SigningKey stranger;
    // Differs from the archive in byte 1000 only.
    QByteArray tampered = archive;
    tampered[1000] = 'x';
    // A valid signature by the right key, but over the tampered bytes.
    const QString otherSignature = QString::fromLatin1(key.sign(tampered).toBase64());
    struct Case {
        const char* name;
        QJsonObject feedChanges;
        QByteArray served;
        const char* error;
    };
    // In the last case the checksum matches the served bytes, so only the signature, made over the
    // original archive, can refuse them.
    const Case cases[] = {
        {"wrong checksum", {{"sha256", QString(64, QLatin1Char('0'))}}, archive, "Das geladene Update ist beschädigt."},
        {"signed by another key",
         {{"signature", QString::fromLatin1(stranger.sign(archive).toBase64())}},
         archive,
         "Die Signatur des Updates ist ungültig."},
        {"signature of other bytes",
         {{"signature", otherSignature}},
         archive,
         "Die Signatur des Updates ist ungültig."},
        {"archive swapped with its checksum",
         {{"sha256", QString::fromLatin1(QCryptographicHash::hash(tampered, QCryptographicHash::Sha256).toHex())}},
         tampered,
         "Die Signatur des Updates ist ungültig."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on the same updater; checkAndDownload clears the calls before the round.
        checkAndDownload(feed(QStringLiteral("1.2.0"), c.feedChanges), {200, c.served});
        ASSERT_TRUE(driver.calls.contains(QStringLiteral("error")));
        EXPECT_EQ(driver.lastError, QString::fromUtf8(c.error));
        EXPECT_FALSE(driver.calls.contains(QStringLiteral("ready")));
        EXPECT_TRUE(downloadedFiles().isEmpty()) << "the refused archive is removed";
        driver.acknowledgement();
    }
    // The install callback never ran in any case.
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(FeedUpdaterTest, AFeedWithoutChecksumOrSignatureIsInvalidAndNothingIsDownloaded)
{
    start();
    // A missing signature or checksum, a signature that isn't base64, a 63-byte signature, and a
    // checksum that isn't 64 hex digits.
    const QJsonObject changes[] = {
        {{"signature", QJsonValue()}},
        {{"sha256", QJsonValue()}},
        {{"signature", "not base64!"}},
        {{"signature", QString::fromLatin1(QByteArray(63, 'a').toBase64())}},
        {{"sha256", "abc"}},
    };
    for (const QJsonObject& change : changes) {
        SCOPED_TRACE(QJsonDocument(change).toJson(QJsonDocument::Compact).toStdString());
        server.enqueue({200, feed(QStringLiteral("1.2.0"), change)});
        driver.calls.clear();
        updater->checkForUpdates();
        ASSERT_TRUE(waitForCall(QStringLiteral("error")));
        EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
        driver.acknowledgement();
    }
    // Only the feed was fetched each time.
    EXPECT_EQ(server.requests().size(), std::size(changes)) << "no archive was asked for";
}

TEST_F(FeedUpdaterTest, TheKeyBuiltIntoVeskIsAKeyAndNotTheTestsOwn)
{
    const QByteArray builtIn = UpdateSignatureVerifier::builtInPublicKey();
    // The built-in key has the expected length for a public key.
    EXPECT_EQ(builtIn.size(), UpdateSignatureVerifier::publicKeyBytes);
    QTemporaryDir folder;
    QFile file(folder.filePath("archive"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    EXPECT_TRUE(UpdateSignatureVerifier(key.publicKey()).verifiesFile(file.fileName(), key.sign(archive)));
    // The built-in key must not accept what the test's key signed, and an empty key accepts
    // nothing.
    EXPECT_FALSE(UpdateSignatureVerifier(builtIn).verifiesFile(file.fileName(), key.sign(archive)));
    EXPECT_FALSE(UpdateSignatureVerifier(QByteArray()).verifiesFile(file.fileName(), key.sign(archive)));
}

TEST_F(FeedUpdaterTest, DismissingTheFoundUpdateEndsTheFlowWithoutDownloading)
{
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
    driver.foundReply(UserUpdateChoice::dismiss);
    // Dismissing allows checks again at once, without an acknowledgement.
    EXPECT_TRUE(updater->canCheckForUpdates());
    // 50 ms give a stray archive request time to show up before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FeedUpdaterTest, ChecksInTheBackgroundOnceADayWhileAutomaticChecksAreOn)
{
    server.enqueue({200, feed(QStringLiteral("1.0.0"))});
    server.enqueue({200, feed(QStringLiteral("1.3.0"))});
    start();
    // Automatic checks start off, so a whole interval passes without a request.
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    EXPECT_TRUE(server.requests().empty());

    updater->setAutomaticallyChecksForUpdates(true);
    // The interval counts from the moment automatic checks are turned on: one second short of it,
    // nothing is asked yet.
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds - 1);
    EXPECT_TRUE(server.requests().empty());
    scheduler.advance(1);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->canCheckForUpdates(); }, 5000));
    // The first feed offers 1.0.0, the version running, and a background check that finds nothing
    // tells the driver nothing.
    EXPECT_TRUE(driver.calls.isEmpty()) << "a background check that finds nothing stays silent";

    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    // A newer version found in the background is shown to the user.
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.3.0")));
}

TEST_F(FeedUpdaterTest, AnUpdateDownloadedInTheBackgroundWaitsSilentlyForTheQuitToInstallIt)
{
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    server.enqueue({200, archive});
    start();
    // Automatic downloads are turned on before automatic checks.
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->setAutomaticallyChecksForUpdates(true);
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    ASSERT_TRUE(waitForCall(QStringLiteral("dismissed")));
    // A background download ends dismissed, without found or ready.
    EXPECT_EQ(driver.calls, (QStringList{"download", QStringLiteral("expected %1").arg(archive.size()), "data",
                                         "extracting", "dismissed"}))
        << "verified, and nothing asks the user";
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_TRUE(updater->canCheckForUpdates());

    // Waiting for the quit, it is not fetched again: a check of the user's offers it ready to install.
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    driver.calls.clear();
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
    driver.foundReply(UserUpdateChoice::dismiss);
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 3u);

    EXPECT_TRUE(updater->installPendingUpdate());
    EXPECT_EQ(installed, QStringLiteral("1.2.0"));
    EXPECT_TRUE(downloadedFiles().isEmpty());
    // A second call finds nothing left to install.
    EXPECT_FALSE(updater->installPendingUpdate()) << "installed once";
}

TEST_F(FeedUpdaterTest, AWaitingUpdateIsNotInstalledOnceAutomaticDownloadsAreOff)
{
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    server.enqueue({200, archive});
    start();
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->setAutomaticallyChecksForUpdates(true);
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    ASSERT_TRUE(waitForCall(QStringLiteral("dismissed")));
    // Turning automatic downloads off drops the waiting update, so nothing is installed.
    updater->setAutomaticallyDownloadsUpdates(false);
    EXPECT_FALSE(updater->installPendingUpdate());
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(FeedUpdaterTest, ComparesVersionsPartByPart)
{
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    // Parts compare as numbers, so 1.10 is newer than 1.9 and 2 is older than 10. A label after
    // "-" makes a pre-release older than the release, and labels compare by their own numbers, so
    // rc10 is newer than rc9. Numbers past 64 bits, such as 2^64 + 1 against 2^64, still compare
    // correctly. A leading zero, a non-numeric part, an empty string or an empty label makes the
    // offered version not newer, and so does a running version that can't be read.
    for (const Case& c :
         {Case{"1.10", "1.9", true}, Case{"1.0.1", "1.0", true}, Case{"1.0", "1.0.0", false}, Case{"2", "10", false},
          Case{"1.2.0", "1.2.0", false}, Case{"1.1.9", "1.2", false}, Case{"2.0-rc1", "2.0", false},
          Case{"2.0", "2.0-rc1", true}, Case{"2.0-rc2", "2.0-rc1", true}, Case{"2.0-rc10", "2.0-rc9", true},
          Case{"2.0-rc1", "2.0-rc", true},
          // A numeric label is older than a text one, whatever its characters' codes.
          Case{"2.0-beta", "2.0-1", true}, Case{"2.0-1", "2.0-beta", false}, Case{"2.0-Beta", "2.0-9", true},
          Case{"2.0-rc.1", "2.0-rc.beta", false}, Case{"2.0.0-rc1", "2.0-rc1", false}, Case{"2.0-rc1", "1.9", true},
          Case{"18446744073709551617", "18446744073709551616", true}, Case{"99999999999999999999", "1", true},
          Case{"1.01", "1.1", false}, Case{"1.2.x", "1.0", false}, Case{"", "1.0", false}, Case{"2.0-", "1.0", false},
          Case{"2.0", "nonsense", false}})
        EXPECT_EQ(FeedUpdater::isNewerVersion(c.offered, c.running), c.newer) << c.offered << " vs " << c.running;
}

TEST_F(FeedUpdaterTest, AFeedWhoseLengthIsNoWholeNumberInRangeIsInvalid)
{
    start();
    // Negative, zero, fractional, 1e30, 2^64, a string, and one byte over the archive cap all make
    // the feed invalid.
    for (const QJsonValue& length :
         {QJsonValue(-1), QJsonValue(0), QJsonValue(1.5), QJsonValue(1e30), QJsonValue(18446744073709551616.0),
          QJsonValue("200000"), QJsonValue(double(FeedUpdater::maximumArchiveBytes) + 1)}) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{length}).toJson(QJsonDocument::Compact).toStdString());
        server.enqueue({200, feed(QStringLiteral("1.2.0"), {{"length", length}})});
        driver.calls.clear();
        updater->checkForUpdates();
        ASSERT_TRUE(waitForCall(QStringLiteral("error")));
        EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
        driver.acknowledgement();
    }
    // Seven feed requests and no archive request.
    EXPECT_EQ(server.requests().size(), 7u) << "no archive was asked for";
}

TEST_F(FeedUpdaterTest, OnlyHttpsOrThisMachineIsAskedForFeedOrArchive)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c :
         {Case{"https://updates.vesk.app/feed.json", true}, Case{"http://127.0.0.1:8/feed.json", true},
          Case{"http://127.8.9.10/feed.json", true}, Case{"http://[::1]:8/feed.json", true},
          Case{"http://LOCALHOST/feed.json", true}, Case{"http://updates.vesk.app/feed.json", false},
          Case{"http://128.0.0.1/feed.json", false}, Case{"http://127.0.0.1.example.org/f", false},
          Case{"ftp://127.0.0.1/feed.json", false}, Case{"file:///tmp/feed.json", false}, Case{"/feed.json", false}})
        EXPECT_EQ(isAllowedUpdateAddress(QUrl(c.url)), c.allowed) << c.url;

    // An updater whose feed address is plain http elsewhere refuses to start and never allows a
    // check.
    FeedUpdater remote(FeedUpdater::Configuration{QUrl("http://updates.vesk.app/feed.json"), "1.0", downloads.path(),
                                                  key.publicKey()},
                       driver, scheduler, {});
    EXPECT_TRUE(remote.startUpdater().has_value());
    EXPECT_FALSE(remote.canCheckForUpdates());

    // An archive on a plain-http host elsewhere is not fetched.
    server.enqueue({200, feed(QStringLiteral("1.2.0"), {{"url", "http://updates.vesk.app/Vesk-1.2.0.tar.gz"}})});
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
    EXPECT_FALSE(driver.calls.contains(QStringLiteral("found 1.2.0")));
}

TEST_F(FeedUpdaterTest, AnArchiveOfAnotherSizeIsRefusedAndALongerOneCutOff)
{
    struct Case {
        const char* name;
        test::LocalHttpServer::Response response;
        const char* error;
    };
    // One byte short of the announced length is incomplete. Sixty-four times the archive streamed,
    // with or without a declared length, is too big, and the download is cut off rather than read
    // in full.
    const Case cases[] = {
        {"shorter", {200, archive.left(archive.size() - 1)}, "Das geladene Update ist unvollständig."},
        {"longer, announced", test::LocalHttpServer::streamed(64 * archive.size(), true),
         "Das geladene Update ist größer als angekündigt."},
        {"longer, not announced", test::LocalHttpServer::streamed(64 * archive.size(), false),
         "Das geladene Update ist größer als angekündigt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int cutOff = server.streamsCutOff();
        checkAndDownload(feed(QStringLiteral("1.2.0")), c.response);
        ASSERT_TRUE(driver.calls.contains(QStringLiteral("error")));
        EXPECT_EQ(driver.lastError, QString::fromUtf8(c.error));
        EXPECT_FALSE(driver.calls.contains(QStringLiteral("ready")));
        EXPECT_TRUE(downloadedFiles().isEmpty()) << "the refused download is removed";
        // Only streamed answers can be cut off; the shorter one is sent whole.
        if (c.response.kind == test::LocalHttpServer::Response::Kind::stream) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.streamsCutOff() > cutOff; }, 5000))
                << "the updater read the whole answer";
        }
        driver.acknowledgement();
    }
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(FeedUpdaterTest, TheFeedAddressHasAnEnvironmentOverride)
{
    // Saved and put back at the end, so the variable is restored for the rest of the test program.
    const QByteArray saved = qgetenv(FeedUpdater::feedURLVariable);
    qunsetenv(FeedUpdater::feedURLVariable);
    // Without the variable the built-in https address is used.
    EXPECT_EQ(FeedUpdater::configuredFeedURL(), QUrl(QStringLiteral("https://updates.vesk.app/feed.json")));
    qputenv(FeedUpdater::feedURLVariable, "http://127.0.0.1:8/feed.json");
    // With the variable set, its value becomes the feed address.
    EXPECT_EQ(FeedUpdater::configuredFeedURL(), QUrl(QStringLiteral("http://127.0.0.1:8/feed.json")));
    qputenv(FeedUpdater::feedURLVariable, saved);
}

TEST_F(FeedUpdaterTest, DoesNotStartWithoutAFeedAddress)
{
    FeedUpdater noFeed(FeedUpdater::Configuration{std::nullopt, QStringLiteral("1.0"), downloads.path(),
                                                  key.publicKey()},
                       driver, scheduler, {});
    // Without an address, startUpdater returns a reason, checks stay blocked, and asking for one
    // tells the driver nothing.
    EXPECT_TRUE(noFeed.startUpdater().has_value());
    EXPECT_FALSE(noFeed.canCheckForUpdates());
    noFeed.checkForUpdates();
    EXPECT_TRUE(driver.calls.isEmpty());
}

TEST_F(FeedUpdaterTest, AnUpdateThatDidNotStartIsReportedOnceTheUpdaterHasStarted)
{
    for (const bool feedAvailable : {true, false}) {
        SCOPED_TRACE(feedAvailable ? "with a feed" : "without a feed");
        driver.calls.clear();
        FeedUpdater::Configuration configuration{feedAvailable ? std::optional<QUrl>(server.url("/feed.json"))
                                                               : std::nullopt,
                                                 QStringLiteral("1.0.0"), downloadFolder(), key.publicKey()};
        configuration.versionThatDidNotStart = QStringLiteral("2.0.0");
        FeedUpdater told(std::move(configuration), driver, scheduler, {}, [this] { return Localizer(language); });
        // The updater starts with a feed and fails without one, but the report comes either way.
        EXPECT_EQ(told.startUpdater().has_value(), !feedAvailable);
        EXPECT_TRUE(driver.calls.isEmpty()) << "not before the main queue runs";
        // The report waits for the scheduler's queue, not for the constructor or startUpdater.
        scheduler.runPending();
        EXPECT_EQ(driver.calls, QStringList{"error"});
        EXPECT_EQ(driver.lastError,
                  QStringLiteral("Das Update auf Version 2.0.0 ließ sich nicht starten. VESK läuft weiter mit "
                                 "Version 1.0.0."));
        driver.acknowledgement();
        // Checks are allowed afterwards only where a feed exists.
        EXPECT_EQ(told.canCheckForUpdates(), feedAvailable);
        scheduler.runPending();
        // A second run of the queue doesn't report it again.
        EXPECT_EQ(driver.calls, QStringList{"error"}) << "told once";
    }
    // Set before the updater is built; the message follows the language at the time of the report.
    language = QLocale(QLocale::English);
    driver.calls.clear();
    FeedUpdater::Configuration configuration{server.url("/feed.json"), QStringLiteral("1.0.0"), downloads.path(),
                                             key.publicKey()};
    configuration.versionThatDidNotStart = QStringLiteral("2.0.0");
    FeedUpdater told(std::move(configuration), driver, scheduler, {}, [this] { return Localizer(language); });
    told.startUpdater();
    scheduler.runPending();
    EXPECT_EQ(driver.lastError, QStringLiteral("The update to version 2.0.0 didn't start. VESK keeps running version "
                                               "1.0.0."));
}

TEST_F(FeedUpdaterTest, AFeedIsCountedAsItIsReadSoThatALongAnswerIsCutOffEarly)
{
    // A fast server, and a main thread busy for a moment (drawing, say) just
    // as the answer streams in: the updater must not take it all meanwhile.
    test::FlatOutStreamServer fast(1024 * FeedUpdater::maximumFeedBytes);
    start(fast.url(QStringLiteral("/feed.json"))).checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fast.bytesSent() > 0; }, 5000));
    // Sleeping without processing events lets the answer pile up in the socket while the updater
    // is kept from reading.
    QThread::msleep(500);
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist ungültig."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fast.cutOff(); }, 5000));
    // The cap, the reply's small buffer and what the system's sockets hold.
    EXPECT_LT(fast.bytesSent(), 32 * FeedUpdater::maximumFeedBytes)
        << "the updater took " << fast.bytesSent() << " bytes before it stopped";
}

TEST_F(FeedUpdaterTest, AServerThatNeverAnswersIsGivenUpAndChecksCanStartAgain)
{
    // Set before start(), which copies it into the configuration.
    transferTimeoutSeconds = 0.3;
    // A check of the user's.
    server.enqueue({200, {}, test::LocalHttpServer::Response::Kind::hold});
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    // The timeout's text names the 0.3 s given here.
    EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist nicht erreichbar: no data within 0.3 s"));
    driver.acknowledgement();
    EXPECT_TRUE(updater->canCheckForUpdates());

    // A check in the background.
    server.enqueue({200, {}, test::LocalHttpServer::Response::Kind::hold});
    driver.calls.clear();
    updater->setAutomaticallyChecksForUpdates(true);
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds);
    ASSERT_TRUE(server.waitForRequests(2));
    // Checks are blocked while the background check waits.
    EXPECT_FALSE(updater->canCheckForUpdates());
    EXPECT_TRUE(QTest::qWaitFor([&] { return updater->canCheckForUpdates(); }, 5000))
        << "the menu command and \"Jetzt suchen\" come back";
    // A background check that times out stays silent too, but still allows checks again.
    EXPECT_TRUE(driver.calls.isEmpty());
    // Turned off so the download round below runs without a background check alongside it.
    updater->setAutomaticallyChecksForUpdates(false);

    // A download.
    checkAndDownload(feed(QStringLiteral("1.2.0")), {200, {}, test::LocalHttpServer::Response::Kind::hold});
    EXPECT_TRUE(driver.calls.contains(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Das Update konnte nicht geladen werden: no data within 0.3 s"));
    // The empty download is removed after the timeout.
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(FeedUpdaterTest, AnArchiveAnEarlierRunLeftIsRemovedAtTheStart)
{
    QFile leftOver(QDir(downloads.path()).filePath("Vesk-update.tar.gz"));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    // A file under the download name is removed at start; other files in the folder stay.
    leftOver.write(QByteArray(300'000, 'x'));
    leftOver.close();
    QFile other(QDir(downloads.path()).filePath("keep.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    start();
    EXPECT_EQ(downloadedFiles(), QStringList{"keep.txt"});
}

// The updater's requests go through a proxy (the test's second server), so
// that a request for any other host, had the updater made one, is seen there.
class FeedUpdaterRedirectTest : public FeedUpdaterTest {
protected:
    void SetUp() override
    {
        // Every request of the application now goes to the second server as a proxy; TearDown
        // restores the proxy saved here.
        saved = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.url().port()));
    }
    void TearDown() override { QNetworkProxy::setApplicationProxy(saved); }

    // Every address asked for, whether directly or through the proxy.
    QStringList asked() const
    {
        QStringList paths;
        // Through an HTTP proxy the request line carries the absolute address, so a foreign host
        // shows up in these paths.
        for (const test::LocalHttpServer* s : {&server, &proxy}) {
            for (const auto& request : s->requests())
                paths << QString::fromLatin1(request.path);
        }
        return paths;
    }

    test::LocalHttpServer proxy;
    QNetworkProxy saved;
};

TEST_F(FeedUpdaterRedirectTest, ARedirectToPlainHttpElsewhereIsRefusedAndOneToThisMachineFollowed)
{
    // Whether the updater reaches this machine directly or through the
    // proxy, both servers answer alike.
    for (test::LocalHttpServer* s : {&server, &proxy}) {
        // Two rounds, one with the redirect's default code and one with 301; both must be refused.
        s->enqueue(test::LocalHttpServer::redirect("http://updates.vesk.invalid/feed.json"));
        s->enqueue(test::LocalHttpServer::redirect("http://updates.vesk.invalid/feed.json", 301));
    }
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_EQ(driver.lastError, QStringLiteral("Der Update-Feed ist nicht erreichbar: redirected to an address that "
                                               "is not allowed (http://updates.vesk.invalid/feed.json)"));
    driver.acknowledgement();
    driver.calls.clear();
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    driver.acknowledgement();
    // 100 ms give a request to the foreign host time to arrive before the paths are read.
    QTest::qWait(100);
    EXPECT_FALSE(asked().join(' ').contains("updates.vesk.invalid")) << asked().join(' ').toStdString();

    // On this machine, absolute or relative, it is followed.
    const QByteArray local = server.url(QStringLiteral("/moved.json")).toEncoded();
    for (test::LocalHttpServer* s : {&server, &proxy}) {
        s->enqueue(test::LocalHttpServer::redirect(local));
        s->enqueue({200, feed(QStringLiteral("1.2.0"))});
    }
    driver.calls.clear();
    updater->checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
    driver.foundReply(UserUpdateChoice::dismiss);
    EXPECT_TRUE(asked().join(' ').contains("/moved.json"));
}

TEST_F(FeedUpdaterRedirectTest, AnArchiveRedirectedToPlainHttpElsewhereIsNotFetched)
{
    for (test::LocalHttpServer* s : {&server, &proxy}) {
        s->enqueue({200, feed(QStringLiteral("1.2.0"))});
        // The feed is served as usual, and only the archive's request is redirected elsewhere,
        // with 307.
        s->enqueue(test::LocalHttpServer::redirect("http://downloads.vesk.invalid/vesk.tar.gz", 307));
    }
    start().checkForUpdates();
    ASSERT_TRUE(waitForCall(QStringLiteral("found 1.2.0")));
    driver.foundReply(UserUpdateChoice::install);
    ASSERT_TRUE(waitForCall(QStringLiteral("error")));
    EXPECT_TRUE(driver.lastError.startsWith(QStringLiteral("Das Update konnte nicht geladen werden")));
    EXPECT_FALSE(driver.calls.contains(QStringLiteral("ready")));
    EXPECT_TRUE(downloadedFiles().isEmpty());
    QTest::qWait(100);
    EXPECT_FALSE(asked().join(' ').contains("downloads.vesk.invalid")) << asked().join(' ').toStdString();
    EXPECT_TRUE(installed.isEmpty());
}

TEST_F(FeedUpdaterTest, AnInstallThatCannotHappenIsFoundBeforeTheDownload)
{
    int asked = 0;
    // Counts the calls and always reports the program's folder as not writable.
    installCheck = [&asked]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("/opt/vesk/versions (Permission denied)");
    };
    checkAndDownload(feed(QStringLiteral("1.2.0")), {200, archive});
    // Asked exactly once, after the user chose to install.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(driver.lastError, QStringLiteral("In den Ordner von VESK kann nicht geschrieben werden: "
                                               "/opt/vesk/versions (Permission denied)"));
    EXPECT_FALSE(driver.calls.contains(QStringLiteral("download")));
    QTest::qWait(50);
    // Only the feed was fetched: the archive's request never went out.
    EXPECT_EQ(server.requests().size(), 1u) << "the archive was not asked for";
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

// Whether the disk is full at the first write or fills up during the
// download, the panel says so.
TEST_F(FeedUpdaterTest, AFullDiskIsCalledOne)
{
    const struct {
        const char* name;
        qint64 freeBytes; // on a small file system; -1: every write finds the disk full (/dev/full)
    } cases[] = {{"full from the first write", -1}, {"filling up during the download", 60'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test::SmallTmpfs> disk;
        // The small file system must be in place, and the folder set, before start() reads
        // downloadFolder().
        if (c.freeBytes >= 0) {
            disk.emplace(256 * 1024);
            if (!disk->isMounted())
                GTEST_SKIP() << "a small file system is needed to fill up: " << disk->error().toStdString();
            ASSERT_TRUE(QDir().mkpath(disk->filePath("cache")));
            downloadsOnDisk = disk->filePath("cache");
            ASSERT_TRUE(disk->fill(c.freeBytes));
        }
        start();
        // Where the download goes, every write finds the disk full.
        if (c.freeBytes < 0) {
            ASSERT_TRUE(
                QFile::link(QStringLiteral("/dev/full"), QDir(downloads.path()).filePath("Vesk-update.tar.gz")));
        }
        checkAndDownload(feed(QStringLiteral("1.2.0")), {200, archive});
        EXPECT_EQ(driver.lastError,
                  QStringLiteral(
                      "Das Update konnte nicht geladen werden: Auf dem Datenträger ist kein Platz mehr frei."));
        EXPECT_FALSE(driver.calls.contains(QStringLiteral("ready")));
        EXPECT_TRUE(downloadedFiles().isEmpty());
        // Removing the refused download removed the link, not the device it pointed to.
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
        // Released before the optional file system goes out of scope, so the next case starts a
        // fresh updater.
        updater.reset();
    }
}

} // namespace
} // namespace vesk
