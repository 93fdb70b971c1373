// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace vesk::platform {

class X11Connection;

// One monitor of the X desktop as the user sees it, in root-window pixels.
struct X11Head {
    QString name;
    QRect rootRect;
    bool primary = false;

    bool operator==(const X11Head&) const = default;

    // The server's monitors: RandR 1.5 monitors where it has them, else the
    // Xinerama heads, else the whole root window; never empty. A server that
    // joins several screens with Xinerama answers RandR for its first screen
    // only: its heads win when one of them lies beyond every RandR monitor.
    // One head is primary: the server's primary one, else the first.
    static std::vector<X11Head> read(const X11Connection& connection);
};

} // namespace vesk::platform
