// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/RunMemoryFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// A failed open returns from this helper only, through its ASSERT, so the test carries on and
// fails on the contents it reads.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as an empty array, so comparisons fail instead of the test
// stopping.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run folder on a disk (the test folder), as on the continuous integration.
class RunMemoryFoldersTest : public ::testing::Test {
protected:
    // The tests need a memory-backed place and a test folder outside it; a run folder in memory
    // gets no links, as the last test shows.
    void SetUp() override
    {
        if (RunMemoryFolders::memoryBackedPlace().isEmpty())
            GTEST_SKIP() << "no memory-backed folder on this machine";
        if (RunMemoryFolders::isInMemory(run_.path()))
            GTEST_SKIP() << "the test folder is in memory itself";
    }

    QString entry(const QString& name) const { return run_.filePath(name); }

    // QTemporaryDir removes the run folder and whatever it holds when the test ends.
    QTemporaryDir run_;
};

TEST_F(RunMemoryFoldersTest, EntriesAreWrittenInMemoryAndEndAsPlainFoldersInTheRunFolder)
{
    // Each named entry becomes a symbolic link into a memory-backed folder, and files written
    // through the link land there.
    auto folders = RunMemoryFolders::linkInto(run_.path(), {"logs", "defaults"});
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(QFileInfo(entry("logs")).isSymLink());
    const QString memory = QFileInfo(entry("logs")).symLinkTarget();
    EXPECT_TRUE(RunMemoryFolders::isInMemory(memory));
    ASSERT_TRUE(QDir().mkpath(entry("logs") + "/nested"));
    writeFile(entry("logs") + "/nested/log.md", "| row |\n");
    writeFile(entry("defaults") + "/suite.json", "{}");

    // nullopt means every entry came home: the links become plain folders with the same files,
    // nested ones too, and the memory folder is removed.
    EXPECT_EQ(folders->moveIntoRunFolder(), std::nullopt);

    for (const char* name : {"logs", "defaults"}) {
        EXPECT_FALSE(QFileInfo(entry(name)).isSymLink()) << name;
        EXPECT_TRUE(QFileInfo(entry(name)).isDir()) << name;
    }
    EXPECT_EQ(fileContents(entry("logs") + "/nested/log.md"), "| row |\n");
    EXPECT_EQ(fileContents(entry("defaults") + "/suite.json"), "{}");
    EXPECT_FALSE(QFileInfo::exists(memory));
}

TEST_F(RunMemoryFoldersTest, AnEntryNoLongerALinkIsLeftAloneAndItsFilesStayInMemory)
{
    auto folders = RunMemoryFolders::linkInto(run_.path(), {"logs"});
    ASSERT_NE(folders, nullptr);
    const QString memory = QFileInfo(entry("logs")).symLinkTarget();
    writeFile(entry("logs") + "/log.md", "| row |\n");
    // The link is replaced by a real folder, so moveIntoRunFolder must report that entry by path
    // and leave the folder as it is.
    ASSERT_TRUE(QFile::remove(entry("logs")));
    ASSERT_TRUE(QDir().mkpath(entry("logs")));
    writeFile(entry("logs") + "/other.md", "other");

    const std::optional<QString> failure = folders->moveIntoRunFolder();
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(entry("logs"))) << failure->toStdString();
    EXPECT_EQ(fileContents(entry("logs") + "/other.md"), "other");
    EXPECT_EQ(fileContents(memory + "/log.md"), "| row |\n");
    // Destroying the folders object does not delete the files left in memory, so the test removes
    // their parent itself.
    folders.reset();
    EXPECT_EQ(fileContents(memory + "/log.md"), "| row |\n");
    QDir(QFileInfo(memory).path()).removeRecursively();
}

TEST_F(RunMemoryFoldersTest, ARunFolderInMemoryKeepsItsEntriesItself)
{
    // A run folder made inside the memory-backed place makes linkInto return nullptr and create no
    // entry.
    QTemporaryDir inMemory(QDir(RunMemoryFolders::memoryBackedPlace()).filePath("run-XXXXXX"));
    ASSERT_TRUE(inMemory.isValid());
    EXPECT_EQ(RunMemoryFolders::linkInto(inMemory.path(), {"logs"}), nullptr);
    EXPECT_FALSE(QFileInfo::exists(inMemory.filePath("logs")));
}

} // namespace
