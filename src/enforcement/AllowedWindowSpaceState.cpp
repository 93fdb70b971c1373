// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/AllowedWindowSpaceState.h"

namespace vesk {

// Each case returns its enumerator name spelled exactly, so the text matches the names listed in
// EnumCases.
QString toRaw(AllowedWindowSpaceState state)
{
    switch (state) {
    case AllowedWindowSpaceState::notRunning:
        return QStringLiteral("notRunning");
    case AllowedWindowSpaceState::hidden:
        return QStringLiteral("hidden");
    case AllowedWindowSpaceState::onActiveSpace:
        return QStringLiteral("onActiveSpace");
    case AllowedWindowSpaceState::minimized:
        return QStringLiteral("minimized");
    case AllowedWindowSpaceState::onOtherSpace:
        return QStringLiteral("onOtherSpace");
    case AllowedWindowSpaceState::noWindows:
        return QStringLiteral("noWindows");
    }
    // Reached only by a value outside the enum's cases, such as one made by a cast; it then gives
    // an empty string.
    return {};
}

} // namespace vesk
