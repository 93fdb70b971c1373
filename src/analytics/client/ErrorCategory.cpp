// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/ErrorCategory.h"

namespace vesk::telemetry {

QString toRaw(ErrorCategory category)
{
    switch (category) {
    case ErrorCategory::thrownException:
        return QStringLiteral("thrown-exception");
    case ErrorCategory::userInput:
        return QStringLiteral("user-input");
    case ErrorCategory::appState:
        return QStringLiteral("app-state");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an
    // out-of-range integer; it gives the empty text.
    return QString();
}

} // namespace vesk::telemetry
