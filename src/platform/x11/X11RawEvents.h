// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11Reply.h"

#include <xcb/xinput.h>

#include <cstdint>

namespace vesk::platform {

// The server's XInput extension when it sends raw events (2.1 and later),
// after announcing the version the client speaks (2.2); none otherwise.
inline const xcb_query_extension_reply_t* rawEventsExtension(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return nullptr;
    const X11Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    const bool raw = version
                     && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    return raw ? xinput : nullptr;
}

// The event mask of an XISelectEvents request: the events `selected`
// (XCB_INPUT_XI_EVENT_MASK_…) of `device`; none when `selected` is 0.
struct X11RawEventMask {
    X11RawEventMask(xcb_input_device_id_t device, std::uint32_t selected) : head{device, 1}, events(selected) { }

    xcb_input_event_mask_t head;
    std::uint32_t events;
};

} // namespace vesk::platform
