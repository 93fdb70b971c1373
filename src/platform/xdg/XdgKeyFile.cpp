// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgKeyFile.h"

#include <QStringDecoder>

namespace vesk::platform {

namespace {

bool isKeyCharacter(QChar character)
{
    return (character >= QLatin1Char('A') && character <= QLatin1Char('Z'))
           || (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
           || (character >= QLatin1Char('0') && character <= QLatin1Char('9')) || character == QLatin1Char('-')
           || character == QLatin1Char('_') || character == QLatin1Char('.');
}

// "Name" or "Name[de_DE.UTF-8@euro]" as the key is looked up: the encoding
// of a locale never counts. Empty when the key is not well formed.
QString normalisedKey(const QString& key)
{
    const qsizetype open = key.indexOf(QLatin1Char('['));
    // "Name[de]" splits at 4 into the base "Name"; a key without a bracket is all base, and an
    // empty base or one with a character outside isKeyCharacter (a space included) refuses the
    // key.
    const QString base = open < 0 ? key : key.left(open);
    if (base.isEmpty() || !std::all_of(base.begin(), base.end(), isKeyCharacter))
        return {};
    if (open < 0)
        return base;
    // The locale needs at least one character: "Name[]" has size 6 minus open 4, which is 2, below
    // 3, so it is refused, as is a bracket left unclosed.
    if (!key.endsWith(QLatin1Char(']')) || key.size() - open < 3)
        return {};
    QString locale = key.mid(open + 1, key.size() - open - 2);
    if (locale.contains(QLatin1Char('[')) || locale.contains(QLatin1Char(']')) || locale.contains(QLatin1Char(' ')))
        return {};
    // Example "Name[de_DE.UTF-8@euro]": the locale is "de_DE.UTF-8@euro", the dot is at 5 and '@'
    // at 11, so six characters go and "de_DE@euro" remains; with no '@' everything from the dot
    // goes.
    const qsizetype dot = locale.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const qsizetype at = locale.indexOf(QLatin1Char('@'), dot);
        locale.remove(dot, (at < 0 ? locale.size() : at) - dot);
    }
    return base + QLatin1Char('[') + locale + QLatin1Char(']');
}

// Any non-empty name without brackets or control characters is allowed; spaces may appear, as in
// "Desktop Entry".
bool isGroupName(const QString& name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar character) {
        return character == QLatin1Char('[') || character == QLatin1Char(']')
               || character.category() == QChar::Other_Control;
    });
}

} // namespace

std::variant<XdgKeyFile, QString> XdgKeyFile::parse(const QByteArray& data)
{
    // The whole input is decoded before any line is read, so one invalid byte anywhere refuses the
    // file.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return QStringLiteral("not UTF-8 text");
    if (text.contains(QChar(0)))
        return QStringLiteral("contains a NUL character");

    XdgKeyFile file;
    // Points into groups_; std::map nodes do not move when later groups are inserted, so the
    // pointer stays valid for the rest of the parse.
    Entries* current = nullptr;
    // Counts from 1 and includes blank and comment lines, so the numbers in the messages match the
    // file.
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // "[Desktop Entry]" gives "Desktop Entry"; "[]" and a header without its closing
            // bracket give an empty name, which isGroupName refuses.
            const QString name =
                trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2).toString() : QString();
            if (!isGroupName(name))
                return QStringLiteral("line %1: a malformed group header").arg(lineNumber);
            if (file.groups_.contains(name))
                return QStringLiteral("line %1: the group \"%2\" comes twice").arg(lineNumber).arg(name);
            current = &file.groups_[name];
            // groups_ is sorted by name, so the file's order is kept apart for groups().
            file.groupOrder_.push_back(name);
            continue;
        }
        // The first '=' splits, so "Exec=a=b" has the key "Exec" and the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return QStringLiteral("line %1: neither a group header nor an entry").arg(lineNumber);
        if (!current)
            return QStringLiteral("line %1: an entry before the first group").arg(lineNumber);
        const QString key = normalisedKey(line.left(equals).trimmed().toString());
        if (key.isEmpty())
            return QStringLiteral("line %1: a malformed key").arg(lineNumber);
        // try_emplace leaves an existing key alone, so the first of a repeated key wins; because
        // keys are normalised, "Name[de.UTF-8]" and a later "Name[de]" count as the same key.
        current->try_emplace(key, line.mid(equals + 1).trimmed().toString());
    }
    return file;
}

std::optional<QString> XdgKeyFile::rawValue(const QString& group, const QString& key) const
{
    const auto entries = groups_.find(group);
    if (entries == groups_.end())
        return std::nullopt;
    const auto value = entries->second.find(key);
    if (value == entries->second.end())
        return std::nullopt;
    return value->second;
}

std::optional<QString> XdgKeyFile::string(const QString& group, const QString& key) const
{
    const auto value = rawValue(group, key);
    return value ? std::optional<QString>(unescaped(*value)) : std::nullopt;
}

std::optional<QString> XdgKeyFile::localeString(const QString& group, const QString& key, const XdgLocale& locale) const
{
    // The suffixes carry no encoding, matching the keys normalisedKey stored: "Name[de_DE]" then
    // "Name[de]" for de_DE; an empty locale gives none, leaving only the unlocalised key.
    for (const QString& suffix : locale.keySuffixes()) {
        if (auto value = string(group, key + QLatin1Char('[') + suffix + QLatin1Char(']')))
            return value;
    }
    return string(group, key);
}

std::optional<QStringList> XdgKeyFile::stringList(const QString& group, const QString& key) const
{
    const auto value = rawValue(group, key);
    // Splits the raw value, not the unescaped one, so "\;" can still be told apart from a
    // separator.
    return value ? std::optional<QStringList>(splitList(*value)) : std::nullopt;
}

std::optional<bool> XdgKeyFile::boolean(const QString& group, const QString& key) const
{
    const auto value = rawValue(group, key);
    // A missing key is nullopt, which equals neither literal; case counts, so "True" is not set.
    if (value == QStringLiteral("true"))
        return true;
    if (value == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

QString XdgKeyFile::unescaped(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar character = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (character != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(character);
            continue;
        }
        const QChar next = value[i + 1];
        switch (next.unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        case '\\':
            result.append(QLatin1Char('\\'));
            break;
        default:
            result.append(character);
            result.append(next);
            break;
        }
        // Skips the escaped character, so "\\s" gives a backslash and "s", not a backslash and a
        // space.
        ++i;
    }
    return result;
}

QStringList XdgKeyFile::splitList(const QString& value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar character = value[i];
        // Each escape pair is taken whole, so in "a\\;b" the ';' after the escaped backslash still
        // separates, giving the items "a\" and "b".
        if (character == QLatin1Char('\\') && i + 1 < value.size()) {
            // "\;" is a semicolon inside an item; other escapes are the string's own.
            if (value[i + 1] == QLatin1Char(';'))
                item.append(QLatin1Char(';'));
            else
                item.append(character).append(value[i + 1]);
            ++i;
        } else if (character == QLatin1Char(';')) {
            // Example "a\;b;c;": the escaped ';' stays in the first item, giving "a;b" and "c";
            // two separators in a row give an empty item.
            items.append(unescaped(item));
            item.clear();
        } else {
            item.append(character);
        }
    }
    // The text after the last ';' is empty for a trailing separator and is dropped.
    if (!item.isEmpty())
        items.append(unescaped(item));
    return items;
}

} // namespace vesk::platform
