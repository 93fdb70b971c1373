// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Accessibility.h"

#include "platform/x11/X11TitleBarButtons.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowControl.h"
#include "platform/xdg/XdgProcessRegistry.h"

#include <QSizeF>

#include <algorithm>

namespace vesk::platform {

namespace {

// A top frame extent above zero is taken as the title bar the manager draws; a window whose
// manager adds nothing above it has none.
bool hasTitleBar(const X11ManagedWindow& window)
{
    return window.frameExtents.top() > 0;
}

} // namespace

X11Accessibility::X11Accessibility(const X11WindowCache& cache, X11WindowControl& control,
                                   const X11TitleBarButtons& buttons,
                                   std::function<const X11RootMapping&()> rootMapping)
    : cache_(cache)
    , control_(control)
    , buttons_(buttons)
    , rootMapping_(std::move(rootMapping))
{
}

// The cache's order is kept, so the first entry serves as the application's front window for the
// callers below.
std::vector<const X11ManagedWindow*> X11Accessibility::accessibleWindows(ProcessID pid) const
{
    std::vector<const X11ManagedWindow*> windows;
    for (const X11ManagedWindow& window : cache_.windows()) {
        if (window.pid != pid)
            continue;
        if (window.type != X11WindowType::normal && window.type != X11WindowType::dialog)
            continue;
        // Hidden windows are kept whatever desktop they are on, so they can still be listed,
        // restored or shown as hidden.
        if (window.hidden || window.isOnDesktop(cache_.currentDesktop()))
            windows.push_back(&window);
    }
    return windows;
}

const X11RootMapping& X11Accessibility::mapping() const
{
    // Without a mapping function, a default-built X11RootMapping is used; it is static, so the
    // returned reference stays valid.
    static const X11RootMapping identity;
    return rootMapping_ ? rootMapping_() : identity;
}

QRectF X11Accessibility::topLeftFrame(const QRect& rootRect) const
{
    return mapping().topLeftFromRoot(rootRect);
}

const X11ManagedWindow* X11Accessibility::windowOf(ProcessID pid, WindowNumber number) const
{
    // The window number is the X window id; a window of another process is treated as absent, like
    // one missing from the cache.
    const X11ManagedWindow* window = cache_.window(xcb_window_t(number));
    return window && window->pid == pid ? window : nullptr;
}

// Asked for only once windowStatus found the window.
const X11ManagedWindow& X11Accessibility::managed(WindowNumber number) const
{
    return *cache_.window(xcb_window_t(number));
}

const X11ManagedWindow* X11Accessibility::mainManagedWindow(ProcessID pid) const
{
    // The active window wins even when it is hidden. Otherwise the first window not hidden is
    // taken; with all of them hidden, or none at all, there is no main window.
    const auto windows = accessibleWindows(pid);
    for (const X11ManagedWindow* window : windows) {
        if (window->id == cache_.activeWindow())
            return window;
    }
    for (const X11ManagedWindow* window : windows) {
        if (!window->hidden)
            return window;
    }
    return nullptr;
}

AXError X11Accessibility::applicationStatus(ProcessID pid) const
{
    // An application's status depends only on its process being alive, not on whether it has any
    // windows.
    return XdgProcessRegistry::isAlive(pid) ? AXError::success : AXError::invalidUIElement;
}

AXError X11Accessibility::windowStatus(ProcessID pid, WindowNumber window) const
{
    return windowOf(pid, window) ? AXError::success : AXError::invalidUIElement;
}

std::vector<WindowNumber> X11Accessibility::windows(ProcessID pid) const
{
    std::vector<WindowNumber> numbers;
    for (const X11ManagedWindow* window : accessibleWindows(pid))
        numbers.push_back(WindowNumber(window->id));
    return numbers;
}

std::optional<WindowNumber> X11Accessibility::mainWindow(ProcessID pid) const
{
    const X11ManagedWindow* main = mainManagedWindow(pid);
    return main ? std::optional(WindowNumber(main->id)) : std::nullopt;
}

std::optional<QString> X11Accessibility::applicationTitle(ProcessID pid) const
{
    const auto windows = accessibleWindows(pid);
    if (windows.empty())
        return std::nullopt;
    noteNearest(AXName::title, QStringLiteral("An application's title is the WM_CLASS class of its windows"));
    // The front window's class is taken as it is, even when empty.
    return windows.front()->className;
}

bool X11Accessibility::isFrontmost(ProcessID pid) const
{
    const X11ManagedWindow* active = cache_.window(cache_.activeWindow());
    return active && active->pid == pid;
}

bool X11Accessibility::isHidden(ProcessID pid) const
{
    const auto windows = accessibleWindows(pid);
    // An application with no accessible windows is not hidden.
    return !windows.empty()
           && std::all_of(windows.begin(), windows.end(), [](const X11ManagedWindow* w) { return w->isMinimized(); });
}

bool X11Accessibility::activate(ProcessID pid)
{
    const X11ManagedWindow* main = mainManagedWindow(pid);
    return main && control_.activate(main->id);
}

bool X11Accessibility::setHidden(ProcessID pid, bool hidden)
{
    noteNearest(AXName::hidden, QStringLiteral("Hiding an application iconifies each of its windows"));
    const auto windows = accessibleWindows(pid);
    // Each window is asked even after an earlier request failed, since the call runs before "&&
    // sent". With three windows and the second failing, all three are asked and the result is
    // false.
    bool sent = !windows.empty();
    for (const X11ManagedWindow* window : windows)
        sent = (hidden ? control_.minimize(window->id) : control_.restore(window->id)) && sent;
    return sent;
}

bool X11Accessibility::makeMain(ProcessID, WindowNumber window)
{
    // The process id is not checked: the number is activated as given.
    return control_.activate(xcb_window_t(window));
}

AccessibleWindow X11Accessibility::window(WindowNumber number) const
{
    const X11ManagedWindow& window = managed(number);
    return AccessibleWindow{.title = window.title,
                            .frame = topLeftFrame(window.bounds()),
                            .hasTitleBar = hasTitleBar(window),
                            .minimized = window.isMinimized(),
                            .fullScreen = window.fullScreen};
}

QRectF X11Accessibility::buttonFrame(WindowNumber window, AXElement::Kind button) const
{
    const QRect frame = buttons_.buttonFrame(button, managed(window));
    // An empty frame from buttons_ (no known layout, or no such button) stays an empty QRectF
    // instead of being mapped.
    return frame.isEmpty() ? QRectF() : topLeftFrame(frame);
}

std::optional<WindowNumber> X11Accessibility::windowAt(ProcessID pid, const QPointF& point) const
{
    for (const X11ManagedWindow* window : accessibleWindows(pid)) {
        // The first window in list order that is neither hidden nor unmapped and holds the point
        // wins.
        if (!window->hidden && window->mapped && topLeftFrame(window->bounds()).contains(point))
            return WindowNumber(window->id);
    }
    return std::nullopt;
}

AXError X11Accessibility::setFrame(WindowNumber number, const std::optional<QPointF>& position,
                                   const std::optional<QSizeF>& size)
{
    const X11ManagedWindow& window = managed(number);
    // The rectangle to build on comes from pending_, which is given the cached bounds.
    QRect base = pending_.base(number, window.bounds());
    // A position or a size alone builds on the geometry the window has
    // outside the state, not on the whole screen.
    if (window.isInPlacedState()) {
        // A window in a placed state is first asked to leave it, and the geometry it comes back
        // with is the base. If that fails, nothing is moved.
        const std::optional<X11ManagedWindow> left = control_.leavePlacedState(window.id);
        if (!left)
            return AXError::cannotComplete;
        base = left->bounds();
    }
    // Position and size apply in top-left logical pixels. With the default mapping and a base of
    // (100,50 800x600), a position of (10,10) alone gives (10,10 800x600).
    QRectF target = topLeftFrame(base);
    if (position)
        target.moveTopLeft(*position);
    if (size)
        target.setSize(*size);
    // A width or height under one logical pixel is refused before any request is sent.
    if (target.width() < 1 || target.height() < 1)
        return AXError::illegalArgument;
    const QRect rootTarget = mapping().rootFromTopLeft(target);
    // The request is recorded before it is sent. The callback lets pending_ ask whether the window
    // is still in the cache.
    pending_.request(number, rootTarget, window.bounds(),
                     [this](WindowNumber pending) { return cache_.window(xcb_window_t(pending)) != nullptr; });
    if (!control_.moveResize(window.id, rootTarget))
        return AXError::cannotComplete;
    return AXError::success;
}

bool X11Accessibility::setMinimized(WindowNumber window, bool minimized)
{
    return minimized ? control_.minimize(xcb_window_t(window)) : control_.restore(xcb_window_t(window));
}

bool X11Accessibility::setFullScreen(WindowNumber window, bool fullScreen)
{
    return control_.setFullScreen(xcb_window_t(window), fullScreen);
}

bool X11Accessibility::raise(WindowNumber window)
{
    // A hidden window is never raised; the window must be one windowStatus found.
    return !managed(window).hidden && control_.raise(xcb_window_t(window));
}

bool X11Accessibility::cancel(WindowNumber window)
{
    noteNearest(AXName::cancelAction, QStringLiteral("Cancelling a window asks it to close (_NET_CLOSE_WINDOW)"));
    return control_.close(xcb_window_t(window));
}

bool X11Accessibility::pressButton(WindowNumber number, AXElement::Kind button)
{
    const X11ManagedWindow& window = managed(number);
    switch (button) {
    case AXElement::Kind::closeButton:
        return control_.close(window.id);
    case AXElement::Kind::minimizeButton:
        return control_.minimize(window.id);
    default:
        // Every other kind, the zoom button among them, toggles maximised from the cached state,
        // so a maximised window is restored.
        return control_.setMaximized(window.id, !window.isMaximized());
    }
}

void X11Accessibility::noteStandIn(StandIn standIn) const
{
    switch (standIn) {
    case StandIn::zoomButtonForFullScreenButton:
        noteNearest(AXName::fullScreenButton,
                    QStringLiteral("A window's full-screen button is its zoom button (it maximises)"));
        break;
    case StandIn::buttonPlacement:
        noteNearest(QStringLiteral("buttons"),
                    QStringLiteral("Title-bar buttons are placed by the window manager's layout, each a square of the "
                                   "title bar's height (the manager does not tell how wide its theme draws them)"));
        break;
    }
}

void X11Accessibility::noteNearest(const QString& what, const QString& message) const
{
    // Every note goes to nearestLog_ at info level, with `what` passed along beside the message.
    nearestLog_.log(logger_, VeskLogLevel::info, message, what);
}

} // namespace vesk::platform
