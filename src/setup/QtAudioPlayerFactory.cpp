// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/QtAudioPlayerFactory.h"

#include "setup/QtAudioPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMimeDatabase>

namespace vesk {

namespace {

// Collects the MIME type name of each file format the media framework can decode here. These names
// are compared with the file's detected type.
QStringList systemDecodableMimeTypes()
{
    QStringList types;
    for (const QMediaFormat::FileFormat format : QMediaFormat().supportedFileFormats(QMediaFormat::Decode))
        types << QMediaFormat(format).mimeType().name();
    return types;
}

} // namespace

std::optional<QString> QtAudioPlayerFactory::playbackObstacle(bool hasAudioOutput,
                                                              const QStringList& decodableMimeTypes,
                                                              const QString& mimeType)
{
    // The order sets the message: a missing output device is reported even when a decoder would
    // also exist.
    if (!hasAudioOutput)
        return QStringLiteral("No audio output device.");
    // This is an exact string match on MIME names, so "audio/mpeg" must appear in the list
    // verbatim.
    if (!decodableMimeTypes.contains(mimeType))
        return QStringLiteral("No decoder for ") + mimeType + QStringLiteral(".");
    return std::nullopt;
}

AudioPlayerResult QtAudioPlayerFactory::makePlayer(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {nullptr, file.errorString()};
    }
    // The whole file is read into memory once. The player later plays from this copy, not from the
    // path.
    const QByteArray data = file.readAll();
    if (data.isEmpty()) {
        return {nullptr, QStringLiteral("The file is empty.")};
    }
    // The type is judged from both the name and the bytes, so content can outweigh a misleading
    // extension.
    const QString mimeType = QMimeDatabase().mimeTypeForFileNameAndData(filePath, data).name();
    // A player is made only when no obstacle is found. Otherwise the result holds a null player
    // and the reason text.
    if (const std::optional<QString> obstacle =
            playbackObstacle(!QMediaDevices::defaultAudioOutput().isNull(), systemDecodableMimeTypes(), mimeType)) {
        return {nullptr, *obstacle};
    }
    return {std::make_shared<QtAudioPlayer>(data, QFileInfo(filePath).fileName()), {}};
}

} // namespace vesk
