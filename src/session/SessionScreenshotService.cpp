// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionScreenshotService.h"

#include "core/FileIO.h"
#include "session/SessionScreenshotError.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QTimeZone>

namespace vesk {

namespace {

// Builds the result every early failure returns: no file path, and the error's fixed description
// as the reason, so the caller reads the same text the enum maps to.
SessionScreenshotCapturing::Result failure(SessionScreenshotError error)
{
    return {std::nullopt, errorDescription(error)};
}

// Encodes the image into an in-memory buffer rather than straight to disk; an empty array stands
// for failure, which captureAndSave checks before any folder is made or file written.
QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return data;
}

} // namespace

SessionScreenshotService::SessionScreenshotService(
    std::unique_ptr<SessionScreenshotImageCapturing> imageCapturer,
    std::unique_ptr<SessionScreenshotDirectoryProviding> directoryProvider)
    : imageCapturer_(std::move(imageCapturer))
    , directoryProvider_(std::move(directoryProvider))
{
}

QString SessionScreenshotService::fileName(const QDateTime& date)
{
    // The system zone is read once, on the first call, and kept for the rest of the process, so a
    // later change of zone does not alter the names made after it.
    static const QTimeZone zoneOfFirstUse = QTimeZone::systemTimeZone();
    return QStringLiteral("vesk-screenshot-")
           + QLocale::c().toString(date.toTimeZone(zoneOfFirstUse), QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
           + QStringLiteral(".png");
}

SessionScreenshotCapturing::Result SessionScreenshotService::captureAndSave(const QDateTime& date)
{
    // The folder is asked for before the capture, so a missing Desktop costs no screen capture;
    // capture and encoding both finish before the folder is created or anything is written.
    const std::optional<QString> desktop = directoryProvider_->desktopDirectory();
    if (!desktop) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to save screenshot — Desktop directory unavailable"));
        return failure(SessionScreenshotError::desktopDirectoryUnavailable);
    }
    const QImage image = imageCapturer_->captureImage();
    if (image.isNull()) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to capture screenshot image"));
        return failure(SessionScreenshotError::captureFailed);
    }
    const QString path = QDir(*desktop).filePath(fileName(date));
    const QByteArray png = pngData(image);
    if (png.isEmpty()) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to encode screenshot image as PNG"));
        return failure(SessionScreenshotError::pngEncodingFailed);
    }
    // Folder and write failures return their own text instead of a SessionScreenshotError
    // description, and unlike the earlier failures they are not logged here.
    if (!QDir().mkpath(*desktop))
        return {std::nullopt, QStringLiteral("Could not create the folder %1").arg(*desktop)};
    if (const auto writeError = writeFileAtomically(path, png))
        return {std::nullopt, *writeError};
    logger_.log(VeskLogLevel::info, QStringLiteral("Saved session screenshot to ") + path);
    return {path, QString()};
}

} // namespace vesk
