// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"
#include "platform/x11/X11ManagedWindow.h"

#include <QObject>
#include <QRect>

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <vector>

namespace vesk::platform {

class X11Connection;

// The owner a popup is listed under when no managed window of its program is
// known: a number no process and no `X11ManagedWindow::owner` has.
inline constexpr ProcessID kWindowlessProgramOwner = -1;

// A window a program maps on the root without the window manager
// (override-redirect): a menu, a combo box's list, a tooltip, a dropdown.
struct X11PopupWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    QRect bounds;                                // root coordinates, border included
    std::optional<ProcessID> pid;                // _NET_WM_PID: what the window claims
    // The process of the client that made the window, as the server knows it
    // (X-Resource); none for a client of another host, or a server without
    // the extension.
    std::optional<ProcessID> clientPID;
    xcb_window_t transientFor = XCB_WINDOW_NONE; // WM_TRANSIENT_FOR

    bool operator==(const X11PopupWindow&) const = default;
};

// The mapped override-redirect windows of programs on the root, kept from
// the root's substructure events, front to back (the last mapped first: the
// server puts a newly mapped window on top). Left out, as they hide no window
// of a program: input-only ones (a window manager's screen-edge and
// whole-screen input windows draw nothing), those lowered below every other
// window (a desktop's background), a window manager's frames around the
// windows it manages (i3's), and the server's own (its screen saver's).
class X11PopupWindows final : public QObject {
    Q_OBJECT
public:
    explicit X11PopupWindows(X11Connection& connection);
    ~X11PopupWindows() override;

    const std::vector<X11PopupWindow>& popups() const { return popups_; }
    // Grows with every change.
    quint64 revision() const { return revision_; }

    // The managed window a popup belongs to, told by who made it, never by
    // what it claims (any client can write `_NET_WM_PID` or WM_TRANSIENT_FOR
    // on its window): one its client created (ids of one client share the
    // bits outside the server's resource-id mask), else one of its client's
    // process. Among several, the one it is transient for. None: no managed
    // window of the program is known.
    static const X11ManagedWindow* ownerWindow(const X11PopupWindow& popup,
                                               const std::vector<X11ManagedWindow>& windows, quint32 resourceIdMask);
    quint32 resourceIdMask() const { return resourceIdMask_; }

signals:
    // After a batch of events that changed the popups.
    void changed();

private:
    struct Tracked {
        X11PopupWindow popup;
        bool mapped = false;
        bool propertiesRead = false;
        bool inputOnly = false;
        bool lowered = false;
        bool frame = false;
        quint64 mappedAt = 0;
    };

    void scanRoot();
    bool holdsAManagedWindow(xcb_window_t window);
    void handleEvent(const xcb_generic_event_t& event);
    void track(xcb_window_t id, QRect bounds, bool mapped, bool lowered = false);
    void forget(xcb_window_t id);
    void refresh();
    void readProperties();
    void rebuild();

    X11Connection& connection_;
    int handlerID_ = -1;
    quint32 resourceIdMask_ = 0;
    bool asksForClientProcesses_ = false;
    std::map<xcb_window_t, Tracked> tracked_;
    std::vector<X11PopupWindow> popups_;
    quint64 mapCount_ = 0;
    quint64 revision_ = 0;
    bool changed_ = false;
    // Whether a mapped popup's properties wait to be read: every batch of
    // events asks, most of them while none does.
    bool anyUnread_ = false;
};

} // namespace vesk::platform
