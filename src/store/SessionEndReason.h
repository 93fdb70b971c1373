// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>

namespace vesk {

// Why a focus session ended. Stored in the session records as its raw text.
enum class SessionEndReason { timerExpired, manualStop, emergencyExit, noAllowedWindows, appTerminate, crash };

// Gives the text stored as a session's endReason; each reason is stored under its own enumerator
// name. The final return is reached only by a value outside the six enumerators, and it gives an
// empty string.
inline QString toRaw(SessionEndReason reason)
{
    switch (reason) {
    case SessionEndReason::timerExpired:
        return QStringLiteral("timerExpired");
    case SessionEndReason::manualStop:
        return QStringLiteral("manualStop");
    case SessionEndReason::emergencyExit:
        return QStringLiteral("emergencyExit");
    case SessionEndReason::noAllowedWindows:
        return QStringLiteral("noAllowedWindows");
    case SessionEndReason::appTerminate:
        return QStringLiteral("appTerminate");
    case SessionEndReason::crash:
        return QStringLiteral("crash");
    }
    return {};
}

// Lists all six reasons in declaration order for generic code that works from EnumCases. A new
// reason must be added here as well as to toRaw.
template <>
struct EnumCases<SessionEndReason> {
    static constexpr std::array values{SessionEndReason::timerExpired,  SessionEndReason::manualStop,
                                       SessionEndReason::emergencyExit, SessionEndReason::noAllowedWindows,
                                       SessionEndReason::appTerminate,  SessionEndReason::crash};
};

// Hashes the raw text, so the hash follows the stored name and not the enumerator's number. This
// lets reasons be keys of Qt hash containers.
inline size_t qHash(SessionEndReason reason, size_t seed = 0) noexcept
{
    return qHash(toRaw(reason), seed);
}

} // namespace vesk
