// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11PopupWindows.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <xcb/res.h>

#include <algorithm>
#include <utility>

namespace vesk::platform {

namespace {

QRect boundsOf(int x, int y, int width, int height, int border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

xcb_res_query_client_ids_cookie_t askForClientProcess(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(c, 1, &spec);
}

// None for a client of another host: the server knows no process of it.
std::optional<ProcessID> clientProcess(xcb_connection_t* c, xcb_res_query_client_ids_cookie_t cookie)
{
    const X11Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) == 1)
            return ProcessID(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

} // namespace

X11PopupWindows::X11PopupWindows(X11Connection& connection)
    : connection_(connection)
    , resourceIdMask_(xcb_get_setup(connection.xcb())->resource_id_mask)
    // X-Resource 1.2 names the process of the client that made a window.
    , asksForClientProcesses_(connection.extensions().resources.atLeast(1, 2))
{
    handlerID_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    connect(&connection_, &X11Connection::eventsDispatched, this, &X11PopupWindows::refresh);
    scanRoot();
    refresh();
}

X11PopupWindows::~X11PopupWindows()
{
    connection_.removeEventHandler(handlerID_);
}

// Follows the root's children from here on (added to whatever the
// connection's other users asked of the root), then takes in those there are.
void X11PopupWindows::scanRoot()
{
    xcb_connection_t* c = connection_.xcb();
    const xcb_window_t root = connection_.root();
    const X11Reply<xcb_get_window_attributes_reply_t> rootAttributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    const std::uint32_t mask =
        (rootAttributes ? rootAttributes->your_event_mask : 0u) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);

    const X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(c, children[i]));
        geometries.push_back(xcb_get_geometry(c, children[i]));
    }
    // Bottom to top: the later, the more in front.
    bool managedBelow = false;
    for (int i = 0; i < count; ++i) {
        const X11Reply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(c, attributes[std::size_t(i)], nullptr));
        const X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, geometries[std::size_t(i)], nullptr));
        if (!attribute || !geometry)
            continue;
        const bool mapped = attribute->map_state != XCB_MAP_STATE_UNMAPPED;
        if (!attribute->override_redirect) {
            managedBelow = managedBelow || mapped;
            continue;
        }
        track(children[i],
              boundsOf(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width), mapped,
              !managedBelow);
        tracked_[children[i]].frame = holdsAManagedWindow(children[i]);
    }
}

// A window manager marks the windows it manages with WM_STATE.
bool X11PopupWindows::holdsAManagedWindow(xcb_window_t window)
{
    xcb_connection_t* c = connection_.xcb();
    const X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const X11Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], connection_.atoms().wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr));
        if (state && state->type != XCB_ATOM_NONE)
            return true;
    }
    return false;
}

void X11PopupWindows::handleEvent(const xcb_generic_event_t& event)
{
    const xcb_window_t root = connection_.root();
    switch (event.response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        if (created.parent == root && created.override_redirect)
            track(created.window, boundsOf(created.x, created.y, created.width, created.height, created.border_width),
                  false);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configured.event != root)
            break;
        if (!configured.override_redirect) {
            forget(configured.window);
            break;
        }
        const QRect bounds =
            boundsOf(configured.x, configured.y, configured.width, configured.height, configured.border_width);
        // Nothing below it: lowered to the bottom of the stack.
        const bool lowered = configured.above_sibling == XCB_WINDOW_NONE;
        const auto it = tracked_.find(configured.window);
        if (it == tracked_.end()) {
            track(configured.window, bounds, false, lowered);
        } else if (it->second.popup.bounds != bounds || it->second.lowered != lowered) {
            it->second.popup.bounds = bounds;
            it->second.lowered = lowered;
            changed_ = changed_ || it->second.mapped;
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (mapped.event != root)
            break;
        const auto it = tracked_.find(mapped.window);
        if (mapped.override_redirect && it != tracked_.end()) {
            it->second.mapped = true;
            it->second.lowered = false;
            it->second.mappedAt = ++mapCount_;
            it->second.propertiesRead = false;
            anyUnread_ = true;
            changed_ = true;
        } else if (mapped.override_redirect) {
            // Made override-redirect after its creation: its geometry is read with its properties.
            track(mapped.window, QRect(), true);
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto& unmapped = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (unmapped.event != root)
            break;
        if (const auto it = tracked_.find(unmapped.window); it != tracked_.end() && it->second.mapped) {
            it->second.mapped = false;
            changed_ = true;
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& reparented = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (reparented.event != root || reparented.parent == root)
            break;
        forget(reparented.window);
        // The window manager frames the window it takes in.
        if (const auto frame = tracked_.find(reparented.parent); frame != tracked_.end() && !frame->second.frame) {
            frame->second.frame = true;
            changed_ = changed_ || frame->second.mapped;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (destroyed.event == root)
            forget(destroyed.window);
        break;
    }
    default:
        break;
    }
}

void X11PopupWindows::track(xcb_window_t id, QRect bounds, bool mapped, bool lowered)
{
    Tracked& entry = tracked_[id];
    entry.popup.id = id;
    entry.popup.bounds = bounds;
    entry.mapped = mapped;
    entry.lowered = lowered;
    entry.propertiesRead = false;
    if (mapped) {
        entry.mappedAt = ++mapCount_;
        anyUnread_ = true;
        changed_ = true;
    }
}

void X11PopupWindows::forget(xcb_window_t id)
{
    const auto it = tracked_.find(id);
    if (it == tracked_.end())
        return;
    changed_ = changed_ || it->second.mapped;
    tracked_.erase(it);
}

void X11PopupWindows::refresh()
{
    readProperties();
    if (!changed_)
        return;
    changed_ = false;
    rebuild();
    ++revision_;
    emit changed();
}

// The owner's marks, the process of its client, the geometry and the class
// of the popups mapped since the last read, in one round trip.
void X11PopupWindows::readProperties()
{
    if (!std::exchange(anyUnread_, false))
        return;
    xcb_connection_t* c = connection_.xcb();
    struct Fetch {
        xcb_window_t id;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t transientFor;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_window_attributes_cookie_t attributes;
        std::optional<xcb_res_query_client_ids_cookie_t> clientProcess;
    };
    std::vector<Fetch> fetches;
    for (auto& [id, entry] : tracked_) {
        if (!entry.mapped || entry.propertiesRead)
            continue;
        entry.propertiesRead = true;
        fetches.push_back({id, xcb_get_property(c, 0, id, connection_.ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                           xcb_get_geometry(c, id), xcb_get_window_attributes(c, id),
                           asksForClientProcesses_ ? std::optional(askForClientProcess(c, id)) : std::nullopt});
    }
    for (const Fetch& fetch : fetches) {
        const X11Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, fetch.pid, nullptr));
        const X11Reply<xcb_get_property_reply_t> transient(xcb_get_property_reply(c, fetch.transientFor, nullptr));
        const X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, fetch.geometry, nullptr));
        const X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, fetch.attributes, nullptr));
        const std::optional<ProcessID> client =
            fetch.clientProcess ? clientProcess(c, *fetch.clientProcess) : std::nullopt;
        const auto it = tracked_.find(fetch.id);
        if (it == tracked_.end())
            continue;
        it->second.inputOnly = attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        X11PopupWindow& popup = it->second.popup;
        const auto first = [](const xcb_get_property_reply_t* reply) -> std::optional<std::uint32_t> {
            if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
                return std::nullopt;
            return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        };
        const std::optional<std::uint32_t> process = first(pid.get());
        popup.pid = process ? std::optional<ProcessID>(ProcessID(*process)) : std::nullopt;
        popup.clientPID = client;
        popup.transientFor = first(transient.get()).value_or(XCB_WINDOW_NONE);
        if (geometry)
            popup.bounds =
                boundsOf(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
        changed_ = true;
    }
}

void X11PopupWindows::rebuild()
{
    std::vector<const Tracked*> mapped;
    for (const auto& [id, entry] : tracked_) {
        const bool serverMade = (id & ~resourceIdMask_) == 0;
        if (entry.mapped && !entry.inputOnly && !entry.lowered && !entry.frame && !serverMade)
            mapped.push_back(&entry);
    }
    std::sort(mapped.begin(), mapped.end(),
              [](const Tracked* a, const Tracked* b) { return a->mappedAt > b->mappedAt; });
    popups_.clear();
    for (const Tracked* entry : mapped)
        popups_.push_back(entry->popup);
}

const X11ManagedWindow* X11PopupWindows::ownerWindow(const X11PopupWindow& popup,
                                                     const std::vector<X11ManagedWindow>& windows,
                                                     quint32 resourceIdMask)
{
    const auto ownerAmong = [&](auto isCandidate) -> const X11ManagedWindow* {
        const X11ManagedWindow* first = nullptr;
        for (const X11ManagedWindow& window : windows) {
            if (!isCandidate(window))
                continue;
            if (window.id == popup.transientFor)
                return &window;
            first = first ? first : &window;
        }
        return first;
    };
    const quint32 client = popup.id & ~resourceIdMask;
    if (const X11ManagedWindow* window =
            ownerAmong([&](const X11ManagedWindow& w) { return (w.id & ~resourceIdMask) == client; }))
        return window;
    if (!popup.clientPID)
        return nullptr;
    return ownerAmong([&](const X11ManagedWindow& w) { return w.pid == popup.clientPID; });
}

} // namespace vesk::platform
