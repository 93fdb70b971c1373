// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/ScreenSeams.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Bridges thinner than one point in either direction are dropped.
constexpr double minimumBridgeSize = 1.0;
// Seam labels match edges within 2 points, much tighter than the 24-point tolerance used to build
// bridges.
constexpr double seamLabelTolerance = 2.0;
// How far past the rect's edge the probe point lies when testing whether that side still falls
// inside the same display.
constexpr double seamLabelProbeOffset = 1.0;

// Inclusive: a distance exactly equal to the tolerance counts as near.
bool within(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Strict <, so two rects that share only an edge do not overlap.
bool overlapsHorizontally(const Rect& a, const Rect& b)
{
    return std::max(a.minX(), b.minX()) < std::min(a.maxX(), b.maxX());
}

bool overlapsVertically(const Rect& a, const Rect& b)
{
    return std::max(a.minY(), b.minY()) < std::min(a.maxY(), b.maxY());
}

// Rejects empty strips and any strip under one point wide or high, then any strip already in the
// list.
void appendBridge(std::vector<Rect>& rects, const Rect& bridge)
{
    if (bridge.isEmpty() || bridge.width < minimumBridgeSize || bridge.height < minimumBridgeSize)
        return;
    if (std::find(rects.begin(), rects.end(), bridge) == rects.end())
        rects.push_back(bridge);
}

// Another display has an edge at `edge` (within the tolerance), as read by `edgeOf`.
template <typename EdgeOf>
bool hasNeighbour(const DisplayGeometry& geometry, const Rect& screenFrame, double edge, EdgeOf edgeOf)
{
    // Displays are compared by frame value, so a second display with the very same frame as
    // `screenFrame` is skipped like the display itself.
    for (const Rect& other : geometry.screenFrames()) {
        if (other != screenFrame && within(edgeOf(other), edge, seamLabelTolerance))
            return true;
    }
    return false;
}

// Truncates toward zero: 1439.7 gives "1439".
QString seamLabel(const char* edge, double coordinate)
{
    return QLatin1String(edge) + QString::number(qint64(std::trunc(coordinate)));
}

} // namespace

// Each of the four window edges is tested against the matching edge of `s` on its own, so a window
// filling a whole display can yield bridges on all four sides.
void appendSeamBridgeRects(const DisplayGeometry& geometry, std::vector<Rect>& rects, const Rect& windowRect,
                           const Rect& screenFrame)
{
    const Rect& w = windowRect;
    const Rect& s = screenFrame;
    const std::vector<Rect>& displays = geometry.screenFrames();

    // Top seam: the window's top lies within 24 points of the display's top, and a neighbour's
    // bottom meets it. The strip has the window's width and is 160 points high above the seam,
    // clipped to the neighbour. With s = (0,0,1440,900), a window from x 100 to 900 with its top
    // at 890, and a neighbour (200,900,1920,1080), the strip (100,900,800,160) is clipped to
    // (200,900,700,160).
    if (within(w.maxY(), s.maxY(), kBridgeEdgeTolerance)) {
        for (const Rect& t : displays) {
            if (t != s && within(t.minY(), s.maxY(), kBridgeEdgeTolerance) && overlapsHorizontally(w, t))
                appendBridge(rects, t.intersected(Rect{w.minX(), s.maxY(), w.standardWidth(), kBridgeDepth}));
        }
    }
    // Bottom seam: the same, with the strip reaching 160 points down below the display's bottom
    // edge.
    if (within(w.minY(), s.minY(), kBridgeEdgeTolerance)) {
        for (const Rect& t : displays) {
            if (t != s && within(t.maxY(), s.minY(), kBridgeEdgeTolerance) && overlapsHorizontally(w, t))
                appendBridge(rects,
                             t.intersected(Rect{w.minX(), s.minY() - kBridgeDepth, w.standardWidth(), kBridgeDepth}));
        }
    }
    // Right seam: the strip has the window's height, reaches 160 points right of the display's
    // right edge and needs vertical overlap with the neighbour.
    if (within(w.maxX(), s.maxX(), kBridgeEdgeTolerance)) {
        for (const Rect& t : displays) {
            if (t != s && within(t.minX(), s.maxX(), kBridgeEdgeTolerance) && overlapsVertically(w, t))
                appendBridge(rects, t.intersected(Rect{s.maxX(), w.minY(), kBridgeDepth, w.standardHeight()}));
        }
    }
    // Left seam: mirrored, with the strip reaching 160 points left of the display's left edge.
    if (within(w.minX(), s.minX(), kBridgeEdgeTolerance)) {
        for (const Rect& t : displays) {
            if (t != s && within(t.maxX(), s.minX(), kBridgeEdgeTolerance) && overlapsVertically(w, t))
                appendBridge(rects,
                             t.intersected(Rect{s.minX() - kBridgeDepth, w.minY(), kBridgeDepth, w.standardHeight()}));
        }
    }
}

std::vector<Rect> dragBridgeRects(const std::map<QString, Rect>& dragPassthroughWindowRectsByBundleID,
                                  const DisplayGeometry& geometry)
{
    std::vector<Rect> bridges;
    std::vector<Rect> windowBridges;
    for (const auto& [bundleID, windowRect] : dragPassthroughWindowRectsByBundleID) {
        // A dragged window with an empty rect gives no bridges.
        if (windowRect.isEmpty())
            continue;
        // Per-window list, reused across windows. A window spanning several displays is run once
        // for each display it meets, so it gets the seams on every side.
        windowBridges.clear();
        for (const Rect& screenFrame : geometry.screenFrames()) {
            if (screenFrame.intersects(windowRect))
                appendSeamBridgeRects(geometry, windowBridges, windowRect, screenFrame);
        }
        // Removes duplicates across windows as well, so a strip shared by two dragged windows
        // appears once, where it first occurs.
        for (const Rect& bridge : windowBridges) {
            if (std::find(bridges.begin(), bridges.end(), bridge) == bridges.end())
                bridges.push_back(bridge);
        }
    }
    return bridges;
}

// Displays are tried in screenFrames() order, and within each display in the order top, bottom,
// right, left; the first match returns. The label carries the display's edge coordinate, not the
// rect's.
QString describeSeamEdge(const Rect& rect, const DisplayGeometry& geometry)
{
    const auto minX = [](const Rect& r) { return r.minX(); };
    const auto maxX = [](const Rect& r) { return r.maxX(); };
    const auto minY = [](const Rect& r) { return r.minY(); };
    const auto maxY = [](const Rect& r) { return r.maxY(); };

    for (const Rect& s : geometry.screenFrames()) {
        // A seam needs three things: the rect's edge lies within 2 points of the display's edge,
        // the point 1 point past the rect's edge at its middle falls outside this display, and
        // another display has its facing edge within 2 points of it.
        if (within(rect.maxY(), s.maxY(), seamLabelTolerance)
            && !s.contains(Point{rect.midX(), rect.maxY() + seamLabelProbeOffset})
            && hasNeighbour(geometry, s, s.maxY(), minY))
            return seamLabel("top@", s.maxY());
        if (within(rect.minY(), s.minY(), seamLabelTolerance)
            && !s.contains(Point{rect.midX(), rect.minY() - seamLabelProbeOffset})
            && hasNeighbour(geometry, s, s.minY(), maxY))
            return seamLabel("bottom@", s.minY());
        if (within(rect.maxX(), s.maxX(), seamLabelTolerance)
            && !s.contains(Point{rect.maxX() + seamLabelProbeOffset, rect.midY()})
            && hasNeighbour(geometry, s, s.maxX(), minX))
            return seamLabel("right@", s.maxX());
        if (within(rect.minX(), s.minX(), seamLabelTolerance)
            && !s.contains(Point{rect.minX() - seamLabelProbeOffset, rect.midY()})
            && hasNeighbour(geometry, s, s.minX(), maxX))
            return seamLabel("left@", s.minX());
    }
    return QStringLiteral("none");
}

// The index is the position in geometry.screenFrames(). The name comes from whichever ScreenInfo
// has exactly that frame, so `screens` may be in any order.
QString describeScreenForRect(const Rect& rect, const DisplayGeometry& geometry,
                              const std::vector<platform::ScreenInfo>& screens)
{
    const std::vector<Rect>& frames = geometry.screenFrames();
    std::optional<size_t> best;
    double bestArea = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double area = intersectionArea(rect, frames[i]);
        // Strict >, so the first display wins a tie, and a rect with no positive overlap leaves
        // `best` empty.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (!best)
        return QStringLiteral("n/a");

    QString name = QStringLiteral("screen") + QString::number(*best);
    for (const platform::ScreenInfo& screen : screens) {
        if (rectFromQRectF(screen.frame) == frames[*best]) {
            name = screen.name;
            break;
        }
    }
    return QLatin1Char('[') + QString::number(*best) + QLatin1Char(']') + name;
}

// Here the index is the position in `screens` itself. Where frames overlap, the first screen
// containing the point wins.
std::optional<QString> describeScreenContainingPoint(Point cocoaPoint, const std::vector<platform::ScreenInfo>& screens)
{
    for (size_t i = 0; i < screens.size(); ++i) {
        if (rectFromQRectF(screens[i].frame).contains(cocoaPoint))
            return QLatin1Char('[') + QString::number(i) + QLatin1Char(']') + screens[i].name;
    }
    return std::nullopt;
}

} // namespace vesk
