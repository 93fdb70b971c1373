// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandSeat.h"

#include <wayland-client-protocol.h>

#include <utility>

namespace vesk::platform {

namespace {

// The user data of both listeners is the WaylandSeat passed when the listener was added.
WaylandSeat* self(void* data)
{
    return static_cast<WaylandSeat*>(data);
}

QPointF pointFrom(wl_fixed_t x, wl_fixed_t y)
{
    // wl_fixed_t is 24.8 fixed point. It becomes double surface coordinates.
    return QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

} // namespace

const wl_seat_listener WaylandSeat::seatListener = {
    .capabilities = [](void* data, wl_seat*, uint32_t capabilities) { self(data)->takeCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener WaylandSeat::pointerListener = {
    .enter =
        [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            // The surface is recorded before movePointer, so the entering point is reported for
            // that surface.
            self(data)->pointerSurface_ = surface;
            self(data)->movePointer(pointFrom(x, y));
        },
    .leave =
        [](void* data, wl_pointer*, uint32_t, wl_surface* surface) {
            WaylandSeat* seat = self(data);
            // The pointer surface is cleared only when it is the surface being left, so a leave
            // for another surface does not drop the current one.
            if (seat->pointerSurface_ == surface)
                seat->pointerSurface_ = nullptr;
            if (surface)
                seat->handlers_.left(surface);
        },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { self(data)->movePointer(pointFrom(x, y)); },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
            WaylandSeat* seat = self(data);
            // Buttons are passed on only while the pointer is over a surface, at the last point
            // from enter or motion. Any state other than pressed counts as a release.
            if (seat->pointerSurface_)
                seat->handlers_.button(seat->pointerSurface_, seat->pointerPoint_, button,
                                       state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

WaylandSeat::WaylandSeat(wl_seat* seat, uint32_t globalName, PointerHandlers handlers)
    : seat_(seat)
    , globalName_(globalName)
    , handlers_(std::move(handlers))
    , ownWindowInput_(std::make_unique<WaylandOwnWindowInput>(seat))
{
    // The proxy holds this as its data, so the seat must stay at its address while it lives.
    // Copying is deleted.
    wl_seat_add_listener(seat_, &seatListener, this);
}

WaylandSeat::~WaylandSeat()
{
    // The own-window input goes first, then the pointer, and the seat proxy last. wl_seat_release
    // also tells the compositor, whereas the destroy fallback for older versions only frees the
    // proxy on the client side.
    ownWindowInput_.reset();
    releasePointer();
    if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat_);
    else
        wl_seat_destroy(seat_);
}

void WaylandSeat::takeCapabilities(uint32_t capabilities)
{
    // The own-window input sees every capability event, whether or not the pointer changes.
    ownWindowInput_->takeCapabilities(capabilities);
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    // A pointer is requested only once while the capability lasts, so repeated capability events
    // do not create a second one.
    if (hasPointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
    } else if (!hasPointer) {
        // Losing the capability drops the pointer and the entered surface. A later event may bring
        // the pointer back.
        releasePointer();
    }
}

void WaylandSeat::movePointer(QPointF point)
{
    pointerPoint_ = point;
    // Motion with no entered surface only updates the point.
    if (pointerSurface_)
        handlers_.moved(pointerSurface_, point);
}

void WaylandSeat::releasePointer()
{
    // With no pointer this does nothing. That lets the destructor call it after the capability is
    // already gone.
    if (!pointer_)
        return;
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer_);
    else
        wl_pointer_destroy(pointer_);
    // Cleared so that takeCapabilities can request a fresh pointer.
    pointer_ = nullptr;
    pointerSurface_ = nullptr;
}

} // namespace vesk::platform
