// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowManagerName.h"

#include "platform/x11/X11Reply.h"

#include <cstring>
#include <optional>

namespace vesk::platform {

namespace {

// Interns with only-if-exists set, so a name the server has never interned comes back as
// `XCB_ATOM_NONE` instead of being created; a failed request gives `XCB_ATOM_NONE` as well.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    const X11Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads a single WINDOW-typed value of `check`; none unless the reply holds exactly one 32-bit
// item (4 bytes).
std::optional<xcb_window_t> checkWindowOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t check)
{
    const X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

QString windowManagerName(xcb_connection_t* c, xcb_window_t root)
{
    if (!c || xcb_connection_has_error(c))
        return {};
    const xcb_atom_t check = atomNamed(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atomNamed(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atomNamed(c, "UTF8_STRING");
    // `UTF8_STRING` is not required: as `XCB_ATOM_NONE` (0), the type below matches any type.
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE)
        return {};
    // The check window names itself: a manager that went leaves a stale one.
    const std::optional<xcb_window_t> window = checkWindowOf(c, root, check);
    if (!window || checkWindowOf(c, *window, check) != window)
        return {};
    // The length is counted in 32-bit units: at most 256 of them, so 1024 bytes of the name, are
    // read.
    const X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, *window, name, utf8, 0, 256), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

} // namespace vesk::platform
