// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellPointerState.h"

#include "platform/ScreenLayout.h"
#include "platform/gnome/GnomeShellExtension.h"

#include <QRectF>

#include <utility>

namespace vesk::platform {

namespace {

// Clutter's mask of the five buttons. The shell's seat gives the buttons
// their bits in the order of their Linux input codes: the left button the
// first, the right one the second, the middle one the third.
constexpr quint32 firstButtonMask = 1u << 8;
constexpr quint32 buttonsMask = 0x1fu << 8;

quint32 maskOf(int button)
{
    return button >= 0 && button < 5 ? firstButtonMask << button : 0;
}

} // namespace

GnomeShellPointerState::GnomeShellPointerState(const GnomeShellExtension& extension, const ScreenLayout& screens)
    : extension_(extension)
    , screens_(screens)
{
    connect(&extension, &GnomeShellExtension::pointerButtonsChanged, this, &GnomeShellPointerState::takeButtons);
}

QPointF GnomeShellPointerState::mouseLocation() const
{
    const QPointF at = extension_.pointer().at;
    return screens_.bottomLeftRect(screens_.topLeftFromGlobal(QRectF(at, QSizeF(0, 0)))).topLeft();
}

bool GnomeShellPointerState::isMouseButtonDown(int button) const
{
    if (!buttons_)
        buttons_ = extension_.pointer().mask & buttonsMask;
    return (*buttons_ & maskOf(button)) != 0;
}

QMetaObject::Connection GnomeShellPointerState::observeButtonChanges(QObject* receiver,
                                                                     std::function<void()> handler) const
{
    return connect(this, &GnomeShellPointerState::buttonsChanged, receiver, std::move(handler));
}

void GnomeShellPointerState::takeButtons(uint mask)
{
    buttons_ = mask & buttonsMask;
    emit buttonsChanged();
}

} // namespace vesk::platform
