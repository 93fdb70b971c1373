// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogger.h"

#include "InLetters.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "logging/VeskLogFileStore.h"

#include <QFile>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <thread>

using namespace vesk;
using vesk::test::LogCapture;

namespace {

using vesk::test::inLetters;

// Drains the shared store first so rows still queued reach the file before it is read; a file that
// cannot be opened reads as an empty string, so the contains checks fail instead of crashing.
QString sharedLogFileContent()
{
    VeskLogFileStore::shared().drain();
    QFile file(VeskLogFileStore::shared().currentLogURL().toLocalFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(VeskLogger, WritesToTheSystemLogUnderItsComponentAndToTheFile)
{
    // Each level with the Qt message type it must arrive as in the system log and the label its
    // file row shows; error arrives as QtCriticalMsg, not a separate error type.
    const struct {
        VeskLogLevel level;
        QtMsgType type;
        const char* label;
    } cases[] = {
        {VeskLogLevel::debug, QtDebugMsg, "DEBUG"},
        {VeskLogLevel::info, QtInfoMsg, "INFO"},
        {VeskLogLevel::warning, QtWarningMsg, "WARNING"},
        {VeskLogLevel::error, QtCriticalMsg, "ERROR"},
    };
    LogCapture capture;
    const VeskLogger logger(QStringLiteral("LoggerLevelsProbe"));
    // The text holds a percent sign and a pipe: the percent must come through formatting
    // untouched, and the file row must escape the pipe as "\|" because " | " separates the file's
    // columns.
    for (const auto& c : cases)
        logger.log(c.level, QStringLiteral("Level probe — level=%1, text=%2").arg(c.label, "50% | done"));

    const auto entries = capture.entries();
    std::vector<LogCapture::Entry> mine;
    // The store and other tests log as well, so only this component's entries are kept.
    for (const auto& entry : entries) {
        if (entry.component == QStringLiteral("LoggerLevelsProbe"))
            mine.push_back(entry);
    }
    // ASSERT rather than EXPECT, because indexing mine below would run out of range on a shorter
    // list.
    ASSERT_EQ(mine.size(), std::size(cases));
    const QString content = sharedLogFileContent();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString label = QString::fromLatin1(cases[i].label);
        EXPECT_EQ(mine[i].type, cases[i].type) << cases[i].label;
        EXPECT_EQ(mine[i].category, logger.categoryName());
        EXPECT_EQ(mine[i].message, QStringLiteral("Level probe — level=%1, text=50% | done").arg(label));
        // The file row is " | LEVEL | component | message |\n"; the match starts at the first
        // separator, leaving out what precedes it.
        EXPECT_TRUE(content.contains(
            QStringLiteral(" | %1 | LoggerLevelsProbe | Level probe — level=%1, text=50% \\| done |\n").arg(label)))
            << cases[i].label;
    }
}

TEST(VeskLogger, DebugRowsReachTheFileWhenTheSystemLogDropsThem)
{
    // Switching debug off for this category makes the system log drop the row; the rules are reset
    // right after the call so later tests see every category again.
    QLoggingCategory::setFilterRules(QStringLiteral("*.LoggerQuietProbe.debug=false"));
    LogCapture capture;
    VeskLogger(QStringLiteral("LoggerQuietProbe")).log(VeskLogLevel::debug, QStringLiteral("quiet detail"));
    QLoggingCategory::setFilterRules(QString());

    EXPECT_TRUE(capture.messages(QStringLiteral("LoggerQuietProbe")).isEmpty());
    // The row is still in the file, so the file write does not follow the category filter.
    EXPECT_TRUE(sharedLogFileContent().contains(QStringLiteral(" | DEBUG | LoggerQuietProbe | quiet detail |\n")));
}

TEST(VeskLogger, CategoriesBeginWithTheMainBundleIdentifier)
{
    // nullopt stands for a bundle without identifier; the subsystem then falls back to "com.vesk".
    VeskLogger::setMainBundleIdentifier(std::nullopt);
    LogCapture capture;
    const VeskLogger logger(QStringLiteral("LoggerSubsystemProbe"));
    EXPECT_EQ(VeskLogger::subsystem(), "com.vesk") << "a bundle without identifier";
    logger.log(VeskLogLevel::info, QStringLiteral("before"));

    // Loggers built before the start-up names the bundle follow it.
    VeskLogger::setMainBundleIdentifier(QStringLiteral("org.example.focus"));
    logger.log(VeskLogLevel::info, QStringLiteral("after"));
    EXPECT_EQ(logger.categoryName(), "org.example.focus.LoggerSubsystemProbe");
    EXPECT_EQ(VeskLogger::componentOfCategory("org.example.focus.LoggerSubsystemProbe"), "LoggerSubsystemProbe");
    // Only names under the current subsystem give a component: after the switch the old
    // "com.vesk." prefix and a name without prefix both give nullopt.
    EXPECT_EQ(VeskLogger::componentOfCategory("com.vesk.LoggerSubsystemProbe"), std::nullopt);
    EXPECT_EQ(VeskLogger::componentOfCategory("default"), std::nullopt);
    // An empty identifier falls back like none at all, as the third expected category below shows.
    VeskLogger::setMainBundleIdentifier(QString());
    logger.log(VeskLogLevel::info, QStringLiteral("without identifier"));
    // Puts the default back so later tests see the "com.vesk" subsystem.
    VeskLogger::setMainBundleIdentifier(std::nullopt);

    QStringList categories;
    for (const auto& entry : capture.entries()) {
        if (entry.message == "before" || entry.message == "after" || entry.message == "without identifier")
            categories << entry.category;
    }
    EXPECT_EQ(categories, (QStringList{"com.vesk.LoggerSubsystemProbe", "org.example.focus.LoggerSubsystemProbe",
                                       "com.vesk.LoggerSubsystemProbe"}));
}

TEST(VeskLogger, CopiesAndThreadsShareTheSameFile)
{
    LogCapture capture; // keeps the hundred system-log lines out of the test output
    const VeskLogger logger(QStringLiteral("LoggerThreadProbe"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of the logger, so copies writing from four threads at
        // once must still reach the one file.
        threads.emplace_back([copy = logger, t] {
            for (int i = 0; i < 25; ++i)
                copy.log(VeskLogLevel::info, QStringLiteral("thread=%1, i=%2").arg(inLetters(t), inLetters(i)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    const QString content = sharedLogFileContent();
    // 4 threads × 25 rows gives 100; a lost or doubled row changes the count.
    EXPECT_EQ(content.count(QStringLiteral(" | INFO | LoggerThreadProbe | thread=")), 100);
    // One full row is matched to its end, so rows written at once keep their closing separator and
    // newline.
    EXPECT_TRUE(content.contains(QStringLiteral("| LoggerThreadProbe | thread=d, i=y |\n")));
    EXPECT_EQ(capture.messages(QStringLiteral("LoggerThreadProbe")).size(), 100);
}

} // namespace
