// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellOwnSurfaces.h"

#include "platform/gnome/GnomeShellExtension.h"

#include <linux/input-event-codes.h>

namespace vesk::platform {

GnomeShellOwnSurfaces::GnomeShellOwnSurfaces(GnomeShellExtension& extension, const ScreenLayout& screens)
    : ownWindows_(extension, screens, [this] { emit blackMade(); })
    , pointer_(extension, screens)
{
    // Clicks the extension's black swallowed arrive with Clutter's button numbers and integer
    // points; they are passed on as Linux input codes at a QPointF.
    connect(&extension, &GnomeShellExtension::overlayPressed, this,
            [this](QPoint at, int button) { emit clickSwallowed(QPointF(at), linuxButton(button)); });
}

// Clutter numbers 1 to 3 map one to one; 8 and up count on from BTN_SIDE, and every other value,
// 0, negatives and 4 to 7 included, falls to BTN_MISC. For example, 9 gives BTN_SIDE + 1.
quint32 GnomeShellOwnSurfaces::linuxButton(int clutterButton)
{
    switch (clutterButton) {
    case 1:
        return BTN_LEFT;
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        // Clutter's 8 and 9 are the side buttons (BTN_SIDE, BTN_EXTRA).
        return clutterButton >= 8 ? quint32(BTN_SIDE + clutterButton - 8) : quint32(BTN_MISC);
    }
}

} // namespace vesk::platform
