// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

namespace vesk::platform {

// The ICCCM and extra atoms Vesk reads or sends beside those of EWMH (which
// xcb-ewmh interns), interned once per connection for its screen.
struct X11Atoms {
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowOpacity = XCB_ATOM_NONE;
    // The invisible shadow a client that draws its own decorations keeps
    // inside its window (GTK's client-side decorations).
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    // The rc.xml openbox says it read, on the root window.
    xcb_atom_t obConfigFile = XCB_ATOM_NONE;
    // The selection a compositing manager owns while it runs on the screen
    // (`_NET_WM_CM_S<screen>`).
    xcb_atom_t compositingManagerSelection = XCB_ATOM_NONE;

    // Sends every intern request first and then takes the replies: one round trip.
    static X11Atoms intern(xcb_connection_t* connection, int screenNumber);
};

} // namespace vesk::platform
