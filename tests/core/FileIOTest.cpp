// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIO.h"

#include "SmallTmpfs.h"
#include "UnreadableInputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using vesk::InputFileContents;
using vesk::readInputFile;

namespace {

// Reads in a thread of its own, so that a read that blocks fails the test
// instead of hanging it (the thread is then left to the end of the process).
std::optional<InputFileContents> readWithinSeconds(const QString& path, int seconds)
{
    // The promise is held by shared pointer so that the detached thread can still set it after
    // this function has given up and returned.
    auto result = std::make_shared<std::promise<InputFileContents>>();
    std::future<InputFileContents> future = result->get_future();
    // The thread is detached rather than joined, because joining a reader that blocks would hang
    // the test, which the timeout is there to avoid.
    std::thread([result, path] { result->set_value(readInputFile(path)); }).detach();
    // A read that is not ready within the limit comes back as nullopt, which callers take to mean
    // it blocked.
    if (future.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

TEST(ReadInputFile, ReadsARegularFileWhole)
{
    QTemporaryDir directory;
    QFile file(directory.filePath("script.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 204800 bytes plus a three-byte marker, so a read that stops at some buffer size short of the
    // whole file loses "end" and fails the comparison.
    const QByteArray contents = QByteArray(200 * 1024, 'x') + "end";
    file.write(contents);
    file.close();

    const InputFileContents read = readInputFile(file.fileName());
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.data, contents);
    // A path that does not exist yields a failure whose error text is compared exactly.
    EXPECT_EQ(readInputFile(directory.filePath("missing.json")).error, "no such file");
}

TEST(ReadInputFile, DevicesFifosAndLargeFilesAreRefusedWithoutWaiting)
{
    QTemporaryDir directory;
    // Each entry pairs a path with the exact error text readInputFile must give for it; a read
    // that has not returned within 10 seconds counts as blocked and stops the test.
    for (const auto& [path, reason] : vesk::test::unreadableInputFiles(directory)) {
        const std::optional<InputFileContents> read = readWithinSeconds(path, 10);
        ASSERT_TRUE(read.has_value()) << path.toStdString() << " blocked";
        EXPECT_EQ(read->error, reason) << path.toStdString();
    }
}

// The kernel's message file is "regular" and empty to look at, yet a read
// waits for the next kernel message. Reading it takes the messages pending.
TEST(ReadInputFile, AFileThatLooksRegularButWaitsForDataFailsInsteadOfBlocking)
{
    const QString path = QStringLiteral("/proc/kmsg");
    // The probe opens with O_NONBLOCK so that checking access does not itself wait; where the
    // process may not open the file, the test is skipped rather than failed.
    const int probe = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    ::close(probe);
    // The test only means something if this path reports itself as a regular file.
    ASSERT_TRUE(QFileInfo(path).isFile());

    const std::optional<InputFileContents> read = readWithinSeconds(path, 10);
    ASSERT_TRUE(read.has_value()) << "reading /proc/kmsg blocked";
    EXPECT_FALSE(read->ok());
    EXPECT_TRUE(read->error.contains("would block")) << read->error.toStdString();
    // No partial data comes back with the failure.
    EXPECT_TRUE(read->data.isEmpty());
}

} // namespace

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // An unopenable file yields a marker unlike any contents the tests write, so a failed read
    // shows up in the comparison instead of matching empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(WriteFileReplacingLink, ALinkAtThePathIsReplacedAndItsTargetLeftAlone)
{
    QTemporaryDir root;
    const QString target = root.filePath("passwd");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("root:x:0:0\n");
    }
    // Three link shapes are tried at the same report path: one to the existing target, one
    // dangling, and one to "hop", a link that itself points at the target.
    const std::vector<std::pair<const char*, QString>> links{
        {"a link to a file", target},
        {"a dangling link", root.filePath("absent.json")},
        {"a link to a link", root.filePath("hop")},
    };
    // "hop" has to exist before the loop, since the third case links to it.
    ASSERT_TRUE(QFile::link(target, root.filePath("hop")));
    for (const auto& [name, linkTarget] : links) {
        const QString path = root.filePath("report.json");
        // The previous case left a regular file at the path; QFile::link does not overwrite an
        // existing file, so it is removed first.
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(linkTarget, path)) << name;

        // nullopt means success; the write must replace the link itself, so the path becomes a
        // regular file while the target keeps its line, the dangling target is not created and
        // "hop" stays a link.
        EXPECT_EQ(vesk::writeFileReplacingLink(path, "{\"report\": 1}\n"), std::nullopt) << name;
        const QFileInfo written(path);
        EXPECT_FALSE(written.isSymLink()) << name;
        EXPECT_TRUE(written.isFile()) << name;
        EXPECT_EQ(contentsOf(path), "{\"report\": 1}\n") << name;
        EXPECT_EQ(contentsOf(target), "root:x:0:0\n") << name;
        EXPECT_FALSE(QFileInfo::exists(root.filePath("absent.json"))) << name;
        EXPECT_TRUE(QFileInfo(root.filePath("hop")).isSymLink()) << name;
    }
    // Nothing of the writing is left beside the file.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
              (QStringList{"hop", "passwd", "report.json"}));
}

TEST(WriteFileReplacingLink, AFailedWriteLeavesThePathAsItWasAndNoTemporaryFile)
{
    QTemporaryDir root;
    const QString path = root.filePath("report.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // The injector makes the write fail with this message; it is reset on the next line, before
    // any assertion can return early, so later tests do not inherit it.
    vesk::setFileWriteFaultInjector([](const QString&) { return QStringLiteral("No space left on device"); });
    const std::optional<QString> error = vesk::writeFileReplacingLink(path, "later");
    vesk::setFileWriteFaultInjector({});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains("No space left on device")) << error->toStdString();
    EXPECT_EQ(contentsOf(path), "earlier");
    // After the failure the directory holds only the original file, with its old contents.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.json"});

    // A folder at the path is not replaced.
    const QString folder = root.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A directory at the path yields an error and is left a directory, with no extra file beside
    // it.
    EXPECT_TRUE(vesk::writeFileReplacingLink(folder, "x").has_value());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.json"});
}

TEST(WriteFileWhole, OnAFullDiskTheOldFileStaysWholeAndTheWriteFailsUntilThereIsSpace)
{
    // Both writers share one signature, so the same full-disk scenario runs against each.
    const std::vector<std::pair<const char*, std::function<std::optional<QString>(const QString&, const QByteArray&)>>>
        writers{
            {"writeFileAtomically", vesk::writeFileAtomically},
            {"writeFileReplacingLink", vesk::writeFileReplacingLink},
        };
    for (const auto& [name, write] : writers) {
        // Each writer gets a fresh 512 KiB file system; if it cannot be mounted the test is
        // skipped with the reason reported.
        vesk::test::SmallTmpfs disk(512 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << "a small file system is needed to fill up: " << disk.error().toStdString();
        const QString path = disk.filePath("settings.json");
        ASSERT_EQ(write(path, "{\"earlier\": 1}\n"), std::nullopt) << name;
        // fill() takes up the free space with the file named "filler" seen in the listing below.
        ASSERT_TRUE(disk.fill()) << name;

        const std::optional<QString> error = write(path, "{\"later\": 2}\n");
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_TRUE(error->contains("No space left on device")) << name << ": " << error->toStdString();
        EXPECT_EQ(contentsOf(path), "{\"earlier\": 1}\n") << name;
        // Only the filler and the settings file are listed, so nothing of the failed write remains
        // on the disk.
        EXPECT_EQ(QDir(disk.filePath({})).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"filler", "settings.json"}))
            << name;

        // Once space is freed the same write succeeds, so a failure on a full disk leaves nothing
        // behind that blocks later writes.
        disk.free();
        EXPECT_EQ(write(path, "{\"later\": 2}\n"), std::nullopt) << name;
        EXPECT_EQ(contentsOf(path), "{\"later\": 2}\n") << name;
    }
}
