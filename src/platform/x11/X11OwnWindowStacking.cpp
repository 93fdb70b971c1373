// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11OwnWindowStacking.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11WindowCache.h"

#include <QTimer>
#include <QWindow>

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace vesk::platform {

namespace {

using TreeReply = X11Reply<xcb_query_tree_reply_t>;

// More restacks than this within a second is a fight with another client.
constexpr int restacksPerSecondOfAFight = 20;
constexpr int compositorSettleMs = 1000;
constexpr int raiseAgainMs = 300;

TreeReply queryTree(xcb_connection_t* connection, xcb_window_t window)
{
    return TreeReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
}

} // namespace

X11OwnWindowStacking::X11OwnWindowStacking(X11Connection& connection, const X11OwnWindows& ownWindows,
                                           const X11WindowCache& windowCache)
    : connection_(connection)
    , ownWindows_(ownWindows)
    , windowCache_(windowCache)
{
    if (!connection_.sharesQtConnection())
        return;
    xcb_connection_t* c = connection_.xcb();
    const xcb_window_t root = connection_.root();
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    readMappedChildren();
    watchCompositorSelection();
    handlerID_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    raiseAgain_.setSingleShot(true);
    raiseAgain_.setInterval(raiseAgainMs);
    connect(&raiseAgain_, &QTimer::timeout, this, &X11OwnWindowStacking::raisePanels);
    connect(&connection_, &X11Connection::eventsDispatched, this, [this] {
        putBackTakenOff();
        if (std::exchange(compositorCame_, false)) {
            showPanelsAnew();
            // And once it has settled: a compositor takes the selection before it looks at the windows.
            QTimer::singleShot(compositorSettleMs, this, [this] { showPanelsAnew(); });
        }
        if (std::exchange(foreignUnmanagedMapped_, false) && compositorPaintsByMapOrder()) {
            mapOrderLog_.log(logger_, VeskLogLevel::info,
                             QStringLiteral("The compositor paints an unmanaged window above Vesk's whatever their "
                                            "stacking — Vesk's windows are mapped anew over it"));
            showPanelsAnew();
        }
        const bool foreign = std::exchange(foreignMoved_, false) || (stackingChanged_ && foreignChange_);
        if (foreign && compositorRuns_)
            raiseAgain_.start();
        if (stackingChanged_)
            keepOrder();
    });
}

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
void X11OwnWindowStacking::watchCompositorSelection()
{
    xcb_connection_t* c = connection_.xcb();
    const X11Extensions::Extension& xfixes = connection_.extensions().xfixes;
    const xcb_atom_t selection = connection_.atoms().compositingManagerSelection;
    if (!xfixes.present || selection == XCB_ATOM_NONE)
        return;
    compositorSelection_ = selection;
    xfixesFirstEvent_ = xfixes.firstEvent;
    X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, compositorSelection_), nullptr));
    compositorRuns_ = owner && owner->owner != XCB_WINDOW_NONE;
    xcb_xfixes_select_selection_input(c, connection_.root(), compositorSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
}

X11OwnWindowStacking::~X11OwnWindowStacking()
{
    if (handlerID_)
        connection_.removeEventHandler(handlerID_);
}

void X11OwnWindowStacking::readMappedChildren()
{
    xcb_connection_t* c = connection_.xcb();
    mapped_.clear();
    const TreeReply tree = queryTree(c, connection_.root());
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    for (int i = 0; i < count; ++i) {
        X11Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(c, cookies[std::size_t(i)], nullptr));
        if (reply && reply->map_state != XCB_MAP_STATE_UNMAPPED)
            mapped_.insert(children[i]);
    }
}

void X11OwnWindowStacking::handleEvent(const xcb_generic_event_t& event)
{
    const xcb_window_t root = connection_.root();
    if (xfixesFirstEvent_ && (event.response_type & ~0x80) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& selection = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (selection.selection == compositorSelection_) {
            compositorRuns_ = selection.owner != XCB_WINDOW_NONE;
            compositorCame_ = compositorCame_ || compositorRuns_;
        }
        return;
    }
    xcb_window_t moved = XCB_WINDOW_NONE;
    bool unmanagedMapped = false;
    switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (map.event != root)
            return;
        mapped_.insert(map.window);
        moved = map.window;
        unmanagedMapped = map.override_redirect;
        ownWindows_.letServerPaintBlack(map.window);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (unmap.event == root)
            mapped_.erase(unmap.window);
        noteTakenOff(unmap.window, false);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (destroy.event == root)
            mapped_.erase(destroy.window);
        noteTakenOff(destroy.window, true);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event != root || configure.window == root)
            return;
        // A window dragged is moved a frame at a time, in its place in the
        // stack: the order is still as it was read.
        if (keepsItsPlace(configure.window, configure.above_sibling)) {
            foreignMoved_ = foreignMoved_ || !isOwn(configure.window);
            return;
        }
        moved = configure.window;
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        if (circulate.event != root)
            return;
        moved = circulate.window;
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (reparent.event != root)
            return;
        // A window manager that goes hands its clients back to the root, mapped.
        readMappedChildren();
        moved = reparent.window;
        break;
    }
    default:
        return;
    }
    stackingChanged_ = true;
    lastStacking_.clear();
    const bool own = isOwn(moved);
    foreignChange_ = foreignChange_ || !own;
    foreignUnmanagedMapped_ = foreignUnmanagedMapped_ || (unmanagedMapped && !own);
}

// mutter paints an unmanaged window above every unmanaged window mapped
// before it, whatever the server's stacking says and however often Vesk's
// are raised; only a window mapped anew comes above it again. (Unmapped and
// mapped in one go, the panels leave no frame without them.)
bool X11OwnWindowStacking::compositorPaintsByMapOrder() const
{
    if (!compositorRuns_)
        return false;
    const QString& name = windowCache_.windowManagerName();
    return name == QLatin1String("Mutter") || name == QLatin1String("GNOME Shell");
}

const X11OwnWindows::Entry* X11OwnWindowStacking::ownEntry(xcb_window_t window) const
{
    const auto& entries = ownWindows_.entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const X11OwnWindows::Entry& entry) {
        return X11OwnWindows::nativeWindow(entry) == window;
    });
    return it == entries.end() ? nullptr : &*it;
}

bool X11OwnWindowStacking::isOwn(xcb_window_t window) const
{
    return ownEntry(window) != nullptr;
}

// Qt hides a window before it unmaps it and forgets a window it destroys
// before the server says so: a window of Vesk's that Qt still has was taken
// off by another client.
void X11OwnWindowStacking::noteTakenOff(xcb_window_t window, bool destroyed)
{
    if (isOwn(window))
        (destroyed ? destroyed_ : unmapped_).insert(window);
}

void X11OwnWindowStacking::putBackTakenOff()
{
    bool putBack = false;
    for (xcb_window_t window : std::exchange(destroyed_, {})) {
        unmapped_.erase(window);
        putBack = makeAnew(window) || putBack;
    }
    for (xcb_window_t window : std::exchange(unmapped_, {}))
        putBack = mapAgain(window) || putBack;
    // The window put back was mapped last: it would be painted over the panels
    // of higher levels. And once more a moment later: the compositor may take
    // the window in only once it has drawn.
    if (putBack && compositorPaintsByMapOrder()) {
        showPanelsAnew();
        QTimer::singleShot(raiseAgainMs, this, [this] { showPanelsAnew(); });
    }
}

// Only a panel: the window manager unmaps the windows it manages when it
// minimises them, or shows another desktop.
bool X11OwnWindowStacking::mapAgain(xcb_window_t window)
{
    const X11OwnWindows::Entry* entry = ownEntry(window);
    if (!entry || !entry->spec.isPanel || !entry->handle->isVisible())
        return false;
    xcb_connection_t* c = connection_.xcb();
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return false;
    xcb_map_window(c, window);
    connection_.flush();
    notePutBack(
        QStringLiteral("Another client unmapped a window of Vesk's (%1) — mapped again").arg(entry->spec.title));
    return true;
}

// Qt keeps the window's flags and shape, and makes a new X window from them.
bool X11OwnWindowStacking::makeAnew(xcb_window_t window)
{
    const X11OwnWindows::Entry* entry = ownEntry(window);
    if (!entry)
        return false;
    const QString title = entry->spec.title;
    QWindow* handle = entry->handle;
    const bool shown = handle->isVisible();
    handle->destroy();
    if (shown)
        handle->setVisible(true);
    else
        handle->create();
    if (!handle->handle()) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Another client destroyed a window of Vesk's (%1), which could not be made anew")
                        .arg(title));
        return false;
    }
    notePutBack(QStringLiteral("Another client destroyed a window of Vesk's (%1) — made anew").arg(title));
    // Qt has asked for the map already: the panels are put in order with it.
    if (shown)
        mapped_.insert(xcb_window_t(handle->winId()));
    return shown;
}

void X11OwnWindowStacking::notePutBack(const QString& what)
{
    if (!putBackBurst_.isValid() || putBackBurst_.elapsed() > 1000) {
        putBackBurst_.start();
        putBackBurstCount_ = 0;
    }
    if (++putBackBurstCount_ <= 3)
        logger_.log(VeskLogLevel::warning, what);
    if (putBackBurstCount_ > restacksPerSecondOfAFight)
        putBackFightLog_.log(logger_, VeskLogLevel::warning,
                             QStringLiteral("Another client keeps taking Vesk's windows off the screen; they are put "
                                            "back each time"));
}

// True when the window lies directly above the same sibling (or at the
// bottom) as when the stacking was last read, with no change seen since.
bool X11OwnWindowStacking::keepsItsPlace(xcb_window_t window, xcb_window_t aboveSibling) const
{
    const auto it = std::find(lastStacking_.begin(), lastStacking_.end(), window);
    if (it == lastStacking_.end())
        return false;
    return aboveSibling == (it == lastStacking_.begin() ? xcb_window_t(XCB_WINDOW_NONE) : *(it - 1));
}

std::vector<xcb_window_t> X11OwnWindowStacking::mappedChildrenBottomToTop()
{
    ++stackingReads_;
    const TreeReply tree = queryTree(connection_.xcb(), connection_.root());
    if (!tree) {
        lastStacking_.clear();
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    lastStacking_.assign(children, children + xcb_query_tree_children_length(tree.get()));
    std::vector<xcb_window_t> mapped;
    for (xcb_window_t child : lastStacking_) {
        if (mapped_.count(child))
            mapped.push_back(child);
    }
    return mapped;
}

// The mapped panels, lowest level first, and where levels are equal in their
// order among `children` (bottom to top).
std::vector<xcb_window_t> X11OwnWindowStacking::panelsByLevel(const std::vector<xcb_window_t>& children) const
{
    struct Panel {
        xcb_window_t window;
        int level;
        std::ptrdiff_t position;
    };
    std::vector<Panel> panels;
    for (const X11OwnWindows::Entry& entry : ownWindows_.entries()) {
        const std::optional<quint32> window = X11OwnWindows::nativeWindow(entry);
        if (!entry.spec.isPanel || !window || !mapped_.count(*window))
            continue;
        panels.push_back(
            {*window, entry.spec.level, std::find(children.begin(), children.end(), *window) - children.begin()});
    }
    std::sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) {
        return a.level != b.level ? a.level < b.level : a.position < b.position;
    });
    std::vector<xcb_window_t> windows;
    for (const Panel& panel : panels)
        windows.push_back(panel.window);
    return windows;
}

// A compositing manager that comes (a window manager restarted, replaced)
// may take the windows already on the screen as it finds them and not follow
// their shapes any more (xfwm4 does so): shown anew, the panels are its from
// the start.
void X11OwnWindowStacking::showPanelsAnew()
{
    xcb_connection_t* c = connection_.xcb();
    const std::vector<xcb_window_t> panels = panelsByLevel(mappedChildrenBottomToTop());
    for (xcb_window_t panel : panels)
        xcb_unmap_window(c, panel);
    for (xcb_window_t panel : panels)
        xcb_map_window(c, panel);
    connection_.flush();
    stackingChanged_ = true;
    lastStacking_.clear();
}

void X11OwnWindowStacking::raisePanels()
{
    raise(panelsByLevel(mappedChildrenBottomToTop()));
}

void X11OwnWindowStacking::raise(const std::vector<xcb_window_t>& panels)
{
    lastStacking_.clear();
    // Each to the top in turn: the highest level ends in front.
    for (xcb_window_t panel : panels) {
        const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_discard_reply(
            connection_.xcb(),
            xcb_configure_window_checked(connection_.xcb(), panel, XCB_CONFIG_WINDOW_STACK_MODE, &mode).sequence);
    }
    connection_.flush();
}

bool X11OwnWindowStacking::keepOrder()
{
    stackingChanged_ = false;
    const bool foreign = std::exchange(foreignChange_, false);
    const std::vector<xcb_window_t> children = mappedChildrenBottomToTop();
    const std::vector<xcb_window_t> panels = panelsByLevel(children);
    if (panels.size() <= children.size() && std::equal(panels.begin(), panels.end(), children.end() - panels.size()))
        return false;
    raise(panels);
    if (foreign)
        noteRestack();
    return true;
}

void X11OwnWindowStacking::noteRestack()
{
    if (!burst_.isValid() || burst_.elapsed() > 1000) {
        burst_.start();
        burstCount_ = 0;
    }
    // A fight is said once, not with a row per restack.
    if (++burstCount_ <= 3)
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Vesk's windows were out of order among the screen's windows — put back in order"));
    if (burstCount_ > restacksPerSecondOfAFight)
        fightLog_.log(logger_, VeskLogLevel::warning,
                      QStringLiteral("Another client keeps restacking Vesk's windows; they are put back each time"));
}

} // namespace vesk::platform
