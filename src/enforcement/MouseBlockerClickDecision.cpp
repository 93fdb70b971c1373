// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/MouseBlockerClickDecision.h"

#include "overlay/OverlayBackingPanel.h"
#include "overlay/OverlayPanel.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Registered Vesk control rects are widened by this many points on every side before the hit test.
constexpr double registeredRectMargin = 4.0;
// Width and height of the fixed title-bar zone, used only when no control-zone provider is given.
constexpr double controlZoneWidth = 88.0;
constexpr double controlZoneHeight = 32.0;
constexpr double edgeBand = 8.0;
// Windows at or below this alpha are passed over when looking for the frontmost allowed window, so
// nearly transparent windows never claim a control-zone click.
constexpr double minimumAllowedWindowAlpha = 0.1;
// Tolerances in points handed to matchesDisplay: loose for the window manager's surfaces, tight
// for the screen capture's.
constexpr double windowManagerDisplayTolerance = 32.0;
constexpr double screenCaptureDisplayTolerance = 2.0;

// Bundle identifier of the system screen capture UI, whose display-sized surfaces above the normal
// layer are passed over.
const QString screenCaptureBundleID = QStringLiteral("com.apple.screencaptureui");

using Reason = MouseBlockerClickDecision::Reason;

// An overlay panel needs both Vesk's bundle identifier and the overlay window level. Vesk windows
// at any other level, such as the backing panel or control windows, are not skipped.
bool isOwnOverlayPanel(const AllowedWindowSnapshot& snapshot, const QString& veskBundleID)
{
    return snapshot.bundleID == veskBundleID && snapshot.layer == OverlayPanel::windowLevel();
}

bool isDisplaySizedWindowManagerSurface(const AllowedWindowSnapshot& snapshot, const DisplayGeometry& geometry)
{
    return snapshot.bundleID == kWindowManagerBundleID
           && geometry.matchesDisplay(snapshot.bounds, windowManagerDisplayTolerance);
}

// A display-sized surface above the normal layer: a screen capture's, or any full-display window.
bool isDisplaySizedSurfaceAboveNormal(const AllowedWindowSnapshot& snapshot, const DisplayGeometry& geometry)
{
    // Layer 0 and below never count, even when full-display. For example, a full-screen
    // application window at layer 0 remains a normal hit.
    if (snapshot.layer < 1)
        return false;
    if (snapshot.bundleID == screenCaptureBundleID
        && geometry.matchesDisplay(snapshot.bounds, screenCaptureDisplayTolerance))
        return true;
    return geometry.isFullDisplayRect(snapshot.bounds);
}

bool anyContains(const std::vector<Rect>& rects, Point point)
{
    return std::any_of(rects.begin(), rects.end(), [point](const Rect& rect) { return rect.contains(point); });
}

bool inRegisteredVeskControlRect(const std::vector<Rect>& rects, Point cocoaPoint)
{
    return std::any_of(rects.begin(), rects.end(), [cocoaPoint](const Rect& rect) {
        // The negative inset grows the rect. For example, a 100 x 20 rect becomes 108 x 28 around
        // the same centre.
        return rect.insetBy(-registeredRectMargin, -registeredRectMargin).contains(cocoaPoint);
    });
}

// Within the edge band of a window rect: no more than 8 points from some edge.
bool inEdgeBand(const Rect& windowRect, Point point)
{
    // Measures distance to each edge line without testing containment, which callers do first. For
    // example, with a window spanning x 0 to 500, a point at x 495 is 5 from maxX and lies in the
    // band.
    return std::abs(point.x - windowRect.minX()) <= edgeBand || std::abs(windowRect.maxX() - point.x) <= edgeBand
           || std::abs(point.y - windowRect.minY()) <= edgeBand || std::abs(windowRect.maxY() - point.y) <= edgeBand;
}

// The first fragment whose window the click touches near an edge, outside
// its control zone.
const OverlayAllowedWindowFragment* edgeBandFragment(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                                     Point cocoaPoint,
                                                     const platform::WindowControlZoneProviding* controlZones)
{
    for (const OverlayAllowedWindowFragment& fragment : fragments) {
        // The point must lie in both the visible piece of the window (rect) and the whole window
        // (windowRect).
        if (!fragment.rect.contains(cocoaPoint) || !fragment.windowRect.contains(cocoaPoint))
            continue;
        // Edge clicks that fall on the title-bar buttons are not taken here, so the control-zone
        // steps can handle them.
        if (!inEdgeBand(fragment.windowRect, cocoaPoint)
            || inWindowControlZone(fragment.windowRect, fragment.windowID, controlZones, cocoaPoint))
            continue;
        return &fragment;
    }
    return nullptr;
}

const OverlayAllowedWindowFragment* fragmentContaining(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                                       Point cocoaPoint)
{
    // Fragments are tried in order, and the first one containing the point wins where they
    // overlap.
    for (const OverlayAllowedWindowFragment& fragment : fragments) {
        if (fragment.rect.contains(cocoaPoint))
            return &fragment;
    }
    return nullptr;
}

// Overwrites the outcome fields on a copy. The pass-through identifier is reset to nullopt when
// none is given, so an earlier value never carries over.
MouseBlockerClickDecision decided(MouseBlockerClickDecision decision, bool allowed, Reason reason,
                                  std::optional<QString> passthroughBundleID = std::nullopt)
{
    decision.isAllowed = allowed;
    decision.reason = reason;
    decision.passthroughBundleID = std::move(passthroughBundleID);
    return decision;
}

} // namespace

// For example, a bottom-left rect at (100, 500) sized 300 x 20 gives height min(20, 32) = 20. The
// zone is then (100, 520 - 20 = 500, 88, 20), covering the window's full height.
Rect windowControlZone(const Rect& cocoaWindowRect)
{
    // Hung from the window's top edge, so that a window lower than the zone
    // is control zone all the way up.
    const double height = std::min(cocoaWindowRect.standardHeight(), controlZoneHeight);
    return Rect{cocoaWindowRect.minX(), cocoaWindowRect.maxY() - height,
                std::min(cocoaWindowRect.standardWidth(), controlZoneWidth), height};
}

bool inWindowControlZone(const Rect& cocoaWindowRect, std::optional<quint32> windowID,
                         const platform::WindowControlZoneProviding* controlZones, Point cocoaPoint)
{
    // With a provider, only its zones count, so an empty list means the window has no control
    // zone. The fixed layout is used only without a provider.
    if (!controlZones)
        return windowControlZone(cocoaWindowRect).contains(cocoaPoint);
    const std::vector<QRectF> zones = controlZones->controlZones(windowID, toQRectF(cocoaWindowRect));
    return std::any_of(zones.begin(), zones.end(),
                       [cocoaPoint](const QRectF& zone) { return rectFromQRectF(zone).contains(cocoaPoint); });
}

// Snapshots run front to back, so the first match is the frontmost. Unlike hitWindow, this does
// not pass over the system's display-sized surfaces.
const AllowedWindowSnapshot* topmostWindow(const std::vector<AllowedWindowSnapshot>& snapshots,
                                           const QString& veskBundleID, Point quartzPoint)
{
    for (const AllowedWindowSnapshot& snapshot : snapshots) {
        if (snapshot.bounds.contains(quartzPoint) && !isOwnOverlayPanel(snapshot, veskBundleID))
            return &snapshot;
    }
    return nullptr;
}

const AllowedWindowSnapshot* hitWindow(const std::vector<AllowedWindowSnapshot>& snapshots, const QString& veskBundleID,
                                       const DisplayGeometry& geometry, Point quartzPoint)
{
    for (const AllowedWindowSnapshot& snapshot : snapshots) {
        if (!snapshot.bounds.contains(quartzPoint) || isOwnOverlayPanel(snapshot, veskBundleID))
            continue;
        // Window manager windows are skipped only when display-sized. A smaller one is the hit at
        // once, without the above-normal surface test.
        if (snapshot.bundleID == kWindowManagerBundleID) {
            if (isDisplaySizedWindowManagerSurface(snapshot, geometry))
                continue;
            return &snapshot;
        }
        if (isDisplaySizedSurfaceAboveNormal(snapshot, geometry))
            continue;
        return &snapshot;
    }
    return nullptr;
}

bool isAllowedHit(const AllowedWindowSnapshot* hit, const std::set<QString>& allowedBundleIDs,
                  const QString& veskBundleID)
{
    // A missing hit, any of Vesk's own windows, and any window below layer 0 are never allowed
    // hits.
    if (!hit || hit->bundleID == veskBundleID || hit->layer < 0)
        return false;
    return allowedBundleIDs.count(hit->bundleID) > 0;
}

const AllowedWindowSnapshot* frontmostAllowedWindow(const std::vector<AllowedWindowSnapshot>& snapshots,
                                                    const std::set<QString>& allowedBundleIDs,
                                                    const QString& veskBundleID, const DisplayGeometry& geometry,
                                                    Point quartzPoint)
{
    for (const AllowedWindowSnapshot& snapshot : snapshots) {
        // Unlike hitWindow, this keeps walking past other applications' windows under the point,
        // so an allowed window behind them can still be found.
        if (!snapshot.bounds.contains(quartzPoint) || snapshot.alpha <= minimumAllowedWindowAlpha)
            continue;
        if (isDisplaySizedWindowManagerSurface(snapshot, geometry)
            || isDisplaySizedSurfaceAboveNormal(snapshot, geometry))
            continue;
        // The allowlist test comes last, after Vesk's windows and negative layers are dropped.
        if (snapshot.layer < 0 || snapshot.bundleID == veskBundleID)
            continue;
        if (allowedBundleIDs.count(snapshot.bundleID))
            return &snapshot;
    }
    return nullptr;
}

MouseBlockerClickDecision decideMouseClick(const std::vector<AllowedWindowSnapshot>& snapshots,
                                           const std::set<QString>& allowedBundleIDs, const QString& veskBundleID,
                                           const DisplayGeometry& geometry, const std::vector<Rect>& passthroughRects,
                                           const std::vector<Rect>& registeredVeskControlRects, Point quartzPoint,
                                           const platform::WindowControlZoneProviding* controlZones)
{
    // Finder's desktop windows are dropped once. The same filtered list then feeds the top-window
    // lookup, the classification and every later step.
    const std::vector<AllowedWindowSnapshot> windows = excludingFinderDesktopWindows(snapshots, geometry);
    const AllowedWindowSnapshot* top = topmostWindow(windows, veskBundleID, quartzPoint);

    MouseBlockerClickDecision decision;
    decision.quartzPoint = quartzPoint;
    // Tests against registered rects, holes and fragments use this bottom-left point, while window
    // bounds are tested with the top-left quartz point.
    decision.cocoaPoint = geometry.cocoaPointFromQuartz(quartzPoint);
    if (top) {
        decision.topWindowBundleID = top->bundleID;
        decision.topWindowLayer = top->layer;
    }
    // Recorded before any early return, so logged decisions carry the count whichever rule
    // decided.
    decision.registeredVeskControlRectCount = int(registeredVeskControlRects.size());

    // Vesk's own registered rects, then Vesk windows above the overlay level, are allowed before
    // classification runs, so those clicks skip the classification work.
    if (inRegisteredVeskControlRect(registeredVeskControlRects, decision.cocoaPoint))
        return decided(decision, true, Reason::registeredVeskControlRect);
    if (top && top->bundleID == veskBundleID && top->layer > OverlayPanel::windowLevel())
        return decided(decision, true, Reason::veskControlWindow);

    const WindowClassification classification =
        classifyWindowSnapshots(windows, allowedBundleIDs, veskBundleID, geometry);
    return decideClassifiedMouseClick(decision, classification, windows, allowedBundleIDs, veskBundleID, geometry,
                                      passthroughRects, controlZones);
}

MouseBlockerClickDecision decideClassifiedMouseClick(MouseBlockerClickDecision decision,
                                                     const WindowClassification& classification,
                                                     const std::vector<AllowedWindowSnapshot>& snapshots,
                                                     const std::set<QString>& allowedBundleIDs,
                                                     const QString& veskBundleID, const DisplayGeometry& geometry,
                                                     const std::vector<Rect>& passthroughRects,
                                                     const platform::WindowControlZoneProviding* controlZones)
{
    // These counts only feed the log signature and log line; they do not affect the outcome.
    decision.rawAllowedWindowCount = totalRectCount(classification.allowedWindowRectsByBundleID);
    decision.passthroughRectCount = int(classification.fragments.size());
    decision.blockerCount = int(classification.blockers.size());
    decision.ignoredBlockerCount = int(classification.ignoredBlockers.size());
    const Point quartzPoint = decision.quartzPoint;
    const Point cocoaPoint = decision.cocoaPoint;

    // The title-bar controls of an allowed window count even under another
    // application's window: the click becomes a window action, never a click.
    if (const AllowedWindowSnapshot* allowedWindow =
            frontmostAllowedWindow(snapshots, allowedBundleIDs, veskBundleID, geometry, quartzPoint)) {
        // The bounds are flipped to bottom-left using the frame of the display holding the window,
        // so the zone test matches cocoaPoint.
        const Rect windowRect = DisplayGeometry::cocoaRect(allowedWindow->bounds,
                                                           geometry.displayFrameForQuartzRect(allowedWindow->bounds));
        if (inWindowControlZone(windowRect, allowedWindow->windowID, controlZones, cocoaPoint)) {
            decision.isInAllowedWindowControlZone = true;
            // The click is not allowed, but the zone flag and bundle identifier are set. This lets
            // the service map it to a window action.
            return decided(decision, false, Reason::visibleAllowedPassthrough, allowedWindow->bundleID);
        }
    }

    // The bare backing panel blocks everything. This comes after the control-zone step, so an
    // allowed window's buttons still count over it.
    if (decision.topWindowBundleID == veskBundleID && decision.topWindowLayer == OverlayBackingPanel::windowLevel())
        return decided(decision, false, Reason::blockedOutsideVisiblePassthrough);

    const AllowedWindowSnapshot* hit = hitWindow(snapshots, veskBundleID, geometry, quartzPoint);
    const bool allowedHit = isAllowedHit(hit, allowedBundleIDs, veskBundleID);

    const OverlayAllowedWindowFragment* edgeFragment =
        edgeBandFragment(classification.fragments, cocoaPoint, controlZones);
    // An edge-band click goes through whenever the real hit window is allowed, even outside the
    // holes. This lets allowed windows be resized or dragged by their edges.
    if (edgeFragment && allowedHit)
        return decided(decision, true, Reason::visibleAllowedPassthrough, edgeFragment->bundleID);

    const OverlayAllowedWindowFragment* holeFragment =
        anyContains(passthroughRects, cocoaPoint) ? fragmentContaining(classification.fragments, cocoaPoint) : nullptr;
    // The click is blocked with no hole fragment, or when the window that would receive it is not
    // allowed, for example another application's window lying over the hole.
    if (!holeFragment || !allowedHit)
        return decided(decision, false, Reason::blockedOutsideVisiblePassthrough);
    // Inside a hole, a click on the title-bar buttons is still swallowed and reported as a
    // control-zone click.
    if (inWindowControlZone(holeFragment->windowRect, holeFragment->windowID, controlZones, cocoaPoint)) {
        decision.isInAllowedWindowControlZone = true;
        return decided(decision, false, Reason::visibleAllowedPassthrough, holeFragment->bundleID);
    }
    return decided(decision, true, Reason::visibleAllowedPassthrough, holeFragment->bundleID);
}

} // namespace vesk
