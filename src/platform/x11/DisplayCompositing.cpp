// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/DisplayCompositing.h"

#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace vesk::platform {

namespace {

bool holdsCompositingSelection(xcb_connection_t* connection)
{
    const xcb_atom_t selection =
        X11Atoms::intern(connection, X11Connection::defaultScreenNumber()).compositingManagerSelection;
    if (selection == XCB_ATOM_NONE)
        return false;
    const X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool displayComposites()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && holdsCompositingSelection(x11->connection());
}

} // namespace vesk::platform
