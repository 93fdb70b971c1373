// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/LogHandler.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using vesk::telemetry::LogHandler;
using Level = LogHandler::LogLevel;

namespace {

struct FilterCase {
    Level handlerLevel;
    std::vector<Level> passed;
};

class LogHandlerFilter : public ::testing::TestWithParam<FilterCase> { };

TEST_P(LogHandlerFilter, PassesOnlyLinesAtOrAboveItsLevel)
{
    std::vector<Level> received;
    // The callback records only the level it receives and ignores the text, so the check below is
    // about filtering alone.
    const LogHandler handler(GetParam().handlerLevel, [&](Level level, const QString&) { received.push_back(level); });
    // This counts how many message closures are called, which shows that filtering happens before
    // any text is built.
    int built = 0;
    for (Level level : {Level::debug, Level::info, Level::error})
        handler.log(level, [&] {
            ++built;
            return QStringLiteral("line");
        });
    EXPECT_EQ(received, GetParam().passed);
    // A message is built only when it will be passed on.
    EXPECT_EQ(built, static_cast<int>(GetParam().passed.size()));
}

// Each row lists the levels at or above its threshold in the order the test logs them. For
// example, an info threshold drops debug and passes info and error, so exactly two messages get
// built.
INSTANTIATE_TEST_SUITE_P(Levels, LogHandlerFilter,
                         ::testing::Values(FilterCase{Level::debug, {Level::debug, Level::info, Level::error}},
                                           FilterCase{Level::info, {Level::info, Level::error}},
                                           FilterCase{Level::error, {Level::error}}));

TEST(LogHandler, LevelsHaveTheirRawValuesAndTexts)
{
    EXPECT_EQ(LogHandler::levelFromRaw(0), Level::debug);
    EXPECT_EQ(LogHandler::levelFromRaw(1), Level::info);
    EXPECT_EQ(LogHandler::levelFromRaw(2), Level::error);
    // Raw values outside 0 to 2 give no level at all rather than the nearest one.
    EXPECT_EQ(LogHandler::levelFromRaw(3), std::nullopt);
    EXPECT_EQ(LogHandler::levelFromRaw(-1), std::nullopt);
    EXPECT_EQ(LogHandler::levelText(Level::debug), "DEBUG");
    EXPECT_EQ(LogHandler::levelText(Level::info), "INFO");
    EXPECT_EQ(LogHandler::levelText(Level::error), "ERROR");
}

TEST(LogHandler, PrintOutputWritesOneTaggedLineToStandardOutput)
{
    ::testing::internal::CaptureStdout();
    // The handler here is a temporary. Expected output is the level text inside the tag, one
    // space, the message, and a single newline.
    LogHandler(Level::debug, &LogHandler::printOutput).log(Level::error, [] { return QStringLiteral("x"); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Telemetry: ERROR] x\n");
}

TEST(LogHandler, StandardHandlerWritesToTheSystemLogFromInfoOn)
{
    vesk::test::LogCapture capture;
    // LogCapture collects Qt's log messages, so the entries checked below are what standard()
    // forwards to Qt, under its own category.
    const LogHandler handler = LogHandler::standard(Level::info);
    EXPECT_EQ(handler.logLevel(), Level::info);
    handler.log(Level::debug, [] { return QStringLiteral("hidden"); });
    handler.log(Level::info, [] { return QStringLiteral("Loaded 3 signals"); });
    handler.log(Level::error, [] { return QStringLiteral("Error saving Telemetry cache"); });

    const auto entries = capture.entries();
    // There are two entries because the debug line falls below the info threshold and never
    // reaches Qt.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, "Telemetry.LogHandler");
    EXPECT_EQ(entries[0].type, QtInfoMsg);
    EXPECT_EQ(entries[0].message, "Loaded 3 signals");
    // Error lines are sent to Qt as critical messages, and info lines as info messages.
    EXPECT_EQ(entries[1].type, QtCriticalMsg);
    EXPECT_EQ(entries[1].message, "Error saving Telemetry cache");
}

TEST(LogHandler, WithoutAHandlerTheLineIsDroppedUnbuilt)
{
    bool built = false;
    // With no handler, logWith must not call the closure, so building the text costs nothing.
    vesk::telemetry::logWith(std::nullopt, Level::error, [&] {
        built = true;
        return QString();
    });
    EXPECT_FALSE(built);
}

} // namespace
