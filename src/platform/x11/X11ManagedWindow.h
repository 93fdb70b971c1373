// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"

#include <QHashFunctions>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::platform {

// The window types of EWMH; a window without one is `normal` (a transient
// one would be a dialog, which makes no difference to Vesk).
enum class X11WindowType {
    normal,
    desktop,
    dock,
    toolbar,
    menu,
    utility,
    splash,
    dialog,
    dropdownMenu,
    popupMenu,
    tooltip,
    notification,
    combo,
    dnd,
};

// The `_NET_WM_DESKTOP` of a window that is on every desktop.
inline constexpr quint32 kX11AllDesktops = 0xFFFFFFFF;

// One window the window manager manages, as the cache last read it from the
// server. Coordinates are the root window's (the top-left of the X screen).
struct X11ManagedWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    // `_NET_WM_PID`, kept only when the client runs on this machine
    // (`WM_CLIENT_MACHINE` names this host or is missing): another host's
    // process number means nothing here.
    std::optional<ProcessID> pid;
    QString instanceName; // WM_CLASS, first part
    QString className;    // WM_CLASS, second part
    QString title;        // _NET_WM_NAME, else WM_NAME
    X11WindowType type = X11WindowType::normal;
    bool hidden = false; // minimised (iconic) or otherwise not shown by the window manager
    // Hidden by the window manager only to show the desktop (xfwm4 and mutter
    // iconify every window for it): not minimised, it comes back with the
    // windows when the desktop is no longer shown.
    bool putAwayWithDesktop = false;
    // Iconified by another client and asked back by Vesk, and not shown
    // again yet: listed as on screen all the while (see X11Workspace).
    bool comingBack = false;
    bool above = false;
    bool below = false;
    bool fullScreen = false;
    bool maximizedHorizontally = false;
    bool maximizedVertically = false;
    bool sticky = false;
    bool skipTaskbar = false;
    std::optional<quint32> desktop; // none: the window manager has not said
    QRect clientGeometry;           // without the frame
    QMargins frameExtents;          // _NET_FRAME_EXTENTS
    // _GTK_FRAME_EXTENTS: the invisible shadow a client that draws its own
    // decorations (GTK's) keeps inside its window. Its input shape lets
    // clicks there through to the window beneath.
    QMargins shadowExtents;
    bool mapped = false;
    double opacity = 1.0; // _NET_WM_WINDOW_OPACITY

    // What the user sees of the window: the client less its shadow, with the
    // window manager's frame around it.
    QRect bounds() const { return clientGeometry.marginsRemoved(visibleShadow()).marginsAdded(frameExtents); }
    // The client geometry that shows the window with these bounds.
    QRect clientFor(const QRect& visibleBounds) const
    {
        return visibleBounds.marginsRemoved(frameExtents).marginsAdded(visibleShadow());
    }
    // The shadow as far as the window is large: at least a pixel of the
    // window stays visible whatever the client writes.
    QMargins visibleShadow() const
    {
        const auto within = [](int first, int second, int size) {
            const int left = std::clamp(first, 0, std::max(size - 1, 0));
            return std::pair(left, std::clamp(second, 0, std::max(size - 1 - left, 0)));
        };
        const auto [left, right] = within(shadowExtents.left(), shadowExtents.right(), clientGeometry.width());
        const auto [top, bottom] = within(shadowExtents.top(), shadowExtents.bottom(), clientGeometry.height());
        return QMargins(left, top, right, bottom);
    }
    bool isMinimized() const { return hidden && !putAwayWithDesktop; }
    // A window the window manager keeps where its state puts it: it has to
    // leave the state before it can be placed.
    bool isInPlacedState() const { return maximizedHorizontally || maximizedVertically || fullScreen; }
    bool isMaximized() const { return maximizedHorizontally && maximizedVertically; }
    bool isOnAllDesktops() const { return sticky || desktop == kX11AllDesktops; }
    bool isOnDesktop(quint32 current) const { return !desktop || isOnAllDesktops() || *desktop == current; }
    // The process the window counts as belonging to: its `pid`, or for a
    // program's window Vesk cannot tie to a process of this machine (no
    // `_NET_WM_PID`, another host's) a number below zero, one for each
    // WM_CLASS. Such a program is listed, hidden and cut out of the holes like
    // any other, but never signalled. A window with neither (a window
    // manager's own, while it starts) belongs to none: 0.
    ProcessID owner() const
    {
        if (pid)
            return *pid;
        const QString name = className.isEmpty() ? instanceName : className;
        return name.isEmpty() ? 0 : -ProcessID(2 + qHash(name.toLower()) % 0x3FFFFFF0u);
    }

    // Extents as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS give them (left,
    // right, top, bottom). Any client may write them, so an extent is at most
    // `limit` (the screen's size): a frame added to a window's rectangle can
    // then never overflow. Anything but four values is none.
    static QMargins extentsFrom(const std::vector<std::uint32_t>& values, QSize limit)
    {
        if (values.size() != 4)
            return {};
        const auto clamped = [](std::uint32_t value, int most) {
            return int(std::min(value, std::uint32_t(std::max(most, 0))));
        };
        return QMargins(clamped(values[0], limit.width()), clamped(values[2], limit.height()),
                        clamped(values[1], limit.width()), clamped(values[3], limit.height()));
    }

    bool operator==(const X11ManagedWindow&) const = default;
};

} // namespace vesk::platform
