// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionScreenshotError.h"

namespace vesk {

// Each enumerator returns its own fixed English text; the empty string after the switch is reached
// only for a value outside the three named ones, such as a cast integer.
QString errorDescription(SessionScreenshotError error)
{
    switch (error) {
    case SessionScreenshotError::desktopDirectoryUnavailable:
        return QStringLiteral("Desktop directory unavailable");
    case SessionScreenshotError::captureFailed:
        return QStringLiteral("Failed to capture screenshot");
    case SessionScreenshotError::pngEncodingFailed:
        return QStringLiteral("Failed to encode screenshot as PNG");
    }
    return QString();
}

} // namespace vesk
