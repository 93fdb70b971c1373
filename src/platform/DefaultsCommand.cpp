// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsCommand.h"

namespace vesk::platform {

namespace {

// A word without a leading dash is an untyped value and counts as text, like "-string". Every
// dashed type other than "-bool" and "-boolean" counts as other.
DefaultsCommand::ValueType valueTypeOf(const QString& type)
{
    if (!type.startsWith(QLatin1Char('-')) || type == QLatin1String("-string"))
        return DefaultsCommand::ValueType::text;
    if (type == QLatin1String("-bool") || type == QLatin1String("-boolean"))
        return DefaultsCommand::ValueType::boolean;
    return DefaultsCommand::ValueType::other;
}

} // namespace

// Missing arguments read as empty strings through QStringList::value, so a short line fails the
// domain and key check before its verb is looked at.
std::variant<DefaultsCommand, CommandResult> DefaultsCommand::parse(const QStringList& arguments)
{
    DefaultsCommand command;
    const QString verb = arguments.value(0);
    command.domain = arguments.value(1);
    command.key = arguments.value(2);
    if (command.domain.isEmpty() || command.key.isEmpty())
        return CommandResult::failure(QStringLiteral("Only single keys of a domain have GSettings counterparts"));
    // A read keeps the default verb, Verb::read.
    if (verb == QLatin1String("read"))
        return command;
    if (verb == QLatin1String("delete")) {
        command.verb = Verb::remove;
        return command;
    }
    if (verb != QLatin1String("write"))
        return CommandResult::failure(QStringLiteral("Unexpected argument %1; leaving defaults unchanged.").arg(verb));
    command.verb = Verb::write;
    // Everything after the key is the value: either a bare text, or a type word followed by its
    // text. For example, "write d k -int 5" gives type "-int", text "5" and valueType other.
    const QStringList value = arguments.mid(3);
    const bool typed = value.value(0).startsWith(QLatin1Char('-'));
    // Fails on an empty value or a type with nothing after it ("write d k -bool"). Words past the
    // value are ignored.
    if (value.isEmpty() || (typed && value.size() < 2))
        return CommandResult::failure(QStringLiteral("Not enough arguments were supplied"));
    command.valueType = valueTypeOf(value.value(0));
    command.type = typed ? value.value(0) : QString();
    command.text = typed ? value.value(1) : value.value(0);
    return command;
}

// Only writes of a text value answer a text.
std::optional<QString> DefaultsCommand::writtenText() const
{
    if (verb != Verb::write || valueType != ValueType::text)
        return std::nullopt;
    return text;
}

} // namespace vesk::platform
