// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;

namespace vesk::platform {

// Options of a window-list query, as bit flags.
enum WindowListOption : int {
    WindowListAll = 0,
    WindowListOnScreenOnly = 1,
    WindowListExcludeDesktopElements = 16,
};

// Keys of one window's dictionary in the window list.
inline const QString kWindowNumber = QStringLiteral("kCGWindowNumber");         // int
inline const QString kWindowOwnerPID = QStringLiteral("kCGWindowOwnerPID");     // int
inline const QString kWindowOwnerName = QStringLiteral("kCGWindowOwnerName");   // text, may be missing
inline const QString kWindowName = QStringLiteral("kCGWindowName");             // title, may be missing
inline const QString kWindowLayer = QStringLiteral("kCGWindowLayer");           // int
inline const QString kWindowBounds = QStringLiteral("kCGWindowBounds");         // map with X, Y, Width, Height
inline const QString kWindowAlpha = QStringLiteral("kCGWindowAlpha");           // double 0..1
inline const QString kWindowIsOnscreen = QStringLiteral("kCGWindowIsOnscreen"); // bool

// The system window list: one dictionary per window, front to back. Bounds are
// in the top-left (Quartz) coordinate system of the primary display.
class WindowListProviding {
public:
    virtual ~WindowListProviding() = default;
    virtual QList<QVariantMap> copyWindowInfo(int options) const = 0;
    // Calls `handler` on the main thread soon after the list may have
    // changed (a window came, went, moved or changed its state), for as long
    // as `receiver` lives. A list that cannot tell calls nothing.
    virtual QMetaObject::Connection observeWindowListChanges(QObject* receiver, std::function<void()> handler) const
    {
        (void)receiver;
        (void)handler;
        return {};
    }
    // Whether a window that is minimised, restored or comes back passes
    // through intermediate bounds in this list (an animation). A desktop
    // that lists a window gone at once and back in place says no.
    virtual bool animatesWindowTransitions() const { return true; }
};

} // namespace vesk::platform
