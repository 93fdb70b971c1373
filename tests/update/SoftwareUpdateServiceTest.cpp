// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateService.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "core/ManualScheduler.h"
#include "update/FeedUpdater.h"
#include "update/SignedRelease.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk {
namespace {

using Phase = SoftwareUpdateViewModel::Phase;

// 300 000 bytes shared by every test. Its size is what downloadedBytes must reach once the
// download is ready.
const QByteArray archive(300'000, 'a');

// The service over a real feed updater that reads a local server.
class SoftwareUpdateServiceTest : public ::testing::Test {
protected:
    // The service builds its updater through the factory, handing it the driver. Each FeedUpdater
    // runs as version "1.0", downloads into the temporary folder and trusts only the test's key.
    // Its install callback records the installed version and reports success. A `feed` of nullopt
    // means the updater is given no feed at all.
    std::unique_ptr<SoftwareUpdateService> makeService(std::optional<QUrl> feed, const char* notUpdatedHere = nullptr,
                                                       const QString& unavailableReason = {})
    {
        return std::make_unique<SoftwareUpdateService>(
            [this, feed, unavailableReason](platform::UpdateUserDriver& driver) {
                // Fields in order: feed address, running version, download folder, public key, and
                // the reason updates are unavailable (empty when they are available).
                return std::make_unique<FeedUpdater>(FeedUpdater::Configuration{feed, QStringLiteral("1.0"),
                                                                                downloads.path(), key.publicKey(),
                                                                                unavailableReason},
                                                     driver, scheduler,
                                                     [this](const platform::UpdateFeedItem& item, const QString&) {
                                                         installed = item.versionString;
                                                         return true;
                                                     });
            },
            notUpdatedHere);
    }

    // Feed JSON naming `version` and pointing at the shared archive on the local server, signed
    // with the test's key.
    QByteArray feed(const QString& version) const
    {
        return QJsonDocument(test::signedFeed(key, version, archive, server.url(QStringLiteral("/Vesk.tar.gz"))))
            .toJson();
    }

    // Polls for up to 5 seconds. qWaitFor processes events while it waits, so the server's replies
    // are handled. Returns false when the phase is not reached in time.
    bool waitForPhase(const SoftwareUpdateService& service, Phase phase)
    {
        // viewModel() is reached through a non-const reference, so constness is cast away. The
        // model is only read here.
        auto& model = const_cast<SoftwareUpdateService&>(service).viewModel();
        return QTest::qWaitFor([&] { return model.phase() == phase; }, 5000);
    }

    test::SigningKey key;
    QTemporaryDir downloads;
    test::LocalHttpServer server;
    ManualScheduler scheduler;
    QString installed;
};

// Expected line order: the working service's start with its feed, the failing service's start with
// its reason, then the check asked of the failing service, which is still logged.
TEST_F(SoftwareUpdateServiceTest, LogsTheStartWithTheFeedOrTheFailure)
{
    test::LogCapture log;
    const auto started = makeService(server.url(QStringLiteral("/feed.json")));
    EXPECT_TRUE(started->canCheckForUpdates());
    const auto failed = makeService(std::nullopt);
    EXPECT_FALSE(failed->canCheckForUpdates());
    failed->checkForUpdates();
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateService")),
              (QStringList{"Updater started — feed=" + server.url(QStringLiteral("/feed.json")).toString(),
                           "Failed to start updater — The update feed's address is missing or not valid.",
                           "User-initiated update check"}));
}

// Only an updater that should have started and did not is an error; a run
// given no feed and an installation Vesk does not update are expected states.
TEST_F(SoftwareUpdateServiceTest, AStartFailureIsAnErrorOnlyWhereTheUpdaterShouldHaveStarted)
{
    // Each case gives the feed, the notUpdatedHere text and the unavailable reason, plus the
    // message type expected on the "Failed to start updater" line. The first two cases are info,
    // and only the relative address "feed.json" is critical.
    const struct {
        const char* name;
        std::optional<QUrl> feed;
        const char* notUpdatedHere;
        QString unavailableReason;
        QtMsgType type;
    } cases[] = {
        {"no feed given", std::nullopt, nullptr, {}, QtInfoMsg},
        {"the package manager's files", server.url(QStringLiteral("/feed.json")),
         "Updates kommen über die Paketverwaltung.",
         QStringLiteral("Vesk's files belong to the package manager, which brings its updates"), QtInfoMsg},
        {"a feed that is there but unusable", QUrl(QStringLiteral("feed.json")), nullptr, {}, QtCriticalMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        const auto service = makeService(c.feed, c.notUpdatedHere, c.unavailableReason);
        EXPECT_FALSE(service->canCheckForUpdates());
        const std::vector<test::LogCapture::Entry> entries = log.entries();
        // Every case must log a start failure. Only the first such line is checked.
        const auto failure = std::find_if(entries.begin(), entries.end(), [](const test::LogCapture::Entry& entry) {
            return entry.message.startsWith("Failed to start updater");
        });
        ASSERT_NE(failure, entries.end());
        EXPECT_EQ(failure->type, c.type) << failure->message.toStdString();
    }
}

TEST_F(SoftwareUpdateServiceTest, SettersReachTheUpdaterAndLogOneLineEach)
{
    const auto service = makeService(server.url());
    // The capture starts after makeService, so the start line is not among the expected messages.
    test::LogCapture log;
    service->setAutomaticallyChecksForUpdates(true);
    service->setAutomaticallyDownloadsUpdates(false);
    EXPECT_TRUE(service->updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(service->updater().automaticallyDownloadsUpdates());
    service->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(service->updater().automaticallyChecksForUpdates());
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateService")),
              (QStringList{"automaticallyChecksForUpdates set to true", "automaticallyDownloadsUpdates set to false",
                           "automaticallyChecksForUpdates set to false"}));
}

TEST_F(SoftwareUpdateServiceTest, ACheckWalksToInstallAndThePublishedFlagFollows)
{
    server.enqueue({200, feed(QStringLiteral("1.1"))});
    server.enqueue({200, archive});
    const auto service = makeService(server.url(QStringLiteral("/feed.json")));
    std::vector<bool> published;
    service->setCanCheckForUpdatesChangedHandler([&](bool canCheck) { published.push_back(canCheck); });
    SoftwareUpdateViewModel& model = service->viewModel();

    service->checkForUpdates();
    // The phase becomes checking as soon as checkForUpdates returns, before the server has
    // answered, and the check flag drops at the same moment.
    EXPECT_EQ(model.phase(), Phase::checking);
    EXPECT_FALSE(service->canCheckForUpdates());
    ASSERT_TRUE(waitForPhase(*service, Phase::available));
    EXPECT_EQ(model.updateInfo()->version, QStringLiteral("1.1"));

    std::vector<double> progress;
    // Connected only after the offer, so only download progress is collected.
    QObject::connect(&model, &SoftwareUpdateViewModel::progressChanged, [&] { progress.push_back(model.progress()); });
    service->driver().installUpdate();
    ASSERT_TRUE(waitForPhase(*service, Phase::ready));
    EXPECT_EQ(model.downloadedBytes(), static_cast<std::uint64_t>(archive.size()));
    ASSERT_FALSE(progress.empty());
    // Progress never goes down and ends at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);

    service->driver().installAndRelaunch();
    EXPECT_EQ(installed, QStringLiteral("1.1"));
    // The handler saw exactly two changes: false when the check began and true after installing,
    // with no repeats.
    EXPECT_EQ(published, (std::vector<bool>{false, true}));
}

TEST_F(SoftwareUpdateServiceTest, NoUpdateAndAnUnreachableFeedReachThePanel)
{
    // The feed names the running version "1.0", so the check ends in upToDate.
    server.enqueue({200, feed(QStringLiteral("1.0"))});
    const auto service = makeService(server.url(QStringLiteral("/feed.json")));
    service->checkForUpdates();
    ASSERT_TRUE(waitForPhase(*service, Phase::upToDate));
    EXPECT_FALSE(service->canCheckForUpdates()) << "the flow runs until the user closes the panel";
    service->driver().dismissUpdateFlow();
    EXPECT_TRUE(service->canCheckForUpdates());

    // A 503 from the feed ends the check in the error phase, with the message shown on the panel.
    server.enqueueStatus(503);
    service->checkForUpdates();
    ASSERT_TRUE(waitForPhase(*service, Phase::error));
    EXPECT_TRUE(
        service->viewModel().errorMessage()->startsWith(QStringLiteral("Der Update-Feed ist nicht erreichbar")));
    service->driver().dismissUpdateFlow();
    EXPECT_FALSE(service->viewModel().isPresented());
    EXPECT_TRUE(service->canCheckForUpdates());
}

TEST_F(SoftwareUpdateServiceTest, ClosingThePanelDuringTheCheckCancelsIt)
{
    // The hold kind makes the server keep back its answer, so the check is still open when the
    // panel closes.
    server.enqueue({200, feed(QStringLiteral("2.0")), test::LocalHttpServer::Response::Kind::hold});
    const auto service = makeService(server.url(QStringLiteral("/feed.json")));
    service->checkForUpdates();
    // Waits until the request has reached the server, so the dismissal really cancels a request in
    // flight.
    ASSERT_TRUE(server.waitForRequests(1));
    service->driver().dismissUpdateFlow();
    EXPECT_TRUE(service->canCheckForUpdates());
    // Gives any late reply 50 ms to be processed. The phase must stay idle, so a cancelled check
    // does not come back to the panel.
    QTest::qWait(50);
    EXPECT_EQ(service->viewModel().phase(), Phase::idle);
}

// The version row's entry: its dot follows an update that is offered,
// downloading or ready, and its button starts the user's check.
TEST_F(SoftwareUpdateServiceTest, TheEntryReportsAWaitingUpdateAndStartsChecks)
{
    server.enqueue({200, feed(QStringLiteral("1.1"))});
    const auto service = makeService(server.url(QStringLiteral("/feed.json")));
    // Used through its SoftwareUpdateEntry side, the face the version row sees.
    SoftwareUpdateEntry& entry = *service;
    std::vector<bool> waiting;
    entry.setUpdateWaitingChangedHandler([&](bool value) { waiting.push_back(value); });
    test::LogCapture log;

    entry.checkForUpdates();
    EXPECT_FALSE(entry.isUpdateWaiting()) << "checking";
    ASSERT_TRUE(waitForPhase(*service, Phase::available));
    EXPECT_TRUE(entry.isUpdateWaiting());
    SoftwareUpdateViewModel& model = service->viewModel();
    // Drives the model straight through the downloading and ready phases. Waiting stays true, so
    // the handler gets no new call.
    model.downloadStarted(0);
    model.readyToInstall();
    EXPECT_TRUE(entry.isUpdateWaiting());
    service->driver().dismissUpdateFlow();
    EXPECT_FALSE(entry.isUpdateWaiting());
    // One call per change: true when the update was offered, false once the panel was dismissed.
    EXPECT_EQ(waiting, (std::vector<bool>{true, false})) << "told once per change";
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateService")), QStringList{"User-initiated update check"});

    // None of these phases counts as waiting, and waiting is already false, so the handler is not
    // called again.
    for (Phase phase : {Phase::upToDate, Phase::error, Phase::checking, Phase::idle})
        model.setPhase(phase);
    EXPECT_EQ(waiting.size(), 2u);
}

// Where the package manager brings the updates, the stored choices reach
// the updater as off: days pass without a check, and without automatic
// downloads nothing is installed as Vesk quits.
TEST_F(SoftwareUpdateServiceTest, WhereVeskIsNotUpdatedHereTheUpdaterNeitherChecksNorInstallsOnItsOwn)
{
    const char* const packageManager = "Updates kommen über die Paketverwaltung.";
    const auto service = makeService(server.url(QStringLiteral("/feed.json")), packageManager);
    EXPECT_STREQ(service->automaticUpdatesOffReason(), packageManager);
    test::LogCapture log;
    // Both choices are asked for as true but reach the updater, and the log, as false.
    service->setAutomaticallyChecksForUpdates(true);
    service->setAutomaticallyDownloadsUpdates(true);
    EXPECT_FALSE(service->updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(service->updater().automaticallyDownloadsUpdates());
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateService")),
              (QStringList{"automaticallyChecksForUpdates set to false",
                           "automaticallyDownloadsUpdates set to false"}));

    ASSERT_TRUE(service->canCheckForUpdates());
    // Runs the scheduler past two check intervals. No background check starts, so the flag stays
    // true.
    scheduler.advance(FeedUpdater::automaticCheckIntervalSeconds * 2);
    EXPECT_TRUE(service->canCheckForUpdates()) << "a background check would be running";
}

// A null `feed` means no feed is given. A null `offReason` means no reason is expected.
struct FeedAddressCase {
    const char* feed;
    const char* offReason;
};

class SoftwareUpdateServiceFeedAddressTest : public SoftwareUpdateServiceTest,
                                             public ::testing::WithParamInterface<FeedAddressCase> { };

// A feed address the updater refuses turns the automatic updates off and
// says why; a run given no feed on purpose has nothing to say.
TEST_P(SoftwareUpdateServiceFeedAddressTest, ARefusedFeedAddressTurnsAutomaticUpdatesOffWithItsReason)
{
    const FeedAddressCase& c = GetParam();
    const auto service = makeService(c.feed ? std::optional<QUrl>(QUrl(QString::fromUtf8(c.feed))) : std::nullopt);
    EXPECT_STREQ(service->automaticUpdatesOffReason(), c.offReason);
    service->setAutomaticallyChecksForUpdates(true);
    // Automatic checks reach the updater only when there is no off reason.
    EXPECT_EQ(service->updater().automaticallyChecksForUpdates(), c.offReason == nullptr);
}

// The https address and the loopback http address are accepted, and no feed gives no reason. A
// non-loopback http address and ftp get the https reason, and the relative "feed.json" gets the
// invalid-address reason.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SoftwareUpdateServiceFeedAddressTest,
    ::testing::Values(FeedAddressCase{"https://updates.vesk.example/feed.json", nullptr},
                      FeedAddressCase{"http://127.0.0.1:8080/feed.json", nullptr}, FeedAddressCase{nullptr, nullptr},
                      FeedAddressCase{"http://updates.vesk.example/feed.json",
                                      "Update-Feed abgelehnt: Die Adresse muss mit https:// beginnen."},
                      FeedAddressCase{"ftp://updates.vesk.example/feed.json",
                                      "Update-Feed abgelehnt: Die Adresse muss mit https:// beginnen."},
                      FeedAddressCase{"feed.json", "Update-Feed abgelehnt: Die Adresse ist ungültig."}));

} // namespace
} // namespace vesk
