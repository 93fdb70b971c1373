// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace vesk::platform {

// One window of another program as a Wayland compositor reports it.
// Rectangles are in the compositor's logical space: top-left origin, the
// outputs where the compositor places them.
struct CompositorWindow {
    // The compositor's own id, stable for the window's life (sway's
    // container id, KWin's internal id).
    QString id;
    // 0 when the compositor does not know it.
    qint64 pid = 0;
    // The Wayland app id, or an Xwayland window's X11 class.
    QString appId;
    QString title;
    // With the compositor's decorations.
    QRect frame;
    // Put away by the compositor: minimised (KWin) or in the scratchpad (sway).
    bool hidden = false;
    // On the workspace or desktop the user sees now.
    bool onShownWorkspace = false;
    bool focused = false;
    // A menu, tooltip or other short-lived window of its program, which the
    // compositor lists only where it can (KWin; sway lists none).
    bool popup = false;
    // The desktop's own background or one of its panels, which the
    // compositor lists among the windows (KWin's desktop and dock windows:
    // Plasma's; sway lists none).
    bool desktopBackground = false;
    bool dock = false;

    bool operator==(const CompositorWindow&) const = default;
};

} // namespace vesk::platform
