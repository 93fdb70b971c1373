// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The folders a test or a program it starts writes to.
const std::pair<QStandardPaths::StandardLocation, const char*> kWrittenLocations[] = {
    {QStandardPaths::AppConfigLocation, "settings"}, {QStandardPaths::GenericConfigLocation, "config"},
    {QStandardPaths::CacheLocation, "cache"},        {QStandardPaths::GenericCacheLocation, "generic-cache"},
    {QStandardPaths::AppDataLocation, "data"},       {QStandardPaths::GenericDataLocation, "generic-data"},
    {QStandardPaths::RuntimeLocation, "runtime"},    {QStandardPaths::HomeLocation, "home"},
    {QStandardPaths::DesktopLocation, "desktop"},    {QStandardPaths::DownloadLocation, "downloads"},
};

const char* const kMarkerVariable = "VESK_TEST_MARKER";

QString markerIn(QStandardPaths::StandardLocation location)
{
    return QDir(QStandardPaths::writableLocation(location)).filePath(qEnvironmentVariable(kMarkerVariable));
}

// What a test process started as CTest starts one reports of its folders:
// per folder "<name> <path> <1 when the marker is there>".
QMap<QString, std::pair<QString, bool>> foldersOfAnotherTestProcess(const QString& marker)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VESK_TEST_FOLDER"));
    environment.insert(QString::fromLatin1(kMarkerVariable), marker);
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=TestFoldersTest.DISABLED_ReportsItsFolders"});
    QMap<QString, std::pair<QString, bool>> folders;
    if (!other.waitForFinished(60000) || other.exitCode() != 0)
        return folders;
    for (const QString& line : QString::fromLocal8Bit(other.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.split(' ');
        if (fields.size() == 4 && fields[0] == QStringLiteral("folder"))
            folders.insert(fields[1], {fields[2], fields[3] == QStringLiteral("1")});
    }
    return folders;
}

// One test process's folders are its own: what it writes there, the next
// test process (of this run or a later one) does not find, and they are
// gone when it ends.
TEST(TestFoldersTest, WhatATestWritesIntoItsFoldersNoOtherTestProcessSees)
{
    const QString marker = QStringLiteral("left-by-another-test");
    QStringList written;
    for (const auto& [location, name] : kWrittenLocations) {
        const QString folder = QStandardPaths::writableLocation(location);
        ASSERT_TRUE(QDir().mkpath(folder)) << name;
        QFile file(QDir(folder).filePath(marker));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        written << file.fileName();
    }

    const QMap<QString, std::pair<QString, bool>> other = foldersOfAnotherTestProcess(marker);
    for (const QString& file : written)
        QFile::remove(file);
    ASSERT_EQ(other.size(), std::size(kWrittenLocations)) << "the other test process did not report its folders";
    for (const auto& [location, name] : kWrittenLocations) {
        const auto& [path, markerFound] = other.value(QString::fromLatin1(name));
        EXPECT_NE(path.toStdString(), QStandardPaths::writableLocation(location).toStdString()) << name;
        EXPECT_FALSE(markerFound) << name << " " << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << name << " " << path.toStdString() << " outlived its test";
    }
}

TEST(TestFoldersTest, DISABLED_ReportsItsFolders)
{
    for (const auto& [location, name] : kWrittenLocations) {
        std::printf("folder %s %s %d\n", name, qPrintable(QStandardPaths::writableLocation(location)),
                    QFile::exists(markerIn(location)) ? 1 : 0);
    }
}

// The program a test starts without naming folders of its own keeps its
// data and settings where the test looks: in the test's folders.
TEST(TestFoldersTest, AProgramATestStartsWritesIntoTheTestsFolders)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(data).removeRecursively();
    QDir(settings).removeRecursively();

    QProcess vesk;
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), {"--quit-after", "0"});
    ASSERT_TRUE(vesk.waitForFinished(60000));
    ASSERT_EQ(vesk.exitCode(), 0) << vesk.readAll().toStdString();

    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath("desktop/defaults-domains.json"))) << data.toStdString();
    EXPECT_FALSE(QDir(settings).isEmpty()) << settings.toStdString();
}

} // namespace
