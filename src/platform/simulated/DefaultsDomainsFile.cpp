// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DefaultsDomainsFile.h"

#include "core/FileIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace vesk::platform {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "vesk.platform.defaults")

QJsonObject typedValue(const QVariant& value)
{
    // Each value becomes a one-entry object tagged with its type. Every integer width is stored as
    // "integer", and both float widths as "real". Any other type is stored as the text `toString`
    // gives for it.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{"bool", value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return {{"integer", value.toLongLong()}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{"real", value.toDouble()}};
    default:
        return {{"string", value.toString()}};
    }
}

std::optional<QVariant> untypedValue(const QJsonValue& json)
{
    // Example: {"integer": 3} gives a qlonglong 3. An object with no keys or two keys gives none,
    // and so does a tag whose value has the wrong JSON type, such as {"bool": "yes"}. Either way,
    // decode then rejects the whole file.
    const QJsonObject object = json.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString type = object.begin().key();
    const QJsonValue value = object.begin().value();
    if (type == QLatin1String("bool") && value.isBool())
        return QVariant(value.toBool());
    // JSON has only one number type, so "integer" and "real" both require a JSON number and differ
    // only in how it is read back.
    if (type == QLatin1String("integer") && value.isDouble())
        return QVariant(qlonglong(value.toInteger()));
    if (type == QLatin1String("real") && value.isDouble())
        return QVariant(value.toDouble());
    if (type == QLatin1String("string") && value.isString())
        return QVariant(value.toString());
    return std::nullopt;
}

// Moves an unreadable file out of the way, so that nothing writes over it.
void moveAside(const QString& path, const QString& reason)
{
    // The name carries the current time to the second. If that name is already taken, including by
    // a dangling symlink, "-2", "-3" and so on are appended until a name is free. This keeps two
    // moves within the same second from colliding.
    const QString base = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString target = base;
    for (int attempt = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++attempt)
        target = base + QStringLiteral("-%1").arg(attempt);
    // When the rename fails, only a critical message is logged. `keepInFile` still goes on to
    // write the current domains to `path`.
    if (QFile::rename(path, target))
        qCWarning(lcDefaults).noquote()
            << QStringLiteral("Moved an unreadable defaults domains file aside — file=%1, movedTo=%2, reason=%3")
                   .arg(path, target, reason);
    else
        qCCritical(lcDefaults).noquote()
            << QStringLiteral("Could not move an unreadable defaults domains file aside — file=%1, reason=%2")
                   .arg(path, reason);
}

} // namespace

// Registers this object as the store at once. `write` still does nothing while `filePath_` is
// empty.
DefaultsDomainsFile::DefaultsDomainsFile(DefaultsDomains& domains) : domains_(domains)
{
    domains_.setStore(this);
}

DefaultsDomainsFile::~DefaultsDomainsFile()
{
    // Unregisters so that `domains_` no longer calls this object. `domains_` is held by reference
    // and must outlive this object.
    domains_.setStore(nullptr);
}

bool DefaultsDomainsFile::keepInFile(const QString& path)
{
    // The path is set first, so the write at the end of this method goes to it. The retry callback
    // also writes to `filePath_`.
    filePath_ = path;
    // The mkpath result is not checked. A folder that could not be made shows up later as a failed
    // write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A dangling symlink counts as present. Its read therefore fails and it is moved aside, rather
    // than being written through.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const InputFileContents file = readInputFile(path);
        std::optional<std::map<QString, QVariantMap>> stored;
        if (file.ok())
            stored = decode(file.data);
        if (stored) {
            domains_.replaceWithStored(std::move(*stored));
            return true;
        }
        // The reason is the read error, or, when reading worked, that decoding failed.
        moveAside(path, file.ok() ? QStringLiteral("not a defaults domains file") : file.error);
    }
    // Reached when there was no file or it was moved aside. The in-memory domains seed the file,
    // and the answer is false.
    write(domains_.all());
    return false;
}

QByteArray DefaultsDomainsFile::encode(const std::map<QString, QVariantMap>& domains)
{
    QJsonObject json;
    for (const auto& [name, values] : domains) {
        QJsonObject domain;
        for (auto it = values.begin(); it != values.end(); ++it)
            domain.insert(it.key(), typedValue(it.value()));
        json.insert(name, domain);
    }
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

std::optional<std::map<QString, QVariantMap>> DefaultsDomainsFile::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A JSON syntax error or a top level that is not an object rejects the data.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    std::map<QString, QVariantMap> domains;
    const QJsonObject json = document.object();
    // Decoding is all or nothing: one domain that is not an object, or one bad value, rejects the
    // whole file. A domain whose object has no keys never touches `domains`, so it is dropped.
    for (auto domain = json.begin(); domain != json.end(); ++domain) {
        if (!domain.value().isObject())
            return std::nullopt;
        const QJsonObject values = domain.value().toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::optional<QVariant> value = untypedValue(it.value());
            if (!value)
                return std::nullopt;
            domains[domain.key()].insert(it.key(), *value);
        }
    }
    return domains;
}

void DefaultsDomainsFile::write(const std::map<QString, QVariantMap>& domains)
{
    // Before `keepInFile` sets a path, the domains live in memory only and nothing is written.
    if (filePath_.isEmpty())
        return;
    if (const std::optional<QString> failure = writeFileAtomically(filePath_, encode(domains))) {
        // On failure, `fileRetry_` is told and decides whether to log. Its callback, set in the
        // header, writes `domains_.all()` again later.
        if (fileRetry_.failed())
            qCWarning(lcDefaults).noquote()
                << QStringLiteral("Could not save the defaults domains — file=%1, reason=%2").arg(filePath_, *failure);
        return;
    }
    // A success is reported to `fileRetry_` as well. It is logged only when `succeeded()` answers
    // true.
    if (fileRetry_.succeeded())
        qCInfo(lcDefaults).noquote() << QStringLiteral("Saved the defaults domains — file=%1").arg(filePath_);
}

} // namespace vesk::platform
