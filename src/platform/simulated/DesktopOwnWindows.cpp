// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopOwnWindows.h"

#include "platform/simulated/DesktopWindowStack.h"
#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

DesktopOwnWindows::DesktopOwnWindows(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

bool DesktopOwnWindows::isOwn(const DesktopWindow* window) const
{
    // A null window counts as not ours, so callers can pass a lookup result straight in.
    return window && window->ownerPID == desktop_.ownPID();
}

DesktopWindow DesktopOwnWindows::windowFromSpec(const OwnWindowSpec& spec) const
{
    DesktopWindow window;
    window.ownerPID = desktop_.ownPID();
    window.title = spec.title;
    window.layer = spec.level;
    // The spec's frame is in bottom-left Cocoa coordinates; the stored bounds are converted to
    // top-left Quartz ones.
    window.bounds = desktop_.quartzRect(spec.frame);
    window.alpha = spec.alpha;
    window.orderedIn = spec.visible;
    window.isPanel = spec.isPanel;
    window.ignoresMouseEvents = spec.ignoresMouseEvents;
    window.canBecomeKey = spec.canBecomeKey;
    window.shadowMargins = spec.shadowMargins;
    // Panels never get title-bar buttons; every other window does.
    window.hasTitleBarButtons = !spec.isPanel;
    const std::vector<DesktopDisplay>& displays = desktop_.displays();
    // A window that does not join all Spaces goes on the active Space of the display its frame is
    // on, or of the first display when its frame is on none; otherwise spaceID stays at its
    // default.
    if (!spec.joinsAllSpaces && !displays.empty())
        window.spaceID = displays[desktop_.displayIndexForCocoaRect(spec.frame).value_or(0)].activeSpaceID;
    return window;
}

WindowNumber DesktopOwnWindows::addOwnWindow(const OwnWindowSpec& spec)
{
    // A crashed process lists nothing and gets window number 0.
    if (desktop_.isOwnProcessCrashed())
        return 0;
    DesktopWindowStack& windows = desktop_.windowStack();
    // A new window always goes in front of every other.
    const WindowNumber number = windows.placeInFront(windowFromSpec(spec));
    windows.windowsDidChange();
    return number;
}

bool DesktopOwnWindows::updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec)
{
    DesktopWindowStack& windows = desktop_.windowStack();
    DesktopWindow* existing = windows.mutableWindow(number);
    // Unknown numbers and other processes' windows are refused with false.
    if (!isOwn(existing))
        return false;
    DesktopWindow updated = windowFromSpec(spec);
    updated.number = number;
    // The window keeps the Space it already had, so moving its frame onto another display does not
    // move it to that display's active Space.
    if (!spec.joinsAllSpaces && existing->spaceID != 0)
        updated.spaceID = existing->spaceID;
    // Worked out before the overwrite below, which would lose the old ordered-in state.
    const bool ordersIn = updated.orderedIn && !existing->orderedIn;
    // An unchanged window is reported as updated but sends no change notice.
    if (updated == *existing)
        return true;
    *existing = updated;
    // Only a window going from ordered out to ordered in comes to the front; a window already
    // shown keeps its place in the stack.
    if (ordersIn)
        windows.bringToFront(number);
    windows.windowsDidChange();
    return true;
}

void DesktopOwnWindows::removeOwnWindow(WindowNumber number)
{
    if (isOwn(desktop_.window(number))) {
        // The renderer and the real-window handle go with the window.
        renderers_.erase(number);
        handles_.erase(number);
        desktop_.windowStack().removeWindow(number);
    }
}

void DesktopOwnWindows::dropAll()
{
    DesktopWindowStack& windows = desktop_.windowStack();
    // Every window listed under Vesk's pid is removed along with its renderer.
    for (WindowNumber number : windows.windowNumbersOf(desktop_.ownPID())) {
        renderers_.erase(number);
        windows.removeWindow(number);
    }
}

void DesktopOwnWindows::makeOwnWindowKey(WindowNumber number)
{
    const DesktopWindow* existing = desktop_.window(number);
    // Only a window of ours that can become key takes the keyboard; otherwise the previous key
    // window stays.
    if (isOwn(existing) && existing->canBecomeKey)
        keyOwnWindow_ = number;
}

std::optional<WindowNumber> DesktopOwnWindows::keyOwnWindow() const
{
    if (!keyOwnWindow_)
        return std::nullopt;
    // The stored number is kept but reported only while its window exists and is on screen, so it
    // becomes key again when the window shows again.
    const DesktopWindow* key = desktop_.window(*keyOwnWindow_);
    if (!key || !desktop_.isOnScreen(*key))
        return std::nullopt;
    return keyOwnWindow_;
}

void DesktopOwnWindows::setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer)
{
    if (!isOwn(desktop_.window(number)))
        return;
    // An empty renderer clears the entry instead of storing it.
    if (renderer)
        renderers_[number] = std::move(renderer);
    else
        renderers_.erase(number);
}

const OwnWindowRenderer* DesktopOwnWindows::ownWindowRenderer(WindowNumber number) const
{
    const auto it = renderers_.find(number);
    return it == renderers_.end() ? nullptr : &it->second;
}

void DesktopOwnWindows::setOwnWindowHandle(WindowNumber number, QWindow* window)
{
    // A null window, or a number that is not one of ours, clears any handle stored for that
    // number.
    if (!window || !isOwn(desktop_.window(number))) {
        handles_.erase(number);
        return;
    }
    handles_[number] = window;
}

QWindow* DesktopOwnWindows::ownWindowHandle(WindowNumber number) const
{
    const auto it = handles_.find(number);
    // The QPointer turns null once its QWindow is destroyed, so a window that is gone yields
    // nullptr.
    return it == handles_.end() ? nullptr : it->second.data();
}

std::optional<WindowNumber> DesktopOwnWindows::ownWindowNumber(const QWindow* window) const
{
    // A null window never matches, even against a handle whose window has been destroyed.
    for (const auto& [number, handle] : handles_) {
        if (window && handle == window)
            return number;
    }
    return std::nullopt;
}

std::vector<OwnWindowInfo> DesktopOwnWindows::ownWindows() const
{
    std::vector<OwnWindowInfo> result;
    for (const DesktopWindow* window : desktop_.windowsOf(desktop_.ownPID())) {
        OwnWindowInfo info;
        info.number = window->number;
        info.isPanel = window->isPanel;
        info.visible = desktop_.isOnScreen(*window);
        info.level = window->layer;
        // The frame is converted back to Cocoa coordinates, and the display is found from that
        // frame.
        info.frame = desktop_.cocoaRect(window->bounds);
        info.displayIndex = desktop_.displayIndexForCocoaRect(info.frame);
        result.push_back(info);
    }
    return result;
}

} // namespace vesk::platform
