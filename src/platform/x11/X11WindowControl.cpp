// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowControl.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11WindowCache.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb_icccm.h>

#include <algorithm>

namespace vesk::platform {

namespace {

// The state value WM_STATE carries for an iconified window, and the value a WM_CHANGE_STATE
// message asks for; shownOf compares WM_STATE's first value with it.
constexpr std::uint32_t iconicState = 3; // ICCCM
// The most 32-bit items read from an atom-list property (states, protocols): an atom past the 64th
// is not seen.
constexpr std::uint32_t longestAtomList = 64;

// Yields an empty vector for a failed read or a property not of 32-bit format, so callers can
// search the result without checking the reply.
std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, so dividing by 4 counts the 32-bit items.
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
}

bool contains(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom)
{
    // A plain linear search, as the lists are at most longestAtomList items long.
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// How far along the frame a gravity's reference point lies, in halves of
// the frame's two extents: 0 west (north), 1 centre, 2 east (south).
std::pair<int, int> gravityHalves(std::uint32_t gravity)
{
    // North-west, static and any other gravity fall to {0, 0}; configuredRect returns before using
    // the halves for static gravity.
    switch (gravity) {
    case XCB_GRAVITY_NORTH:
        return {1, 0};
    case XCB_GRAVITY_NORTH_EAST:
        return {2, 0};
    case XCB_GRAVITY_WEST:
        return {0, 1};
    case XCB_GRAVITY_CENTER:
        return {1, 1};
    case XCB_GRAVITY_EAST:
        return {2, 1};
    case XCB_GRAVITY_SOUTH_WEST:
        return {0, 2};
    case XCB_GRAVITY_SOUTH:
        return {1, 2};
    case XCB_GRAVITY_SOUTH_EAST:
        return {2, 2};
    default:
        return {0, 0};
    }
}

} // namespace

// `placementReadBackTime` is in milliseconds; it bounds each wait for the manager to answer a
// placement or a state change.
X11WindowControl::X11WindowControl(X11Connection& connection, const X11WindowCache& cache, int placementReadBackTime)
    : connection_(connection)
    , cache_(cache)
    , placementReadBackTime_(placementReadBackTime)
{
}

// The focus window exists only after focusOwnWindow, so it is destroyed only then, and the request
// is flushed at once because nothing is sent after the destructor.
X11WindowControl::~X11WindowControl()
{
    if (ownFocusWindow_ != XCB_WINDOW_NONE) {
        xcb_destroy_window(connection_.xcb(), ownFocusWindow_);
        send();
    }
}

// Only windows in the cache count, so every request below is refused for an override-redirect,
// unmanaged or already-forgotten window.
bool X11WindowControl::isListed(xcb_window_t window) const
{
    return cache_.window(window) != nullptr;
}

bool X11WindowControl::supports(xcb_atom_t request) const
{
    return cache_.supports(request);
}

void X11WindowControl::send()
{
    connection_.flush();
}

// `bounds` is the window's outer rectangle, frame and all; returns true only once the window is
// read back with exactly those bounds.
bool X11WindowControl::moveResize(xcb_window_t window, const QRect& bounds)
{
    // A copy is taken because the cache's record may change or go away while this call waits.
    const X11ManagedWindow* listed = cache_.window(window);
    if (!listed)
        return false;
    X11ManagedWindow current = *listed;
    // A maximised or full-screen window is first let out of that state, as the manager may
    // otherwise ignore or undo a new geometry.
    if (current.isInPlacedState()) {
        const std::optional<X11ManagedWindow> left = leavePlacedState(window);
        if (!left)
            return false;
        current = *left;
    }
    // The client rectangle is worked out from the wanted bounds and the window's extents; a frame
    // larger than the bounds leaves no room, and the call gives up.
    const QRect client = current.clientFor(bounds);
    if (client.width() <= 0 || client.height() <= 0)
        return false;
    requestPlacement(current, client);

    // Entries for windows no longer listed are dropped first, as their ids may be handed to new
    // windows.
    std::erase_if(unansweredPlacements_, [this](const auto& entry) { return !isListed(entry.first); });
    // If the window still has the bounds it was left with when an earlier call gave up, the
    // manager did not answer that request; the request just sent stands, but the call returns
    // false at once rather than waiting out the deadline again.
    if (const auto it = unansweredPlacements_.find(window);
        it != unansweredPlacements_.end() && it->second == current.bounds())
        return false;
    // The deadline starts only after the request is sent, so the whole read-back time is spent
    // waiting for the answer.
    const QDeadlineTimer deadline(placementReadBackTime_);
    QMargins sentFrame = current.frameExtents;
    QMargins sentShadow = current.shadowExtents;
    for (;;) {
        // Each pass asks the server afresh, not the cache, since the cache only changes when
        // events are handled and this loop blocks that.
        const std::optional<X11ManagedWindow> now = readBack(current);
        if (!now)
            return false;
        if (now->bounds() == bounds) {
            unansweredPlacements_.erase(window);
            return true;
        }
        if (deadline.hasExpired()) {
            // The bounds the window has at the deadline are remembered, so the next call for the
            // same window can tell an unanswered request at once.
            unansweredPlacements_[window] = now->bounds();
            return false;
        }
        // A frame that changes as the window leaves its state (xfwm4 draws no
        // border round a maximised window) moves the client off the place
        // asked for: it is asked again with the frame it has now.
        if (now->frameExtents != sentFrame || now->shadowExtents != sentShadow) {
            sentFrame = now->frameExtents;
            sentShadow = now->shadowExtents;
            if (const QRect corrected = now->clientFor(bounds); corrected.width() > 0 && corrected.height() > 0)
                requestPlacement(*now, corrected);
        }
        // Polls every 5 ms until the bounds match or the deadline passes.
        QThread::msleep(5);
    }
}

// Returns the window as read back after leaving its state, or nullopt when it is gone, the request
// cannot be made, or the state is still on at the deadline.
std::optional<X11ManagedWindow> X11WindowControl::leavePlacedState(xcb_window_t window)
{
    const X11ManagedWindow* listed = cache_.window(window);
    if (!listed)
        return std::nullopt;
    // Read back rather than trusted from the cache, which may be behind what the manager did since
    // the last refresh.
    std::optional<X11ManagedWindow> now = readBack(*listed);
    if (!now || !now->isInPlacedState())
        return now;
    const QRect placed = now->bounds();
    if (!requestLeaving(*now))
        return std::nullopt;
    // The state goes first, the geometry it kept comes back after it.
    const QDeadlineTimer deadline(placementReadBackTime_);
    for (;;) {
        QThread::msleep(5);
        now = readBack(*listed);
        if (!now)
            return std::nullopt;
        const bool left = !now->isInPlacedState();
        // The state being gone is not enough: this waits also for the geometry to move off the
        // placed one, so the caller does not compute from the maximised rectangle. For example, a
        // window maximised to 1920x1080 is taken as left only once it is back at its earlier size.
        if (left && now->bounds() != placed)
            return now;
        if (deadline.hasExpired())
            return left ? now : std::nullopt;
    }
}

bool X11WindowControl::requestLeaving(const X11ManagedWindow& window)
{
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    bool left = true;
    // Each state set on the window is asked off; false if any of those requests could not be made.
    if (window.fullScreen)
        left = changeState(window.id, false, ewmh._NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE);
    if (window.maximizedHorizontally || window.maximizedVertically)
        left =
            changeState(window.id, false, ewmh._NET_WM_STATE_MAXIMIZED_HORZ, ewmh._NET_WM_STATE_MAXIMIZED_VERT) && left;
    return left;
}

// Static gravity places the client itself, so the frame is taken off
// first; a size is the client's, without the frame.
void X11WindowControl::requestPlacement(const X11ManagedWindow& window, const QRect& client)
{
    // `_NET_MOVERESIZE_WINDOW` takes a gravity of its own, so static gravity gives the client's
    // rectangle directly; without it, the window's own gravity applies and the position is
    // adjusted by configuredRect.
    if (supports(connection_.ewmh()->_NET_MOVERESIZE_WINDOW)) {
        const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(
            XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH
            | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
        xcb_ewmh_request_moveresize_window(connection_.ewmh(), connection_.screenNumber(), window.id,
                                           XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags,
                                           std::uint32_t(client.x()), std::uint32_t(client.y()),
                                           std::uint32_t(client.width()), std::uint32_t(client.height()));
    } else {
        configure(window.id, configuredRect(window, client));
    }
    send();
}

// Sets position and size in one request; the manager may redirect and adjust it.
void X11WindowControl::configure(xcb_window_t window, const QRect& rect)
{
    const std::uint32_t values[] = {std::uint32_t(rect.x()), std::uint32_t(rect.y()), std::uint32_t(rect.width()),
                                    std::uint32_t(rect.height())};
    xcb_configure_window(connection_.xcb(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

// What a client's own ConfigureWindow asks for to get the client rectangle
// `client`: ICCCM has the window manager put the frame so that its reference
// point (by the window's gravity) lies where that point of the asked
// rectangle would lie without a frame; static gravity places the client itself.
QRect X11WindowControl::configuredRect(const X11ManagedWindow& window, const QRect& client)
{
    // The hints are read with a round trip; a window without WM_NORMAL_HINTS or without a gravity
    // in them is taken as north-west.
    xcb_size_hints_t hints{};
    const bool hasHints =
        xcb_icccm_get_wm_normal_hints_reply(connection_.xcb(),
                                            xcb_icccm_get_wm_normal_hints(connection_.xcb(), window.id), &hints,
                                            nullptr);
    const bool hasGravity = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY);
    const std::uint32_t gravity = hasGravity ? hints.win_gravity : std::uint32_t(XCB_GRAVITY_NORTH_WEST);
    if (gravity == XCB_GRAVITY_STATIC)
        return client;
    const QMargins frame = window.frameExtents;
    const auto [across, down] = gravityHalves(gravity);
    // The client position is first moved back by the top-left extents, then forward by half the
    // frame's total width and height per gravity half. With extents left 4, right 4, top 30,
    // bottom 4 and a client at (100, 100): north-west gives (96, 70); centre gives (96 + 4, 70 +
    // 17) = (100, 87).
    return client.translated(-frame.left() + across * (frame.left() + frame.right()) / 2,
                             -frame.top() + down * (frame.top() + frame.bottom()) / 2);
}

// All five requests go out before any reply is awaited, so the read costs one round trip. Only the
// geometry, extents and the three placement states are fresh; the rest of the record is the
// cache's.
std::optional<X11ManagedWindow> X11WindowControl::readBack(const X11ManagedWindow& listed)
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    const auto property = [&](xcb_atom_t atom, std::uint32_t length) {
        return xcb_get_property(c, 0, listed.id, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
    };
    const auto geometryCookie = xcb_get_geometry(c, listed.id);
    // Translating the client's corner to root coordinates gives its place on screen however deep
    // the manager has reparented it.
    const auto originCookie = xcb_translate_coordinates(c, listed.id, connection_.root(), 0, 0);
    const auto frameCookie = property(ewmh._NET_FRAME_EXTENTS, 4);
    const auto shadowCookie = property(connection_.atoms().gtkFrameExtents, 4);
    const auto stateCookie = property(ewmh._NET_WM_STATE, longestAtomList);
    const X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    const X11Reply<xcb_get_property_reply_t> frame(xcb_get_property_reply(c, frameCookie, nullptr));
    const X11Reply<xcb_get_property_reply_t> shadow(xcb_get_property_reply(c, shadowCookie, nullptr));
    const X11Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, stateCookie, nullptr));
    // A failed geometry or translation means the window is gone; missing extents or state just
    // read as none.
    if (!geometry || !origin)
        return std::nullopt;
    X11ManagedWindow now = listed;
    now.clientGeometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // The extents are read through the same screen-size bound the cache uses for its own records.
    now.frameExtents = X11ManagedWindow::extentsFrom(cardinals(frame.get()), cache_.screenSize());
    now.shadowExtents = X11ManagedWindow::extentsFrom(cardinals(shadow.get()), cache_.screenSize());
    const std::vector<std::uint32_t> states = cardinals(state.get());
    now.fullScreen = contains(states, ewmh._NET_WM_STATE_FULLSCREEN);
    now.maximizedHorizontally = contains(states, ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
    now.maximizedVertically = contains(states, ewmh._NET_WM_STATE_MAXIMIZED_VERT);
    return now;
}

bool X11WindowControl::activate(xcb_window_t window)
{
    const X11ManagedWindow* listed = cache_.window(window);
    if (!listed)
        return false;
    // The EWMH request names the cache's active window as the one the request comes from and no
    // timestamp; the manager decides whether to grant it.
    if (supports(connection_.ewmh()->_NET_ACTIVE_WINDOW)) {
        xcb_ewmh_request_change_active_window(connection_.ewmh(), connection_.screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              cache_.activeWindow());
        send();
        return true;
    }
    // As the window's own client would: map it back, raise it and, once it
    // shows, give it the keyboard (the server refuses the focus to a window
    // not shown).
    if (listed->hidden || !listed->mapped)
        xcb_map_window(connection_.xcb(), window);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_.xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The focus is set only on a window that already shows, since the server rejects focus on an
    // unviewable window; a window just mapped here gets raised but not focused in this call.
    if (listed->mapped && !listed->hidden)
        xcb_set_input_focus(connection_.xcb(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    send();
    return true;
}

// Takes the keyboard from every other client by focusing a window of this process.
void X11WindowControl::focusOwnWindow()
{
    xcb_connection_t* c = connection_.xcb();
    // The window is created once and kept until the destructor: an input-only 1x1 window off the
    // screen's corner, override-redirect so the manager neither frames nor lists it.
    if (ownFocusWindow_ == XCB_WINDOW_NONE) {
        ownFocusWindow_ = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, ownFocusWindow_, connection_.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(c, ownFocusWindow_);
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, ownFocusWindow_, XCB_CURRENT_TIME);
    send();
}

bool X11WindowControl::raise(xcb_window_t window)
{
    if (!isListed(window))
        return false;
    if (supports(connection_.ewmh()->_NET_RESTACK_WINDOW)) {
        xcb_ewmh_request_restack_window(connection_.ewmh(), connection_.screenNumber(), window, XCB_WINDOW_NONE,
                                        XCB_STACK_MODE_ABOVE);
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_.xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    send();
    return true;
}

bool X11WindowControl::minimize(xcb_window_t window)
{
    if (!isListed(window))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atoms().wmChangeState;
    // Sent to the root with the substructure masks, as ICCCM has a client ask its manager to
    // iconify.
    message.data.data32[0] = iconicState;
    xcb_send_event(connection_.xcb(), 0, connection_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    send();
    // Windows gone since are forgotten: the server may hand their ids out again.
    std::erase_if(iconifiedOnRequest_, [this](xcb_window_t id) { return !isListed(id); });
    // Remembered so wasIconifiedOnRequest can tell this process's minimising from another
    // client's; restore clears it.
    iconifiedOnRequest_.insert(window);
    return true;
}

bool X11WindowControl::wasIconifiedOnRequest(xcb_window_t window) const
{
    return iconifiedOnRequest_.contains(window);
}

// Returns the windows among `windows`, in their order, that are mapped and not iconified, asking
// the server rather than the cache.
std::vector<xcb_window_t> X11WindowControl::shownOf(const std::vector<xcb_window_t>& windows)
{
    struct Cookies {
        xcb_get_property_cookie_t wmState;
        xcb_get_property_cookie_t netState;
        xcb_get_window_attributes_cookie_t attributes;
    };
    xcb_connection_t* c = connection_.xcb();
    xcb_ewmh_connection_t* ewmh = connection_.ewmh();
    std::vector<Cookies> cookies;
    for (const xcb_window_t id : windows) {
        // WM_STATE is read with a length of 2 items (state, icon window); all requests for all
        // windows are sent before the first reply is read.
        cookies.push_back({xcb_get_property(c, 0, id, connection_.atoms().wmState, XCB_ATOM_ANY, 0, 2),
                           xcb_get_property(c, 0, id, ewmh->_NET_WM_STATE, XCB_ATOM_ANY, 0, longestAtomList),
                           xcb_get_window_attributes(c, id)});
    }
    std::vector<xcb_window_t> shown;
    for (size_t i = 0; i < windows.size(); ++i) {
        const X11Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(c, cookies[i].wmState, nullptr));
        const X11Reply<xcb_get_property_reply_t> netState(xcb_get_property_reply(c, cookies[i].netState, nullptr));
        const X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[i].attributes, nullptr));
        const std::vector<std::uint32_t> icccmState = cardinals(wmState.get());
        // Either ICCCM's iconic state or EWMH's hidden state counts as iconified.
        const bool iconic = (!icccmState.empty() && icccmState.front() == iconicState)
                            || contains(cardinals(netState.get()), ewmh->_NET_WM_STATE_HIDDEN);
        // Unviewable (mapped in a frame the manager unmaps for a moment,
        // while it tiles or reparents) is not hidden.
        const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        // A window whose attributes cannot be read is taken as unmapped and left out.
        if (mapped && !iconic)
            shown.push_back(windows[i]);
    }
    return shown;
}

bool X11WindowControl::restore(xcb_window_t window)
{
    if (!isListed(window))
        return false;
    // Mapping an iconified window asks the manager to show it again; no state request is needed.
    xcb_map_window(connection_.xcb(), window);
    send();
    iconifiedOnRequest_.erase(window);
    return true;
}

bool X11WindowControl::close(xcb_window_t window)
{
    if (!isListed(window))
        return false;
    // Without `_NET_CLOSE_WINDOW` the window is asked directly, but only if it takes
    // WM_DELETE_WINDOW; a window that does not is never killed here, and the call returns false.
    if (supports(connection_.ewmh()->_NET_CLOSE_WINDOW)) {
        xcb_ewmh_request_close_window(connection_.ewmh(), connection_.screenNumber(), window, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        send();
        return true;
    }
    if (!takesDeleteWindow(window))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atoms().wmProtocols;
    message.data.data32[0] = connection_.atoms().wmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the window itself with an empty event mask, which delivers it to the client that
    // created the window.
    xcb_send_event(connection_.xcb(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    send();
    return true;
}

bool X11WindowControl::takesDeleteWindow(xcb_window_t window)
{
    xcb_connection_t* c = connection_.xcb();
    // WM_PROTOCOLS is read as a list of atoms, up to longestAtomList of them, with a round trip.
    const X11Reply<xcb_get_property_reply_t> protocols(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, connection_.atoms().wmProtocols, XCB_ATOM_ATOM, 0, longestAtomList),
        nullptr));
    return contains(cardinals(protocols.get()), connection_.atoms().wmDeleteWindow);
}

// Window states have no ICCCM counterpart: a manager that does not list the
// state cannot be asked for it.
bool X11WindowControl::changeState(xcb_window_t window, bool on, xcb_atom_t first, xcb_atom_t second)
{
    const bool supported =
        supports(connection_.ewmh()->_NET_WM_STATE) && supports(first) && (second == XCB_ATOM_NONE || supports(second));
    if (!isListed(window) || !supported)
        return false;
    xcb_ewmh_request_change_wm_state(connection_.ewmh(), connection_.screenNumber(), window,
                                     on ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, first, second,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    send();
    return true;
}

bool X11WindowControl::setMaximized(xcb_window_t window, bool maximized)
{
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    // Horizontal and vertical maximisation go in one request, so a manager lacking either refuses
    // both.
    return changeState(window, maximized, ewmh._NET_WM_STATE_MAXIMIZED_HORZ, ewmh._NET_WM_STATE_MAXIMIZED_VERT);
}

bool X11WindowControl::setFullScreen(xcb_window_t window, bool fullScreen)
{
    return changeState(window, fullScreen, connection_.ewmh()->_NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE);
}

bool X11WindowControl::moveToDesktop(xcb_window_t window, quint32 desktop)
{
    if (!isListed(window) || !supports(connection_.ewmh()->_NET_WM_DESKTOP)
        || (desktop >= cache_.desktopCount() && desktop != kX11AllDesktops))
        return false;
    xcb_ewmh_request_change_wm_desktop(connection_.ewmh(), connection_.screenNumber(), window, desktop,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    send();
    return true;
}

bool X11WindowControl::switchToDesktop(quint32 desktop)
{
    // Unlike moveToDesktop, there is no all-desktops value to switch to.
    if (desktop >= cache_.desktopCount() || !supports(connection_.ewmh()->_NET_CURRENT_DESKTOP))
        return false;
    xcb_ewmh_request_change_current_desktop(connection_.ewmh(), connection_.screenNumber(), desktop, XCB_CURRENT_TIME);
    send();
    return true;
}

void X11WindowControl::setShowingDesktop(bool showing)
{
    // xcb-ewmh's own request names no window, and managers that look for the
    // root window there (openbox) drop it.
    const std::uint32_t value = showing ? 1 : 0;
    // The message names the root as its window and is sent to the root, with one 32-bit value: 1
    // to show the desktop, 0 to bring the windows back.
    xcb_ewmh_send_client_message(connection_.xcb(), connection_.root(), connection_.root(),
                                 connection_.ewmh()->_NET_SHOWING_DESKTOP, sizeof(value), &value);
    send();
}

} // namespace vesk::platform
