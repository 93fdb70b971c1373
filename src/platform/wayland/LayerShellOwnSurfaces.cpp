// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellOwnSurfaces.h"

#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandScreenProvider.h"

namespace vesk::platform {

// Returns null when LayerShellOverlay finds no layer shell on the connection, so no overlay can
// swallow clicks; otherwise the object is built with plain new, because its constructor is
// private.
std::unique_ptr<LayerShellOwnSurfaces> LayerShellOwnSurfaces::open(WaylandConnection& connection,
                                                                   const WaylandScreenProvider& screens,
                                                                   WaylandOwnWindows::StackingRules rules)
{
    if (!LayerShellOverlay::isAvailable(connection))
        return nullptr;
    return std::unique_ptr<LayerShellOwnSurfaces>(new LayerShellOwnSurfaces(connection, screens, rules));
}

LayerShellOwnSurfaces::LayerShellOwnSurfaces(WaylandConnection& connection, const WaylandScreenProvider& screens,
                                             WaylandOwnWindows::StackingRules rules)
    : ownWindows_(connection, screens, rules)
    , pointer_(
          connection, [this] { return ownWindows_.overlay(); }, screens)
{
    // Each time an overlay is made, its swallowed clicks are forwarded as this object's own
    // signal, and only then is blackMade emitted.
    connect(&ownWindows_, &WaylandOwnWindows::overlayMade, this, [this](LayerShellOverlay& overlay) {
        connect(&overlay, &LayerShellOverlay::clickSwallowed, this, &OwnSurfaces::clickSwallowed);
        emit blackMade();
    });
    connect(&ownWindows_, &WaylandOwnWindows::panelsInOrder, this, &OwnSurfaces::panelsInOrder);
}

} // namespace vesk::platform
