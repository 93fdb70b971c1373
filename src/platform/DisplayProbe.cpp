/*
 * Opens an X connection to the named display ($DISPLAY when empty), notes whether it opened, and
 * disconnects when the probe is destroyed.
 */
#include "platform/DisplayProbe.h"

#include <xcb/xcb.h>

namespace vesk::platform {

DisplayProbe::DisplayProbe(const QByteArray& display)
    : connection_(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    , opened_(xcb_connection_has_error(connection_) == 0)
{
}

DisplayProbe::~DisplayProbe()
{
    xcb_disconnect(connection_);
}

} // namespace vesk::platform
