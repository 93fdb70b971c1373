// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointF>

namespace vesk::platform {

class OwnWindowRegistering;
class PointerStateProviding;

// Vesk's own windows and panels as a compositor shows them, with what only
// they can tell: the pointer as Vesk sees it and the clicks the black
// swallows. On a compositor with the layer shell they are surfaces of Vesk's
// own connection; elsewhere the compositor's own helper draws the black and
// keeps Vesk's panels above (GNOME Shell's extension). Main thread only.
class OwnSurfaces : public QObject {
    Q_OBJECT
public:
    virtual OwnWindowRegistering& ownWindows() = 0;
    virtual const OwnWindowRegistering& ownWindows() const = 0;
    virtual PointerStateProviding& pointer() = 0;

signals:
    // A click on the black at the compositor's global point, `button` a
    // Linux input code (BTN_LEFT...): it reached no window.
    void clickSwallowed(QPointF compositorPoint, quint32 button);
    // The black came up (again).
    void blackMade();
    // A panel came on screen or took the keyboard, and the compositor was told.
    void panelsInOrder();
};

} // namespace vesk::platform
