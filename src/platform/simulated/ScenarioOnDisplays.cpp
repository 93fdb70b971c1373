// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/ScenarioOnDisplays.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// The scenario display a window is on: the one it names, else the one that
// holds most of it, else the first.
int scenarioDisplayOf(const WindowSpec& window, const std::vector<DisplaySpec>& displays)
{
    // A named display is clamped into range, e.g. display 3 with two displays gives 1.
    if (window.display)
        return std::clamp(*window.display, 0, int(displays.size()) - 1);
    // Otherwise the display with the largest overlap wins; ties keep the earlier display, and a
    // window on no display gets 0.
    int best = 0;
    double bestArea = 0;
    for (int i = 0; i < int(displays.size()); ++i) {
        const QRectF overlap = window.bounds.intersected(displays[i].bounds);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

// The size is capped first, then the position clamped; e.g. into a 1440-wide area at x 0, a
// 2000-wide window becomes 1440 wide, and a 400-wide window at x 1200 moves to x 1040.
QRectF fittedInto(QRectF bounds, const QRectF& area)
{
    bounds.setSize(bounds.size().boundedTo(area.size()));
    bounds.moveLeft(std::clamp(bounds.left(), area.left(), area.right() - bounds.width()));
    bounds.moveTop(std::clamp(bounds.top(), area.top(), area.bottom() - bounds.height()));
    return bounds;
}

void moveWindow(WindowSpec& window, const std::vector<DisplaySpec>& from, const std::vector<DisplaySpec>& to)
{
    // With no scenario displays, each window is taken as on display 0 with its origin at (0, 0).
    const int source = from.empty() ? 0 : scenarioDisplayOf(window, from);
    const int target = std::min(source, int(to.size()) - 1);
    const QPointF origin = from.empty() ? QPointF() : from[source].bounds.topLeft();
    // The offset from the corner is kept, e.g. a window at (1540, 50) on a display at (1440, 0)
    // moved to a display at (0, 0) lands at (100, 50).
    window.bounds = fittedInto(window.bounds.translated(to[target].bounds.topLeft() - origin), to[target].bounds);
    window.display = target;
}

} // namespace

DesktopScenario scenarioOnDisplays(DesktopScenario scenario, const std::vector<DisplaySpec>& displays)
{
    if (displays.empty())
        return scenario;
    // Moved out, so scenario.displays can take the new list while the old one is still read for
    // Space counts and window origins.
    const std::vector<DisplaySpec> original = std::move(scenario.displays);
    scenario.displays = displays;
    // Only displays in matching places take the old Space counts; extra new displays keep their
    // own.
    for (int i = 0; i < int(displays.size()) && i < int(original.size()); ++i)
        scenario.displays[i].spaceCount = original[i].spaceCount;
    for (ApplicationSpec& application : scenario.applications) {
        for (WindowSpec& window : application.windows)
            moveWindow(window, original, displays);
    }
    for (BundleSpec& bundle : scenario.bundles) {
        for (WindowSpec& window : bundle.launch.windows)
            moveWindow(window, original, displays);
    }
    return scenario;
}

} // namespace vesk::platform
