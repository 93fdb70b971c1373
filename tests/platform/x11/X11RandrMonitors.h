// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11Connection.h"

#include <QRect>
#include <QString>

#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace vesk::platform::testing {

// Splits the one screen into RandR monitors, as `xrandr --setmonitor` does
// (whose request this server's xrandr does not get through): the first, the
// primary one, holds the screen's output and takes the place of the output's
// own monitor; the others hold none. Named "VESK-M0", "VESK-M1"... (again:
// the monitors of those names change).
inline bool setRandrMonitors(X11Connection& connection, const std::vector<QRect>& rects)
{
    xcb_connection_t* c = connection.xcb();
    xcb_randr_get_monitors_reply_t* monitors =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr);
    if (!monitors)
        return false;
    std::optional<xcb_randr_output_t> output;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem > 0 && !output;
         xcb_randr_monitor_info_next(&it)) {
        if (it.data->nOutput >= 1)
            output = *xcb_randr_monitor_info_outputs(it.data);
    }
    std::free(monitors);
    if (!output)
        return false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool first = i == 0;
        const QByteArray name = QStringLiteral("VESK-M%1").arg(i).toLatin1();
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            return false;
        struct {
            xcb_randr_monitor_info_t info;
            xcb_randr_output_t output;
        } monitor{};
        monitor.info.name = atom->atom;
        std::free(atom);
        monitor.info.primary = first;
        monitor.info.nOutput = first ? 1 : 0;
        monitor.info.x = std::int16_t(rects[i].x());
        monitor.info.y = std::int16_t(rects[i].y());
        monitor.info.width = std::uint16_t(rects[i].width());
        monitor.info.height = std::uint16_t(rects[i].height());
        monitor.info.width_in_millimeters = std::uint32_t(rects[i].width() / 4);
        monitor.info.height_in_millimeters = std::uint32_t(rects[i].height() / 4);
        monitor.output = *output;
        // Built by hand: libxcb's own SetMonitor miscounts the request's length.
        xcb_randr_set_monitor_request_t header{};
        header.window = connection.root();
        static const xcb_protocol_request_t request{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        iovec parts[4]{{}, {}, {&header, sizeof header}, {&monitor, first ? sizeof monitor : sizeof monitor.info}};
        const xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            return false;
        }
    }
    return true;
}

} // namespace vesk::platform::testing
