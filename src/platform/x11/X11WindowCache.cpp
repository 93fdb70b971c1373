// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowCache.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QSysInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace vesk::platform {

namespace {

using PropertyReply = X11Reply<xcb_get_property_reply_t>;

constexpr std::uint32_t maximumPropertyLength = 4096; // in 32-bit units
constexpr std::uint32_t watchedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// The root's children too: the frames the manager moves.
constexpr std::uint32_t watchedRootEvents = watchedEvents | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
// A client's keyboard focus too.
constexpr std::uint32_t watchedClientEvents = watchedEvents | XCB_EVENT_MASK_FOCUS_CHANGE;

xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom)
{
    return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumPropertyLength);
}

PropertyReply takeProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    return PropertyReply(xcb_get_property_reply(connection, cookie, nullptr));
}

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
}

std::optional<std::uint32_t> firstCardinal(const xcb_get_property_reply_t* reply)
{
    const auto values = cardinals(reply);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

QByteArray bytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

// A text property: UTF8_STRING as UTF-8, STRING as Latin-1, anything else
// (compound text) as the locale's encoding, which is right for its ASCII part.
QString text(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String)
{
    const QByteArray value = bytes(reply);
    if (reply && reply->type == utf8String)
        return QString::fromUtf8(value);
    if (reply && reply->type == XCB_ATOM_STRING)
        return QString::fromLatin1(value);
    return QString::fromLocal8Bit(value);
}

X11WindowType windowType(const std::vector<std::uint32_t>& atoms, const xcb_ewmh_connection_t& ewmh)
{
    const std::pair<xcb_atom_t, X11WindowType> table[] = {
        {ewmh._NET_WM_WINDOW_TYPE_NORMAL, X11WindowType::normal},
        {ewmh._NET_WM_WINDOW_TYPE_DESKTOP, X11WindowType::desktop},
        {ewmh._NET_WM_WINDOW_TYPE_DOCK, X11WindowType::dock},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLBAR, X11WindowType::toolbar},
        {ewmh._NET_WM_WINDOW_TYPE_MENU, X11WindowType::menu},
        {ewmh._NET_WM_WINDOW_TYPE_UTILITY, X11WindowType::utility},
        {ewmh._NET_WM_WINDOW_TYPE_SPLASH, X11WindowType::splash},
        {ewmh._NET_WM_WINDOW_TYPE_DIALOG, X11WindowType::dialog},
        {ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, X11WindowType::dropdownMenu},
        {ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, X11WindowType::popupMenu},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLTIP, X11WindowType::tooltip},
        {ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, X11WindowType::notification},
        {ewmh._NET_WM_WINDOW_TYPE_COMBO, X11WindowType::combo},
        {ewmh._NET_WM_WINDOW_TYPE_DND, X11WindowType::dnd},
    };
    // The list is in the client's order of preference: the first known type wins.
    for (std::uint32_t atom : atoms) {
        for (const auto& [known, type] : table) {
            if (atom == known)
                return type;
        }
    }
    return X11WindowType::normal;
}

void applyState(X11ManagedWindow& window, const std::vector<std::uint32_t>& atoms, const xcb_ewmh_connection_t& ewmh)
{
    auto has = [&](xcb_atom_t atom) { return std::find(atoms.begin(), atoms.end(), atom) != atoms.end(); };
    window.hidden = has(ewmh._NET_WM_STATE_HIDDEN);
    window.above = has(ewmh._NET_WM_STATE_ABOVE);
    window.below = has(ewmh._NET_WM_STATE_BELOW);
    window.fullScreen = has(ewmh._NET_WM_STATE_FULLSCREEN);
    window.maximizedHorizontally = has(ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
    window.maximizedVertically = has(ewmh._NET_WM_STATE_MAXIMIZED_VERT);
    window.sticky = has(ewmh._NET_WM_STATE_STICKY);
    window.skipTaskbar = has(ewmh._NET_WM_STATE_SKIP_TASKBAR);
}

} // namespace

// The requests for one window's changed aspects, sent before any reply is taken.
struct X11WindowCache::WindowFetch {
    xcb_window_t id = XCB_WINDOW_NONE;
    unsigned aspects = 0;
    xcb_get_property_cookie_t pid{}, machine{}, wmClass{}, netName{}, wmName{}, type{}, state{}, desktop{}, extents{},
        shadow{}, opacity{};
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t origin{};
    std::optional<xcb_translate_coordinates_cookie_t> inFrame;
    xcb_get_window_attributes_cookie_t attributes{};
};

X11WindowCache::X11WindowCache(X11Connection& connection, std::optional<ProcessID> ownPID)
    : connection_(connection)
    , hostName_(QSysInfo::machineHostName())
    , ownPID_(ownPID)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.xcb()));
    for (int i = 0; i < connection_.screenNumber() && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0)
        screenSize_ = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
    handlerID_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    connect(&connection_, &X11Connection::eventsDispatched, this, &X11WindowCache::refresh);
    watchNewWindows({connection_.root()}, watchedRootEvents);
    rootDirty_ = allRootAspects;
    refresh();
}

X11WindowCache::~X11WindowCache()
{
    connection_.removeEventHandler(handlerID_);
}

const X11ManagedWindow* X11WindowCache::window(xcb_window_t id) const
{
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

void X11WindowCache::handleEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        handlePropertyChange(property.window, property.atom);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.window == connection_.root())
            screenSize_ = QSize(configure.width, configure.height);
        // A manager that moves a framed window tells its client where it is
        // now, in root coordinates, with an event of its own; one that moves
        // the frame alone (openbox while a window is dragged) tells only at
        // the end, and the frame's own event tells the rest. Either is taken
        // as it comes, so that a dragged window costs no round trip per move.
        // The server's own events of a client are relative to the frame:
        // those are read again.
        if ((event.response_type & 0x80) && framed_.contains(configure.window))
            takeMovedGeometry(configure);
        else if (configure.event != connection_.root() || !followFrame(configure))
            markDirty(configure.window, geometryAspect);
        break;
    }
    case XCB_REPARENT_NOTIFY:
        markDirty(reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window, geometryAspect | frameAspect);
        break;
    case XCB_MAP_NOTIFY:
        setMapped(reinterpret_cast<const xcb_map_notify_event_t&>(event).window, true);
        break;
    case XCB_UNMAP_NOTIFY:
        setMapped(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window, false);
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        followFocus(reinterpret_cast<const xcb_focus_in_event_t&>(event), (event.response_type & 0x7f) == XCB_FOCUS_IN);
        break;
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        if (window == wmCheckWindow_)
            rootDirty_ |= windowManagerRoot;
        forget(window);
        break;
    }
    default:
        break;
    }
}

xcb_window_t X11WindowCache::focusWindow() const
{
    return records_.contains(focusWindow_) ? focusWindow_ : xcb_window_t(XCB_WINDOW_NONE);
}

// Whoever moved it: a manager may focus a window without naming it active
// anew (i3, the window it named last), and a program may take the focus.
void X11WindowCache::followFocus(const xcb_focus_in_event_t& focus, bool in)
{
    // A keyboard grab's start and end move no focus, nor does the focus
    // going on into a window inside the client (or the pointer's window
    // under PointerRoot taking it).
    if (focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB
        || focus.detail == XCB_NOTIFY_DETAIL_POINTER || (!in && focus.detail == XCB_NOTIFY_DETAIL_INFERIOR)
        || !records_.contains(focus.event))
        return;
    xcb_window_t holder = focusWindow_;
    if (in)
        holder = focus.event;
    else if (focusWindow_ == focus.event)
        holder = XCB_WINDOW_NONE;
    changed_ = changed_ || holder != focusWindow_;
    focusWindow_ = holder;
}

void X11WindowCache::handlePropertyChange(xcb_window_t window, xcb_atom_t atom)
{
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    if (window == connection_.root()) {
        if (atom == ewmh._NET_CLIENT_LIST_STACKING || atom == ewmh._NET_CLIENT_LIST)
            rootDirty_ |= clientListRoot;
        else if (atom == ewmh._NET_CURRENT_DESKTOP)
            rootDirty_ |= currentDesktopRoot;
        else if (atom == ewmh._NET_NUMBER_OF_DESKTOPS)
            rootDirty_ |= desktopCountRoot;
        else if (atom == ewmh._NET_ACTIVE_WINDOW)
            rootDirty_ |= activeWindowRoot;
        else if (atom == ewmh._NET_SUPPORTING_WM_CHECK)
            rootDirty_ |= windowManagerRoot;
        else if (atom == ewmh._NET_SHOWING_DESKTOP)
            rootDirty_ |= showingDesktopRoot;
        else if (atom == ewmh._NET_SUPPORTED)
            rootDirty_ |= supportedRoot;
        return;
    }
    unsigned aspect = 0;
    if (atom == ewmh._NET_WM_PID || atom == XCB_ATOM_WM_CLIENT_MACHINE)
        aspect = pidAspect;
    else if (atom == XCB_ATOM_WM_CLASS)
        aspect = classAspect;
    else if (atom == ewmh._NET_WM_NAME || atom == XCB_ATOM_WM_NAME)
        aspect = titleAspect;
    else if (atom == ewmh._NET_WM_WINDOW_TYPE)
        aspect = typeAspect;
    else if (atom == ewmh._NET_WM_STATE)
        aspect = stateAspect;
    else if (atom == ewmh._NET_WM_DESKTOP)
        aspect = desktopAspect;
    else if (atom == ewmh._NET_FRAME_EXTENTS)
        aspect = extentsAspect | geometryAspect;
    else if (atom == connection_.atoms().gtkFrameExtents)
        aspect = shadowAspect;
    else if (atom == connection_.atoms().netWmWindowOpacity)
        aspect = opacityAspect;
    if (aspect)
        markDirty(window, aspect);
}

void X11WindowCache::takeMovedGeometry(const xcb_configure_notify_event_t& configure)
{
    const auto it = records_.find(configure.window);
    if (it == records_.end())
        return;
    // The event gives the outer corner of the client's border; the cache
    // keeps the corner inside it, as the server translates the window's origin.
    const QRect geometry(configure.x + configure.border_width, configure.y + configure.border_width, configure.width,
                         configure.height);
    if (geometry == it->second.clientGeometry)
        return;
    it->second.clientGeometry = geometry;
    changed_ = true;
}

// The client keeps its place in a frame that moves; a frame that changes its
// size changes the client's too, whose own event has it read again.
bool X11WindowCache::followFrame(const xcb_configure_notify_event_t& configure)
{
    const auto framed = std::find_if(framed_.begin(), framed_.end(),
                                     [&](const auto& entry) { return entry.second.window == configure.window; });
    if (framed == framed_.end())
        return false;
    const auto it = records_.find(framed->first);
    const QPoint frameCorner(configure.x + configure.border_width, configure.y + configure.border_width);
    const QPoint clientCorner = frameCorner + framed->second.clientOffset;
    if (it != records_.end() && it->second.clientGeometry.topLeft() != clientCorner) {
        it->second.clientGeometry.moveTopLeft(clientCorner);
        changed_ = true;
    }
    return true;
}

void X11WindowCache::takeFrameOffset(const WindowFetch& fetch)
{
    if (!fetch.inFrame)
        return;
    const X11Reply<xcb_translate_coordinates_reply_t> inFrame(
        xcb_translate_coordinates_reply(connection_.xcb(), *fetch.inFrame, nullptr));
    const auto framed = framed_.find(fetch.id);
    if (inFrame && framed != framed_.end())
        framed->second.clientOffset = QPoint(inFrame->dst_x, inFrame->dst_y);
}

void X11WindowCache::forget(xcb_window_t window)
{
    if (records_.erase(window) == 0)
        return;
    framed_.erase(window);
    dirty_.erase(window);
    keptOutOfList_.erase(window);
    unmappedOutOfList_.erase(window);
    std::erase(frontToBack_, window);
    changed_ = true;
}

void X11WindowCache::markDirty(xcb_window_t window, unsigned aspects)
{
    if (records_.contains(window))
        dirty_[window] |= aspects;
}

void X11WindowCache::setMapped(xcb_window_t window, bool mapped)
{
    const auto it = records_.find(window);
    if (it == records_.end() || it->second.mapped == mapped)
        return;
    // Whether it was unmapped for good or to be framed the server says: the
    // map that follows a reparent may come in a later batch.
    if (keptOutOfList_.contains(window)) {
        if (mapped) {
            unmappedOutOfList_.erase(window);
        } else {
            unmappedOutOfList_.insert(window);
            markDirty(window, mapAspect);
        }
    }
    it->second.mapped = mapped;
    changed_ = true;
}

void X11WindowCache::forgetUnmappedOutOfList()
{
    for (xcb_window_t window : std::exchange(unmappedOutOfList_, {})) {
        if (keptOutOfList_.contains(window) && !records_.at(window).mapped)
            forget(window);
    }
}

void X11WindowCache::setComingBack(xcb_window_t window, bool comingBack)
{
    const auto it = records_.find(window);
    if (it == records_.end() || it->second.comingBack == comingBack)
        return;
    it->second.comingBack = comingBack;
    for (X11ManagedWindow& listed : windows_) {
        if (listed.id == window)
            listed.comingBack = comingBack;
    }
    ++revision_;
    changed_ = true;
}

void X11WindowCache::refresh()
{
    // xfwm4 iconifies the windows before it says that it shows the desktop:
    // whether a window hidden now was put away with the desktop is read in
    // the same go as the window.
    if (!showingDesktop_ && std::any_of(dirty_.begin(), dirty_.end(), [](const auto& entry) {
            return (entry.second & stateAspect) != 0;
        }))
        rootDirty_ |= showingDesktopRoot;
    if (rootDirty_)
        readRoot();
    if (!dirty_.empty())
        readDirtyWindows();
    forgetUnmappedOutOfList();
    if (!changed_)
        return;
    changed_ = false;
    rebuildOrder();
    ++revision_;
    emit changed();
}

void X11WindowCache::readRoot()
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    const xcb_window_t root = connection_.root();
    const unsigned aspects = std::exchange(rootDirty_, 0u);
    auto request = [&](unsigned aspect, xcb_atom_t atom) {
        return (aspects & aspect) ? requestProperty(c, root, atom) : xcb_get_property_cookie_t{};
    };
    const auto stacking = request(clientListRoot, ewmh._NET_CLIENT_LIST_STACKING);
    const auto clientList = request(clientListRoot, ewmh._NET_CLIENT_LIST);
    const auto current = request(currentDesktopRoot, ewmh._NET_CURRENT_DESKTOP);
    const auto count = request(desktopCountRoot, ewmh._NET_NUMBER_OF_DESKTOPS);
    const auto active = request(activeWindowRoot, ewmh._NET_ACTIVE_WINDOW);
    const auto check = request(windowManagerRoot, ewmh._NET_SUPPORTING_WM_CHECK);
    const auto showing = request(showingDesktopRoot, ewmh._NET_SHOWING_DESKTOP);
    // What a manager supports is read again with the manager.
    const auto supported = request(windowManagerRoot | supportedRoot, ewmh._NET_SUPPORTED);

    if (aspects & clientListRoot) {
        const PropertyReply stackingReply = takeProperty(c, stacking);
        const PropertyReply listReply = takeProperty(c, clientList);
        const bool hasStacking = stackingReply && stackingReply->type != XCB_ATOM_NONE;
        const auto ids = cardinals(hasStacking ? stackingReply.get() : listReply.get());
        // A manager that goes deletes its list (xfwm4) or empties it (mutter).
        if (!ids.empty())
            applyClientList(withShownWindowsKept(std::vector<xcb_window_t>(ids.begin(), ids.end())));
        else
            keepShownWindowsWithoutList();
    }
    if (aspects & currentDesktopRoot) {
        const quint32 desktop = firstCardinal(takeProperty(c, current).get()).value_or(0);
        if (desktop != currentDesktop_) {
            currentDesktop_ = desktop;
            changed_ = true;
            emit currentDesktopChanged(desktop);
        }
    }
    if (aspects & desktopCountRoot) {
        const quint32 desktops = std::max<quint32>(1, firstCardinal(takeProperty(c, count).get()).value_or(1));
        changed_ = changed_ || desktops != desktopCount_;
        desktopCount_ = desktops;
    }
    if (aspects & activeWindowRoot) {
        const xcb_window_t window = firstCardinal(takeProperty(c, active).get()).value_or(XCB_WINDOW_NONE);
        changed_ = changed_ || window != activeWindow_;
        activeWindow_ = window;
    }
    if (aspects & windowManagerRoot)
        readWindowManagerCheck(firstCardinal(takeProperty(c, check).get()).value_or(XCB_WINDOW_NONE));
    if (aspects & (windowManagerRoot | supportedRoot))
        readSupported(takeProperty(c, supported).get());
    if (aspects & showingDesktopRoot) {
        const bool shows = firstCardinal(takeProperty(c, showing).get()).value_or(0) != 0;
        if (shows != showingDesktop_) {
            showingDesktop_ = shows;
            changed_ = true;
            emit showingDesktopChanged(shows);
        }
    }
}

void X11WindowCache::readWindowManagerCheck(xcb_window_t checkWindow)
{
    // A window manager that went away may leave the root's property behind:
    // it counts only while its check window exists and names itself, and the
    // cache hears when that window is destroyed.
    bool present = false;
    QString name;
    if (checkWindow != XCB_WINDOW_NONE) {
        watchNewWindows({checkWindow}, watchedEvents);
        xcb_connection_t* c = connection_.xcb();
        const auto ownCookie = requestProperty(c, checkWindow, connection_.ewmh()->_NET_SUPPORTING_WM_CHECK);
        const auto nameCookie = requestProperty(c, checkWindow, connection_.ewmh()->_NET_WM_NAME);
        const PropertyReply own = takeProperty(c, ownCookie);
        const PropertyReply nameReply = takeProperty(c, nameCookie);
        present = firstCardinal(own.get()) == checkWindow;
        if (present)
            name = text(nameReply.get(), connection_.ewmh()->UTF8_STRING);
    }
    wmCheckWindow_ = present ? checkWindow : xcb_window_t(XCB_WINDOW_NONE);
    changed_ = changed_ || present != hasWindowManager_ || name != windowManagerName_;
    hasWindowManager_ = present;
    windowManagerName_ = name;
}

// A manager that went away may leave its list behind: without a manager
// nothing is supported.
void X11WindowCache::readSupported(const xcb_get_property_reply_t* reply)
{
    const auto atoms = hasWindowManager_ ? cardinals(reply) : std::vector<std::uint32_t>{};
    std::set<xcb_atom_t> supported(atoms.begin(), atoms.end());
    changed_ = changed_ || supported != supported_;
    supported_ = std::move(supported);
}

void X11WindowCache::applyClientList(const std::vector<xcb_window_t>& bottomToTop)
{
    std::vector<xcb_window_t> order(bottomToTop.rbegin(), bottomToTop.rend());
    std::vector<xcb_window_t> added;
    for (xcb_window_t id : order) {
        if (!records_.contains(id)) {
            X11ManagedWindow record;
            record.id = id;
            records_.emplace(id, record);
            dirty_[id] = allAspects;
            added.push_back(id);
        }
    }
    std::erase_if(records_,
                  [&](const auto& entry) { return std::find(order.begin(), order.end(), entry.first) == order.end(); });
    std::erase_if(dirty_, [&](const auto& entry) { return !records_.contains(entry.first); });
    std::erase_if(framed_, [&](const auto& entry) { return !records_.contains(entry.first); });
    watchNewWindows(added, watchedClientEvents);
    if (order != frontToBack_) {
        frontToBack_ = std::move(order);
        changed_ = true;
    }
}

// A manager that starts lists the windows as it takes them in, one by one
// (openbox, mutter under load): a window still mapped that the list leaves
// out stays, at the bottom, until it is unmapped (other than to be framed
// by the manager) or destroyed.
std::vector<xcb_window_t> X11WindowCache::withShownWindowsKept(std::vector<xcb_window_t> bottomToTop)
{
    std::vector<xcb_window_t> kept;
    for (auto it = frontToBack_.rbegin(); it != frontToBack_.rend(); ++it) {
        const bool shown = records_.at(*it).mapped || unmappedOutOfList_.contains(*it);
        if (shown && std::find(bottomToTop.begin(), bottomToTop.end(), *it) == bottomToTop.end())
            kept.push_back(*it);
    }
    keptOutOfList_ = std::set<xcb_window_t>(kept.begin(), kept.end());
    bottomToTop.insert(bottomToTop.begin(), kept.begin(), kept.end());
    return bottomToTop;
}

// With no list at all the manager is gone or handing over to a new one (a
// replaced xfwm4 deletes its list, and the new one writes it only once it has
// framed every window again), or its last window went: the windows still
// shown or iconified stay, those withdrawn go.
void X11WindowCache::keepShownWindowsWithoutList()
{
    keptOutOfList_.clear();
    std::vector<xcb_window_t> kept;
    for (xcb_window_t id : frontToBack_) {
        const X11ManagedWindow& window = records_.at(id);
        if (window.mapped || window.hidden)
            kept.push_back(id);
    }
    applyClientList(std::vector<xcb_window_t>(kept.rbegin(), kept.rend()));
}

void X11WindowCache::watchNewWindows(const std::vector<xcb_window_t>& windows, std::uint32_t events)
{
    // When the connection is Qt's, a window may be one of Qt's own, whose
    // event mask Qt needs: ours is added to it, never put in its place.
    xcb_connection_t* c = connection_.xcb();
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t id : windows)
        cookies.push_back(xcb_get_window_attributes(c, id));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const X11Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(c, cookies[i], nullptr));
        if (!reply)
            continue; // gone already
        const std::uint32_t mask = reply->your_event_mask | events;
        // A window may go before the request arrives: its error is dropped
        // rather than reported as an event.
        xcb_discard_reply(c, xcb_change_window_attributes_checked(c, windows[i], XCB_CW_EVENT_MASK, &mask).sequence);
    }
    connection_.flush();
}

void X11WindowCache::readDirtyWindows()
{
    readFramingOfReframedWindows();
    for (const WindowFetch& fetch : requestDirtyAspects())
        takeFetchedAspects(fetch);
}

// A window put in or out of a frame has its extents and its place read again.
void X11WindowCache::readFramingOfReframedWindows()
{
    std::vector<xcb_window_t> reframed;
    for (const auto& [id, aspects] : dirty_) {
        if (aspects & frameAspect)
            reframed.push_back(id);
    }
    for (xcb_window_t id : reframed)
        dirty_[id] |= extentsAspect | geometryAspect;
    if (!reframed.empty())
        readFraming(reframed);
}

std::vector<X11WindowCache::WindowFetch> X11WindowCache::requestDirtyAspects()
{
    std::vector<WindowFetch> fetches;
    for (const auto& [id, aspects] : std::exchange(dirty_, {})) {
        WindowFetch fetch;
        fetch.id = id;
        fetch.aspects = aspects;
        requestIdentity(fetch);
        requestStateAndLooks(fetch);
        requestGeometry(fetch);
        fetches.push_back(fetch);
    }
    return fetches;
}

void X11WindowCache::requestIdentity(WindowFetch& f) const
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    if (f.aspects & pidAspect) {
        f.pid = requestProperty(c, f.id, ewmh._NET_WM_PID);
        f.machine = requestProperty(c, f.id, XCB_ATOM_WM_CLIENT_MACHINE);
    }
    if (f.aspects & classAspect)
        f.wmClass = requestProperty(c, f.id, XCB_ATOM_WM_CLASS);
    if (f.aspects & titleAspect) {
        f.netName = requestProperty(c, f.id, ewmh._NET_WM_NAME);
        f.wmName = requestProperty(c, f.id, XCB_ATOM_WM_NAME);
    }
    if (f.aspects & typeAspect)
        f.type = requestProperty(c, f.id, ewmh._NET_WM_WINDOW_TYPE);
}

void X11WindowCache::requestStateAndLooks(WindowFetch& f) const
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    if (f.aspects & stateAspect)
        f.state = requestProperty(c, f.id, ewmh._NET_WM_STATE);
    if (f.aspects & desktopAspect)
        f.desktop = requestProperty(c, f.id, ewmh._NET_WM_DESKTOP);
    if (f.aspects & extentsAspect)
        f.extents = requestProperty(c, f.id, ewmh._NET_FRAME_EXTENTS);
    if (f.aspects & shadowAspect)
        f.shadow = requestProperty(c, f.id, connection_.atoms().gtkFrameExtents);
    if (f.aspects & opacityAspect)
        f.opacity = requestProperty(c, f.id, connection_.atoms().netWmWindowOpacity);
}

void X11WindowCache::requestGeometry(WindowFetch& f) const
{
    xcb_connection_t* c = connection_.xcb();
    if (f.aspects & geometryAspect) {
        f.geometry = xcb_get_geometry(c, f.id);
        f.origin = xcb_translate_coordinates(c, f.id, connection_.root(), 0, 0);
        if (const auto framed = framed_.find(f.id); framed != framed_.end())
            f.inFrame = xcb_translate_coordinates(c, f.id, framed->second.window, 0, 0);
    }
    if (f.aspects & mapAspect)
        f.attributes = xcb_get_window_attributes(c, f.id);
}

void X11WindowCache::takeFetchedAspects(const WindowFetch& f)
{
    const auto it = records_.find(f.id);
    if (it == records_.end())
        return;
    X11ManagedWindow next = it->second;
    takeIdentity(f, next);
    takeStateAndLooks(f, next, it->second.hidden);
    takeGeometry(f, next);
    if (next != it->second) {
        it->second = std::move(next);
        changed_ = true;
    }
}

void X11WindowCache::takeIdentity(const WindowFetch& f, X11ManagedWindow& next) const
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_ewmh_connection_t& ewmh = *connection_.ewmh();
    if (f.aspects & pidAspect)
        next.pid = takeProcess(f);
    if (f.aspects & classAspect) {
        const QList<QByteArray> parts = bytes(takeProperty(c, f.wmClass).get()).split('\0');
        next.instanceName = parts.size() > 0 ? QString::fromLatin1(parts[0]) : QString();
        next.className = parts.size() > 1 ? QString::fromLatin1(parts[1]) : QString();
    }
    if (f.aspects & titleAspect) {
        const PropertyReply netName = takeProperty(c, f.netName);
        const PropertyReply wmName = takeProperty(c, f.wmName);
        next.title = netName && netName->type != XCB_ATOM_NONE ? text(netName.get(), ewmh.UTF8_STRING)
                                                               : text(wmName.get(), ewmh.UTF8_STRING);
    }
    if (f.aspects & typeAspect)
        next.type = windowType(cardinals(takeProperty(c, f.type).get()), ewmh);
}

// The process of a client on this machine.
std::optional<ProcessID> X11WindowCache::takeProcess(const WindowFetch& f) const
{
    xcb_connection_t* c = connection_.xcb();
    const auto pid = firstCardinal(takeProperty(c, f.pid).get());
    const QByteArray machine = bytes(takeProperty(c, f.machine).get());
    const bool local = machine.isEmpty() || QString::fromLatin1(machine) == hostName_;
    const std::optional<ProcessID> process = pid && local && *pid > 0 ? std::optional(ProcessID(*pid)) : std::nullopt;
    // Any client may write any number; Vesk's own windows are those it made.
    if (process && process == ownPID_ && !connection_.madeWindow(f.id))
        return std::nullopt;
    return process;
}

void X11WindowCache::takeStateAndLooks(const WindowFetch& f, X11ManagedWindow& next, bool wasHidden)
{
    xcb_connection_t* c = connection_.xcb();
    if (f.aspects & stateAspect) {
        applyState(next, cardinals(takeProperty(c, f.state).get()), *connection_.ewmh());
        noteHiddenChange(next, wasHidden);
    }
    if (f.aspects & desktopAspect)
        next.desktop = firstCardinal(takeProperty(c, f.desktop).get());
    if (f.aspects & extentsAspect) {
        // A window out of its frame (between two managers) has none,
        // whatever the manager that framed it last left in the property.
        const QMargins extents =
            X11ManagedWindow::extentsFrom(cardinals(takeProperty(c, f.extents).get()), screenSize_);
        next.frameExtents = framed_.contains(f.id) ? extents : QMargins();
    }
    if (f.aspects & shadowAspect)
        next.shadowExtents = X11ManagedWindow::extentsFrom(cardinals(takeProperty(c, f.shadow).get()), screenSize_);
    if (f.aspects & opacityAspect) {
        const auto value = firstCardinal(takeProperty(c, f.opacity).get());
        next.opacity = value ? double(*value) / double(0xFFFFFFFFu) : 1.0;
    }
}

void X11WindowCache::takeGeometry(const WindowFetch& f, X11ManagedWindow& next)
{
    xcb_connection_t* c = connection_.xcb();
    if (f.aspects & geometryAspect) {
        const X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, f.geometry, nullptr));
        const X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, f.origin, nullptr));
        if (geometry && origin)
            next.clientGeometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        takeFrameOffset(f);
    }
    if (f.aspects & mapAspect) {
        const X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, f.attributes, nullptr));
        next.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
}

// Whether each window is in a frame of the manager's (a child of another
// window than the root), and which: the one of its ancestors that is a child
// of the root, as the manager may nest the client in windows of its own.
void X11WindowCache::readFraming(const std::vector<xcb_window_t>& windows)
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_window_t root = connection_.root();
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (xcb_window_t id : windows)
        cookies.push_back(xcb_query_tree(c, id));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
        if (!tree || tree->parent == root) {
            framed_.erase(windows[i]);
            continue;
        }
        xcb_window_t frame = tree->parent;
        for (;;) {
            const X11Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
            if (!up || up->parent == root || up->parent == XCB_WINDOW_NONE)
                break;
            frame = up->parent;
        }
        // Where the client is in it comes with the client's geometry.
        framed_[windows[i]] = Frame{frame, {}};
    }
}

// A window hidden while the desktop is shown was put away with it (xfwm4 and
// mutter say that they show the desktop before they iconify the windows); it
// stays so, after the desktop is shown no longer, until the window manager
// shows it again.
void X11WindowCache::noteHiddenChange(X11ManagedWindow& window, bool wasHidden)
{
    if (!window.hidden)
        window.putAwayWithDesktop = false;
    else if (!wasHidden)
        window.putAwayWithDesktop = showingDesktop_;
}

void X11WindowCache::rebuildOrder()
{
    windows_.clear();
    windows_.reserve(frontToBack_.size());
    for (xcb_window_t id : frontToBack_)
        windows_.push_back(records_.at(id));
}

} // namespace vesk::platform
