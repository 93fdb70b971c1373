// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandAccessibility.h"

#include "platform/wayland/CompositorWindows.h"
#include "platform/xdg/XdgProcessRegistry.h"

#include <QSizeF>

#include <algorithm>

namespace vesk::platform {

WaylandAccessibility::WaylandAccessibility(CompositorWindows& windows) : windows_(windows)
{
}

WindowNumber WaylandAccessibility::number(const QString& id) const
{
    // try_emplace stores nextNumber_ only for an id not seen before. Example: ids "a" then "b" get
    // 1 and 2, and asking for "a" again returns 1 with nextNumber_ left at 3. Nothing here erases
    // an entry, so a number stays with its id even after the window is gone.
    const auto [it, added] = numbers_.try_emplace(id, nextNumber_);
    if (added) {
        ids_.emplace(nextNumber_, id);
        ++nextNumber_;
    }
    return it->second;
}

std::vector<CompositorWindow> WaylandAccessibility::accessibleWindows(ProcessID pid) const
{
    std::vector<CompositorWindow> windows = windows_.windows();
    std::erase_if(windows, [pid](const CompositorWindow& window) {
        // Keeps the pid's non-popup windows that are put away or on the shown workspace, in the
        // compositor's order; a shown window on another workspace drops out.
        return window.pid != pid || window.popup || !(window.hidden || window.onShownWorkspace);
    });
    return windows;
}

std::optional<CompositorWindow> WaylandAccessibility::find(WindowNumber number) const
{
    // Only numbers handed out by number() lead to an id; any other number is empty before the list
    // is read.
    const auto id = ids_.find(number);
    if (id == ids_.end())
        return std::nullopt;
    // A number whose window has left the compositor's list also gives empty, though its mapping
    // stays.
    for (const CompositorWindow& window : windows_.windows()) {
        if (window.id == id->second)
            return window;
    }
    return std::nullopt;
}

std::optional<CompositorWindow> WaylandAccessibility::mainCompositorWindow(ProcessID pid) const
{
    const std::vector<CompositorWindow> windows = accessibleWindows(pid);
    // Two passes: a focused window wins, else the first one not put away. Example: [hidden A,
    // shown B] with none focused gives B; all hidden gives empty.
    for (const CompositorWindow& window : windows) {
        if (window.focused)
            return window;
    }
    for (const CompositorWindow& window : windows) {
        if (!window.hidden)
            return window;
    }
    return std::nullopt;
}

AXError WaylandAccessibility::applicationStatus(ProcessID pid) const
{
    // Rests only on whether the process runs, not on whether it has windows.
    return XdgProcessRegistry::isAlive(pid) ? AXError::success : AXError::invalidUIElement;
}

AXError WaylandAccessibility::windowStatus(ProcessID pid, WindowNumber number) const
{
    const std::optional<CompositorWindow> window = find(number);
    // A known number still fails for a popup or for a window of another pid.
    return window && window->pid == pid && !window->popup ? AXError::success : AXError::invalidUIElement;
}

std::vector<WindowNumber> WaylandAccessibility::windows(ProcessID pid) const
{
    std::vector<WindowNumber> numbers;
    for (const CompositorWindow& window : accessibleWindows(pid))
        numbers.push_back(number(window.id));
    return numbers;
}

std::optional<WindowNumber> WaylandAccessibility::mainWindow(ProcessID pid) const
{
    const std::optional<CompositorWindow> main = mainCompositorWindow(pid);
    return main ? std::optional(number(main->id)) : std::nullopt;
}

std::optional<QString> WaylandAccessibility::applicationTitle(ProcessID pid) const
{
    const std::vector<CompositorWindow> windows = accessibleWindows(pid);
    if (windows.empty())
        return std::nullopt;
    noteNearest(AXName::title, QStringLiteral("An application's title is the app id of its windows"));
    // front() is the first accessible window in the compositor's order.
    return windows.front().appId;
}

bool WaylandAccessibility::isFrontmost(ProcessID pid) const
{
    const std::vector<CompositorWindow> windows = windows_.windows();
    // Reads the whole list, popups and other workspaces included, unlike accessibleWindows.
    return std::any_of(windows.begin(), windows.end(),
                       [pid](const CompositorWindow& window) { return window.focused && window.pid == pid; });
}

bool WaylandAccessibility::isHidden(ProcessID pid) const
{
    const std::vector<CompositorWindow> windows = accessibleWindows(pid);
    // The emptiness check keeps a process without accessible windows from counting as hidden,
    // since all_of is true on an empty range.
    return !windows.empty()
           && std::all_of(windows.begin(), windows.end(), [](const CompositorWindow& window) { return window.hidden; });
}

bool WaylandAccessibility::activate(ProcessID pid)
{
    const std::optional<CompositorWindow> main = mainCompositorWindow(pid);
    if (!main)
        return false;
    // Only requests activation; true comes back before the compositor has acted.
    windows_.activate(main->id);
    return true;
}

bool WaylandAccessibility::setHidden(ProcessID pid, bool hidden)
{
    // Refused when the pid has no accessible windows; otherwise the whole process is put away or
    // shown.
    if (accessibleWindows(pid).empty())
        return false;
    if (hidden)
        windows_.hideProcess(pid);
    else
        windows_.showProcess(pid);
    return true;
}

// The pid is not checked: any window the number still finds is activated.
bool WaylandAccessibility::makeMain(ProcessID, WindowNumber number)
{
    const std::optional<CompositorWindow> window = find(number);
    if (!window)
        return false;
    windows_.activate(window->id);
    return true;
}

// Asked for only once windowStatus found the window; one gone since reads as empty.
AccessibleWindow WaylandAccessibility::window(WindowNumber number) const
{
    const CompositorWindow window = find(number).value_or(CompositorWindow{});
    return AccessibleWindow{.title = window.title, .frame = QRectF(window.frame), .minimized = window.hidden};
}

std::optional<WindowNumber> WaylandAccessibility::windowAt(ProcessID pid, const QPointF& point) const
{
    for (const CompositorWindow& window : accessibleWindows(pid)) {
        if (!window.hidden && QRectF(window.frame).contains(point))
            return number(window.id);
    }
    return std::nullopt;
}

AXError WaylandAccessibility::setFrame(WindowNumber number, const std::optional<QPointF>& position,
                                       const std::optional<QSizeF>& size)
{
    const std::optional<CompositorWindow> window = find(number);
    if (!window)
        return AXError::invalidUIElement;
    // The starting frame comes from pending_ given the window's current frame; a position alone
    // keeps the size, a size alone keeps the position. Example: frame (10,20 300x200) and position
    // (50,60) gives (50,60 300x200).
    QRectF target(pending_.base(number, window->frame));
    if (position)
        target.moveTopLeft(*position);
    if (size)
        target.setSize(*size);
    // A size under one unit in either direction is refused before anything is requested.
    if (target.width() < 1 || target.height() < 1)
        return AXError::illegalArgument;
    const QRect frame = target.toRect();
    // The predicate lets pending_ ask whether a number still names a window.
    pending_.request(number, frame, window->frame, [this](WindowNumber pending) { return find(pending).has_value(); });
    windows_.place(window->id, frame);
    return AXError::success;
}

bool WaylandAccessibility::isOnlyWindowOfItsProcess(const CompositorWindow& window) const
{
    const std::vector<CompositorWindow> windows = windows_.windows();
    return std::none_of(windows.begin(), windows.end(), [&window](const CompositorWindow& other) {
        // The window itself and popups of the same pid do not count as others.
        return other.pid == window.pid && other.id != window.id && !other.popup;
    });
}

bool WaylandAccessibility::setMinimized(WindowNumber number, bool minimized)
{
    const std::optional<CompositorWindow> window = find(number);
    // A window with no positive pid is refused, as hideProcess works on a whole process.
    if (!window || window->pid <= 0)
        return false;
    // Bringing back shows the whole process when the window is put away, and reports true even
    // when it already showed.
    if (!minimized) {
        if (window->hidden)
            windows_.showProcess(window->pid);
        return true;
    }
    noteNearest(AXName::minimized,
                QStringLiteral("Minimising a window puts its process away: the compositor hides whole processes, "
                               "so a window of a process with others stays"));
    // Refused when another non-popup window shares the pid, since hideProcess would put that one
    // away as well.
    if (!isOnlyWindowOfItsProcess(*window))
        return false;
    windows_.hideProcess(window->pid);
    return true;
}

bool WaylandAccessibility::setFullScreen(WindowNumber, bool)
{
    noteNearest(AXName::fullScreen, QStringLiteral("Full screen is not possible over the compositor: refused"));
    return false;
}

bool WaylandAccessibility::raise(WindowNumber number)
{
    const std::optional<CompositorWindow> window = find(number);
    // A window that is put away is not raised.
    if (!window || window->hidden)
        return false;
    noteNearest(QStringLiteral("raise"), QStringLiteral("Raising a window activates it"));
    windows_.activate(window->id);
    return true;
}

bool WaylandAccessibility::cancel(WindowNumber number)
{
    const std::optional<CompositorWindow> window = find(number);
    if (!window)
        return false;
    noteNearest(AXName::cancelAction, QStringLiteral("Cancelling a window asks it to close"));
    windows_.close(window->id);
    return true;
}

bool WaylandAccessibility::pressButton(WindowNumber number, AXElement::Kind button)
{
    switch (button) {
    case AXElement::Kind::closeButton:
        return cancel(number);
    case AXElement::Kind::minimizeButton:
        return setMinimized(number, true);
    // Any other kind, zoom included, is refused.
    default:
        noteNearest(AXName::zoomButton, QStringLiteral("Zooming a window is not possible over the compositor"));
        return false;
    }
}

std::optional<AXError> WaylandAccessibility::refusal(const AXElement& element, const QString& attribute)
{
    // Only window elements can be refused here; any other element passes.
    if (element.kind != AXElement::Kind::window)
        return std::nullopt;
    if (attribute == AXName::fullScreen) {
        // Called only for its log note; full screen is then always refused.
        setFullScreen(element.window, true);
        return AXError::attributeUnsupported;
    }
    if (attribute == AXName::minimized) {
        const std::optional<CompositorWindow> window = find(element.window);
        // Refused only for a window still shown that has siblings in its process; a hidden or
        // vanished window passes.
        if (window && !window->hidden && !isOnlyWindowOfItsProcess(*window))
            return AXError::cannotComplete;
    }
    return std::nullopt;
}

void WaylandAccessibility::noteStandIn(StandIn standIn) const
{
    switch (standIn) {
    case StandIn::zoomButtonForFullScreenButton:
        noteNearest(AXName::fullScreenButton, QStringLiteral("A window has no full-screen button here"));
        break;
    case StandIn::buttonPlacement:
        noteNearest(QStringLiteral("buttons"),
                    QStringLiteral("Title-bar buttons are not placed: the compositor does not tell where they are"));
        break;
    }
}

void WaylandAccessibility::noteNearest(const QString& what, const QString& message) const
{
    nearestLog_.log(logger_, VeskLogLevel::info, message, what);
}

} // namespace vesk::platform
