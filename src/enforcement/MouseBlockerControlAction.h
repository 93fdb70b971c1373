// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>

namespace vesk {

// The title-bar control of an allowed window that a swallowed click hit.
enum class MouseBlockerControlAction { close, minimize, zoom };

// Lower-case names used in logs and as hash input. The empty string after the switch is reached
// only by a value outside the three cases.
inline QString toRaw(MouseBlockerControlAction action)
{
    switch (action) {
    case MouseBlockerControlAction::close:
        return QStringLiteral("close");
    case MouseBlockerControlAction::minimize:
        return QStringLiteral("minimize");
    case MouseBlockerControlAction::zoom:
        return QStringLiteral("zoom");
    }
    return {};
}

// Lists all three actions for generic code that walks an enum through EnumCases.
template <>
struct EnumCases<MouseBlockerControlAction> {
    static constexpr std::array values{MouseBlockerControlAction::close, MouseBlockerControlAction::minimize,
                                       MouseBlockerControlAction::zoom};
};

// Hashes the raw name, so equal actions with the same seed always hash equally.
inline size_t qHash(MouseBlockerControlAction action, size_t seed = 0) noexcept
{
    return qHash(toRaw(action), seed);
}

} // namespace vesk
