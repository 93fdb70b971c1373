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

// One seat of the compositor and, while it has one, its pointer: where it is
// over the client's surfaces and the presses and releases of its buttons
// there are handed to the `PointerHandlers`, with the surface, the point in
// it (surface coordinates) and the button (its Linux input code: BTN_LEFT,
// BTN_RIGHT...). The compositor tells nothing of the pointer over other
// clients' surfaces. A headless
// compositor's seat may gain its pointer only later (a virtual pointer).
// The seat's input on the surfaces of Vesk's own windows goes to their
// widgets (WaylandOwnWindowInput).
class WaylandSeat {
public:
    struct PointerHandlers {
        // The pointer came onto the surface or moved on it.
        std::function<void(wl_surface* surface, QPointF point)> moved;
        std::function<void(wl_surface* surface)> left;
        std::function<void(wl_surface* surface, QPointF point, uint32_t button, bool pressed)> button;
    };

    WaylandSeat(wl_seat* seat, uint32_t globalName, PointerHandlers handlers);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    uint32_t globalName() const { return globalName_; }

private:
    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;

    void takeCapabilities(uint32_t capabilities);
    void movePointer(QPointF point);
    void releasePointer();

    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    uint32_t globalName_ = 0;
    PointerHandlers handlers_;
    wl_surface* pointerSurface_ = nullptr;
    QPointF pointerPoint_;
    std::unique_ptr<WaylandOwnWindowInput> ownWindowInput_;
};

} // namespace vesk::platform
