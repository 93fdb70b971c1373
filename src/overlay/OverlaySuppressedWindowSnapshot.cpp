// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlaySuppressedWindowSnapshot.h"

namespace vesk {

// Each of the two reasons maps to its own fixed text, and fromRaw below turns that text back into
// the same reason.
QString OverlaySuppressedWindowSnapshot::toRaw(Reason reason)
{
    switch (reason) {
    case Reason::translucent:
        return QStringLiteral("translucent");
    case Reason::offscreen:
        return QStringLiteral("offscreen");
    }
    // Reached only for a value outside the named reasons; it gives an empty string.
    return {};
}

std::optional<OverlaySuppressedWindowSnapshot::Reason> OverlaySuppressedWindowSnapshot::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("translucent"))
        return Reason::translucent;
    if (raw == QLatin1String("offscreen"))
        return Reason::offscreen;
    // Any other text, including a different letter case, gives no reason.
    return std::nullopt;
}

} // namespace vesk
