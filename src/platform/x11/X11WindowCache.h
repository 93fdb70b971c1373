// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/x11/X11ManagedWindow.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vesk::platform {

class X11Connection;

// The windows the window manager manages, front to back
// (`_NET_CLIENT_LIST_STACKING`, else `_NET_CLIENT_LIST`), with the desktops,
// the active window, whether the desktop is being shown and what the window
// manager supports. It listens to the root window's and each client's
// property changes, configure, map, unmap and destroy events, and after each
// batch of events reads again only what those events changed (all requests
// first, then the replies); where the manager moved a framed window, its
// event or its frame's says all. Reading the cache never talks to the server.
class X11WindowCache final : public QObject {
    Q_OBJECT
public:
    // Reads the whole state once before it returns. `ownPID` is this
    // process's: another client's window that names it as its `_NET_WM_PID`
    // makes a false claim and is taken as one of an unknown process.
    explicit X11WindowCache(X11Connection& connection, std::optional<ProcessID> ownPID = std::nullopt);
    ~X11WindowCache() override;

    // Front to back.
    const std::vector<X11ManagedWindow>& windows() const { return windows_; }
    const X11ManagedWindow* window(xcb_window_t id) const;
    quint32 currentDesktop() const { return currentDesktop_; }
    quint32 desktopCount() const { return desktopCount_; }
    xcb_window_t activeWindow() const { return activeWindow_; }
    // The listed window the server gives the keyboard to (or to a window
    // inside it), named active or not; none while the focus is elsewhere.
    xcb_window_t focusWindow() const;
    // The window manager shows the desktop, its windows put away (`_NET_SHOWING_DESKTOP`).
    bool showingDesktop() const { return showingDesktop_; }
    // A window manager that speaks EWMH runs (`_NET_SUPPORTING_WM_CHECK` on
    // the root names a window that names itself).
    bool hasWindowManager() const { return hasWindowManager_; }
    // The running manager's name, as its check window gives it
    // (`_NET_WM_NAME`: "Openbox", "Xfwm4", "i3", "Mutter", "KWin"); empty while none runs.
    const QString& windowManagerName() const { return windowManagerName_; }
    // The running manager lists the hint or request in `_NET_SUPPORTED`
    // (read with each manager that comes); while none runs, nothing is.
    bool supports(xcb_atom_t atom) const { return supported_.contains(atom); }
    // The root window's size: the most a frame's extent is taken to be.
    QSize screenSize() const { return screenSize_; }
    // Grows with every change the cache takes in.
    quint64 revision() const { return revision_; }

    // Reads again what the events so far have changed.
    void refresh();
    // Marks the window as asked back after another client iconified it, or
    // no longer so (`X11ManagedWindow::comingBack`). Seen at once in the
    // windows and the revision; `changed` comes with the next refresh.
    void setComingBack(xcb_window_t window, bool comingBack);

signals:
    void changed();
    void currentDesktopChanged(quint32 desktop);
    void showingDesktopChanged(bool showing);

private:
    struct WindowFetch;

    enum Aspect : unsigned {
        pidAspect = 1u << 0,
        classAspect = 1u << 1,
        titleAspect = 1u << 2,
        typeAspect = 1u << 3,
        stateAspect = 1u << 4,
        desktopAspect = 1u << 5,
        geometryAspect = 1u << 6,
        extentsAspect = 1u << 7,
        opacityAspect = 1u << 8,
        mapAspect = 1u << 9,
        shadowAspect = 1u << 10,
        frameAspect = 1u << 11,
        allAspects = (1u << 12) - 1,
    };
    enum RootAspect : unsigned {
        clientListRoot = 1u << 0,
        currentDesktopRoot = 1u << 1,
        desktopCountRoot = 1u << 2,
        activeWindowRoot = 1u << 3,
        windowManagerRoot = 1u << 4,
        showingDesktopRoot = 1u << 5,
        supportedRoot = 1u << 6,
        allRootAspects = (1u << 7) - 1,
    };

    void handleEvent(const xcb_generic_event_t& event);
    void handlePropertyChange(xcb_window_t window, xcb_atom_t atom);
    void followFocus(const xcb_focus_in_event_t& focus, bool in);
    void takeMovedGeometry(const xcb_configure_notify_event_t& configure);
    bool followFrame(const xcb_configure_notify_event_t& configure);
    void takeFrameOffset(const WindowFetch& fetch);
    void markDirty(xcb_window_t window, unsigned aspects);
    void setMapped(xcb_window_t window, bool mapped);
    void forgetUnmappedOutOfList();
    void readRoot();
    void readWindowManagerCheck(xcb_window_t checkWindow);
    void readSupported(const xcb_get_property_reply_t* reply);
    void applyClientList(const std::vector<xcb_window_t>& bottomToTop);
    std::vector<xcb_window_t> withShownWindowsKept(std::vector<xcb_window_t> bottomToTop);
    void forget(xcb_window_t window);
    void keepShownWindowsWithoutList();
    void watchNewWindows(const std::vector<xcb_window_t>& windows, std::uint32_t events);
    void readDirtyWindows();
    void readFramingOfReframedWindows();
    std::vector<WindowFetch> requestDirtyAspects();
    void requestIdentity(WindowFetch& fetch) const;
    void requestStateAndLooks(WindowFetch& fetch) const;
    void requestGeometry(WindowFetch& fetch) const;
    void takeFetchedAspects(const WindowFetch& fetch);
    void takeIdentity(const WindowFetch& fetch, X11ManagedWindow& next) const;
    std::optional<ProcessID> takeProcess(const WindowFetch& fetch) const;
    void takeStateAndLooks(const WindowFetch& fetch, X11ManagedWindow& next, bool wasHidden);
    void takeGeometry(const WindowFetch& fetch, X11ManagedWindow& next);
    void readFraming(const std::vector<xcb_window_t>& windows);
    void noteHiddenChange(X11ManagedWindow& window, bool wasHidden);
    void rebuildOrder();

    X11Connection& connection_;
    int handlerID_ = 0;
    std::map<xcb_window_t, X11ManagedWindow> records_;
    std::vector<xcb_window_t> frontToBack_;
    std::vector<X11ManagedWindow> windows_;
    std::map<xcb_window_t, unsigned> dirty_;
    // A client's frame: the manager's window around it that is a child of
    // the root, and where the client's corner is inside it.
    struct Frame {
        xcb_window_t window = XCB_WINDOW_NONE;
        QPoint clientOffset;
    };
    // The windows in a frame of the manager's, by client: only those have frame extents.
    std::map<xcb_window_t, Frame> framed_;
    // Still mapped, though the manager's last list left them out.
    std::set<xcb_window_t> keptOutOfList_;
    // Those of them unmapped in the batch being handled, until the server
    // says whether they are mapped again: a window a new manager frames is
    // unmapped and mapped again in one go, whose map may come a batch later.
    std::set<xcb_window_t> unmappedOutOfList_;
    unsigned rootDirty_ = 0;
    bool changed_ = false;
    quint32 currentDesktop_ = 0;
    quint32 desktopCount_ = 1;
    xcb_window_t activeWindow_ = XCB_WINDOW_NONE;
    xcb_window_t focusWindow_ = XCB_WINDOW_NONE;
    bool showingDesktop_ = false;
    bool hasWindowManager_ = false;
    xcb_window_t wmCheckWindow_ = XCB_WINDOW_NONE;
    QString windowManagerName_;
    std::set<xcb_atom_t> supported_;
    quint64 revision_ = 0;
    // The root window's size, as large as the frame extents are taken to be at most.
    QSize screenSize_;
    QString hostName_;
    std::optional<ProcessID> ownPID_;
};

} // namespace vesk::platform
