// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowControlZoneProviding.h"
#include "platform/x11/X11RootMapping.h"

#include <functional>

namespace vesk::platform {

class X11TitleBarButtons;
class X11WindowCache;

// The title-bar buttons of a managed window, from the window cache and the
// layout the window manager's settings give (`X11TitleBarButtons`). A window
// without a title bar, one the cache does not hold (such as Vesk's own) or one
// of a manager whose layout is unknown has none.
class X11WindowControlZones final : public WindowControlZoneProviding {
public:
    X11WindowControlZones(const X11WindowCache& cache, const X11TitleBarButtons& buttons,
                          std::function<const X11RootMapping&()> rootMapping);

    std::vector<QRectF> controlZones(std::optional<WindowNumber> window, const QRectF& cocoaWindowRect) const override;

private:
    const X11WindowCache& cache_;
    const X11TitleBarButtons& buttons_;
    std::function<const X11RootMapping&()> rootMapping_;
};

} // namespace vesk::platform
