// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11Extensions.h"

#include <xcb/xinput.h>

#include <cstdint>

namespace vesk::platform {

// The server sends raw events to a client it granted XInput 2.1 or later.
inline bool sendsRawEvents(const X11Extensions::Extension& xinput)
{
    return xinput.atLeast(2, 1);
}

// The event mask of an XISelectEvents request: the events `selected`
// (XCB_INPUT_XI_EVENT_MASK_…) of `device`; none when `selected` is 0.
struct X11RawEventMask {
    X11RawEventMask(xcb_input_device_id_t device, std::uint32_t selected) : head{device, 1}, events(selected) { }

    xcb_input_event_mask_t head;
    std::uint32_t events;
};

} // namespace vesk::platform
