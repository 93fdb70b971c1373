// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/Compositor.h"

#include "platform/wayland/LayerShellOwnSurfaces.h"

namespace vesk::platform {

// This is the default that subclasses may replace. It opens layer surfaces on the connection,
// stacked by the subclass's stackingRules().
std::unique_ptr<OwnSurfaces> Compositor::ownSurfaces(WaylandConnection& connection,
                                                     const WaylandScreenProvider& screens)
{
    return LayerShellOwnSurfaces::open(connection, screens, stackingRules());
}

} // namespace vesk::platform
