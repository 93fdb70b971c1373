// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellPointerState.h"

#include "platform/ScreenLayout.h"
#include "platform/gnome/GnomeShellExtension.h"

#include <QRectF>

namespace vesk::platform {

namespace {

// Clutter's mask bit of the first button; the middle button is its second, the right its third.
constexpr quint32 firstButtonMask = 1u << 8;

quint32 maskOf(int button)
{
    switch (button) {
    case 0:
        return firstButtonMask;
    case 1:
        return firstButtonMask << 2;
    case 2:
        return firstButtonMask << 1;
    default:
        return button > 2 && button < 5 ? firstButtonMask << button : 0;
    }
}

} // namespace

GnomeShellPointerState::GnomeShellPointerState(const GnomeShellExtension& extension, const ScreenLayout& screens)
    : extension_(extension)
    , screens_(screens)
{
}

QPointF GnomeShellPointerState::mouseLocation() const
{
    const QPointF at = extension_.pointer().at;
    return screens_.bottomLeftRect(screens_.topLeftFromGlobal(QRectF(at, QSizeF(0, 0)))).topLeft();
}

bool GnomeShellPointerState::isMouseButtonDown(int button) const
{
    const quint32 mask = maskOf(button);
    return mask != 0 && (extension_.pointer().mask & mask) != 0;
}

} // namespace vesk::platform
