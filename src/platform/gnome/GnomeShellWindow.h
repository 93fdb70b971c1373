// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace vesk::platform {

// One window as Vesk's GNOME Shell extension reports it. Rectangles are the
// shell's global logical ones, the frame with its decorations.
struct GnomeShellWindow {
    // mutter's window id, in decimal.
    QString id;
    qint64 pid = 0;
    QString title;
    // The Wayland app id or the X11 class.
    QString appId;
    QRect frame;
    bool minimized = false;
    // -1: on every workspace.
    int workspace = -1;
    // On the workspace shown now.
    bool onShownWorkspace = false;
    bool focused = false;
    // A menu, tooltip or other transient surface that is no window of its own.
    bool popup = false;
    // The parent's id, empty when none.
    QString transientFor;
    // A window of Vesk's own process.
    bool own = false;

    bool operator==(const GnomeShellWindow&) const = default;
};

} // namespace vesk::platform
