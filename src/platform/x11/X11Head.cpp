// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Head.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <algorithm>

namespace vesk::platform {

namespace {

QString atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    const X11Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::vector<X11Head> randrMonitors(const X11Connection& x11)
{
    if (!x11.extensions().randr.atLeast(1, 5))
        return {};
    xcb_connection_t* connection = x11.xcb();
    const X11Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, x11.root(), 1), nullptr));
    if (!reply)
        return {};
    std::vector<X11Head> heads;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& monitor = *it.data;
        const QRect rect(monitor.x, monitor.y, monitor.width, monitor.height);
        if (!rect.isEmpty())
            heads.push_back({atomName(connection, monitor.name), rect, bool(monitor.primary)});
    }
    return heads;
}

std::vector<X11Head> xineramaHeads(const X11Connection& x11)
{
    if (!x11.extensions().xinerama.present)
        return {};
    xcb_connection_t* connection = x11.xcb();
    const X11Reply<xcb_xinerama_is_active_reply_t> active(
        xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr));
    if (!active || !active->state)
        return {};
    const X11Reply<xcb_xinerama_query_screens_reply_t> reply(
        xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr));
    if (!reply)
        return {};
    std::vector<X11Head> heads;
    for (auto it = xcb_xinerama_query_screens_screen_info_iterator(reply.get()); it.rem > 0;
         xcb_xinerama_screen_info_next(&it)) {
        const QRect rect(it.data->x_org, it.data->y_org, it.data->width, it.data->height);
        if (!rect.isEmpty())
            heads.push_back({QStringLiteral("Xinerama-%1").arg(heads.size()), rect, heads.empty()});
    }
    return heads;
}

std::vector<X11Head> wholeRoot(xcb_connection_t* connection, xcb_window_t root)
{
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    const QRect rect = geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
    return {{QStringLiteral("Screen"), rect, true}};
}

bool liesBeyond(const X11Head& head, const std::vector<X11Head>& others)
{
    return std::none_of(others.begin(), others.end(),
                        [&head](const X11Head& other) { return other.rootRect.intersects(head.rootRect); });
}

} // namespace

std::vector<X11Head> X11Head::read(const X11Connection& connection)
{
    std::vector<X11Head> monitors = randrMonitors(connection);
    std::vector<X11Head> heads = xineramaHeads(connection);
    const bool headsReachFurther = std::any_of(heads.begin(), heads.end(),
                                               [&monitors](const X11Head& head) { return liesBeyond(head, monitors); });
    std::vector<X11Head> result = !monitors.empty() && !headsReachFurther ? std::move(monitors)
                                  : !heads.empty()                        ? std::move(heads)
                                                                          : wholeRoot(connection.xcb(), connection.root());
    if (std::none_of(result.begin(), result.end(), [](const X11Head& head) { return head.primary; }))
        result.front().primary = true;
    return result;
}

} // namespace vesk::platform
