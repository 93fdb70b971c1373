// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/LogHandler.h"

#include <QLoggingCategory>

#include <cstdio>

namespace vesk::telemetry {

namespace {

Q_LOGGING_CATEGORY(telemetryLog, "Telemetry.LogHandler")

} // namespace

// Maps by numeric value: 1 gives info, while -1 or 3 gives none.
std::optional<LogHandler::LogLevel> LogHandler::levelFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<LogLevel>(raw);
}

QString LogHandler::levelText(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("DEBUG");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    }
    // Reached only for a value outside the enumerators; it gives the empty text.
    return {};
}

LogHandler::LogHandler(LogLevel logLevel, Output handler) : logLevel_(logLevel), handler_(std::move(handler))
{
}

LogHandler LogHandler::standard(LogLevel logLevel)
{
    // The standard handler sends every line that passes the level to systemLogOutput.
    return LogHandler(logLevel, &LogHandler::systemLogOutput);
}

void LogHandler::systemLogOutput(LogLevel level, const QString& message)
{
    switch (level) {
    case LogLevel::debug:
        // noquote keeps Qt from wrapping the message in quotes.
        qCDebug(telemetryLog).noquote() << message;
        break;
    case LogLevel::info:
        qCInfo(telemetryLog).noquote() << message;
        break;
    case LogLevel::error:
        qCCritical(telemetryLog).noquote() << message;
        break;
    }
}

QString LogHandler::printLine(LogLevel level, const QString& message)
{
    return QStringLiteral("[Telemetry: ") + levelText(level) + QStringLiteral("] ") + message;
}

void LogHandler::printOutput(LogLevel level, const QString& message)
{
    // Encoded as UTF-8 with its newline in one write, then flushed so the line appears at once
    // even when standard output is a buffered pipe.
    const QByteArray line = printLine(level, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

bool LogHandler::passes(LogLevel level) const
{
    // Passes at or above the threshold: with info (1), info and error pass and debug (0) is
    // dropped.
    return static_cast<int>(level) >= static_cast<int>(logLevel_);
}

} // namespace vesk::telemetry
