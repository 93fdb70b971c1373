// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopDisplayLayout.h"

#include "platform/simulated/DesktopWindowStack.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <algorithm>

namespace vesk::platform {

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "vesk.platform.desktop")

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF overlap = a.intersected(b);
    // Rects that only touch, or do not meet at all, count as zero area.
    if (overlap.isEmpty())
        return 0;
    return overlap.width() * overlap.height();
}

bool containsPoint(const QRectF& rect, const QPointF& point)
{
    // Half-open test: left and top edges are inside, right and bottom edges outside. With
    // side-by-side displays spanning x 0..1920 and 1920..3200, x = 1920 falls only in the second.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

double distanceSquared(const QRectF& rect, const QPointF& point)
{
    // Zero when the point lies within the horizontal span, else the gap to the nearer edge. For a
    // rect from x 0 to 100, x = 130 gives dx = 30.
    const double dx = std::max({0.0, rect.left() - point.x(), point.x() - rect.right()});
    const double dy = std::max({0.0, rect.top() - point.y(), point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

// The display whose rect in one coordinate system (`rectIn` picks which)
// overlaps the rect most; none when it overlaps no display.
std::optional<int> displayOverlappingMost(const std::vector<DesktopDisplay>& displays, const QRectF& rect,
                                          QRectF DesktopDisplay::*rectIn)
{
    std::optional<int> best;
    double bestArea = 0;
    for (int i = 0; i < int(displays.size()); ++i) {
        const double area = overlapArea(rect, displays[i].*rectIn);
        // Strict comparison: on a tie the earlier display wins, and zero overlap never picks one,
        // which leaves the result empty.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

// The first display whose rect in one coordinate system (`rectIn` picks which)
// contains the point, else the nearest one; 0 without displays.
int displayNearestPoint(const std::vector<DesktopDisplay>& displays, const QPointF& point,
                        QRectF DesktopDisplay::*rectIn)
{
    int index = 0;
    // -1 means no distance measured yet.
    double best = -1;
    for (int i = 0; i < int(displays.size()); ++i) {
        // The first containing display wins even where later displays overlap it.
        if (containsPoint(displays[i].*rectIn, point))
            return i;
        const double distance = distanceSquared(displays[i].*rectIn, point);
        if (best < 0 || distance < best) {
            best = distance;
            index = i;
        }
    }
    return index;
}

} // namespace

DesktopDisplayLayout::DesktopDisplayLayout(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

DesktopDisplay DesktopDisplayLayout::resolveDisplay(const DisplaySpec& spec) const
{
    DesktopDisplay display;
    display.displayID = spec.displayID;
    display.bounds = spec.bounds;
    display.name = spec.name;
    display.scale = spec.scale;
    display.reportsBounds = spec.reportsBounds;
    // Cocoa y is measured from the bottom of the first display; the very first display serves as
    // its own reference.
    const double primaryHeight = displays_.empty() ? spec.bounds.height() : displays_.front().bounds.height();
    const double primaryTop = displays_.empty() ? spec.bounds.top() : displays_.front().bounds.top();
    // With primary bounds (0,0,1920,1080) and new bounds (1920,-200,1280,800), whose bottom is
    // 600, the default frame y is 0 + 1080 - 600 = 480.
    display.frame = spec.frame.value_or(QRectF(spec.bounds.x(), primaryTop + primaryHeight - spec.bounds.bottom(),
                                               spec.bounds.width(), spec.bounds.height()));
    // In the bottom-left system, keeping y and shrinking the height removes the menu-bar strip
    // from the top: a height of 1080 becomes 1056. The height is clamped at 0 for displays shorter
    // than the bar.
    display.visibleFrame =
        spec.visibleFrame.value_or(QRectF(display.frame.x(), display.frame.y(), display.frame.width(),
                                          std::max(0.0, display.frame.height() - kMenuBarHeight)));
    return display;
}

int DesktopDisplayLayout::addDisplay(const DisplaySpec& spec)
{
    DesktopDisplay display = resolveDisplay(spec);
    // Every display gets at least one Space, even for a zero or negative spaceCount. IDs come from
    // one counter shared by all displays and are never reused.
    for (int i = 0; i < std::max(1, spec.spaceCount); ++i)
        display.spaceIDs.push_back(nextSpaceID_++);
    // A new display starts on its first Space.
    display.activeSpaceID = display.spaceIDs.front();
    displays_.push_back(std::move(display));
    desktop_.windowStack().bumpRevision();
    emit desktop_.screenParametersChanged();
    // The index is the display's position, so it shifts when an earlier display is removed.
    return int(displays_.size()) - 1;
}

void DesktopDisplayLayout::updateDisplay(int index, const DisplaySpec& spec)
{
    // Out-of-range indices are ignored without any signal.
    if (index < 0 || index >= int(displays_.size()))
        return;
    DesktopDisplay updated = resolveDisplay(spec);
    // The spec replaces geometry and name, but the Spaces and the active Space are kept, so
    // windows on them stay where they are.
    updated.spaceIDs = displays_[index].spaceIDs;
    updated.activeSpaceID = displays_[index].activeSpaceID;
    displays_[index] = std::move(updated);
    emit desktop_.screenParametersChanged();
    desktop_.windowStack().windowsDidChange();
}

void DesktopDisplayLayout::removeDisplay(int index)
{
    if (index < 0 || index >= int(displays_.size()))
        return;
    // Copied because the erase below would invalidate a reference.
    const DesktopDisplay removed = displays_[index];
    displays_.erase(displays_.begin() + index);
    if (!displays_.empty()) {
        const DesktopDisplay& target = displays_.front();
        // Windows on the removed Spaces move to the active Space of the new first display. They
        // are shifted by the offset between the two top-left corners, so they keep their place
        // relative to the display. When the last display goes, the windows keep their Spaces.
        desktop_.windowStack().moveWindowsOffSpaces(removed.spaceIDs, target.activeSpaceID,
                                                    target.bounds.topLeft() - removed.bounds.topLeft());
    }
    emit desktop_.screenParametersChanged();
    desktop_.windowStack().windowsDidChange();
}

std::optional<int> DesktopDisplayLayout::mainDisplayIndex() const
{
    if (displays_.empty())
        return std::nullopt;
    const DesktopWindowStack& windows = desktop_.windowStack();
    // The first window in stackingOrder that is Vesk's, can become key and is on screen decides;
    // if its display is not found, the first display is used.
    for (WindowNumber number : windows.stackingOrder()) {
        const DesktopWindow& window = *windows.window(number);
        if (window.ownerPID == desktop_.ownPID() && window.canBecomeKey && windows.isOnScreen(window))
            return windows.displayIndexOfWindow(window).value_or(0);
    }
    // Without such a window the first display counts as main.
    return 0;
}

std::optional<int> DesktopDisplayLayout::displayIndexForQuartzRect(const QRectF& rect) const
{
    // Quartz rects are matched against bounds; the Cocoa variant below matches against frame.
    return displayOverlappingMost(displays_, rect, &DesktopDisplay::bounds);
}

std::optional<int> DesktopDisplayLayout::displayIndexForCocoaRect(const QRectF& rect) const
{
    return displayOverlappingMost(displays_, rect, &DesktopDisplay::frame);
}

QRectF DesktopDisplayLayout::cocoaRect(const QRectF& quartzRect) const
{
    if (displays_.empty())
        return quartzRect;
    // A rect on no display converts as if it were on the first one. The horizontal offset from the
    // display's left edge is kept and the rect flips vertically: bounds (0,0,1920,1080) with frame
    // y 0 and a rect from y 100 to 300 gives Cocoa y = 1080 - 300 = 780.
    const DesktopDisplay& d = displays_[displayIndexForQuartzRect(quartzRect).value_or(0)];
    return QRectF(d.frame.x() + quartzRect.x() - d.bounds.x(), d.frame.y() + d.bounds.bottom() - quartzRect.bottom(),
                  quartzRect.width(), quartzRect.height());
}

QRectF DesktopDisplayLayout::quartzRect(const QRectF& cocoaRect) const
{
    if (displays_.empty())
        return cocoaRect;
    // The inverse of cocoaRect, matched against frames, so converting a rect there and back lands
    // on the same display's geometry.
    const DesktopDisplay& d = displays_[displayIndexForCocoaRect(cocoaRect).value_or(0)];
    return QRectF(d.bounds.x() + cocoaRect.x() - d.frame.x(), d.bounds.y() + d.frame.bottom() - cocoaRect.bottom(),
                  cocoaRect.width(), cocoaRect.height());
}

QPointF DesktopDisplayLayout::cocoaPoint(const QPointF& quartzPoint) const
{
    if (displays_.empty())
        return quartzPoint;
    // Points use the nearest display rather than overlap, so a point off every display still
    // converts against the closest one.
    const DesktopDisplay& d = displays_[displayNearestPoint(displays_, quartzPoint, &DesktopDisplay::bounds)];
    // Points flip without a height: Quartz y 100 on a 1080-high display at the origin becomes
    // Cocoa y 980.
    return QPointF(d.frame.x() + quartzPoint.x() - d.bounds.x(), d.frame.y() + d.bounds.bottom() - quartzPoint.y());
}

QPointF DesktopDisplayLayout::quartzPoint(const QPointF& cocoaPoint) const
{
    if (displays_.empty())
        return cocoaPoint;
    const DesktopDisplay& d = displays_[displayNearestPoint(displays_, cocoaPoint, &DesktopDisplay::frame)];
    return QPointF(d.bounds.x() + cocoaPoint.x() - d.frame.x(), d.bounds.y() + d.frame.bottom() - cocoaPoint.y());
}

int DesktopDisplayLayout::addSpace(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= int(displays_.size()))
        return 0;
    const int id = nextSpaceID_++;
    // The new Space goes last in Mission Control order, is not made active, and posts no signal.
    displays_[displayIndex].spaceIDs.push_back(id);
    return id;
}

std::optional<int> DesktopDisplayLayout::displayIndexOfSpace(int spaceID) const
{
    for (int i = 0; i < int(displays_.size()); ++i) {
        const auto& ids = displays_[i].spaceIDs;
        if (std::find(ids.begin(), ids.end(), spaceID) != ids.end())
            return i;
    }
    return std::nullopt;
}

int DesktopDisplayLayout::activeSpaceID(int displayIndex) const
{
    if (displayIndex < 0 || displayIndex >= int(displays_.size()))
        return 0;
    return displays_[displayIndex].activeSpaceID;
}

bool DesktopDisplayLayout::switchToSpace(int spaceID)
{
    const auto index = displayIndexOfSpace(spaceID);
    if (!index)
        return false;
    if (displays_[*index].activeSpaceID == spaceID)
        return true;
    displays_[*index].activeSpaceID = spaceID;
    qCInfo(lcDesktop) << "Active Space changed — display=" << *index << ", space=" << spaceID;
    emit desktop_.activeSpaceChanged();
    desktop_.windowStack().windowsDidChange();
    return true;
}

bool DesktopDisplayLayout::switchToAdjacentSpace(int displayIndex, int step)
{
    if (displayIndex < 0 || displayIndex >= int(displays_.size()))
        return false;
    const auto& ids = displays_[displayIndex].spaceIDs;
    // With one Space there is nothing to switch to.
    if (ids.size() < 2)
        return false;
    const auto current = std::find(ids.begin(), ids.end(), displays_[displayIndex].activeSpaceID) - ids.begin();
    const auto count = int(ids.size());
    // The double modulo keeps the index non-negative for backward steps: with 3 Spaces, current 0
    // and step -1, (-1 % 3 + 3) % 3 = 2, the last Space.
    const int next = int(((current + step) % count + count) % count);
    return switchToSpace(ids[next]);
}

void DesktopDisplayLayout::mirrorQtScreens()
{
    // Each spec goes through addDisplay, so each one posts screenParametersChanged and has its
    // frame derived against the first one added.
    for (const DisplaySpec& spec : qtScreenDisplays())
        addDisplay(spec);
}

std::vector<DisplaySpec> DesktopDisplayLayout::qtScreenDisplays()
{
    std::vector<DisplaySpec> specs;
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen moves to the front so it becomes display 0, the reference for Cocoa
    // frames. If removeOne finds no primary, the order stays as Qt lists it.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary))
        screens.prepend(primary);
    for (int i = 0; i < int(screens.size()); ++i) {
        const QScreen* screen = screens[i];
        DisplaySpec spec;
        // IDs are 1-based positions in this order, not the platform's display IDs.
        spec.displayID = quint32(i + 1);
        spec.bounds = screen->geometry();
        spec.name = screen->name();
        spec.scale = screen->devicePixelRatio();
        const QRectF available = screen->availableGeometry();
        // A visible frame is set only where the available geometry differs; otherwise
        // resolveDisplay's menu-bar default applies.
        if (available != spec.bounds) {
            // Bottom-left, measured from the primary display's bottom edge.
            const QRectF primary = specs.empty() ? spec.bounds : specs.front().bounds;
            // With primary bounds (0,0,1920,1080) and available (0,25,1920,1055), whose bottom is
            // 1080, the visible frame y is 1080 - 1080 = 0.
            spec.visibleFrame =
                QRectF(available.x(), primary.bottom() - available.bottom(), available.width(), available.height());
        }
        specs.push_back(spec);
    }
    return specs;
}

} // namespace vesk::platform
