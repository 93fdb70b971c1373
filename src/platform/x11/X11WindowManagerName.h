// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <xcb/xcb.h>

namespace vesk::platform {

// The name the running window manager gives itself (`_NET_WM_NAME` of the
// window `_NET_SUPPORTING_WM_CHECK` names on the root: "Xfwm4", "KWin",
// "Openbox"); empty when none does or the connection is gone.
QString windowManagerName(xcb_connection_t* connection, xcb_window_t root);

} // namespace vesk::platform
