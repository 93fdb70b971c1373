// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SignalCache.h"

#include "core/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vesk::telemetry {

namespace {

using Level = LogHandler::LogLevel;
// Dates in the cache file are written and read as numbers of seconds, not as the wire text, and
// loading and saving use this same form.
constexpr auto kFileForm = SignalPostBody::DateForm::secondsSinceReferenceDate;

bool writeFile(const QString& path, const QByteArray& data)
{
    // Creates every missing folder on the way to the file; if that fails, the write is not tried
    // and the save counts as failed.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return !writeFileAtomically(path, data);
}

} // namespace

QString SignalCache::defaultCacheFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // No writable cache location gives an empty path, which both loading and saving treat as an
    // error and skip.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("telemetrysignalcache"));
}

SignalCache::SignalCache(std::optional<LogHandler> logHandler, int cacheLimit, QString cacheFilePath)
    : logHandler_(std::move(logHandler))
    , cacheLimit_(cacheLimit)
    , cacheFilePathOverride_(std::move(cacheFilePath))
{
    loadFromDisk();
}

QString SignalCache::cacheFilePath() const
{
    return cacheFilePathOverride_.isEmpty() ? defaultCacheFilePath() : cacheFilePathOverride_;
}

void SignalCache::append(SignalPostBody body)
{
    cachedSignals_.push_back(std::move(body));
    trim();
}

void SignalCache::appendAll(std::vector<SignalPostBody> bodies)
{
    for (SignalPostBody& body : bodies)
        cachedSignals_.push_back(std::move(body));
    trim();
}

std::vector<SignalPostBody> SignalCache::takeBatch()
{
    // At most 100 bodies are taken from the front: with 250 cached, 100 are returned and 150 stay.
    const auto count = std::min<std::size_t>(cachedSignals_.size(), maximumNumberOfSignalsToPopAtOnce);
    std::vector<SignalPostBody> batch(std::make_move_iterator(cachedSignals_.begin()),
                                      std::make_move_iterator(cachedSignals_.begin() + count));
    cachedSignals_.erase(cachedSignals_.begin(), cachedSignals_.begin() + count);
    return batch;
}

void SignalCache::trim()
{
    // Drops from the front, where the oldest bodies are; a limit of 0 empties the cache.
    while (static_cast<int>(cachedSignals_.size()) > cacheLimit_)
        cachedSignals_.pop_front();
}

void SignalCache::loadFromDisk()
{
    const QString path = cacheFilePath();
    if (path.isEmpty()) {
        logWith(logHandler_, Level::error,
                [] { return QStringLiteral("Failed to get disk cache url from FileManager."); });
        return;
    }
    logWith(logHandler_, Level::info, [&] { return QStringLiteral("Loading Telemetry cache from: ") + path; });
    QFile file(path);
    // A missing or unreadable file is not an error: the cache starts empty and nothing is logged.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    // The file is removed right after reading and before decoding, so a file that does not decode
    // is dropped and never read again.
    file.remove();
    std::optional<std::vector<SignalPostBody>> bodies = SignalPostBody::decodeArray(data, kFileForm);
    if (!bodies)
        return;
    logWith(logHandler_, Level::info, [&] { return QStringLiteral("Loaded %1 signals").arg(bodies->size()); });
    // appendAll trims, so a file holding more bodies than the current limit keeps only its newest
    // ones.
    appendAll(std::move(*bodies));
}

void SignalCache::saveToDisk()
{
    std::vector<SignalPostBody> toSave = savedSignals_;
    toSave.insert(toSave.end(), cachedSignals_.begin(), cachedSignals_.end());
    // Worked example: limit 5, with three bodies saved earlier and four cached, gives 7, so the 2
    // oldest saved ones are cut.
    const auto excess = static_cast<std::ptrdiff_t>(toSave.size()) - cacheLimit_;
    if (excess > 0)
        toSave.erase(toSave.begin(), toSave.begin() + excess);
    const std::optional<QByteArray> data = SignalPostBody::encodeArray(toSave, kFileForm);
    // An encoding failure returns without logging and leaves both lists as they were.
    if (!data)
        return;
    const QString path = cacheFilePath();
    if (path.isEmpty() || !writeFile(path, *data)) {
        logWith(logHandler_, Level::error, [] { return QStringLiteral("Error saving Telemetry cache"); });
        return;
    }
    logWith(logHandler_, Level::info, [&] {
        return QStringLiteral("Saved Telemetry cache %1 bytes of %2 signals").arg(data->size()).arg(toSave.size());
    });
    // The bodies move into the saved list only after the write succeeds, so a failed save keeps
    // them cached for a later try.
    savedSignals_ = std::move(toSave);
    cachedSignals_.clear();
}

} // namespace vesk::telemetry
