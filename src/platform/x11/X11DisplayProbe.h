// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

struct xcb_connection_t;

namespace vesk::platform {

// A connection to the X server at a display (":1", "host:0"; empty: the one
// DISPLAY names), made before Qt connects, which ends the process with an
// abort when it cannot. Kept until Qt has connected: a bare X server resets
// itself when its last client leaves, and would refuse Qt in the meantime.
class X11DisplayProbe {
public:
    explicit X11DisplayProbe(const QByteArray& display);
    ~X11DisplayProbe();
    X11DisplayProbe(const X11DisplayProbe&) = delete;
    X11DisplayProbe& operator=(const X11DisplayProbe&) = delete;

    bool opened() const { return opened_; }

private:
    xcb_connection_t* connection_;
    bool opened_;
};

} // namespace vesk::platform
