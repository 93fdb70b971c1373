// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/KeptSessionEnds.h"

#include "core/FileIO.h"
#include "core/TextFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vesk {

namespace {

// Key of the array of ends in the file's top-level object.
const QString kEnds = QStringLiteral("sessionEnds");

QStringList textList(const QJsonValue& value)
{
    QStringList texts;
    // A missing or non-array value gives an empty list. An element that is not text becomes an
    // empty string.
    for (const QJsonValue& element : value.toArray())
        texts.append(element.toString());
    return texts;
}

QString timeText(const QDateTime& time)
{
    // Same UTC ISO form with milliseconds as the store's date columns, and the form the readers
    // below parse.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject startJson(const KeptSessionEnds::Start& start)
{
    QJsonObject json{
        {"startedAt", timeText(start.startedAt)},
        {"durationSeconds", start.durationSeconds},
    };
    // An absent goal is left out of the object, and startFromJson reads a missing key as none.
    if (start.goal)
        json.insert("goal", *start.goal);
    return json;
}

std::optional<KeptSessionEnds::Start> startFromJson(const QJsonValue& value)
{
    const QJsonObject json = value.toObject();
    KeptSessionEnds::Start start;
    start.startedAt = QDateTime::fromString(json.value("startedAt").toString(), Qt::ISODateWithMs);
    // A start without a readable startedAt is dropped. A missing durationSeconds reads as 0.
    if (!start.startedAt.isValid())
        return std::nullopt;
    start.durationSeconds = json.value("durationSeconds").toInteger();
    if (json.value("goal").isString())
        start.goal = json.value("goal").toString();
    return start;
}

QJsonObject endJson(const KeptSessionEnds::End& end)
{
    // `applied` is not written, so ends read back from the file start out not applied.
    QJsonObject json{
        {"id", uuidText(end.id)},
        {"endedAt", timeText(end.endedAt)},
        {"reason", toRaw(end.reason)},
        {"allowedAppBundleIDs", QJsonArray::fromStringList(end.allowedAppBundleIDs)},
        {"allAllowedAppBundleIDs", QJsonArray::fromStringList(end.allAllowedAppBundleIDs)},
    };
    if (end.start)
        json.insert("start", startJson(*end.start));
    return json;
}

std::optional<KeptSessionEnds::End> endFromJson(const QJsonObject& json)
{
    KeptSessionEnds::End end;
    end.id = QUuid::fromString(json.value("id").toString());
    end.endedAt = QDateTime::fromString(json.value("endedAt").toString(), Qt::ISODateWithMs);
    const std::optional<SessionEndReason> reason = fromRaw<SessionEndReason>(json.value("reason").toString());
    // An end without an id, a readable time or a known reason is dropped. The lists and the start
    // are optional.
    if (end.id.isNull() || !end.endedAt.isValid() || !reason)
        return std::nullopt;
    end.reason = *reason;
    end.allowedAppBundleIDs = textList(json.value("allowedAppBundleIDs"));
    end.allAllowedAppBundleIDs = textList(json.value("allAllowedAppBundleIDs"));
    end.start = startFromJson(json.value("start"));
    return end;
}

} // namespace

QString KeptSessionEnds::pathBeside(const QString& storePath)
{
    return storePath + QStringLiteral(".kept-ends.json");
}

KeptSessionEnds::KeptSessionEnds(QString path) : path_(std::move(path))
{
    // The reserve is only taken when nothing was read; otherwise it is taken once syncFile finds
    // nothing left.
    readFile();
    if (ends_.empty())
        keepReserve();
}

void KeptSessionEnds::keep(End end)
{
    // Cleared so the next application to the context writes it.
    end.applied = false;
    // Replacing an earlier end for the same session writes the file twice: once when forgetting
    // it, once after adding.
    forget(end.id);
    ends_.push_back(std::move(end));
    syncFile();
}

void KeptSessionEnds::markAllApplied()
{
    // Changes memory only; `applied` is never in the file.
    for (End& end : ends_)
        end.applied = true;
}

void KeptSessionEnds::forgetApplied()
{
    // erase_if returns how many were removed, so the file is rewritten only when something went.
    if (std::erase_if(ends_, [](const End& end) { return end.applied; }) > 0)
        syncFile();
}

void KeptSessionEnds::forget(const QUuid& id)
{
    if (std::erase_if(ends_, [&id](const End& end) { return end.id == id; }) > 0)
        syncFile();
}

void KeptSessionEnds::readFile()
{
    // exists() is false for a dangling link, so the isSymLink test still sends it to the read,
    // which fails and removes it.
    if (path_.isEmpty() || (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink()))
        return;
    const InputFileContents file = readInputFile(path_);
    QJsonParseError error{};
    const QJsonDocument document = file.ok() ? QJsonDocument::fromJson(file.data, &error) : QJsonDocument();
    if (!file.ok() || error.error != QJsonParseError::NoError || !document.isObject()) {
        // Nothing in it can be trusted; a later refusal writes a new one.
        const QString reason = file.ok() ? QStringLiteral("not a JSON object") : file.error;
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignored unreadable kept session ends — file=%1, reason=%2").arg(path_, reason));
        QFile::remove(path_);
        return;
    }
    // A missing key gives an empty array; entries that do not decode are skipped one by one.
    for (const QJsonValue& value : document.object().value(kEnds).toArray()) {
        if (std::optional<End> end = endFromJson(value.toObject()))
            ends_.push_back(std::move(*end));
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Read %1 kept session ends from an earlier run — file=%2").arg(ends_.size()).arg(path_));
}

void KeptSessionEnds::syncFile()
{
    if (path_.isEmpty())
        return;
    if (ends_.empty()) {
        // With nothing kept the file is removed and the retry marked done, so no write stays
        // pending. The reserve is taken back for the next refusal.
        QFile::remove(path_);
        fileRetry_.succeeded();
        keepReserve();
        return;
    }
    QJsonArray ends;
    for (const End& end : ends_)
        ends.append(endJson(end));
    const QByteArray data = QJsonDocument(QJsonObject{{kEnds, ends}}).toJson(QJsonDocument::Indented);
    std::optional<QString> error = writeFileAtomically(path_, data);
    // When the first write fails, removing the reserve frees its 64 KiB on the disk. The write is
    // tried a second time only if a reserve was actually removed.
    if (error && releaseReserve())
        error = writeFileAtomically(path_, data);
    if (error) {
        // fileRetry_ was built with syncFile as its callback. Whether this failure is logged is
        // left to its answer.
        if (fileRetry_.failed())
            logger_.log(
                VeskLogLevel::warning,
                QStringLiteral("Could not keep session ends beside the store — file=%1, reason=%2").arg(path_, *error));
        return;
    }
    // The success message is logged only when succeeded() returns true.
    if (fileRetry_.succeeded())
        logger_.log(VeskLogLevel::info, QStringLiteral("Kept session ends beside the store — file=%1").arg(path_));
}

void KeptSessionEnds::keepReserve()
{
    const QString reserve = reservePath(path_);
    // A reserve of exactly reserveBytes is left alone; one of any other size is rewritten.
    if (path_.isEmpty() || QFileInfo(reserve).size() == reserveBytes)
        return;
    // Logged only at debug level: the reserve is a precaution, and the ends themselves are
    // unaffected.
    if (const std::optional<QString> error = writeFileAtomically(reserve, QByteArray(reserveBytes, '\0')))
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Could not hold space for session ends — file=%1, reason=%2").arg(reserve, *error));
}

bool KeptSessionEnds::releaseReserve()
{
    // False when there is no reserve file or it cannot be removed, so syncFile makes no second
    // attempt.
    if (!QFile::remove(reservePath(path_)))
        return false;
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("Gave up the space held for session ends to write them — file=%1").arg(path_));
    return true;
}

} // namespace vesk
