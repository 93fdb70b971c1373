// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11DisplayProbe.h"

#include <xcb/xcb.h>

namespace vesk::platform {

X11DisplayProbe::X11DisplayProbe(const QByteArray& display)
    : connection_(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    , opened_(xcb_connection_has_error(connection_) == 0)
{
}

X11DisplayProbe::~X11DisplayProbe()
{
    // This runs whether or not the connection opened, because xcb needs even a connection in error
    // to be disconnected to free it.
    xcb_disconnect(connection_);
}

} // namespace vesk::platform
