// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ModelColumn.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QVariant encodeUuid(const QUuid& id)
{
    // Upper case is what ModelColumn documents for stored identifiers.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QVariant encodeDate(const QDateTime& date)
{
    // Converted to UTC first so every stored date uses one offset, e.g. 12:00+02:00 is stored as
    // 10:00 UTC with milliseconds.
    return date.toUTC().toString(Qt::ISODateWithMs);
}

QVariant encodeDate(const std::optional<QDateTime>& date)
{
    return date ? encodeDate(*date) : QVariant();
}

QVariant encodeText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant encodeList(const QStringList& list)
{
    // Compact form, e.g. the list a, b becomes `["a","b"]`, with order and duplicates kept.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

} // namespace vesk
