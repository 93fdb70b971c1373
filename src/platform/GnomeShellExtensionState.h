// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vesk::platform {

// Whether Vesk's GNOME Shell extension can serve Vesk in this session, and
// if not, why.
enum class GnomeShellExtensionState {
    // GNOME Shell is not on the session bus.
    shellAbsent,
    notInstalled,
    // Installed but switched off.
    disabled,
    // GNOME Shell could not run it (an error, or a GNOME version it was not made for).
    failed,
    // Another release than the one installed with this Vesk.
    otherVersion,
    ready,
};

} // namespace vesk::platform
