// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandOutput.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client-protocol.h>

#include <utility>

namespace vesk::platform {

namespace {

// Every listener registered here gets `this` as its data pointer, so the object must stay at its
// address while listeners can fire. This is why copying is deleted.
WaylandOutput* self(void* data)
{
    return static_cast<WaylandOutput*>(data);
}

} // namespace

const wl_output_listener WaylandOutput::outputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) { self(data)->pending_.outputPosition = QPoint(x, y); },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // Modes other than the current one are ignored, so `modeSize` is always the size being
            // shown.
            if (flags & WL_OUTPUT_MODE_CURRENT)
                self(data)->pending_.modeSize = QSize(width, height);
        },
    .done = [](void* data, wl_output*) { self(data)->applyPending(); },
    .scale = [](void* data, wl_output*, int32_t factor) { self(data)->pending_.scale = factor; },
    .name = [](void* data, wl_output*, const char* name) { self(data)->pending_.name = QString::fromUtf8(name); },
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener WaylandOutput::xdgOutputListener = {
    .logical_position = [](void* data, zxdg_output_v1*, int32_t x,
                           int32_t y) { self(data)->pending_.logicalPosition = QPoint(x, y); },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            self(data)->pending_.logicalSize = QSize(width, height);
            // This flag is never cleared, so once a logical size has arrived, later sets are no
            // longer held back in applyPending.
            self(data)->hasLogicalSize_ = true;
        },
    // Sent by versions before 3 only; from 3 on wl_output's done ends the set.
    .done = [](void* data, zxdg_output_v1*) { self(data)->applyPending(); },
    .name = [](void* data, zxdg_output_v1*, const char* name) { self(data)->pending_.name = QString::fromUtf8(name); },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

WaylandOutput::WaylandOutput(wl_output* output, uint32_t globalName, ChangeHandler changed)
    : output_(output)
    , globalName_(globalName)
    , changed_(std::move(changed))
{
    // From here on, the compositor's events fill `pending_`. Nothing is published until a `done`
    // event arrives.
    wl_output_add_listener(output_, &outputListener, this);
}

WaylandOutput::~WaylandOutput()
{
    // The xdg-output object was made from `output_`, so it is destroyed before `output_` is.
    if (xdgOutput_)
        zxdg_output_v1_destroy(xdgOutput_);
    // Only from this version on can the compositor be told the client is done with the output.
    // Older objects can only be destroyed on the client side.
    if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output_);
    else
        wl_output_destroy(output_);
}

void WaylandOutput::describeWith(zxdg_output_manager_v1* manager)
{
    // A second call, or a call with no manager, is ignored. The output then keeps its current
    // source of geometry.
    if (xdgOutput_ || !manager)
        return;
    // Once this is set, applyPending takes its geometry from the logical values only, and waits
    // for them.
    xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(manager, output_);
    zxdg_output_v1_add_listener(xdgOutput_, &xdgOutputListener, this);
}

void WaylandOutput::applyPending()
{
    // Through xdg-output the place is known once its logical size came; the
    // wl_output values alone stand for it only without xdg-output.
    if (xdgOutput_ && !hasLogicalSize_)
        return;
    // A scale of zero or less from the compositor is treated as 1, so the division below never
    // divides by zero.
    const int scale = pending_.scale > 0 ? pending_.scale : 1;
    // Without xdg-output, the mode is divided by the scale. For example, a 3840×2160 mode at scale
    // 2, placed at (1920, 0), gives the rectangle (1920, 0, 1920×1080).
    const QRect geometry = xdgOutput_ ? QRect(pending_.logicalPosition, pending_.logicalSize)
                                      : QRect(pending_.outputPosition, pending_.modeSize / scale);
    // An empty rectangle, such as one before any mode or logical size has arrived, leaves the
    // previous description in place and does not call the handler.
    if (geometry.isEmpty())
        return;
    const bool isFirst = !isDescribed_;
    // A repeated `done` with nothing changed calls no handler. The first description always calls
    // it, even if it matches the defaults.
    if (!isFirst && geometry == logicalGeometry_ && scale == scale_ && pending_.name == name_)
        return;
    name_ = pending_.name;
    logicalGeometry_ = geometry;
    scale_ = scale;
    isDescribed_ = true;
    // The fields are updated before the call, so the handler reads the new values through the
    // accessors.
    changed_(*this, isFirst);
}

} // namespace vesk::platform
