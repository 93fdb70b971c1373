// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CommandResult.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace vesk::platform {

// One command line of the defaults tool as the services give it
// ("read|write|delete <domain> <key> [-<type>] [<value>]"), taken apart once
// where it enters a desktop's settings. Also names the tools and domains the
// services' settings commands use.
struct DefaultsCommand {
    static inline const QString toolPath = QStringLiteral("/usr/bin/defaults");
    static inline const QString killallPath = QStringLiteral("/usr/bin/killall");
    static inline const QString dockDomain = QStringLiteral("com.apple.dock");
    static inline const QString screencaptureDomain = QStringLiteral("com.apple.screencapture");

    enum class Verb { read, write, remove };
    // How a write gives its value: "-bool" (or "-boolean"), "-string" or a
    // text without a type, or any other type ("-int").
    enum class ValueType { none, boolean, text, other };

    Verb verb = Verb::read;
    QString domain;
    QString key;
    ValueType valueType = ValueType::none;
    // The value's type as written ("-int"), empty for a text without one.
    QString type;
    QString text;

    // The command, or what the defaults tool says of a line it cannot take.
    static std::variant<DefaultsCommand, CommandResult> parse(const QStringList& arguments);

    // The written boolean; none when the text is no boolean.
    std::optional<bool> boolean() const { return CommandResult::parseBool(text); }
    // The text a write of a text value gives (a backup put back); none for
    // other commands.
    std::optional<QString> writtenText() const;
};

} // namespace vesk::platform
