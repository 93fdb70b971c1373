// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/gnome/GnomeShellOwnWindows.h"
#include "platform/gnome/GnomeShellPointerState.h"
#include "platform/wayland/OwnSurfaces.h"

namespace vesk::platform {

class GnomeShellExtension;

// Vesk's own windows on GNOME Shell, where its extension draws the black
// and keeps Vesk's panels above: the clicks it swallows come back as its
// OverlayPressed, the pointer is the shell's. A panel taking the keyboard
// is an ordinary window gaining mutter's focus, which the windows' changes
// tell already: no panelsInOrder comes. Main thread only.
class GnomeShellOwnSurfaces final : public OwnSurfaces {
    Q_OBJECT
public:
    // `screens` are the shell's monitors.
    GnomeShellOwnSurfaces(GnomeShellExtension& extension, const ScreenLayout& screens);

    OwnWindowRegistering& ownWindows() override { return ownWindows_; }
    const OwnWindowRegistering& ownWindows() const override { return ownWindows_; }
    PointerStateProviding& pointer() override { return pointer_; }

    // A Linux input code (BTN_LEFT...) for a Clutter button (1 the first, 2 the middle, 3 the right).
    static quint32 linuxButton(int clutterButton);

private:
    GnomeShellOwnWindows ownWindows_;
    GnomeShellPointerState pointer_;
};

} // namespace vesk::platform
