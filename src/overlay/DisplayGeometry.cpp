// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/DisplayGeometry.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Tolerance in points used by isFullDisplayRect. For example, a window 20 points shorter than its
// display still counts as covering the whole display.
constexpr double fullDisplayTolerance = 32.0;
// cocoaRectsForQuartzRect drops any overlap thinner than one point in either direction, so a rect
// that only grazes a display border produces no sliver piece for that display.
constexpr double minimumPieceSize = 1.0;

bool hasPositiveSize(const Rect& rect)
{
    // A null rect and a rect with zero or negative width or height both count as unusable. The
    // constructor, fromScreenFrames and current all drop such frames with this test.
    return !rect.isNull() && rect.width > 0 && rect.height > 0;
}

bool agreeWithin(double a, double b, double tolerance)
{
    // The test is inclusive: a difference exactly equal to the tolerance still agrees.
    return std::abs(a - b) <= tolerance;
}

// The display whose frame in one coordinate system (`frameIn` picks which)
// overlaps the rect most; ties and no overlap go to the first display.
DisplayGeometry::DisplayFrame mostOverlappingFrame(const std::vector<DisplayGeometry::DisplayFrame>& frames,
                                                   const Rect& rect, Rect DisplayGeometry::DisplayFrame::*frameIn)
{
    if (frames.empty())
        return {};
    // The first frame seeds the search with its own area, and only a strictly larger area replaces
    // it. That is what gives ties and all-zero overlaps to the first frame. The loop looks at the
    // first frame again without effect.
    const DisplayGeometry::DisplayFrame* best = &frames.front();
    double bestArea = intersectionArea(rect, best->*frameIn);
    for (const DisplayGeometry::DisplayFrame& frame : frames) {
        const double area = intersectionArea(rect, frame.*frameIn);
        if (area > bestArea) {
            best = &frame;
            bestArea = area;
        }
    }
    return *best;
}

} // namespace

bool rectsApproximatelyEqual(const Rect& a, const Rect& b, double tolerance)
{
    return agreeWithin(a.minX(), b.minX(), tolerance) && agreeWithin(a.minY(), b.minY(), tolerance)
           && agreeWithin(a.standardWidth(), b.standardWidth(), tolerance)
           && agreeWithin(a.standardHeight(), b.standardHeight(), tolerance);
}

double intersectionArea(const Rect& a, const Rect& b)
{
    const Rect overlap = a.intersected(b);
    // An empty overlap returns 0 rather than multiplying whatever width and height the empty
    // intersection carries.
    if (overlap.isEmpty())
        return 0;
    return overlap.width * overlap.height;
}

DisplayGeometry::DisplayGeometry(std::vector<DisplayFrame> displayFrames)
{
    displayFrames_.reserve(displayFrames.size());
    screenFrames_.reserve(displayFrames.size());
    for (const DisplayFrame& frame : displayFrames) {
        // A frame is dropped when either of its rects is unusable. Because displayFrames_ and
        // screenFrames_ are pushed together, they stay index-aligned.
        if (!hasPositiveSize(frame.cocoaFrame) || !hasPositiveSize(frame.quartzFrame))
            continue;
        displayFrames_.push_back(frame);
        screenFrames_.push_back(frame.cocoaFrame);
        // The two unions start as Rect::null() and grow with each kept frame. With no kept frame
        // they stay null, which matchesDisplay tests for.
        globalFrame_ = globalFrame_.united(frame.cocoaFrame);
        quartzGlobalFrame_ = quartzGlobalFrame_.united(frame.quartzFrame);
    }
}

DisplayGeometry DisplayGeometry::fromScreenFrames(const std::vector<Rect>& cocoaFrames)
{
    // The first pass finds the union of the usable frames, because every derived Quartz frame is
    // flipped at that union's top edge.
    Rect usableUnion = Rect::null();
    for (const Rect& frame : cocoaFrames) {
        if (hasPositiveSize(frame))
            usableUnion = usableUnion.united(frame);
    }
    std::vector<DisplayFrame> frames;
    frames.reserve(cocoaFrames.size());
    for (const Rect& frame : cocoaFrames) {
        if (!hasPositiveSize(frame))
            continue;
        // Example: Cocoa frames {0,0,1440,900} and {1440,0,1920,1080} have a union maxY of 1080.
        // The first gets Quartz y = 1080 - 900 = 180, the second y = 0, and x is kept. The top of
        // the tallest display becomes Quartz y = 0.
        const Rect quartz{frame.minX(), usableUnion.maxY() - frame.maxY(), frame.width, frame.height};
        frames.push_back({frame, quartz});
    }
    return DisplayGeometry(std::move(frames));
}

std::optional<DisplayGeometry> DisplayGeometry::current(const platform::ScreenProviding& screens)
{
    std::vector<platform::ScreenInfo> usableScreens;
    std::vector<Rect> cocoaFrames;
    // Screens are filtered here, so index i in usableScreens, cocoaFrames and the fallback's
    // frames refers to the same screen.
    for (const platform::ScreenInfo& screen : screens.screens()) {
        const Rect frame = rectFromQRectF(screen.frame);
        if (!hasPositiveSize(frame))
            continue;
        usableScreens.push_back(screen);
        cocoaFrames.push_back(frame);
    }
    if (usableScreens.empty())
        return std::nullopt;

    // fromScreenFrames gets only frames of positive size, so it drops none and
    // fallback.displayFrames()[i] matches usableScreens[i]. A screen without an identifier, or
    // with unusable bounds, takes its flipped frame from there.
    const DisplayGeometry fallback = fromScreenFrames(cocoaFrames);
    std::vector<DisplayFrame> frames;
    frames.reserve(usableScreens.size());
    for (size_t i = 0; i < usableScreens.size(); ++i) {
        std::optional<QRectF> bounds;
        if (usableScreens[i].displayID)
            bounds = screens.displayBounds(*usableScreens[i].displayID);
        if (bounds && hasPositiveSize(rectFromQRectF(*bounds)))
            frames.push_back({cocoaFrames[i], rectFromQRectF(*bounds)});
        else
            frames.push_back(fallback.displayFrames()[i]);
    }
    // The constructor filters again, so a fallback frame whose derived Quartz rect lacks positive
    // size would still be dropped.
    return DisplayGeometry(std::move(frames));
}

DisplayGeometry::DisplayFrame DisplayGeometry::displayFrameForQuartzRect(const Rect& quartzRect) const
{
    return mostOverlappingFrame(displayFrames_, quartzRect, &DisplayFrame::quartzFrame);
}

DisplayGeometry::DisplayFrame DisplayGeometry::displayFrameForCocoaRect(const Rect& cocoaRect) const
{
    return mostOverlappingFrame(displayFrames_, cocoaRect, &DisplayFrame::cocoaFrame);
}

Rect DisplayGeometry::cocoaRect(const Rect& quartzRect, const DisplayFrame& display)
{
    // The x offset inside the display is kept, and y is flipped inside that one display. Example:
    // with cocoa and quartz frames both {0,0,1440,900}, Quartz rect {100,50,200,100} (maxY 150)
    // gives Cocoa y = 0 + 900 - 150 = 750.
    return Rect{display.cocoaFrame.minX() + quartzRect.minX() - display.quartzFrame.minX(),
                display.cocoaFrame.minY() + display.quartzFrame.maxY() - quartzRect.maxY(), quartzRect.standardWidth(),
                quartzRect.standardHeight()};
}

Rect DisplayGeometry::quartzRect(const Rect& cocoaRect, const DisplayFrame& display)
{
    // This is the inverse of cocoaRect. Cocoa {100,750,200,100} (maxY 850) on the same display
    // gives Quartz y = 0 + 900 - 850 = 50.
    return Rect{display.quartzFrame.minX() + cocoaRect.minX() - display.cocoaFrame.minX(),
                display.quartzFrame.minY() + display.cocoaFrame.maxY() - cocoaRect.maxY(), cocoaRect.standardWidth(),
                cocoaRect.standardHeight()};
}

std::vector<Rect> DisplayGeometry::cocoaRectsForQuartzRect(const Rect& quartzRect) const
{
    std::vector<Rect> pieces;
    cocoaRectsForQuartzRect(quartzRect, pieces);
    return pieces;
}

void DisplayGeometry::cocoaRectsForQuartzRect(const Rect& quartzRect, std::vector<Rect>& pieces) const
{
    // Cleared first so pieces from an earlier call never accumulate. The vector's capacity is kept
    // for reuse.
    pieces.clear();
    for (const DisplayFrame& frame : displayFrames_) {
        // Each piece is converted through the display it falls on, so a rect spanning two displays
        // of different heights is flipped correctly on each.
        const Rect piece = quartzRect.intersected(frame.quartzFrame);
        if (piece.isEmpty() || piece.width < minimumPieceSize || piece.height < minimumPieceSize)
            continue;
        pieces.push_back(cocoaRect(piece, frame));
    }
}

Point DisplayGeometry::cocoaPointFromQuartz(Point quartzPoint) const
{
    DisplayFrame display;
    bool found = false;
    // The first display in list order that contains the point wins.
    for (const DisplayFrame& frame : displayFrames_) {
        if (frame.quartzFrame.contains(quartzPoint)) {
            display = frame;
            found = true;
            break;
        }
    }
    if (!found)
        display = nearestDisplayFrameToQuartzPoint(quartzPoint);
    return Point{display.cocoaFrame.minX() + quartzPoint.x - display.quartzFrame.minX(),
                 display.cocoaFrame.minY() + display.quartzFrame.maxY() - quartzPoint.y};
}

DisplayGeometry::DisplayFrame DisplayGeometry::nearestDisplayFrameToQuartzPoint(Point quartzPoint) const
{
    if (displayFrames_.empty())
        return {};
    const DisplayFrame* best = nullptr;
    double bestDistance = 0;
    for (const DisplayFrame& frame : displayFrames_) {
        const Rect& q = frame.quartzFrame;
        // dx is 0 when the point lies within the frame's horizontal span, and otherwise is the
        // distance to the nearer edge. For example, x = 1500 against span 0..1440 gives 60. dy
        // works the same way.
        const double dx = std::max({0.0, q.minX() - quartzPoint.x, quartzPoint.x - q.maxX()});
        const double dy = std::max({0.0, q.minY() - quartzPoint.y, quartzPoint.y - q.maxY()});
        // Squared distance orders the frames the same as the true distance, so no square root is
        // needed.
        const double distance = dx * dx + dy * dy;
        // The comparison is strict, so the first of equally near displays is kept.
        if (!best || distance < bestDistance) {
            best = &frame;
            bestDistance = distance;
        }
    }
    return *best;
}

bool DisplayGeometry::matchesDisplay(const Rect& quartzRect, double tolerance) const
{
    for (const DisplayFrame& frame : displayFrames_) {
        if (rectsApproximatelyEqual(quartzRect, frame.quartzFrame, tolerance))
            return true;
    }
    // A null union means there are no displays, so there is no desktop to compare against.
    if (quartzGlobalFrame_.isNull())
        return false;
    if (rectsApproximatelyEqual(quartzRect, quartzGlobalFrame_, tolerance))
        return true;
    // Only the vertical position and height are checked here. With union {0,0,3360,1080} and
    // tolerance 32, rect {500,10,300,1070} matches at any x and width.
    return agreeWithin(quartzRect.minY(), quartzGlobalFrame_.minY(), tolerance)
           && agreeWithin(quartzRect.standardHeight(), quartzGlobalFrame_.standardHeight(), tolerance);
}

bool DisplayGeometry::isFullDisplayRect(const Rect& quartzRect) const
{
    return matchesDisplay(quartzRect, fullDisplayTolerance);
}

QString DisplayGeometry::description() const
{
    QString text;
    for (const DisplayFrame& frame : displayFrames_) {
        // The separator goes only between entries, so a single display yields no "; ".
        if (!text.isEmpty())
            text += QLatin1String("; ");
        text += QLatin1String("cocoa=") + toString(frame.cocoaFrame) + QLatin1String(", quartz=")
                + toString(frame.quartzFrame);
    }
    return text;
}

} // namespace vesk
