// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/RealDisplayPresenter.h"

#include "platform/simulated/DesktopDisplayWindow.h"
#include "platform/simulated/RealInputRouter.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace vesk::platform {

// The two callbacks handed to the router capture this, so the router must not outlive the
// presenter; router_ is the last member declared, so it is destroyed first, after the destructor
// has removed its filter.
RealDisplayPresenter::RealDisplayPresenter(SimulatedDesktop& desktop)
    : desktop_(desktop)
    , capturer_(desktop)
    , router_(std::make_unique<RealInputRouter>(
          desktop, [this](const QPointF& point) { return desktopWindowAt(point); },
          [this](const QWindow* window) { return isDesktopWindow(window); }))
{
    // A change of screen parameters discards and recreates every desktop window, while a change of
    // the window list only schedules a restack and repaint.
    connect(&desktop_, &SimulatedDesktop::screenParametersChanged, this, &RealDisplayPresenter::rebuildWindows);
    connect(&desktop_, &SimulatedDesktop::windowsChanged, this, &RealDisplayPresenter::scheduleRefresh);
    // The windows are built before the filter goes on, so the router's callbacks already find
    // desktop windows for the first event they see.
    rebuildWindows();
    // Filtering on the application instance lets the router see the events of every window, Vesk's
    // own included, before those windows get them.
    QCoreApplication::instance()->installEventFilter(router_.get());
}

RealDisplayPresenter::~RealDisplayPresenter()
{
    QCoreApplication::instance()->removeEventFilter(router_.get());
}

bool RealDisplayPresenter::isAvailable()
{
    // Only the X11 platform plugin reports "xcb"; any other platform name gives false.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool RealDisplayPresenter::showsRealWindow(WindowNumber number) const
{
    return std::find(realWindows_.begin(), realWindows_.end(), number) != realWindows_.end();
}

void RealDisplayPresenter::rebuildWindows()
{
    // Destroying the old unique_ptrs closes their windows; realWindows_ is cleared too, so that
    // the refresh that follows sees a change and raises every real window again.
    windows_.clear();
    realWindows_.clear();
    const auto& displays = desktop_.displays();
    for (int i = 0; i < int(displays.size()); ++i) {
        // Window i covers display i's bounds rounded out to whole pixels, e.g. bounds (0.5, 0,
        // 1439.5, 900) become (0, 0, 1440, 900); the drawsWindow callback lets it skip Vesk's
        // windows that stay real.
        auto window =
            std::make_unique<DesktopDisplayWindow>(capturer_, i, displays[i].bounds.toAlignedRect(),
                                                   [this](const DesktopWindow& listed) { return drawsWindow(listed); });
        window->show();
        windows_.push_back(std::move(window));
    }
    refresh();
}

void RealDisplayPresenter::scheduleRefresh()
{
    // One refresh for every change of one turn of the event loop.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // Queued, so refresh runs only after the current event is done; every windowsChanged in
    // between finds refreshPending_ set and returns early.
    QMetaObject::invokeMethod(this, &RealDisplayPresenter::refresh, Qt::QueuedConnection);
}

void RealDisplayPresenter::refresh()
{
    // Cleared first, so a change made while this refresh runs schedules another one.
    refreshPending_ = false;
    std::vector<WindowNumber> real;
    std::vector<QWindow*> behind;
    // Windows without a real handle are neither raised nor lowered, so they keep whatever real
    // stacking they have.
    for (const DesktopWindow* window : desktop_.windowsOf(desktop_.ownPID())) {
        QWindow* handle = desktop_.ownWindowHandle(window->number);
        if (!handle)
            continue;
        // Off screen in the model (on another Space, say) or covered there.
        if (!desktop_.isOnScreen(*window) || isCovered(*window))
            behind.push_back(handle);
        else
            real.push_back(window->number);
    }
    // Raising happens only when the set or order changed; e.g. with A in front of B in the model,
    // B is raised and then A, so A ends on top.
    if (real != realWindows_) {
        // Back to front, so that the real windows stand in the model's order.
        for (auto it = real.rbegin(); it != real.rend(); ++it)
            desktop_.ownWindowHandle(*it)->raise();
        realWindows_ = std::move(real);
    }
    // Each lower() sends a window to the bottom, so the covered handles, lowered last, end below
    // the desktop windows.
    for (const auto& window : windows_)
        window->lower();
    for (QWindow* handle : behind)
        handle->lower();
    // Every desktop window is repainted, since which of Vesk's windows it must draw may have
    // changed.
    for (const auto& window : windows_)
        window->update();
}

bool RealDisplayPresenter::drawsWindow(const DesktopWindow& window) const
{
    // Other applications' windows exist only in the model, so the desktop window always paints
    // them.
    if (window.ownerPID != desktop_.ownPID())
        return true;
    // A Vesk window is painted only when it has a real handle that is currently kept behind; one
    // without a handle is never painted here.
    return desktop_.ownWindowHandle(window.number) && !showsRealWindow(window.number);
}

bool RealDisplayPresenter::isCovered(const DesktopWindow& window) const
{
    // Walks from the front until it meets the window itself, so only windows in front of it count,
    // and only other applications' visible, on-screen ones that overlap it; a window missing from
    // the list is never covered.
    for (const DesktopWindow* other : desktop_.windowsFrontToBack()) {
        if (other->number == window.number)
            return false;
        if (other->ownerPID != desktop_.ownPID() && other->alpha > 0 && desktop_.isOnScreen(*other)
            && other->bounds.intersects(window.bounds))
            return true;
    }
    return false;
}

QWindow* RealDisplayPresenter::desktopWindowAt(const QPointF& quartzPoint) const
{
    // The point is rounded to whole pixels first, e.g. (99.6, 10.2) is tested as (100, 10); a
    // point on no display gives null.
    for (const auto& window : windows_) {
        if (window->geometry().contains(quartzPoint.toPoint()))
            return window.get();
    }
    return nullptr;
}

bool RealDisplayPresenter::isDesktopWindow(const QWindow* window) const
{
    return std::any_of(windows_.begin(), windows_.end(), [window](const auto& own) { return own.get() == window; });
}

} // namespace vesk::platform
