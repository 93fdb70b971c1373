// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Keysyms.h"

#include <Qt>

namespace vesk::platform {

std::optional<int> qtKeyOfKeysym(std::uint32_t keysym)
{
    // Letters come before the printable range so a lowercase keysym yields Qt's letter key, not
    // its lowercase code: 'c' (0x63) gives 0x63 − 0x61 + Key_A, which is Key_C.
    if (keysym >= 'a' && keysym <= 'z')
        return int(keysym - 'a' + Qt::Key_A);
    if (keysym >= Keysym::space && keysym < 0x7f)
        return int(keysym); // Qt names the other printable ASCII keys by their character
    // F1 to F12 are consecutive keysyms, so the offset carries over: f1 + 4 gives Key_F5.
    if (keysym >= Keysym::f1 && keysym <= Keysym::f12)
        return int(Qt::Key_F1 + (keysym - Keysym::f1));
    switch (keysym) {
    case Keysym::tab:
    // Shift+Tab arrives as ISO_Left_Tab; it reports plain Tab as the key.
    case Keysym::isoLeftTab:
        return Qt::Key_Tab;
    case Keysym::returnKey:
        return Qt::Key_Return;
    case Keysym::escape:
        return Qt::Key_Escape;
    case Keysym::backspace:
        return Qt::Key_Backspace;
    case Keysym::deleteKey:
        return Qt::Key_Delete;
    case Keysym::home:
        return Qt::Key_Home;
    case Keysym::end:
        return Qt::Key_End;
    case Keysym::pageUp:
        return Qt::Key_PageUp;
    case Keysym::pageDown:
        return Qt::Key_PageDown;
    case Keysym::left:
        return Qt::Key_Left;
    case Keysym::right:
        return Qt::Key_Right;
    case Keysym::up:
        return Qt::Key_Up;
    case Keysym::down:
        return Qt::Key_Down;
    // Any other keysym has no Qt key here.
    default:
        return std::nullopt;
    }
}

} // namespace vesk::platform
