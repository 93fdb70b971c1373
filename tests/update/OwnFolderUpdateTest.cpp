// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/FeedUpdater.h"
#include "update/OwnFolderInstallation.h"

#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "core/ManualScheduler.h"
#include "update/RecordingUpdateDriver.h"
#include "update/SignedRelease.h"
#include "update/StandInRelease.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

using vesk::platform::UserUpdateChoice;

namespace vesk {
namespace {

// The feed updater installing into a real folder of its own, as Vesk wires
// them: releases signed with the test's key, served from 127.0.0.1, whose
// programs are stand-ins (shell scripts that tell their version).
class OwnFolderUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = folder.filePath("opt/vesk");
        running = test::installStandIn(root, "1.0.0", marker("1.0.0"));
        ASSERT_FALSE(running.isEmpty());
        installation = OwnFolderInstallation::of(running);
        ASSERT_TRUE(installation.has_value());
        FeedUpdater::Configuration configuration{server.url("/feed.json"), "1.0.0", folder.filePath("cache/updates"),
                                                 key.publicKey()};
        configuration.installCheck = [this] { return installation->writableProblem(); };
        // As Vesk wires them: unpacked off the main thread, then installed.
        configuration.unpack = [this](const platform::UpdateFeedItem& item, const QString& archivePath,
                                      const std::atomic<bool>& cancelled) {
            const std::optional<QString> problem = installation->install(archivePath, item.versionString, &cancelled);
            installProblem = problem.value_or(QString());
            unpacked = true;
            return problem;
        };
        updater = std::make_unique<FeedUpdater>(std::move(configuration), driver, scheduler,
                                                [this](const platform::UpdateFeedItem&, const QString&) {
                                                    ++installs;
                                                    return true;
                                                });
        ASSERT_EQ(updater->startUpdater(), std::nullopt);
    }

    QString marker(const QString& version) const { return folder.filePath("ran-" + version); }

    // A check of the user's that finds `feedVersion` and installs the archive: the updater's last call.
    QString checkAndInstall(const QString& feedVersion, const QByteArray& archive)
    {
        server.enqueue(
            {200, QJsonDocument(test::signedFeed(key, feedVersion, archive, server.url("/vesk.tar.gz"))).toJson()});
        server.enqueue({200, archive});
        driver.calls.clear();
        updater->checkForUpdates();
        if (!QTest::qWaitFor([&] { return driver.calls.contains("found " + feedVersion); }, 5000))
            return driver.calls.join(", ");
        driver.foundReply(UserUpdateChoice::install);
        if (!QTest::qWaitFor([&] { return driver.calls.contains("ready") || driver.calls.contains("error"); }, 5000))
            return driver.calls.join(", ");
        if (driver.calls.contains("ready")) {
            driver.installReply(UserUpdateChoice::install);
            // Installed, or refused, once the unpacking thread is done.
            [[maybe_unused]] const bool done =
                QTest::qWaitFor([&] { return updater->canCheckForUpdates() || driver.calls.last() == "error"; }, 10000);
        }
        return driver.calls.last();
    }

    // Puts a `tar` first on the path that writes its process id to `pidFile`
    // and waits `seconds` before the real tar unpacks; the path is put back
    // when the test ends.
    // Offered 2.0.0 and told to install it: the archive is downloaded and waits to be unpacked.
    void downloadRelease(const QByteArray& release)
    {
        server.enqueue(
            {200, QJsonDocument(test::signedFeed(key, "2.0.0", release, server.url("/vesk.tar.gz"))).toJson()});
        server.enqueue({200, release});
        updater->checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.calls.contains("found 2.0.0"); }, 5000));
        driver.foundReply(UserUpdateChoice::install);
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.calls.contains("ready"); }, 5000));
    }

    void slowTar(int seconds)
    {
        const QString bin = folder.filePath("slow-bin");
        QDir().mkpath(bin);
        QFile tar(bin + "/tar");
        ASSERT_TRUE(tar.open(QIODevice::WriteOnly));
        tar.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile()) + "'\nsleep " + QByteArray::number(seconds)
                  + "\nexec /usr/bin/env PATH='" + qgetenv("PATH") + "' tar \"$@\"\n");
        tar.close();
        tar.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath);
    }
    void TearDown() override
    {
        if (!savedPath.isEmpty())
            qputenv("PATH", savedPath);
    }
    QString pidFile() const { return folder.filePath("tar.pid"); }
    pid_t tarPid() const
    {
        QFile file(pidFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    QTemporaryDir folder;
    QString root;
    QString running;
    std::optional<OwnFolderInstallation> installation;
    test::SigningKey key;
    test::LocalHttpServer server;
    test::RecordingUpdateDriver driver;
    ManualScheduler scheduler;
    std::unique_ptr<FeedUpdater> updater;
    QString installProblem;
    bool unpacked = false;
    int installs = 0;
    QByteArray savedPath;
};

TEST_F(OwnFolderUpdateTest, AnOldSignedReleaseReplayedAsANewVersionIsRefusedWithNothingLeftOnDisk)
{
    // Signed by the publisher, but a release older than the running one:
    // an attacker who answers the feed offers it as 2.0.0.
    const QByteArray oldRelease = test::standInArchive(folder.filePath("."), marker("0.9.0"), "0.9.0");
    ASSERT_FALSE(oldRelease.isEmpty());
    const std::map<QString, QString> before = test::folderSnapshot(root);

    EXPECT_EQ(checkAndInstall("2.0.0", oldRelease), "error");
    EXPECT_EQ(driver.lastError, "Das Update konnte nicht installiert werden.");
    EXPECT_TRUE(installProblem.contains("version 0.9.0, not the 2.0.0")) << installProblem.toStdString();
    EXPECT_EQ(test::folderSnapshot(root), before) << "nothing of it stays in the folder";
    EXPECT_TRUE(QDir(folder.filePath("cache/updates")).isEmpty()) << "nor in the cache";
    EXPECT_EQ(installation->currentVersion(), "1.0.0");
    EXPECT_TRUE(test::standInRun(marker("0.9.0")).isEmpty());

    // A release whose program is the version the feed names goes in.
    driver.acknowledgement();
    const QByteArray release = test::standInArchive(folder.filePath("."), marker("2.0.0"), "2.0.0");
    EXPECT_EQ(checkAndInstall("2.0.0", release), "installing");
    EXPECT_TRUE(installProblem.isEmpty()) << installProblem.toStdString();
    EXPECT_TRUE(QFileInfo(root + "/versions/2.0.0/bin/vesk").isExecutable());
}

TEST_F(OwnFolderUpdateTest, AFolderThatCannotBeWrittenIsFoundBeforeTheDownload)
{
    const QByteArray release = test::standInArchive(folder.filePath("."), marker("2.0.0"), "2.0.0");
    // Gone, so that no one, not even the superuser, can write there.
    ASSERT_TRUE(QDir().rename(root + "/versions", root + "/versions-away"));
    EXPECT_EQ(checkAndInstall("2.0.0", release), "error");
    EXPECT_TRUE(
        driver.lastError.startsWith("In den Ordner von VESK kann nicht geschrieben werden: " + root + "/versions ("))
        << driver.lastError.toStdString();
    EXPECT_EQ(server.requests().size(), 1u) << "the archive was not downloaded";
}

TEST_F(OwnFolderUpdateTest, TheArchiveIsUnpackedOffTheMainThread)
{
    const QByteArray release = test::standInArchive(folder.filePath("."), marker("2.0.0"), "2.0.0");
    slowTar(3);
    ASSERT_NO_FATAL_FAILURE(downloadRelease(release));

    QElapsedTimer elapsed;
    elapsed.start();
    driver.installReply(UserUpdateChoice::install);
    EXPECT_LT(elapsed.elapsed(), 1500) << "the main thread waited for tar";
    EXPECT_EQ(driver.calls.last(), "installing");
    // The main thread's timers go on while tar runs.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater->canCheckForUpdates(); }, 20000));
    EXPECT_GE(ticks, 8);
    EXPECT_GT(tarPid(), 0) << "the slow tar ran";
    EXPECT_TRUE(installProblem.isEmpty()) << installProblem.toStdString();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(installation->pendingVersion(), "2.0.0");
}

TEST_F(OwnFolderUpdateTest, AnUnpackingUnderWayEndsWithTheUpdaterAndLeavesNothing)
{
    const QByteArray release = test::standInArchive(folder.filePath("."), marker("2.0.0"), "2.0.0");
    const std::map<QString, QString> before = test::folderSnapshot(root);
    slowTar(60);
    ASSERT_NO_FATAL_FAILURE(downloadRelease(release));
    driver.installReply(UserUpdateChoice::install);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tarPid() > 0; }, 5000));
    const pid_t tar = tarPid();
    EXPECT_EQ(::kill(tar, 0), 0) << "tar runs";

    // Vesk ends: the updater goes with it.
    QElapsedTimer elapsed;
    elapsed.start();
    updater.reset();
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(tar, 0) != 0; }, 2000)) << "tar was left running";
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(test::folderSnapshot(root), before) << "what it unpacked is removed";
    // The archive in the cache goes at the next start.
    EXPECT_FALSE(QDir(folder.filePath("cache/updates")).isEmpty());
    FeedUpdater next(FeedUpdater::Configuration{server.url("/feed.json"), "1.0.0", folder.filePath("cache/updates"),
                                                key.publicKey()},
                     driver, scheduler, {});
    EXPECT_TRUE(QDir(folder.filePath("cache/updates")).isEmpty());
}

} // namespace
} // namespace vesk
