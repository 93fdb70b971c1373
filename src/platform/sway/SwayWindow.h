// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace vesk::platform {

// One window as sway's tree gives it. Rectangles are in sway's layout
// coordinates (the outputs' logical pixels, as `output ... position` places
// them).
struct SwayWindow {
    // The container's id: what `[con_id=N]` names.
    qint64 id = 0;
    // 0 when sway does not know it.
    qint64 pid = 0;
    // The Wayland app id, or an Xwayland window's X11 class.
    QString appId;
    bool xwayland = false;
    QString title;
    // The window with its border and title bar (`rect` joined with
    // `deco_rect`, which is given from the parent's corner).
    QRect frame;
    // What the program draws (`window_rect`, given from `rect`'s corner).
    QRect content;
    bool focused = false;
    // Shown on its output now (sway's `visible`).
    bool visible = false;
    // Empty while in the scratchpad.
    QString workspace;
    QString output;
    bool floating = false;
    bool fullscreen = false;
    bool inScratchpad = false;
    QStringList marks;

    bool operator==(const SwayWindow&) const = default;
};

} // namespace vesk::platform
