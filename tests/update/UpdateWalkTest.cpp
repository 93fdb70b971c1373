// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "core/AppVersion.h"
#include "ui/TextLabel.h"
#include "ui/UiFixture.h"
#include "update/FeedUpdater.h"
#include "update/SignedRelease.h"
#include "update/SoftwareUpdateService.h"
#include "update/SoftwareUpdateView.h"
#include "update/UpdatePanelProbe.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {
namespace {

using Phase = SoftwareUpdateViewModel::Phase;
using platform::UserUpdateChoice;

// Stands between the feed updater and Vesk's driver: writes down every
// callback and every reply or action the driver answers ("reply found 1"),
// and passes everything on.
class RecordingDriverTap final : public platform::UpdateUserDriver {
public:
    // Held by reference, so the driver handed over by the service's factory must outlive this tap.
    explicit RecordingDriverTap(platform::UpdateUserDriver& driver) : driver_(driver) { }

    // Compared as a whole list at the end of each walk, so both the order and the count of entries
    // matter.
    QStringList calls;

    // The permission reply is forwarded unwrapped, so its answer never shows up in the log.
    void showUpdatePermissionRequest(std::function<void(platform::UpdatePermissionResponse)> reply) override
    {
        calls << "permission";
        driver_.showUpdatePermissionRequest(std::move(reply));
    }
    void showUserInitiatedUpdateCheck(Action cancellation) override
    {
        calls << "check";
        // The cancellation is wrapped, so if the driver ever calls it the log gains "called cancel
        // check".
        driver_.showUserInitiatedUpdateCheck(tap("cancel check", std::move(cancellation)));
    }
    void showUpdateFound(const platform::UpdateFeedItem& item, platform::UserUpdateState state, Reply reply) override
    {
        calls << "found " + item.versionString;
        driver_.showUpdateFound(item, state, tap("found", std::move(reply)));
    }
    void showUpdateReleaseNotes(const QByteArray& data) override { driver_.showUpdateReleaseNotes(data); }
    void showUpdateReleaseNotesFailedToDownload(const QString& error) override
    {
        driver_.showUpdateReleaseNotesFailedToDownload(error);
    }
    void showUpdateNotFound(const QString& error, Action acknowledgement) override
    {
        calls << "not found";
        driver_.showUpdateNotFound(error, tap("acknowledge", std::move(acknowledgement)));
    }
    void showUpdaterError(const QString& error, Action acknowledgement) override
    {
        calls << "error";
        driver_.showUpdaterError(error, tap("acknowledge", std::move(acknowledgement)));
    }
    void showDownloadInitiated(Action cancellation) override
    {
        calls << "download";
        driver_.showDownloadInitiated(tap("cancel download", std::move(cancellation)));
    }
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override
    {
        calls << QStringLiteral("expected %1").arg(length);
        driver_.showDownloadDidReceiveExpectedContentLength(length);
    }
    void showDownloadDidReceiveDataOfLength(std::uint64_t length) override
    {
        // Runs of data callbacks collapse into one "data" entry, so the log does not depend on how
        // many chunks the download arrives in.
        if (calls.last() != "data")
            calls << "data";
        driver_.showDownloadDidReceiveDataOfLength(length);
    }
    void showDownloadDidStartExtractingUpdate() override
    {
        calls << "extracting";
        driver_.showDownloadDidStartExtractingUpdate();
    }
    // Extraction progress, release notes and focus requests pass through without entries.
    void showExtractionReceivedProgress(double fraction) override { driver_.showExtractionReceivedProgress(fraction); }
    void showReadyToInstallAndRelaunch(Reply reply) override
    {
        calls << "ready";
        driver_.showReadyToInstallAndRelaunch(tap("install", std::move(reply)));
    }
    // The retry action is forwarded unwrapped, so a retry is never logged.
    void showInstallingUpdate(bool terminated, Action retry) override
    {
        calls << "installing";
        driver_.showInstallingUpdate(terminated, std::move(retry));
    }
    void showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement) override
    {
        calls << "installed";
        driver_.showUpdateInstalledAndRelaunched(relaunched, std::move(acknowledgement));
    }
    void showUpdateInFocus() override { driver_.showUpdateInFocus(); }
    void dismissUpdateInstallation() override
    {
        calls << "dismiss installation";
        driver_.dismissUpdateInstallation();
    }

private:
    // Logs the reply with the choice as an integer, for example "reply found 1" when the panel's
    // install button answers the found update. The lambda captures this, so the tap must still
    // exist when the driver replies.
    Reply tap(const QString& name, Reply reply)
    {
        return [this, name, reply](UserUpdateChoice choice) {
            calls << QStringLiteral("reply %1 %2").arg(name).arg(static_cast<int>(choice));
            reply(choice);
        };
    }
    // An empty action stays empty, so the driver still sees that no action was offered; otherwise
    // calling it logs "called <name>" before passing on.
    Action tap(const QString& name, Action action)
    {
        if (!action)
            return {};
        return [this, name, action] {
            calls << "called " + name;
            action();
        };
    }

    platform::UpdateUserDriver& driver_;
};

// 1'200'000 bytes, which the panel shows as "1,2 MB". The installer callback compares the
// downloaded file against it.
const QByteArray archive(1'200'000, 'z');

// A local server serves the feed and the archive; the panel is clicked as a
// person would, and the feed updater, Vesk's driver and the model do the rest.
class UpdateWalkTest : public UiFixture {
protected:
    // The short version "1.0" is what the panel quotes in "läuft auf 1.0".
    void SetUp() override
    {
        setMainBundleInfoDictionary({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1.0.0"}});
    }

    // The service's factory gets the service's own driver and puts the tap in front of it. It
    // hands the tap to the FeedUpdater, so every callback passes through the log. The installer
    // records the version only if the downloaded file equals the served archive, leaving an empty
    // string otherwise, and always reports success.
    void start(const QUrl& feedURL)
    {
        service = std::make_unique<SoftwareUpdateService>([this, feedURL](platform::UpdateUserDriver& driver) {
            tap = std::make_unique<RecordingDriverTap>(driver);
            return std::make_unique<FeedUpdater>(
                FeedUpdater::Configuration{feedURL, QStringLiteral("1.0.0"), downloads.path(), key.publicKey()}, *tap,
                scheduler, [this](const platform::UpdateFeedItem& item, const QString& archivePath) {
                    installed = readAll(archivePath) == archive ? item.versionString : QString();
                    return true;
                });
        });
        // Records every change of the flag, so the tests can check both the number and the order
        // of switches.
        service->setCanCheckForUpdatesChangedHandler([this](bool canCheck) { canCheckValues.push_back(canCheck); });
        view =
            std::make_unique<SoftwareUpdateView>(*service, true, VeskTheme::shared(),
                                                 SoftwareUpdateView::Environment{scheduler, scheduler, reducedMotion});
        view->show();
    }

    // Builds a feed entry signed with the test key for the archive, pointing at the local server.
    // "displayVersion" feeds the panel title "VESK 1.2 ist da", and the notes feed the listed
    // lines.
    QByteArray feed(const QString& version) const
    {
        QJsonObject entry = signedFeed(key, version, archive, server.url(QStringLiteral("/Vesk-1.2.0.tar.gz")));
        entry.insert("displayVersion", "1.2");
        entry.insert("releaseNotes", "<ul><li>Schneller</li><li>Stabiler</li></ul>");
        return QJsonDocument(entry).toJson();
    }

    // Polls for up to five seconds and returns false on timeout, so the ASSERT that wraps it stops
    // the test instead of running on in the wrong phase.
    bool waitForPhase(Phase phase)
    {
        return QTest::qWaitFor([&] { return service->viewModel().phase() == phase; }, 5000);
    }
    void click(const QString& title) { clickButton(*view, title); }
    // Exact match against a visible label's text, not a substring.
    bool shows(const QString& text) const { return shownTexts(*view).contains(text); }

    // Returns an empty array when the file cannot be opened, which leaves the installed version
    // empty.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    SigningKey key;
    QTemporaryDir downloads;
    LocalHttpServer server;
    // Declared before the service, so it is destroyed after it. The service's updater was given
    // *tap.
    std::unique_ptr<RecordingDriverTap> tap;
    std::unique_ptr<SoftwareUpdateService> service;
    std::unique_ptr<SoftwareUpdateView> view;
    std::vector<bool> canCheckValues;
    QString installed;
};

TEST_F(UpdateWalkTest, ACheckWalksThroughDownloadToInstallAndRelaunch)
{
    // Queued replies: the feed answers the check and the archive answers the download.
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    server.enqueue({200, archive});
    start(server.url(QStringLiteral("/feed.json")));
    service->checkForUpdates();
    // The phase is already checking right after the call, before any network reply.
    EXPECT_EQ(service->viewModel().phase(), Phase::checking);
    EXPECT_TRUE(shows("Suche nach Updates …"));
    EXPECT_FALSE(service->canCheckForUpdates()) << "no second check while one runs";

    ASSERT_TRUE(waitForPhase(Phase::available));
    EXPECT_TRUE(shows("VESK 1.2 ist da"));
    EXPECT_TRUE(shows("Version 1.2.0 · 1,2 MB · läuft auf 1.0"));
    EXPECT_TRUE(shows("Stabiler"));

    std::vector<long long> percents;
    // Each progress change is recorded as a rounded percent, so the test can require a
    // non-decreasing run ending at 100.
    QObject::connect(&service->viewModel(), &SoftwareUpdateViewModel::progressChanged,
                     [&] { percents.push_back(std::llround(service->viewModel().progress() * 100)); });
    click("Jetzt aktualisieren");
    ASSERT_TRUE(waitForPhase(Phase::ready));
    EXPECT_TRUE(shows("Update bereit"));
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(service->viewModel().downloadedBytes(), static_cast<std::uint64_t>(archive.size()));

    click("Jetzt neu starten");
    EXPECT_EQ(installed, QStringLiteral("1.2.0"));
    // "reply found 1" is the install button's answer. The expected length is the archive's 1200000
    // bytes, and "installing" follows the install reply.
    EXPECT_EQ(tap->calls, (QStringList{"check", "found 1.2.0", "reply found 1", "download",
                                       QStringLiteral("expected %1").arg(archive.size()), "data", "extracting", "ready",
                                       "reply install 1", "installing"}));
    // Exactly two switches: off when the check starts, and back on once the flow ends in
    // installing.
    EXPECT_EQ(canCheckValues, (std::vector<bool>{false, true}));
}

TEST_F(UpdateWalkTest, LaterAnswersDismissAndAnUpToDateFeedIsSaidSo)
{
    server.enqueue({200, feed(QStringLiteral("1.2.0"))});
    start(server.url(QStringLiteral("/feed.json")));
    service->checkForUpdates();
    ASSERT_TRUE(waitForPhase(Phase::available));
    // "Später" answers the found update with choice 2 (the "reply found 2" entry below), which
    // returns the panel to idle and unpresented.
    click("Später");
    EXPECT_EQ(service->viewModel().phase(), Phase::idle);
    EXPECT_FALSE(service->viewModel().isPresented());
    EXPECT_TRUE(service->canCheckForUpdates());

    // Version "1.0" is not newer than the configured "1.0.0", so the updater reports not found.
    server.enqueue({200, feed(QStringLiteral("1.0"))});
    service->checkForUpdates();
    ASSERT_TRUE(waitForPhase(Phase::upToDate));
    EXPECT_TRUE(shows("Du bist auf dem neuesten Stand"));
    // While the up-to-date notice is shown, checking stays off until "Schließen" acknowledges it.
    EXPECT_FALSE(service->canCheckForUpdates());
    click("Schließen");
    EXPECT_TRUE(service->canCheckForUpdates());
    EXPECT_EQ(tap->calls,
              (QStringList{"check", "found 1.2.0", "reply found 2", "check", "not found", "called acknowledge"}));
}

TEST_F(UpdateWalkTest, AnUnreachableFeedShowsTheErrorWithItsMessage)
{
    // The server is destroyed at the end of the block, so nothing listens at this URL any more.
    QUrl closed;
    {
        LocalHttpServer gone;
        closed = gone.url(QStringLiteral("/feed.json"));
    }
    start(closed);
    service->checkForUpdates();
    ASSERT_TRUE(waitForPhase(Phase::error));
    ASSERT_TRUE(service->viewModel().errorMessage());
    EXPECT_TRUE(service->viewModel().errorMessage()->startsWith("Der Update-Feed ist nicht erreichbar"));
    EXPECT_TRUE(shows(*service->viewModel().errorMessage()));
    EXPECT_TRUE(shows("Update fehlgeschlagen"));
    click("Erneut prüfen");
    // The retry starts a second check, and the wait lasts until its second error arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tap->calls.count("error") == 2; }, 5000));
    click("Schließen");
    EXPECT_EQ(service->viewModel().phase(), Phase::idle);
    // Only one acknowledgement appears, because the second error replaced the first one's. The
    // cancel check runs together with it when the panel is closed.
    EXPECT_EQ(tap->calls,
              (QStringList{"check", "error", "check", "error", "called cancel check", "called acknowledge"}))
        << "checking again replaces the error; the first acknowledgement is dropped uncalled";
    EXPECT_TRUE(service->canCheckForUpdates());
}

} // namespace
} // namespace vesk::test
