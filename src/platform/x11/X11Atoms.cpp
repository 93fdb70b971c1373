// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Atoms.h"

#include "platform/x11/X11Reply.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace vesk::platform {

X11Atoms X11Atoms::intern(xcb_connection_t* connection, int screenNumber)
{
    X11Atoms atoms;
    const QByteArray compositingManagerSelection = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    struct Entry {
        const char* name;
        xcb_atom_t* atom;
    };
    const Entry entries[] = {
        {"WM_PROTOCOLS", &atoms.wmProtocols},
        {"WM_DELETE_WINDOW", &atoms.wmDeleteWindow},
        {"WM_CHANGE_STATE", &atoms.wmChangeState},
        {"WM_STATE", &atoms.wmState},
        {"_NET_WM_WINDOW_OPACITY", &atoms.netWmWindowOpacity},
        {"_GTK_FRAME_EXTENTS", &atoms.gtkFrameExtents},
        {"_OB_CONFIG_FILE", &atoms.obConfigFile},
        {compositingManagerSelection.constData(), &atoms.compositingManagerSelection},
    };
    xcb_intern_atom_cookie_t cookies[std::size(entries)];
    for (std::size_t i = 0; i < std::size(entries); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(entries[i].name)), entries[i].name);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        if (const X11Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookies[i], nullptr)})
            *entries[i].atom = reply->atom;
    }
    return atoms;
}

} // namespace vesk::platform
