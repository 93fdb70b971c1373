// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandPointerState.h"

#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOwnWindowSurface.h"
#include "platform/wayland/WaylandScreenProvider.h"

#include <linux/input-event-codes.h>

#include <optional>
#include <utility>

namespace vesk::platform {

namespace {

// The bit of the left, right and centre buttons; 0 for the others.
std::uint8_t buttonBit(quint32 button)
{
    // Each bit matches the index isMouseButtonDown takes: left 0 gives 1, right 1 gives 2, middle
    // 2 gives 4.
    switch (button) {
    case BTN_LEFT:
        return 1;
    case BTN_RIGHT:
        return 2;
    case BTN_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

} // namespace

WaylandPointerState::WaylandPointerState(WaylandConnection& connection,
                                         std::function<const LayerShellOverlay*()> overlay,
                                         const WaylandScreenProvider& screens)
    : overlay_(std::move(overlay))
    , screens_(screens)
{
    // Enter and motion only move location_. Leaving Vesk's surfaces keeps the last location but
    // clears every button.
    connect(&connection, &WaylandConnection::pointerMoved, this, &WaylandPointerState::follow);
    connect(&connection, &WaylandConnection::pointerLeft, this, &WaylandPointerState::letGoOfButtons);
    connect(&connection, &WaylandConnection::pointerPressed, this,
            [this](wl_surface* surface, QPointF point, quint32 button) { takeButton(surface, point, button, true); });
    connect(&connection, &WaylandConnection::pointerReleased, this,
            [this](wl_surface* surface, QPointF point, quint32 button) { takeButton(surface, point, button, false); });
}

QPointF WaylandPointerState::mouseLocation() const
{
    const ScreenLayout& layout = screens_.layout();
    // location_ is in the compositor's global space. It goes through the rect conversions as a
    // zero-size rect, first to top-left and then to bottom-left coordinates, and the converted
    // rect's corner is the point.
    return layout.bottomLeftRect(layout.topLeftFromGlobal(QRectF(location_, QSizeF(0, 0)))).topLeft();
}

bool WaylandPointerState::isMouseButtonDown(int button) const
{
    // Any index outside 0 to 2 reports the button as up, so the shift never reaches a bit that
    // buttons_ does not use.
    return button >= 0 && button < 3 && (buttons_ & (1 << button));
}

QMetaObject::Connection WaylandPointerState::observeButtonChanges(QObject* receiver,
                                                                  std::function<void()> handler) const
{
    return connect(this, &WaylandPointerState::buttonsChanged, receiver, std::move(handler));
}

void WaylandPointerState::follow(wl_surface* surface, QPointF surfacePoint)
{
    const LayerShellOverlay* overlay = overlay_();
    // When there is no overlay, or it gives no point for the surface, a surface of one of Vesk's
    // own windows is placed at its widget's top-left plus the surface point.
    std::optional<QPointF> global = overlay ? overlay->globalPoint(surface, surfacePoint) : std::nullopt;
    if (const QWidget* widget = WaylandOwnWindowSurface::widgetOf(surface); !global && widget)
        global = widget->geometry().topLeft() + surfacePoint;
    // A surface that neither the overlay nor an own window accounts for leaves location_ at its
    // last value.
    if (global)
        location_ = *global;
}

void WaylandPointerState::takeButton(wl_surface* surface, QPointF surfacePoint, quint32 button, bool pressed)
{
    // The button event's point moves the pointer first, so the location is where the press or
    // release happened.
    follow(surface, surfacePoint);
    const std::uint8_t bit = buttonBit(button);
    const std::uint8_t before = buttons_;
    // Example: with buttons_ at 1 (left down), pressing right gives 1 | 2 = 3, and releasing left
    // then gives 3 & ~1 = 2. An unknown button's bit is 0, so nothing changes and nothing is
    // emitted.
    buttons_ = std::uint8_t(pressed ? buttons_ | bit : buttons_ & ~bit);
    if (buttons_ != before)
        emit buttonsChanged();
}

// Off Vesk's surfaces the compositor tells no more of the buttons.
void WaylandPointerState::letGoOfButtons()
{
    // Emits only if some button was down before the reset.
    if (std::exchange(buttons_, 0) != 0)
        emit buttonsChanged();
}

} // namespace vesk::platform
