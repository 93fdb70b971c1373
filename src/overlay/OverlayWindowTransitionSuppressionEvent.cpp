// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayWindowTransitionSuppressionEvent.h"

namespace vesk {

// Each reason is spelled as its enumerator name; fromRaw relies on the four strings being
// distinct.
QString OverlayWindowTransitionSuppressionEvent::toRaw(Reason reason)
{
    switch (reason) {
    case Reason::disappeared:
        return QStringLiteral("disappeared");
    case Reason::shrunk:
        return QStringLiteral("shrunk");
    case Reason::windowControlClick:
        return QStringLiteral("windowControlClick");
    case Reason::restoring:
        return QStringLiteral("restoring");
    }
    // Only a value outside the four enumerators reaches this return.
    return {};
}

std::optional<OverlayWindowTransitionSuppressionEvent::Reason>
OverlayWindowTransitionSuppressionEvent::fromRaw(const QString& raw)
{
    // Inverts toRaw by trying every reason in turn, so only an exact, case-sensitive match gives a
    // reason and any other string gives nullopt.
    for (Reason reason : {Reason::disappeared, Reason::shrunk, Reason::windowControlClick, Reason::restoring}) {
        if (toRaw(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

} // namespace vesk
