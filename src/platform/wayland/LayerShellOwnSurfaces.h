// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/OwnSurfaces.h"
#include "platform/wayland/WaylandOwnWindows.h"
#include "platform/wayland/WaylandPointerState.h"

#include <memory>

namespace vesk::platform {

class WaylandConnection;
class WaylandScreenProvider;

// Vesk's own windows as layer surfaces of Vesk's connection (sway, KWin):
// the black swallows the clicks outside its holes, and the pointer is seen
// over those surfaces. Main thread only.
class LayerShellOwnSurfaces final : public OwnSurfaces {
    Q_OBJECT
public:
    // None when the compositor offers no layer shell.
    static std::unique_ptr<LayerShellOwnSurfaces>
    open(WaylandConnection& connection, const WaylandScreenProvider& screens, WaylandOwnWindows::StackingRules rules);

    OwnWindowRegistering& ownWindows() override { return ownWindows_; }
    const OwnWindowRegistering& ownWindows() const override { return ownWindows_; }
    PointerStateProviding& pointer() override { return pointer_; }

private:
    LayerShellOwnSurfaces(WaylandConnection& connection, const WaylandScreenProvider& screens,
                          WaylandOwnWindows::StackingRules rules);

    WaylandOwnWindows ownWindows_;
    WaylandPointerState pointer_;
};

} // namespace vesk::platform
