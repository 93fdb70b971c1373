// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DisplayCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vesk::platform {

namespace {

// xcb replies are allocated with malloc and must be released with free. This pointer type does
// that when it goes out of scope.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// The screen $DISPLAY names, the one Qt's connection draws on.
int qtsScreenNumber()
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // With a null name, xcb_parse_display reads $DISPLAY. A failed parse answers 0, and the screen
    // falls back to 0; free on a null host does nothing.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return screen;
}

bool holdsCompositingSelection(xcb_connection_t* connection)
{
    // A compositing manager owns the selection _NET_WM_CM_S<n> for screen n, for example
    // _NET_WM_CM_S0.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(qtsScreenNumber());
    // only_if_exists is true, so no atom is created. An atom that does not exist yet means no
    // compositor has claimed the selection.
    const auto atom =
        owned(xcb_intern_atom_reply(connection,
                                    xcb_intern_atom(connection, true, quint16(selection.size()), selection.constData()),
                                    nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const auto owner =
        owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    // A missing reply or no owner window both mean there is no compositor.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool displayComposites()
{
    // The X11 native interface exists only on Qt's X11 platform; with any other platform, or
    // without a GUI application, the answer is false.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && holdsCompositingSelection(x11->connection());
}

} // namespace vesk::platform
