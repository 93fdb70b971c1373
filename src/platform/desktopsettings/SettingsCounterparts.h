// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktopsettings/GSettingsCounterpart.h"
#include "platform/desktopsettings/GSettingsDesktopFamily.h"

#include <QString>

#include <set>
#include <vector>

namespace vesk::platform {

// What stands on each desktop for the defaults keys a session changes: the
// GSettings keys of each desktop family, the xfwm4 actions whose chords
// xfconf holds, the key for which kglobalaccel blocks every global
// shortcut, and the one for which sway's binding mode does. The one table of them.
class SettingsCounterparts {
public:
    // A defaults key's xfwm4 actions, bound to chords in the xfconf channel
    // "xfce4-keyboard-shortcuts".
    struct Xfconf {
        QString domain;
        QString defaultsKey;
        // The boolean the session writes to the defaults key.
        bool blockingBool = true;
        std::set<QString> actions;
        // Whether the key also holds xfwm4's compositor to its work.
        bool holdsCompositing = false;
    };
    // A defaults key whose session value blocks kglobalaccel's shortcuts and
    // suspends KWin's compositing.
    struct KGlobalAccel {
        QString domain;
        QString defaultsKey;
    };

    // A defaults key whose session value puts sway in a binding mode that
    // holds only the emergency hotkey.
    struct SwayBindingMode {
        QString domain;
        QString defaultsKey;
    };

    // Every counterpart the family has, whether or not its schemas are installed.
    static const std::vector<GSettingsCounterpart>& gsettings(GSettingsDesktopFamily family);
    static const std::vector<Xfconf>& xfconf();
    static const std::vector<KGlobalAccel>& kglobalaccel();
    static const std::vector<SwayBindingMode>& swayBindingMode();
};

} // namespace vesk::platform
