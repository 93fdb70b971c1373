// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11ManagedWindow.h"

#include <QRect>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <xcb/xcb.h>

namespace vesk::platform {

class X11Connection;
class X11WindowCache;

// Asks the window manager to act on other clients' windows, as a pager
// does (EWMH client messages to the root window with the "other" source, so
// the window manager does not take them for the application's own wishes).
// A request the manager does not list in `_NET_SUPPORTED` goes the ICCCM way
// instead (ConfigureWindow, WM_DELETE_WINDOW), and one that has no such way
// (the window states) is not sent: it returns false. Each call but
// `moveResize` is sent at once and returns without waiting: the window cache
// shows the outcome when the window manager has carried it out. A call on a
// window the cache does not list does nothing and returns false.
class X11WindowControl {
public:
    // How long `moveResize` waits, unless told otherwise, for the window
    // manager to carry a placement out.
    static constexpr int defaultPlacementReadBackTime = 1000; // ms

    X11WindowControl(X11Connection& connection, const X11WindowCache& cache,
                     int placementReadBackTime = defaultPlacementReadBackTime);
    ~X11WindowControl();
    X11WindowControl(const X11WindowControl&) = delete;
    X11WindowControl& operator=(const X11WindowControl&) = delete;

    // Places the window so that its bounds, what the user sees of it, are
    // `bounds`, in root coordinates as the window cache has them (the window
    // list's are measured from the primary display's corner instead). A
    // maximised or full-screen window leaves that state first: window
    // managers keep such a window where the state puts it. Reads back from
    // the server, for at most the read-back time, whether the window went
    // there; false when it did not. A window the manager left where it was
    // is not waited for again until it has moved: the request is sent, and
    // the answer is false at once.
    bool moveResize(xcb_window_t window, const QRect& bounds);
    // Takes the window out of the maximised and full-screen states and waits
    // (as long as a placement) until it has left them and the geometry it
    // had before is back; the window as the server then has it, none when it
    // did not leave them (or is gone). A window in neither comes back at once.
    std::optional<X11ManagedWindow> leavePlacedState(xcb_window_t window);
    // Activates the window: its desktop comes up, it is raised and takes the keyboard.
    bool activate(xcb_window_t window);
    // Gives the keyboard to a window of Vesk's own that shows nothing and
    // takes no keys (an unmanaged input-only window off the screen, made
    // once): where no window the user may see is left to take it.
    void focusOwnWindow();
    // Raises the window to the top of its layer without activating it.
    bool raise(xcb_window_t window);
    // Iconifies the window (ICCCM WM_CHANGE_STATE).
    bool minimize(xcb_window_t window);
    // Whether the window was iconified through `minimize` and not mapped
    // back through `restore` since: Vesk's doing, not another client's.
    bool wasIconifiedOnRequest(xcb_window_t window) const;
    // The windows the server still shows: neither iconic (ICCCM WM_STATE, or
    // `_NET_WM_STATE_HIDDEN`) nor unmapped. Reads the server, not the cache,
    // in one round trip; a window that is gone is not shown.
    std::vector<xcb_window_t> shownOf(const std::vector<xcb_window_t>& windows);
    // Maps an iconified window back (ICCCM: mapping it leaves the iconic state).
    bool restore(xcb_window_t window);
    // Asks the window to close (its application may ask the user first, or
    // refuse). Without `_NET_CLOSE_WINDOW`, a window that takes no
    // WM_DELETE_WINDOW cannot be asked: false.
    bool close(xcb_window_t window);
    bool setMaximized(xcb_window_t window, bool maximized);
    bool setFullScreen(xcb_window_t window, bool fullScreen);
    bool moveToDesktop(xcb_window_t window, quint32 desktop);
    // False when there is no such desktop.
    bool switchToDesktop(quint32 desktop);
    // Asks the window manager to show the desktop, its windows put away, or
    // to bring them back.
    void setShowingDesktop(bool showing);

private:
    bool isListed(xcb_window_t window) const;
    bool supports(xcb_atom_t request) const;
    bool changeState(xcb_window_t window, bool on, xcb_atom_t first, xcb_atom_t second);
    bool requestLeaving(const X11ManagedWindow& window);
    void requestPlacement(const X11ManagedWindow& window, const QRect& client);
    void configure(xcb_window_t window, const QRect& rect);
    QRect configuredRect(const X11ManagedWindow& window, const QRect& client);
    // The window as the server has it now (geometry, extents, states); none when it is gone.
    std::optional<X11ManagedWindow> readBack(const X11ManagedWindow& listed);
    bool takesDeleteWindow(xcb_window_t window);
    void send();

    X11Connection& connection_;
    const X11WindowCache& cache_;
    int placementReadBackTime_;
    // The bounds a window had when the manager last left it there instead of placing it.
    std::map<xcb_window_t, QRect> unansweredPlacements_;
    xcb_window_t ownFocusWindow_ = XCB_WINDOW_NONE;
    std::set<xcb_window_t> iconifiedOnRequest_;
};

} // namespace vesk::platform
