// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace vesk::platform {

// Where a window's title-bar buttons (close, minimise, zoom) sit, which is
// the desktop's to say. It is asked for each click, so it answers from what
// it holds, without asking the system. Where the desktop does not say, a
// window has none: its title bar is the window manager's.
class WindowControlZoneProviding {
public:
    virtual ~WindowControlZoneProviding() = default;

    // The zones of a window of the window list (a row of buttons side by side
    // each, at either end of the title bar), from its number (none when the
    // list gave none) and its rect in the bottom-left system, in that system;
    // none when the window has no such buttons.
    virtual std::vector<QRectF> controlZones(std::optional<WindowNumber> window,
                                             const QRectF& cocoaWindowRect) const = 0;
};

} // namespace vesk::platform
