// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/WaylandOwnWindowInput.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>

struct wl_pointer;
struct wl_pointer_listener;
struct wl_seat;
struct wl_seat_listener;
struct wl_surface;

namespace vesk::platform {

// One seat of the compositor and, while it has one, its pointer: a press of
// a pointer button over one of the client's surfaces is handed to `pressed`
// with the surface, the point in it (surface coordinates) and the button (its
// Linux input code: BTN_LEFT, BTN_RIGHT...). A headless
// compositor's seat may gain its pointer only later (a virtual pointer).
// The seat's input on the surfaces of Vesk's own windows goes to their
// widgets (WaylandOwnWindowInput).
class WaylandSeat {
public:
    using PressHandler = std::function<void(wl_surface* surface, QPointF point, uint32_t button)>;

    WaylandSeat(wl_seat* seat, uint32_t globalName, PressHandler pressed);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    uint32_t globalName() const { return globalName_; }

private:
    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;

    void takeCapabilities(uint32_t capabilities);
    void releasePointer();

    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    uint32_t globalName_ = 0;
    PressHandler pressed_;
    wl_surface* pointerSurface_ = nullptr;
    QPointF pointerPoint_;
    std::unique_ptr<WaylandOwnWindowInput> ownWindowInput_;
};

} // namespace vesk::platform
