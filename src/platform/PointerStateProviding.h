// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QPointF>

#include <functional>

class QObject;

namespace vesk::platform {

// Where the mouse pointer is and which buttons are down.
class PointerStateProviding {
public:
    virtual ~PointerStateProviding() = default;
    // In the bottom-left (Cocoa) system.
    virtual QPointF mouseLocation() const = 0;
    // Button 0 left, 1 right, 2 centre, and further buttons.
    virtual bool isMouseButtonDown(int button) const = 0;
    // Calls `handler` on the main thread soon after a button went down or up,
    // for as long as `receiver` lives. A pointer that cannot tell calls
    // nothing and returns no connection.
    virtual QMetaObject::Connection observeButtonChanges(QObject* receiver, std::function<void()> handler) const
    {
        (void)receiver;
        (void)handler;
        return {};
    }
};

} // namespace vesk::platform
