// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VeskApp.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "TestDesktop.h"
#include "analytics/NoopAnalyticsService.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "settings/VeskDefaultsStore.h"
#include "update/FeedUpdater.h"
#include "update/OwnFolderInstallation.h"
#include "update/SignedRelease.h"
#include "update/SoftwareUpdateOverlay.h"
#include "update/StandInRelease.h"
#include "update/UpdatePanelProbe.h"

#include "QtPrinters.h"

#include <QAction>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

using Phase = SoftwareUpdateViewModel::Phase;

// What the application logs as it starts the program it relaunches into.
const QString relaunchStarted = QStringLiteral("Relaunch into the installed update");

// The panel's transition and the frame that ends it.
constexpr double transitionWithLastFrame = SoftwareUpdateOverlay::transitionSeconds + 1.0 / 30;

// The whole application on the simulated desktop, installed into a folder of
// its own, its updater reading a local feed: the menu command, the panel over
// the main window, the install beside the running version, the relaunch after
// the termination and the start of the new version on trial that the
// relaunched version runs. The versions are stand-ins: shell scripts that
// write down that they ran (and stand in for Vesk's own start, whose trial
// the test runs as the relaunched program would).
class UpdateFromMenuTest : public ::testing::Test {
protected:
    // Version 2's archive is built before version 1 is installed into root(); each writes to its
    // own marker file. The application then runs from the installed version 1. An empty result
    // stops the test before anything starts.
    void SetUp() override
    {
        archive_ = test::standInArchive(directory_.path(), marker("2"), "2");
        ASSERT_FALSE(archive_.isEmpty());
        runningProgram_ = test::installStandIn(root(), "1", marker("1"));
        ASSERT_FALSE(runningProgram_.isEmpty());
        start(runningProgram_);
    }

    // Only the first start applies the scenario; a later start (after relaunchOwnProcess) finds
    // the desktop as the previous run left it.
    void start(const QString& executablePath, bool firstStart = true)
    {
        if (firstStart) {
            ASSERT_TRUE(desktop_.applyScenario(test::oneDisplayScenario()).isEmpty());
        }
        // One ManualScheduler fills both scheduler slots, so virtual time moves only through
        // advance or runPending. The store and defaults paths sit in directory_, so a second start
        // reads what the first wrote.
        VeskAppEnvironment environment{desktop_.interfaces(),
                                       scheduler_,
                                       scheduler_,
                                       std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                       directory_.filePath("data/VeskData.store"),
                                       directory_.filePath("defaults")};
        // The feed comes from the local server; each test enqueues the feed reply before the
        // archive reply.
        environment.endpoints.updateFeed = server_.url(QStringLiteral("/feed.json"));
        // The private half of key_ signs the feed entries built by signedFeed, so they verify
        // against this key.
        environment.updatePublicKey = key_.publicKey();
        // Analytics are not looked at here; over a day of virtual time the
        // client would write its statistics to disk every second.
        environment.makeAnalyticsService = [](VeskDefaultsStore&) { return std::make_shared<NoopAnalyticsService>(); };
        environment.executablePath = executablePath;
        environment.arguments = arguments;
        environment.updateDownloadDirectory = directory_.filePath("updates");
        app_ = std::make_unique<VeskApp>(environment);
        ASSERT_TRUE(app_->isReady());
        app_->launch();
    }

    // The signed entry names build "2", the folder under versions/, while displayVersion "1.1.0"
    // is the text the panel shows.
    QByteArray feed() const
    {
        QJsonObject entry = test::signedFeed(key_, "2", archive_, server_.url(QStringLiteral("/Vesk-2.tar.gz")));
        entry.insert("displayVersion", "1.1.0");
        return QJsonDocument(entry).toJson();
    }
    // Waits for the phase, then lets the panel's entrance run its course.
    bool waitForPhase(Phase phase)
    {
        // The check and the download go over real sockets, so the wait runs in real time (up to 5
        // s). The panel's animation runs on scheduler_, so virtual time then finishes the
        // entrance, whether the phase was reached or not.
        const bool reached = QTest::qWaitFor([&] { return app_->updateService().viewModel().phase() == phase; }, 5000);
        scheduler_.advance(transitionWithLastFrame);
        return reached;
    }
    bool panelShows(const QString& text) const
    {
        // The panel is null once the overlay has left, so it is checked before its texts are read.
        const SoftwareUpdateView* panel = app_->updateOverlay()->panel();
        return panel && app_->updateOverlay()->isVisible() && test::shownTexts(*panel).contains(text);
    }
    void click(const QString& title) { test::clickButton(*app_->updateOverlay()->panel(), title); }
    void render(const QString& name)
    {
        // Writes a picture of the window for looking at; nothing compares it.
        app_->mainWindow()->grab().save(QStringLiteral(VESK_GALLERY_DIR "/main-window-update-%1.png").arg(name));
    }

    // Install layout the tests inspect: versions/<n>, the `current` symlink and .pending-version.
    QString root() const { return directory_.filePath("opt/vesk"); }
    QString marker(const QString& version) const { return directory_.filePath("ran-" + version); }

    const QStringList arguments{"--simulated", "--quit-after", "60"};
    // Members are initialised in declaration order, so directory_ exists before desktop_'s
    // initializer asks it for a path, and scheduler_ exists before desktop_ takes it.
    QTemporaryDir directory_;
    test::SigningKey key_;
    QByteArray archive_;
    QString runningProgram_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    test::LocalHttpServer server_;
    std::unique_ptr<VeskApp> app_;
};

TEST_F(UpdateFromMenuTest, TheMenuCommandInstallsBesideTheRunningVersionAndRelaunchesIntoTheNewOne)
{
    test::LogCapture logs;
    server_.enqueue({200, feed()});
    server_.enqueue({200, archive_});
    QAction* command = app_->mainWindow()->checkForUpdatesAction();
    ASSERT_TRUE(command->isEnabled());
    EXPECT_FALSE(app_->updateOverlay()->isVisible());

    command->trigger();
    // The action is disabled straight after trigger, before any time passes.
    EXPECT_FALSE(command->isEnabled()) << "disabled while the check runs";
    // Lets the panel's entrance end so its texts are shown.
    scheduler_.advance(transitionWithLastFrame);
    EXPECT_TRUE(panelShows("Suche nach Updates …"));
    render("checking");
    ASSERT_TRUE(waitForPhase(Phase::available));
    EXPECT_TRUE(app_->updateEntry().isUpdateWaiting());
    EXPECT_TRUE(panelShows("VESK 1.1.0 ist da"));
    render("available");

    click("Jetzt aktualisieren");
    // "Jetzt aktualisieren" downloads the second queued reply, the archive.
    ASSERT_TRUE(waitForPhase(Phase::ready));
    EXPECT_TRUE(panelShows("Update bereit"));
    render("ready");

    // The install runs off the main thread; canCheckForUpdates turning true again marks its end.
    click("Jetzt neu starten");
    // Unpacked off the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->updateService().canCheckForUpdates(); }, 10000));
    const QString newProgram = root() + "/versions/2/bin/vesk";
    EXPECT_TRUE(QFileInfo(newProgram).isExecutable());
    // `current` still points to version 1; it switches only once the new version has started on
    // trial.
    EXPECT_EQ(QFileInfo(root() + "/current").symLinkTarget(), QFileInfo(root() + "/versions/1").absoluteFilePath())
        << "not switched in before it has started";
    // The application starts a program only to relaunch, and says so as it starts it.
    EXPECT_EQ(logs.count(relaunchStarted), 0) << "nothing starts before the termination";
    EXPECT_TRUE(test::standInRun(marker("1")).isEmpty());

    // The termination is queued on the scheduler; running it is what starts the relaunch, logged
    // once.
    scheduler_.runPending();
    EXPECT_TRUE(app_->isTerminated());
    EXPECT_EQ(logs.count(relaunchStarted), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test::standInRun(marker("1")).isEmpty(); }, 10000))
        << "the running version was not started again";
    // The relaunch runs the old executable, not the new one, with the same arguments.
    EXPECT_EQ(test::standInRun(marker("1")), QStringList{runningProgram_} + arguments);

    // That start starts the new version on trial, which confirms its start.
    const OwnFolderInstallation::StartTrial trial =
        OwnFolderInstallation::of(runningProgram_)->startPendingVersion(arguments);
    // Run here as the relaunched program would at its start; the problem text is printed if it
    // failed.
    EXPECT_EQ(trial.outcome, OwnFolderInstallation::StartTrial::Outcome::started) << trial.problem.toStdString();
    EXPECT_EQ(test::standInRun(marker("2")), QStringList{newProgram} + arguments);
    EXPECT_EQ(QFileInfo(root() + "/current").symLinkTarget(), QFileInfo(root() + "/versions/2").absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(runningProgram_)) << "the old version stays until the new one has started";
}

TEST_F(UpdateFromMenuTest, AnUpdateThatDoesNotStartIsTakenBackAndTheVersionBeforeSaysSo)
{
    // This version 2 exits as soon as it is started, which the trial counts as didNotStart.
    const QByteArray broken =
        test::standInArchive(directory_.path(), marker("2"), "2", test::StandInStart::exitsAtOnce);
    QJsonObject entry = test::signedFeed(key_, "2", broken, server_.url(QStringLiteral("/Vesk-2.tar.gz")));
    server_.enqueue({200, QJsonDocument(entry).toJson()});
    server_.enqueue({200, broken});
    app_->checkForUpdatesCommand();
    ASSERT_TRUE(waitForPhase(Phase::available));
    click("Jetzt aktualisieren");
    ASSERT_TRUE(waitForPhase(Phase::ready));
    click("Jetzt neu starten");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->updateService().canCheckForUpdates(); }, 10000));
    scheduler_.runPending();
    ASSERT_TRUE(app_->isTerminated());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test::standInRun(marker("1")).isEmpty(); }, 10000));

    const OwnFolderInstallation::StartTrial trial =
        OwnFolderInstallation::of(runningProgram_)->startPendingVersion(arguments);
    EXPECT_EQ(trial.outcome, OwnFolderInstallation::StartTrial::Outcome::didNotStart);
    // Version 2 ran, yet `current` stays on 1 and versions/ holds only "1"; Hidden makes a
    // leftover dot folder show up too.
    EXPECT_FALSE(test::standInRun(marker("2")).isEmpty()) << "it was started";
    EXPECT_EQ(QFileInfo(root() + "/current").symLinkTarget(), QFileInfo(root() + "/versions/1").absoluteFilePath());
    EXPECT_EQ(QDir(root() + "/versions").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"1"});

    // The start goes on as the version before, and the user is told.
    app_.reset();
    // A restart on the same desktop without reapplying the scenario, reading the stored data and
    // defaults of the first run.
    desktop_.relaunchOwnProcess();
    start(runningProgram_, false);
    // Lets launch-time work run, which reports the failed trial.
    scheduler_.runPending();
    ASSERT_TRUE(waitForPhase(Phase::error));
    const std::optional<QString> told = app_->updateService().viewModel().errorMessage();
    ASSERT_TRUE(told.has_value());
    // Only the start is fixed; the version that follows "Version " is left open.
    EXPECT_TRUE(told->startsWith("Das Update auf Version 2 ließ sich nicht starten. VESK läuft weiter mit Version "))
        << told->toStdString();
    EXPECT_TRUE(panelShows(*told));
    render("did-not-start");
}

TEST_F(UpdateFromMenuTest, AnInstallThatFailsLeavesTheRunningVersionWhereItWasAndStartable)
{
    server_.enqueue({200, feed()});
    server_.enqueue({200, archive_});
    app_->checkForUpdatesCommand();
    ASSERT_TRUE(waitForPhase(Phase::available));
    click("Jetzt aktualisieren");
    ASSERT_TRUE(waitForPhase(Phase::ready));
    // Half-way: the archive unpacks, but its version cannot be recorded as pending (a folder is in the way).
    ASSERT_TRUE(QDir(root()).mkpath(".pending-version/in-the-way"));
    click("Jetzt neu starten");
    ASSERT_TRUE(waitForPhase(Phase::error));
    EXPECT_EQ(app_->updateService().viewModel().errorMessage(),
              std::optional<QString>("Das Update konnte nicht installiert werden."));
    scheduler_.runPending();
    // A failed install does not terminate, and versions/ keeps only "1".
    EXPECT_FALSE(app_->isTerminated()) << "the running version goes on";
    EXPECT_EQ(QDir(root() + "/versions").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"1"});
    EXPECT_EQ(QProcess::execute(root() + "/current/bin/vesk", {"--again"}), 0);
    EXPECT_EQ(test::standInRun(marker("1")), (QStringList{root() + "/current/bin/vesk", "--again"}))
        << "and still starts";
}

TEST_F(UpdateFromMenuTest, WithAutomaticInstallsABackgroundUpdateIsInstalledAtQuitAndTheNextStartRunsIt)
{
    test::LogCapture logs;
    server_.enqueue({200, feed()});
    server_.enqueue({200, archive_});
    // Still drawings: the day until the background check passes without frames.
    app_->defaultsStore().setReducedMotion(true);
    app_->defaultsStore().setAutoCheckForUpdates(true);
    app_->defaultsStore().setAutoInstallUpdates(true);
    // One interval of virtual time starts the automatic check; the feed and archive requests are
    // then awaited in real time.
    scheduler_.advance(FeedUpdater::automaticCheckIntervalSeconds);
    ASSERT_TRUE(server_.waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->updateService().canCheckForUpdates(); }, 5000));
    EXPECT_FALSE(app_->updateService().viewModel().isPresented()) << "nothing asks the user";
    EXPECT_EQ(QFileInfo(root() + "/current").symLinkTarget(), QFileInfo(root() + "/versions/1").absoluteFilePath());

    // Quitting installs the downloaded update and records "2" as pending, but starts no version.
    app_->requestTermination();
    scheduler_.runPending();
    ASSERT_TRUE(app_->isTerminated());
    EXPECT_TRUE(QFileInfo(root() + "/versions/2/bin/vesk").isExecutable());
    EXPECT_EQ(OwnFolderInstallation::of(runningProgram_)->pendingVersion(), "2");
    EXPECT_EQ(logs.count(relaunchStarted), 0) << "a quit is no relaunch";
    EXPECT_TRUE(test::standInRun(marker("1")).isEmpty());
    EXPECT_TRUE(test::standInRun(marker("2")).isEmpty());

    // The next start (of the current version, 1) starts 2 on trial, and 2 becomes current.
    EXPECT_EQ(OwnFolderInstallation::of(runningProgram_)->startPendingVersion({}).outcome,
              OwnFolderInstallation::StartTrial::Outcome::started);
    // An empty argument list, so the marker holds only the executable path.
    EXPECT_EQ(test::standInRun(marker("2")), QStringList{root() + "/versions/2/bin/vesk"});
    EXPECT_EQ(QProcess::execute(root() + "/current/bin/vesk", {}), 0);
    EXPECT_EQ(test::standInRun(marker("2")), QStringList{root() + "/current/bin/vesk"}) << "later starts run 2";
}

// A Vesk installed by the package manager does not install updates itself.
class PackagedUpdateTest : public UpdateFromMenuTest {
protected:
    void SetUp() override { start(QStringLiteral("/usr/bin/vesk")); }
};

TEST_F(PackagedUpdateTest, OffersNoUpdateAndTheSettingsSayWhereUpdatesComeFrom)
{
    EXPECT_FALSE(app_->mainWindow()->checkForUpdatesAction()->isEnabled());
    app_->checkForUpdatesCommand();
    // A check would have begun at once, with the panel that shows it.
    EXPECT_FALSE(app_->updateService().viewModel().isPresented());
    // The server saw no request at all.
    EXPECT_TRUE(server_.requests().empty());
    app_->showSettings();
    EXPECT_TRUE(test::shownTexts(*app_->settingsWindow()).contains("Updates kommen über die Paketverwaltung."));
}

TEST_F(PackagedUpdateTest, NeitherChecksNorInstallsOnItsOwnWhateverTheStoredSettingsSay)
{
    // Stored settings turned on, yet the updater reports both automatic behaviours off.
    app_->defaultsStore().setAutoCheckForUpdates(false);
    app_->defaultsStore().setAutoCheckForUpdates(true);
    app_->defaultsStore().setAutoInstallUpdates(true);
    EXPECT_STREQ(app_->updateService().automaticUpdatesOffReason(), "Updates kommen über die Paketverwaltung.");
    EXPECT_FALSE(app_->updateService().updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(app_->updateService().updater().automaticallyDownloadsUpdates());
    app_->showSettings();
    // The toggles are found by object names equal to the stored keys; both show off and cannot be
    // changed.
    for (const char* key : {"vesk.autoCheckForUpdates", "vesk.autoInstallUpdates"}) {
        auto* toggle = app_->settingsWindow()->findChild<QAbstractButton*>(key);
        ASSERT_NE(toggle, nullptr) << key;
        EXPECT_FALSE(toggle->isChecked()) << key;
        EXPECT_FALSE(toggle->isEnabled()) << key;
    }
}

TEST_F(UpdateFromMenuTest, ThePanelEntersOverTheDimmedWindowAndAClickOnTheDimmingClosesIt)
{
    // Picture and size before the panel, for the dimming and size checks.
    const QImage before = app_->mainWindow()->grab().toImage();
    const QSize windowSize = app_->mainWindow()->size();
    // Only the feed is queued: the panel stops at available and nothing downloads.
    server_.enqueue({200, feed()});
    app_->checkForUpdatesCommand();
    SoftwareUpdateOverlay* overlay = app_->updateOverlay();
    // 0.08 virtual seconds into the entrance, presence must lie strictly between 0.2 and 0.95.
    scheduler_.advance(0.08);
    EXPECT_GT(overlay->presence(), 0.2);
    EXPECT_LT(overlay->presence(), 0.95) << "still entering";
    render("entering");
    ASSERT_TRUE(waitForPhase(Phase::available));
    // Exactly 1.0 once the whole transition has passed.
    EXPECT_EQ(overlay->presence(), 1.0);
    ASSERT_NE(overlay->panel(), nullptr);
    EXPECT_TRUE(overlay->panel()->isVisible());
    EXPECT_TRUE(app_->mainWindow()->rect().contains(overlay->panel()->geometry()))
        << "the window grows to hold the panel";
    EXPECT_GT(app_->mainWindow()->width(), windowSize.width());
    EXPECT_EQ(overlay->geometry(), app_->mainWindow()->rect());
    // A point 4 px in from the left and bottom edges, off the panel and on the dimming; its grey
    // must fall below 70 % of before, e.g. 200 before needs less than 140.
    const QPoint corner(4, app_->mainWindow()->height() - 4);
    EXPECT_LT(qGray(app_->mainWindow()->grab().toImage().pixel(corner)), qGray(before.pixel(corner)) * 0.7)
        << "the window is dimmed";

    QTest::mouseClick(overlay, Qt::LeftButton, {}, corner);
    // The view model closes at once, while the overlay stays visible for its exit.
    EXPECT_FALSE(app_->updateService().viewModel().isPresented());
    EXPECT_TRUE(overlay->isVisible()) << "leaving";
    scheduler_.advance(transitionWithLastFrame);
    EXPECT_FALSE(overlay->isVisible());
    // After the exit the panel is gone, the window is back to its size, the phase is idle and the
    // menu command is enabled again.
    EXPECT_EQ(overlay->panel(), nullptr);
    EXPECT_EQ(app_->mainWindow()->size(), windowSize) << "the window gives back the room it took";
    EXPECT_EQ(app_->updateService().viewModel().phase(), Phase::idle);
    EXPECT_TRUE(app_->mainWindow()->checkForUpdatesAction()->isEnabled());
}

} // namespace
