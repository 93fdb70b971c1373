// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace vesk::platform {

// The extensions Vesk speaks, each asked once per connection for the version
// the server grants this client (an extension speaks to a client only once it
// has said its version). The files ask the connection rather than the server.
struct X11Extensions {
    struct Extension {
        // The server has the extension; its version is 0.0 when the server
        // granted none (or Vesk asks for none: Xinerama).
        bool present = false;
        std::uint8_t majorOpcode = 0;
        std::uint8_t firstEvent = 0;
        int major = 0;
        int minor = 0;

        bool atLeast(int wantedMajor, int wantedMinor) const
        {
            return present && (major > wantedMajor || (major == wantedMajor && minor >= wantedMinor));
        }
    };

    // XInput, asked for 2.4: raw events came with 2.1, gestures with 2.4.
    Extension xinput;
    // XKB: the keys by their place and a new keymap as it comes. Qt's
    // connection has announced it already (the one version, 1.0).
    Extension xkb;
    // RandR, asked for 1.5: the monitors the user sees.
    Extension randr;
    Extension xinerama;
    // XFixes, asked for 5.0: a compositing manager taking the screen.
    Extension xfixes;
    // X-Resource, asked for 1.2: the process of the client that made a window.
    Extension resources;

    // Sends every question first and then takes the answers: one round trip
    // for the extensions' data, one for their versions. `xkbAnnounced`: the
    // connection's owner (Qt) has said its XKB version already.
    static X11Extensions probe(xcb_connection_t* connection, bool xkbAnnounced);
    // XInput alone, on a connection that needs no other extension.
    static Extension probeXInput(xcb_connection_t* connection);
};

} // namespace vesk::platform
