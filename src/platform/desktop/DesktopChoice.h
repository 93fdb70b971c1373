// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/GnomeShellExtensionState.h"

#include <QString>

#include <functional>

namespace vesk::platform {

// What the program knows when it picks the desktop Vesk runs on.
struct DesktopChoiceInputs {
    // `--desktop SCENARIO.json` was given.
    bool scenarioGiven = false;
    // `--simulated` was given.
    bool simulatedAsked = false;
    // Qt's platform ("xcb", "offscreen", "wayland", ...).
    QString platformName;
    // $WAYLAND_DISPLAY and $XDG_SESSION_TYPE.
    QString waylandDisplay;
    QString sessionType;
    // Whether the display's window manager speaks EWMH; asked only when
    // everything else speaks for the real desktop (it connects to the server).
    std::function<bool()> ewmhWindowManagerRuns;
    // $SWAYSOCK: sway's IPC socket.
    QString swaySocket;
    // Whether KWin answers on the session bus; asked only in a Wayland
    // session without sway's socket.
    std::function<bool()> kwinRuns;
    // Whether GNOME Shell is on the session bus and how Vesk's extension
    // stands in it; asked only in a Wayland session of neither sway nor KWin.
    // Unset: GNOME Shell is taken as absent.
    std::function<GnomeShellExtensionState()> gnomeShell;
};

// The desktop Vesk runs on and why. `notice` is the one line the user reads
// when the desktop they would expect cannot be had: a German text, marked
// QT_TRANSLATE_NOOP("DesktopNoticeLine", …) where it is made, which the setup
// screen translates.
struct DesktopChoice {
    enum class Kind { simulated, x11, sway, kwin, gnomeShell };

    Kind kind = Kind::simulated;
    QString reason;
    QString notice;

    // On a display whose window manager speaks EWMH the X11 desktop; in a
    // Wayland session sway's (its socket given), KWin's (on the session bus)
    // or GNOME Shell's (with Vesk's extension ready in it); a scenario,
    // `--simulated`, a session without an X server to work with (offscreen),
    // GNOME Shell without Vesk's extension at work (the notice says what to
    // do) or a Wayland session of another compositor (whose own windows an X
    // client cannot see or move) keep the simulated desktop.
    static DesktopChoice choose(const DesktopChoiceInputs& inputs);

    // Whether Qt is to draw Vesk's windows as a Wayland client, decided from
    // the environment before Qt starts: in a Wayland session of sway
    // (`swaySocket`) or of KDE Plasma ($XDG_CURRENT_DESKTOP), where the
    // session runs on the compositor itself, and of GNOME where Vesk's
    // extension serves (`gnomeShellServes`, asked only there): without it
    // the session runs on the simulated desktop, whose windows Vesk places
    // itself, through XWayland.
    static bool drawsOnWayland(const QString& waylandDisplay, const QString& swaySocket,
                               const QString& xdgCurrentDesktop, const std::function<bool()>& gnomeShellServes);
};

} // namespace vesk::platform
