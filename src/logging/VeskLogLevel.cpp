// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogLevel.h"

namespace vesk {

QString logLevelLabel(VeskLogLevel level)
{
    switch (level) {
    case VeskLogLevel::debug:
        return QStringLiteral("DEBUG");
    case VeskLogLevel::info:
        return QStringLiteral("INFO");
    case VeskLogLevel::warning:
        return QStringLiteral("WARNING");
    case VeskLogLevel::error:
        return QStringLiteral("ERROR");
    }
    // Reached only for a value outside the four enumerators, e.g. VeskLogLevel(7), which is
    // labelled "INFO".
    return QStringLiteral("INFO");
}

} // namespace vesk
