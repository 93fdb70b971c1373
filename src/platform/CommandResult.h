// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace vesk::platform {

// What a command-line tool left behind when it ended.
struct CommandResult {
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;

    bool operator==(const CommandResult&) const = default;

    static CommandResult success(const QString& output = QString()) { return CommandResult{0, output, QString()}; }
    static CommandResult failure(const QString& message)
    {
        return CommandResult{1, QString(), message + QLatin1Char('\n')};
    }
    // What `defaults` says of a pair it does not hold.
    static CommandResult missingPair(const QString& domain, const QString& key)
    {
        return failure(QStringLiteral("The domain/default pair of (%1, %2) does not exist").arg(domain, key));
    }
    // A boolean as `defaults` takes one: true, yes or 1, false, no or 0.
    static std::optional<bool> parseBool(const QString& text)
    {
        const QString lowered = text.toLower();
        if (lowered == QLatin1String("true") || lowered == QLatin1String("yes") || lowered == QLatin1String("1"))
            return true;
        if (lowered == QLatin1String("false") || lowered == QLatin1String("no") || lowered == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
};

} // namespace vesk::platform
