// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowControlZones.h"

#include "platform/x11/X11TitleBarButtons.h"
#include "platform/x11/X11WindowCache.h"

namespace vesk::platform {

// The mapping comes through a function and is fetched on each `controlZones` call, so a change of
// displays between calls is picked up.
X11WindowControlZones::X11WindowControlZones(const X11WindowCache& cache, const X11TitleBarButtons& buttons,
                                             std::function<const X11RootMapping&()> rootMapping)
    : cache_(cache)
    , buttons_(buttons)
    , rootMapping_(std::move(rootMapping))
{
}

std::vector<QRectF> X11WindowControlZones::controlZones(std::optional<WindowNumber> window,
                                                        const QRectF& cocoaWindowRect) const
{
    // No window number, or one the cache does not hold (such as Vesk's own or one already gone),
    // yields no zones.
    const X11ManagedWindow* managed = window ? cache_.window(*window) : nullptr;
    if (!managed)
        return {};
    const X11RootMapping& mapping = rootMapping_();
    const QRectF topLeftWindow = mapping.topLeftFromRoot(managed->bounds());
    std::vector<QRectF> zones;
    for (const QRect& rootZone : buttons_.controlZones(*managed)) {
        // Each zone keeps its offset from the window's top-left corner, so only the given rect's
        // placement counts: a window at (100, 50), a zone at (110, 55) of 20×16, and a rect with
        // left 300 and bottom 800 give a zone at (310, 800 − 5 − 16 = 779).
        const QRectF topLeftZone = mapping.topLeftFromRoot(rootZone);
        // At the same place of the window in the bottom-left system, whose top edge is the rect's maximum y.
        zones.emplace_back(cocoaWindowRect.left() + (topLeftZone.left() - topLeftWindow.left()),
                           cocoaWindowRect.bottom() - (topLeftZone.top() - topLeftWindow.top()) - topLeftZone.height(),
                           topLeftZone.width(), topLeftZone.height());
    }
    return zones;
}

} // namespace vesk::platform
