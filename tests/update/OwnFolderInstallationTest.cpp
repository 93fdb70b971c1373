// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/OwnFolderInstallation.h"

#include "QtPrinters.h"
#include "update/StandInRelease.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

#include <csignal>
#include <unistd.h>

namespace vesk {
namespace {

// Returns a map of the folder's entries from test::folderSnapshot. The tests compare one taken
// before a step with one taken after it, to check that the step changed nothing in the folder.
std::map<QString, QString> snapshot(const QString& folder)
{
    return test::folderSnapshot(folder);
}

// The marker is removed first, so a record left by an earlier run cannot make this check pass. The
// check is true only when the program exits with status 0 and the marker's second entry is
// "--check". In the marker, entry 0 is the program's path and entry 1 is its first argument.
bool runs(const QString& program, const QString& marker)
{
    QFile::remove(marker);
    return QProcess::execute(program, {"--check"}) == 0 && test::standInRun(marker).value(1) == "--check";
}

class OwnFolderInstallationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing else can be placed until the temporary folder exists.
        ASSERT_TRUE(folder.isValid());
        root = folder.filePath("opt/vesk");
        running = test::installStandIn(root, "1.0.0", marker("1.0.0"));
        ASSERT_FALSE(running.isEmpty());
    }

    QString marker(const QString& version) const { return folder.filePath("ran-" + version); }
    // A folder of the user's, with a letter in it, that a link may lead to.
    QString userFolderWithALetter() const
    {
        const QString important = folder.filePath("important");
        QDir().mkpath(important + "/letters");
        QFile letter(important + "/letters/one.txt");
        EXPECT_TRUE(letter.open(QIODevice::WriteOnly));
        letter.write("keep me");
        return important;
    }
    // Builds a new object from the running program on each call, so every query reads the folder's
    // state afresh. It dereferences at once, so it relies on `of` accepting the running program.
    OwnFolderInstallation installation() const { return *OwnFolderInstallation::of(running); }
    // Every call writes the same file, overwriting the bytes of the previous case. The path is
    // what install is given.
    QString archiveFile(const QByteArray& bytes) const
    {
        QFile file(folder.filePath("download.tar.gz"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Virtual time: each pause of a start trial moves it on by `step`
    // seconds, and lets the stand-ins run for a few real milliseconds.
    OwnFolderInstallation::StartTiming timing(double step = 0.05)
    {
        // `now` reads virtualSeconds, and `pause` ignores the duration asked for and adds `step`.
        // With step 7, the 60 s limit in the hang test is passed after 9 pauses (63 s), while only
        // about 45 real milliseconds go by.
        OwnFolderInstallation::StartTiming virtualTiming;
        virtualTiming.now = [this] { return virtualSeconds; };
        virtualTiming.pause = [this, step](double) {
            virtualSeconds += step;
            QThread::msleep(5);
        };
        return virtualTiming;
    }

    QTemporaryDir folder;
    QString root;
    QString running;
    // Tests only measure differences from this value, as the hang test does with startedAt.
    double virtualSeconds = 1000;
};

TEST_F(OwnFolderInstallationTest, TellsItsOwnFolderFromThePackageManagersFilesAndTheRest)
{
    using Origin = OwnFolderInstallation::Origin;
    struct Case {
        QString path;
        Origin origin;
    };
    // The lib folder exists, so the lib case differs from an own-folder program only by lying
    // outside bin.
    QDir(root).mkpath("versions/1.0.0/lib");
    for (const Case& c :
         {Case{running, Origin::ownFolder}, Case{"/usr/bin/vesk", Origin::packageManager},
          Case{"/usr/local/bin/vesk", Origin::elsewhere}, Case{"/home/someone/vesk/build/vesk", Origin::elsewhere},
          Case{root + "/versions/1.0.0/lib/vesk", Origin::elsewhere},
          Case{folder.filePath("other/versions/1.0.0/bin/vesk"), Origin::elsewhere}})
        EXPECT_EQ(OwnFolderInstallation::originOf(c.path), c.origin) << c.path.toStdString();
    // The root, running version and current version all agree on the freshly installed 1.0.0.
    EXPECT_EQ(installation().root(), root);
    EXPECT_EQ(installation().runningVersion(), "1.0.0");
    EXPECT_EQ(installation().currentVersion(), "1.0.0");
}

TEST_F(OwnFolderInstallationTest, InstallsBesideTheRunningVersionAndSwitchesToItOnceItHasStarted)
{
    const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0");
    ASSERT_FALSE(archive.isEmpty());
    // std::nullopt means no problem. On failure install returns a message instead.
    EXPECT_EQ(installation().install(archiveFile(archive), "2.0"), std::nullopt);

    EXPECT_EQ(installation().pendingVersion(), "2.0");
    EXPECT_EQ(installation().currentVersion(), "1.0.0") << "not switched in before it has started";
    EXPECT_TRUE(QFileInfo::exists(root + "/versions/2.0/share/doc/vesk/README.md"));
    EXPECT_EQ(installation().executableOf("2.0"), root + "/versions/2.0/bin/vesk");
    EXPECT_TRUE(test::standInRun(marker("2.0")).isEmpty()) << "asked for its version only";
    // The old version stays while the new one is pending.
    installation().removeOtherVersions();
    // removeOtherVersions, run by the still-current 1.0.0, spares a version that is pending.
    EXPECT_TRUE(QFileInfo::exists(root + "/versions/2.0/bin/vesk")) << "a pending version is not removed";

    const OwnFolderInstallation::StartTrial trial = installation().startPendingVersion({"--simulated"}, timing());
    EXPECT_EQ(trial.outcome, OwnFolderInstallation::StartTrial::Outcome::started);
    EXPECT_EQ(trial.version, "2.0");
    EXPECT_TRUE(trial.problem.isEmpty()) << trial.problem.toStdString();
    // The trial started the new program from its own versions folder, not through current, and
    // passed the arguments through unchanged.
    EXPECT_EQ(test::standInRun(marker("2.0")), (QStringList{root + "/versions/2.0/bin/vesk", "--simulated"}));
    EXPECT_EQ(installation().currentVersion(), "2.0");
    // current is a link to the version's folder, and is switched only after the trial start
    // succeeded.
    EXPECT_EQ(QFileInfo(root + "/current").symLinkTarget(), QFileInfo(root + "/versions/2.0").absoluteFilePath());
    EXPECT_TRUE(runs(root + "/current/bin/vesk", marker("2.0")));
    EXPECT_EQ(installation().pendingVersion(), QString());
    // Only current and versions remain in the root: the pending record and any hidden working
    // files are gone.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"current", "versions"}));
    // After a successful start nothing is pending, so a second trial starts nothing.
    EXPECT_EQ(installation().startPendingVersion({}, timing()).outcome,
              OwnFolderInstallation::StartTrial::Outcome::nonePending);

    // The old version stays until the new one has started as the current one.
    installation().removeOtherVersions();
    // Run from 1.0.0, which is no longer current, the removal spared both the running program and
    // the new current version.
    EXPECT_TRUE(runs(running, marker("1.0.0")));
    // An installation built from the new program sees itself as running, and its removal leaves
    // only 2.0.
    const std::optional<OwnFolderInstallation> updated = OwnFolderInstallation::of(root + "/versions/2.0/bin/vesk");
    ASSERT_TRUE(updated.has_value()) << "the old version left the new one in place";
    updated->removeOtherVersions();
    EXPECT_EQ(QDir(root + "/versions").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"2.0"});
}

TEST_F(OwnFolderInstallationTest, AnInstallThatFailsAnywhereLeavesTheRunningVersionAsItWas)
{
    const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0");
    const QString noProgram = folder.filePath("no-program");
    QDir().mkpath(noProgram + "/share");
    // Packs a folder holding only share, with no bin/vesk, using the system tar.
    QProcess::execute("tar", {"--create", "--gzip", "--file", noProgram + ".tar.gz", "--directory", noProgram, "."});
    QFile noProgramArchive(noProgram + ".tar.gz");
    noProgramArchive.open(QIODevice::ReadOnly);

    struct Case {
        const char* name;
        QByteArray archive;
        QString version;
        // Makes the last step fail: something in the way of the pending record.
        bool blockRecord = false;
    };
    // Signed releases that are not what they claim: another version's
    // program, one that cannot tell its version, a program outside its folder.
    const QByteArray olderRelease = test::standInArchive(folder.path(), marker("0.9"), "0.9");
    const QByteArray laterRelease = test::standInArchive(folder.path(), marker("3.0"), "3.0");
    // The running version offered again, as it names itself and written shorter.
    const QByteArray runningRelease = test::standInArchive(folder.path(), marker("1.0.0"), "1.0.0");
    const QByteArray runningReleaseShort = test::standInArchive(folder.path(), marker("1.0"), "1.0");
    const QString elsewhere = folder.filePath("elsewhere");
    // A complete 2.0 prefix outside the installation. The link cases below lead into it, and its
    // marker must stay empty.
    test::writeStandInPrefix(elsewhere, marker("elsewhere"), "2.0");
    const QString binOut = folder.filePath("bin-out");
    QDir().mkpath(binOut);
    // A release whose whole bin folder is a link that leads out of the folder.
    QFile::link(elsewhere + "/bin", binOut + "/bin");
    const QString programOut = folder.filePath("program-out");
    QDir().mkpath(programOut + "/bin");
    // A release whose bin is real but whose program is a link to the program outside.
    QFile::link(elsewhere + "/bin/vesk", programOut + "/bin/vesk");
    const QString programUp = folder.filePath("program-up");
    test::writeStandInPrefix(programUp + "/libexec", marker("up"), "2.0");
    QDir().mkpath(programUp + "/bin");
    // A relative link that stays inside the archive but leads from bin/vesk into libexec. This is
    // also refused.
    QFile::link("../libexec/bin/vesk", programUp + "/bin/vesk");
    const QString mute = folder.filePath("mute");
    QDir().mkpath(mute + "/bin");
    QFile muteProgram(mute + "/bin/vesk");
    muteProgram.open(QIODevice::WriteOnly);
    // A program that exits with 0 but prints no version.
    muteProgram.write("#!/bin/sh\nexit 0\n");
    muteProgram.close();
    muteProgram.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Every case must fail and leave the root exactly as it was. This includes the corrupt,
    // mislabelled, truncated and link-based archives, a version that could climb out with "..",
    // and offering the running version again in either spelling.
    const Case cases[] = {
        {"not an archive", QByteArray(5000, 'x'), "2.0"},
        {"an older release offered as 2.0", olderRelease, "2.0"},
        {"a later release offered as 2.0", laterRelease, "2.0"},
        {"an older release as what it is", olderRelease, "0.9"},
        {"bin leads out of the folder", test::archiveOf(binOut, folder.filePath("bin-out.tar.gz")), "2.0"},
        {"bin/vesk leads out of the folder", test::archiveOf(programOut, folder.filePath("program-out.tar.gz")), "2.0"},
        {"bin/vesk leads elsewhere in the folder", test::archiveOf(programUp, folder.filePath("program-up.tar.gz")),
         "2.0"},
        {"a program that tells no version", test::archiveOf(mute, folder.filePath("mute.tar.gz")), "2.0"},
        {"cut off half-way", archive.left(archive.size() / 2), "2.0"},
        {"no program", noProgramArchive.readAll(), "2.0"},
        {"the pending record cannot be written", archive, "2.0", true},
        {"a version that is no folder name", archive, "../2.0"},
        {"the running version", runningRelease, "1.0.0"},
        {"the running version written shorter", runningReleaseShort, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder placed at the record's path makes the last step fail. It is made before the
        // snapshot, so it counts as part of the state that must be kept.
        if (c.blockRecord)
            QDir(root).mkpath(".pending-version/in-the-way");
        const std::map<QString, QString> before = snapshot(root);
        const std::optional<QString> problem = installation().install(archiveFile(c.archive), c.version);
        ASSERT_TRUE(problem.has_value());
        EXPECT_FALSE(problem->isEmpty());
        // The unpacked files of the failed attempt were all removed, and nothing else was touched.
        EXPECT_EQ(snapshot(root), before);
        EXPECT_EQ(installation().currentVersion(), "1.0.0");
        EXPECT_TRUE(runs(root + "/current/bin/vesk", marker("1.0.0"))) << "the old version still starts";
        // Checking a release must never run a program that lies outside the installation.
        EXPECT_TRUE(test::standInRun(marker("elsewhere")).isEmpty()) << "nothing outside was run";
        EXPECT_EQ(installation().pendingVersion(), QString());
        // The blocker is removed so the next case starts without it.
        if (c.blockRecord)
            QDir(root + "/.pending-version").removeRecursively();
    }
}

TEST_F(OwnFolderInstallationTest, OtherVersionsThatAreLinksAreUnlinkedAndTheirTargetsKept)
{
    const QString important = userFolderWithALetter();
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("keep me too");
    notes.close();
    const std::map<QString, QString> importantBefore = snapshot(important);
    // The letters folder and the letter are both recorded, so the later comparison covers real
    // content.
    ASSERT_EQ(importantBefore.size(), 2u);

    const QString versions = root + "/versions/";
    // Entries in versions that are links: one named like a build, one named like an unpacking
    // folder, one to a file, one dangling, and a real 0.9 folder holding a link into the user's
    // folder.
    ASSERT_TRUE(QFile::link(important, versions + "my-old-build"));
    ASSERT_TRUE(QFile::link(important, versions + ".incoming-3.0"));
    ASSERT_TRUE(QFile::link(notes.fileName(), versions + "0.8"));
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), versions + "0.7"));
    ASSERT_TRUE(test::writeStandInPrefix(versions + "0.9", marker("0.9"), "0.9"));
    ASSERT_TRUE(QFile::link(important, versions + "0.9/share/linked"));

    installation().removeOtherVersions();
    // QDir::System also lists broken links, so the dangling 0.7 link would show here if it were
    // left.
    EXPECT_EQ(QDir(versions).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"1.0.0"});
    // This includes the link inside 0.9/share: it was removed as a link and not descended into.
    EXPECT_EQ(snapshot(important), importantBefore) << "a link's target is never emptied";
    EXPECT_TRUE(QFileInfo::exists(notes.fileName()));
    EXPECT_TRUE(runs(running, marker("1.0.0")));
}

TEST_F(OwnFolderInstallationTest, AnInstallRemovesLinksInItsWayWithoutFollowingThem)
{
    const QString important = userFolderWithALetter();
    const std::map<QString, QString> importantBefore = snapshot(important);
    // An earlier try's folder and the unpacking folder are links to the user's files.
    ASSERT_TRUE(QFile::link(important, root + "/versions/2.0"));
    ASSERT_TRUE(QFile::link(important, root + "/versions/.incoming-2.0"));

    const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0");
    EXPECT_EQ(installation().install(archiveFile(archive), "2.0"), std::nullopt);
    EXPECT_EQ(snapshot(important), importantBefore);
    // The link was replaced by a real folder holding the release.
    EXPECT_FALSE(QFileInfo(root + "/versions/2.0").isSymLink());
    EXPECT_TRUE(runs(root + "/versions/2.0/bin/vesk", marker("2.0")));
}

// A record that is a link may lead anywhere, to a file another user wrote:
// it is not read, and what it leads to is left as it is.
TEST_F(OwnFolderInstallationTest, ARecordThatIsALinkIsNotRead)
{
    const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0");
    ASSERT_EQ(installation().install(archiveFile(archive), "2.0"), std::nullopt);
    ASSERT_EQ(installation().pendingVersion(), "2.0");
    const QString elsewhere = folder.filePath("elsewhere-record");
    QFile record(elsewhere);
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The linked file says 2.0, the same as a real record. An empty answer therefore proves the
    // link was refused, not that its text was wrong.
    record.write("2.0\n");
    record.close();

    ASSERT_TRUE(QFile::remove(root + "/.pending-version"));
    ASSERT_TRUE(QFile::link(elsewhere, root + "/.pending-version"));
    EXPECT_EQ(installation().pendingVersion(), QString());
    EXPECT_EQ(installation().startPendingVersion({}, timing()).outcome,
              OwnFolderInstallation::StartTrial::Outcome::nonePending);
    EXPECT_TRUE(test::standInRun(marker("2.0")).isEmpty()) << "the linked version was not started";

    // The did-not-start record as a link is refused the same way, and is removed without being
    // read.
    ASSERT_TRUE(QFile::link(elsewhere, root + "/.did-not-start"));
    EXPECT_EQ(installation().takeVersionThatDidNotStart(), std::nullopt);
    EXPECT_FALSE(QFileInfo(root + "/.did-not-start").isSymLink()) << "the link is gone";
    EXPECT_TRUE(QFileInfo(elsewhere).isFile()) << "what it led to is kept";
}

TEST_F(OwnFolderInstallationTest, TellsTheVersionAProgramAnswers)
{
    const QString prefix = folder.filePath("prefix");
    // A pre-release version string must come back whole.
    ASSERT_TRUE(test::writeStandInPrefix(prefix, marker("x"), "2.0-rc1"));
    const OwnFolderInstallation::ProgramVersion told = OwnFolderInstallation::programVersion(prefix + "/bin/vesk");
    EXPECT_EQ(told.version, "2.0-rc1");
    EXPECT_TRUE(told.problem.isEmpty());
    EXPECT_TRUE(test::standInRun(marker("x")).isEmpty()) << "asked for its version, it does not start";
    // A missing program gives a problem rather than a version.
    EXPECT_FALSE(OwnFolderInstallation::programVersion(folder.filePath("none")).problem.isEmpty());
}

// A release whose program runs but ends at once, or never shows its window:
// the running version stays current and goes on, the new one is removed, and
// the next start of the running version hears of it once.
TEST_F(OwnFolderInstallationTest, AVersionThatDoesNotConfirmItsStartIsEndedRemovedAndTheRunningOneStaysCurrent)
{
    struct Case {
        const char* name;
        test::StandInStart start;
        const char* problem;
    };
    // The two ways a trial can fail: the program exits with status 3, or it keeps running without
    // confirming its start within 60 s.
    for (const Case& c : {Case{"ends at once", test::StandInStart::exitsAtOnce, "ended with status 3"},
                          Case{"never shows its window", test::StandInStart::hangs, "was not up within 60 s"}}) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's runs so only this round's start is seen.
        QFile::remove(marker("2.0"));
        // Taken before the install, so the final comparison shows that the failed version, its
        // record and the did-not-start note were all removed.
        const std::map<QString, QString> before = snapshot(root);
        const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0", c.start);
        ASSERT_EQ(installation().install(archiveFile(archive), "2.0"), std::nullopt);
        ASSERT_EQ(installation().pendingVersion(), "2.0");

        const double startedAt = virtualSeconds;
        // Pauses of 7 virtual seconds make the 60 s limit reachable in a few real milliseconds.
        const OwnFolderInstallation::StartTrial trial = installation().startPendingVersion({"--again"}, timing(7));
        EXPECT_EQ(trial.outcome, OwnFolderInstallation::StartTrial::Outcome::didNotStart);
        EXPECT_EQ(trial.version, "2.0");
        EXPECT_TRUE(trial.problem.contains(c.problem)) << trial.problem.toStdString();
        EXPECT_EQ(test::standInRun(marker("2.0")), (QStringList{root + "/versions/2.0/bin/vesk", "--again"}))
            << "it was started";
        if (c.start == test::StandInStart::hangs) {
            EXPECT_GE(virtualSeconds - startedAt, 60);
            // The trial must give up at or after the 60 s limit, but less than 19 virtual seconds
            // past it, under three pauses of 7.
            EXPECT_LT(virtualSeconds - startedAt, 60 + 7 + 5 + 7) << "ended within its time";
            QFile pidFile(marker("2.0") + ".pid");
            ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
            const pid_t pid = pidFile.readAll().trimmed().toInt();
            ASSERT_GT(pid, 0);
            // Signal 0 only checks that the process exists, and fails once the trial has ended it.
            EXPECT_NE(::kill(pid, 0), 0) << "the version on trial was ended";
        }

        EXPECT_EQ(installation().currentVersion(), "1.0.0");
        EXPECT_EQ(installation().pendingVersion(), QString());
        EXPECT_TRUE(runs(root + "/current/bin/vesk", marker("1.0.0"))) << "the old version still starts";
        // The first call returns and clears the note, and the second finds none.
        EXPECT_EQ(installation().takeVersionThatDidNotStart(), std::optional<QString>("2.0"));
        EXPECT_EQ(installation().takeVersionThatDidNotStart(), std::nullopt) << "told once";
        EXPECT_EQ(snapshot(root), before) << "nothing of it is left";
    }
}

TEST_F(OwnFolderInstallationTest, OnlyTheCurrentVersionStartsThePendingOne)
{
    const QByteArray archive = test::standInArchive(folder.path(), marker("2.0"), "2.0");
    ASSERT_EQ(installation().install(archiveFile(archive), "2.0"), std::nullopt);
    // Adds an older 0.9 version that is not the current one.
    ASSERT_TRUE(test::writeStandInPrefix(root + "/versions/0.9", marker("0.9"), "0.9"));
    const std::optional<OwnFolderInstallation> older = OwnFolderInstallation::of(root + "/versions/0.9/bin/vesk");
    ASSERT_TRUE(older.has_value());
    // Only the version that current points to may start a pending one, so 0.9 starts nothing and
    // leaves the record in place.
    EXPECT_EQ(older->startPendingVersion({}, timing()).outcome,
              OwnFolderInstallation::StartTrial::Outcome::nonePending);
    EXPECT_TRUE(test::standInRun(marker("2.0")).isEmpty());
    EXPECT_EQ(installation().pendingVersion(), "2.0");
}

TEST_F(OwnFolderInstallationTest, AStartedVersionConfirmsOnlyWhereItIsAskedTo)
{
    const QString startedFile = folder.filePath("started");
    // With the variable unset, confirmStarted writes nothing and returns false.
    qunsetenv(OwnFolderInstallation::startedFileVariable);
    EXPECT_FALSE(OwnFolderInstallation::confirmStarted());
    EXPECT_FALSE(QFileInfo::exists(startedFile));
    // With the variable set, the file it names is created, and the variable is then cleared from
    // the environment.
    qputenv(OwnFolderInstallation::startedFileVariable, QFile::encodeName(startedFile));
    EXPECT_TRUE(OwnFolderInstallation::confirmStarted());
    EXPECT_TRUE(QFileInfo(startedFile).isFile());
    EXPECT_FALSE(qEnvironmentVariableIsSet(OwnFolderInstallation::startedFileVariable))
        << "what Vesk starts does not inherit it";
}

TEST_F(OwnFolderInstallationTest, TellsWhetherItsFoldersCanBeWritten)
{
    // Writing is probed without leaving anything behind.
    EXPECT_EQ(installation().writableProblem(), std::nullopt);
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"current", "versions"}))
        << "the probe leaves nothing";
    const QString versions = root + "/versions";
    // The superuser writes regardless of permission bits, so this part runs only for other users.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(versions, QFile::ReadOwner | QFile::ExeOwner));
        const std::optional<QString> problem = installation().writableProblem();
        // The permissions are restored before the assertion, so a failure cannot leave the folder
        // unwritable for the temporary folder's cleanup.
        QFile::setPermissions(versions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(problem.has_value());
        // The problem names the folder that cannot be written.
        EXPECT_TRUE(problem->startsWith(versions)) << problem->toStdString();
    }
    // The superuser writes where the permissions say no: a folder that is
    // gone cannot be written by anyone.
    const OwnFolderInstallation before = installation();
    ASSERT_TRUE(QDir().rename(versions, root + "/versions-away"));
    const std::optional<QString> problem = before.writableProblem();
    QDir().rename(root + "/versions-away", versions);
    ASSERT_TRUE(problem.has_value());
    // The message is the folder's path followed by the reason in parentheses.
    EXPECT_TRUE(problem->startsWith(versions + " (")) << problem->toStdString();
}

} // namespace
} // namespace vesk
