// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/TelemetryError.h"

namespace vesk::telemetry {

QString TelemetryError::localizedDescription() const
{
    switch (kind) {
    case Kind::encodeFailed:
        return QStringLiteral("Failed to encode signal batch: ") + underlyingError;
    case Kind::invalidEndpointUrl:
        return QStringLiteral("Invalid endpoint URL");
    }
    // Reached only for a kind outside the listed cases, which then has an empty description.
    return {};
}

} // namespace vesk::telemetry
