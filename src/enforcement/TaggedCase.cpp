// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/TaggedCase.h"

#include <QJsonDocument>

namespace vesk {

// Appends the coding path to the reason. For example, reason "X" with path "a.b" gives "X —
// codingPath=a.b"; an empty path gives the reason alone.
QString TaggedCase::failure(const QString& reason, const QString& codingPath)
{
    return codingPath.isEmpty() ? reason : reason + QStringLiteral(" — codingPath=") + codingPath;
}

// Joins with a dot: "" and "open" give "open"; "root" and "open" give "root.open".
QString TaggedCase::path(const QString& codingPath, const QString& member)
{
    return codingPath.isEmpty() ? member : codingPath + QLatin1Char('.') + member;
}

// Returns the top-level object or an error message. Malformed input gives Qt's error text and byte
// offset; valid JSON whose top level is not an object, such as an array, gives the caller's
// notAnObject message.
std::variant<QJsonObject, QString> TaggedCase::parseObject(const QByteArray& json, const QString& notAnObject)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("The data is not valid JSON: %1 at offset %2.")
            .arg(error.errorString())
            .arg(error.offset);
    if (!document.isObject())
        return notAnObject;
    return document.object();
}

// Accepts only an object with exactly one member whose value is itself an object; the member's key
// becomes the case name and its object the payload. For example, {"open":{"_0":1}} decodes to case
// "open". A non-object payload's error carries the path extended by the case name.
std::variant<TaggedCase, QString> TaggedCase::decode(const QJsonValue& value, const QString& codingPath)
{
    if (!value.isObject())
        return failure(QStringLiteral("Expected an object with one member."), codingPath);
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return failure(QStringLiteral("Invalid number of keys found, expected one."), codingPath);
    const QString name = object.begin().key();
    const QJsonValue payload = object.begin().value();
    if (!payload.isObject()) {
        return failure(QStringLiteral("Expected an object for case \"%1\".").arg(name), path(codingPath, name));
    }
    return TaggedCase{name, payload.toObject()};
}

// The case's single unnamed associated value, stored under "_0", of any JSON type. A missing key
// gives an error whose path ends in the case name.
std::variant<QJsonValue, QString> TaggedCase::value(const QString& codingPath) const
{
    const auto it = payload.find(QStringLiteral("_0"));
    if (it == payload.end())
        return failure(QStringLiteral("No value associated with key \"_0\"."), path(codingPath, name));
    return it.value();
}

} // namespace vesk
