// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopWindowStack.h"

#include "platform/simulated/DesktopDisplayLayout.h"
#include "platform/simulated/DesktopProcesses.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <algorithm>

namespace vesk::platform {

namespace {

bool containsPoint(const QRectF& rect, const QPointF& point)
{
    // The test is half-open: the right and bottom edges are outside. For rect (0, 0, 100, 100), x
    // = 100 misses, so a point on the edge shared by two side-by-side windows hits only one.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace

DesktopWindowStack::DesktopWindowStack(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

int DesktopWindowStack::resolveSpace(const WindowSpec& spec, const QRectF& bounds) const
{
    const std::vector<DesktopDisplay>& displays = desktop_.displays();
    // Windows on every Space, desktop elements and desktops without displays get space 0, which
    // isOnScreen treats as every Space.
    if (spec.onAllSpaces || spec.desktopElement || displays.empty())
        return 0;
    // The display is the spec's, else the one holding the bounds, else display 0. It is then
    // clamped, so an out-of-range spec display picks the nearest end.
    int display = spec.display.value_or(desktop_.displayIndexForQuartzRect(bounds).value_or(0));
    display = std::clamp(display, 0, int(displays.size()) - 1);
    const DesktopDisplay& d = displays[display];
    // The spec's space is an index into the display's spaceIDs. With spaceIDs {3, 7}, index 1
    // gives 7. Index 5 or a negative one falls back to the active space.
    if (spec.space && *spec.space >= 0 && *spec.space < int(d.spaceIDs.size()))
        return d.spaceIDs[*spec.space];
    return d.activeSpaceID;
}

WindowNumber DesktopWindowStack::addWindow(ProcessID owner, const WindowSpec& spec)
{
    DesktopWindow window;
    window.ownerPID = owner;
    window.title = spec.title;
    window.layer = spec.layer;
    window.bounds = spec.bounds;
    window.alpha = spec.alpha;
    window.spaceID = resolveSpace(spec, spec.bounds);
    window.minimized = spec.minimized;
    window.desktopElement = spec.desktopElement;
    // Desktop elements never get title bar buttons, whatever the spec says.
    window.hasTitleBarButtons = spec.hasTitleBarButtons && !spec.desktopElement;
    window.accessibilityWritable = spec.accessibilityWritable;
    const WindowNumber number = placeInFront(window);
    // Full screen is applied only after placing, because setWindowFullScreen looks the window up
    // by its number.
    if (spec.fullScreen)
        setWindowFullScreen(number, true);
    windowsDidChange();
    return number;
}

WindowNumber DesktopWindowStack::placeInFront(DesktopWindow window)
{
    // The counter only moves forward here, so a removed window's number is not handed out again by
    // this method.
    window.number = nextWindowNumber_++;
    windows_.emplace(window.number, window);
    // The front of stack_ is the frontmost window within its layer.
    stack_.insert(stack_.begin(), window.number);
    return window.number;
}

void DesktopWindowStack::removeWindow(WindowNumber number)
{
    // An unknown number changes nothing and emits no change.
    if (windows_.erase(number) == 0)
        return;
    stack_.erase(std::remove(stack_.begin(), stack_.end(), number), stack_.end());
    // Tells the processes to drop this window if it was recorded as a main window.
    desktop_.processes().forgetMainWindow(number);
    windowsDidChange();
}

// Unlike removeWindow, this neither tells the processes, bumps the revision nor emits
// windowsChanged. windowNumbersOf returns a copy, so erasing inside the loop is allowed.
void DesktopWindowStack::dropWindowsOf(ProcessID pid)
{
    for (WindowNumber number : windowNumbersOf(pid)) {
        windows_.erase(number);
        stack_.erase(std::remove(stack_.begin(), stack_.end(), number), stack_.end());
    }
}

void DesktopWindowStack::transferWindows(ProcessID from, ProcessID to)
{
    // Ownership moves in place. Numbers, order and bounds stay, and no change is emitted.
    for (auto& [number, window] : windows_) {
        if (window.ownerPID == from)
            window.ownerPID = to;
    }
}

void DesktopWindowStack::moveWindowsOffSpaces(const std::vector<int>& spaceIDs, int targetSpaceID, const QPointF& shift)
{
    // Each window on any listed Space moves to the target Space and is shifted by the same offset.
    // No change is emitted.
    for (auto& [number, window] : windows_) {
        if (std::find(spaceIDs.begin(), spaceIDs.end(), window.spaceID) == spaceIDs.end())
            continue;
        window.spaceID = targetSpaceID;
        window.bounds.translate(shift);
    }
}

const DesktopWindow* DesktopWindowStack::window(WindowNumber number) const
{
    const auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

DesktopWindow* DesktopWindowStack::mutableWindow(WindowNumber number)
{
    const auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

std::vector<WindowNumber> DesktopWindowStack::windowNumbersOf(ProcessID pid) const
{
    std::vector<WindowNumber> owned;
    for (const auto& [number, window] : windows_) {
        if (window.ownerPID == pid)
            owned.push_back(number);
    }
    return owned;
}

std::vector<const DesktopWindow*> DesktopWindowStack::windowsFrontToBack() const
{
    std::vector<const DesktopWindow*> ordered;
    ordered.reserve(stack_.size());
    // windows_.at throws if stack_ names a number that windows_ lacks, so the two must be kept in
    // step.
    for (WindowNumber number : stack_)
        ordered.push_back(&windows_.at(number));
    // The stable sort puts higher layers in front while keeping stack order within a layer. A
    // stack [A (layer 0), B (layer 25)] comes out as [B, A].
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DesktopWindow* a, const DesktopWindow* b) { return a->layer > b->layer; });
    return ordered;
}

// Unlike windowNumbersOf, which follows windows_'s own order, this keeps front-to-back order.
std::vector<const DesktopWindow*> DesktopWindowStack::windowsOf(ProcessID pid) const
{
    std::vector<const DesktopWindow*> owned;
    for (const DesktopWindow* window : windowsFrontToBack()) {
        if (window->ownerPID == pid)
            owned.push_back(window);
    }
    return owned;
}

bool DesktopWindowStack::isOnScreen(const DesktopWindow& window) const
{
    const DesktopApplication* app = desktop_.application(window.ownerPID);
    // Hiding the Finder leaves the desktop in place; only its other windows go.
    const bool hiddenWithItsApplication = app && app->hidden && !window.desktopElement;
    // A window with no known or a terminated owner, a minimized window or an ordered-out window is
    // never on screen.
    if (!app || app->terminated || hiddenWithItsApplication || window.minimized || !window.orderedIn)
        return false;
    if (window.spaceID == 0)
        return true;
    // A window on a particular Space shows only while that Space is active on its display. A Space
    // that no display has leaves the window off screen.
    const auto display = desktop_.displayIndexOfSpace(window.spaceID);
    return display && desktop_.displays()[*display].activeSpaceID == window.spaceID;
}

std::optional<int> DesktopWindowStack::displayIndexOfWindow(const DesktopWindow& window) const
{
    // The display is chosen from the window's bounds by displayIndexForQuartzRect.
    return desktop_.displayIndexForQuartzRect(window.bounds);
}

const DesktopWindow* DesktopWindowStack::windowAt(const QPointF& quartzPoint) const
{
    for (const DesktopWindow* window : windowsFrontToBack()) {
        // Click-through, fully transparent and off-screen windows are skipped, so the hit goes to
        // what lies beneath them.
        if (window->ignoresMouseEvents || window->alpha <= 0 || !isOnScreen(*window))
            continue;
        // The first hit in front-to-back order wins, so layers are respected.
        if (containsPoint(window->bounds, quartzPoint))
            return window;
    }
    return nullptr;
}

void DesktopWindowStack::bringToFront(WindowNumber number)
{
    // Neither checks that the window exists nor emits a change. Callers do both. Layer order still
    // wins in windowsFrontToBack.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), number), stack_.end());
    stack_.insert(stack_.begin(), number);
}

void DesktopWindowStack::raiseWindow(WindowNumber number)
{
    if (!window(number))
        return;
    bringToFront(number);
    windowsDidChange();
}

void DesktopWindowStack::setWindowBounds(WindowNumber number, const QRectF& quartzBounds)
{
    DesktopWindow* w = mutableWindow(number);
    // Each setter returns early on an unknown or unchanged value, so the revision moves only on a
    // real change.
    if (!w || w->bounds == quartzBounds)
        return;
    w->bounds = quartzBounds;
    windowsDidChange();
}

void DesktopWindowStack::setWindowMinimized(WindowNumber number, bool minimized)
{
    DesktopWindow* w = mutableWindow(number);
    if (!w || w->minimized == minimized)
        return;
    w->minimized = minimized;
    // Unminimizing also brings the window to the front of its layer.
    if (!minimized)
        bringToFront(number);
    windowsDidChange();
}

void DesktopWindowStack::setWindowFullScreen(WindowNumber number, bool fullScreen)
{
    DesktopWindow* w = mutableWindow(number);
    if (!w || w->fullScreen == fullScreen)
        return;
    const std::vector<DesktopDisplay>& displays = desktop_.displays();
    if (fullScreen) {
        // When the window is already zoomed, restoreBounds still holds the pre-zoom frame and is
        // kept. Leaving full screen then returns to that frame and clears zoomed.
        if (!w->zoomed)
            w->restoreBounds = w->bounds;
        if (!displays.empty())
            w->bounds = displays[displayIndexOfWindow(*w).value_or(0)].bounds;
    } else {
        w->bounds = w->restoreBounds;
        w->zoomed = false;
    }
    w->fullScreen = fullScreen;
    windowsDidChange();
}

void DesktopWindowStack::setWindowZoomed(WindowNumber number, bool zoomed)
{
    DesktopWindow* w = mutableWindow(number);
    // Zoom requests are ignored while the window is full screen.
    if (!w || w->zoomed == zoomed || w->fullScreen)
        return;
    const std::vector<DesktopDisplay>& displays = desktop_.displays();
    if (zoomed) {
        w->restoreBounds = w->bounds;
        if (!displays.empty()) {
            const DesktopDisplay& d = displays[displayIndexOfWindow(*w).value_or(0)];
            // The display's visible frame is passed through quartzRect into the coordinate system
            // that window bounds use.
            w->bounds = desktop_.quartzRect(d.visibleFrame);
        }
    } else {
        w->bounds = w->restoreBounds;
    }
    w->zoomed = zoomed;
    windowsDidChange();
}

void DesktopWindowStack::setWindowAlpha(WindowNumber number, double alpha)
{
    DesktopWindow* w = mutableWindow(number);
    // Alpha is not clamped. A value of 0 or less makes windowAt and captures skip the window.
    if (!w || w->alpha == alpha)
        return;
    w->alpha = alpha;
    windowsDidChange();
}

void DesktopWindowStack::moveWindowToSpace(WindowNumber number, int spaceID)
{
    DesktopWindow* w = mutableWindow(number);
    // Space 0 (every Space) is always accepted. Any other ID must belong to some display, else the
    // request is ignored.
    if (!w || w->spaceID == spaceID || (spaceID != 0 && !desktop_.displayIndexOfSpace(spaceID)))
        return;
    w->spaceID = spaceID;
    windowsDidChange();
}

void DesktopWindowStack::pressTitleBarButton(WindowNumber number, AXElement::Kind button)
{
    const DesktopWindow* w = window(number);
    if (!w)
        return;
    switch (button) {
    case AXElement::Kind::closeButton:
        removeWindow(number);
        break;
    case AXElement::Kind::minimizeButton:
        setWindowMinimized(number, true);
        break;
    case AXElement::Kind::zoomButton:
        // The zoom button toggles full screen, not setWindowZoomed.
        setWindowFullScreen(number, !w->fullScreen);
        break;
    default:
        break;
    }
}

void DesktopWindowStack::windowsDidChange()
{
    // DesktopWindowListProvider keys its cache on this revision, so every change must pass through
    // here.
    ++revision_;
    emit desktop_.windowsChanged();
}

} // namespace vesk::platform
