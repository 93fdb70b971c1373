// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayHolePipeline.h"

#include "core/TextFormat.h"
#include "overlay/AllowedWindowDragTracker.h"
#include "overlay/OverlayLogText.h"
#include "overlay/PassthroughRects.h"
#include "overlay/ScreenSeams.h"
#include "platform/ScreenProviding.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {

// At most this many uncovered holes are listed in one log line; the count in that line still
// covers all of them.
constexpr int kMaxListedHoles = 6;
// Area at or below which a hole, or the part of a hole that no fragment covers, is not reported;
// for example, a 0.5 by 2 piece has area 1 and does not count.
constexpr double kUncoveredAreaThreshold = 1.0;

double area(const Rect& rect)
{
    // A null rect has area zero; otherwise the area is the standardized width times height, so a
    // rect with negative extents still gives a positive area.
    return rect.isNull() ? 0 : rect.standardWidth() * rect.standardHeight();
}

} // namespace

OverlayHolePipeline::OverlayHolePipeline(const platform::ScreenProviding& screens, WindowSnapshotReader windowSnapshots,
                                         QString veskBundleID, VeskLogger logger)
    : screens_(screens)
    , windowSnapshots_(std::move(windowSnapshots))
    , veskBundleID_(std::move(veskBundleID))
    , logger_(std::move(logger))
{
}

const std::optional<DisplayGeometry>& OverlayHolePipeline::geometry()
{
    // The displays change only with a screen-parameters notice; until the
    // next one, the geometry read last still holds.
    if (!isGeometryCurrent_) {
        // This may yield none, and that none is kept too until the next invalidateGeometry().
        geometry_ = DisplayGeometry::current(screens_);
        isGeometryCurrent_ = true;
    }
    return geometry_;
}

const WindowClassification& OverlayHolePipeline::classify(const std::set<QString>& allowedBundleIDs)
{
    // Without a usable display nothing is classified, and the window list is not read at all.
    if (!geometry())
        return classifier_.classifyNothing();
    // The window snapshots are read afresh on every call; the classification returned lives in the
    // classifier's storage until the next classify.
    return classifier_.classify(windowSnapshots_.onScreenWindowSnapshots(), allowedBundleIDs, veskBundleID_,
                                *geometry());
}

const std::set<QString>& OverlayHolePipeline::fullyOccluded(const WindowClassification& classification)
{
    // Recomputed into the kept set, so its storage is reused from frame to frame.
    updateFullyOccludedBundleIDs(classification.allowedWindowRectsByBundleID, classification.fragments, fullyOccluded_);
    return fullyOccluded_;
}

const std::vector<Rect>& OverlayHolePipeline::visibleRects(const WindowClassification& classification,
                                                           const std::set<QString>& suppressedBundleIDs)
{
    // visibleFragments_ is also what holes() and checkUncoveredHoles() work on, so visibleRects()
    // must run before holes() in a tick; otherwise the holes are composed over the fragments of
    // the frame before.
    excludingSuppressedFragments(classification.fragments, suppressedBundleIDs, visibleFragments_);
    fragmentRects(visibleFragments_, visibleRects_);
    return visibleRects_;
}

const std::vector<Rect>& OverlayHolePipeline::holes(const AllowedWindowDragTracker& drags)
{
    // The handlers the tick called before may have changed the displays: the
    // holes are bridged, checked and clipped against the displays as they are now.
    const std::optional<DisplayGeometry>& current = geometry();
    // Without geometry there is no bridge, and the holes are composed without one.
    const std::vector<Rect> bridge =
        current ? dragBridgeRects(drags.dragPassthroughWindowRectsByBundleID(), *current) : std::vector<Rect>();
    logDragBridge(bridge);
    holes_.clear();
    // With no visible rect the holes stay empty, even while a drag is under way.
    if (!visibleRects_.empty()) {
        composePassthroughRects(visibleFragments_, drags.dragPassthroughBundleIDs(),
                                drags.dragPassthroughWindowRectsByBundleID(), bridge, holes_);
    }
    // This runs even when there are no holes, so that holes logged as uncovered before are
    // reported as covered again.
    checkUncoveredHoles(holes_, drags, current);
    return holes_;
}

void OverlayHolePipeline::resetSession()
{
    // After this, the next frame logs the bridge and any uncovered holes even when they equal what
    // was logged before.
    lastLoggedDragBridgeRects_.clear();
    lastLoggedUncoveredHoles_.clear();
}

void OverlayHolePipeline::logDragBridge(const std::vector<Rect>& bridge)
{
    // Vectors compare element by element in order, so the same rects in another order log again.
    if (bridge == lastLoggedDragBridgeRects_)
        return;
    // The remembered bridge starts empty, so an empty bridge logs "ended" only after a non-empty
    // one was logged.
    if (bridge.empty())
        logger_.log(VeskLogLevel::debug, QStringLiteral("Drag bridge passthrough ended"));
    else
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Drag bridge passthrough active — rects=") + rectArrayText(bridge));
    lastLoggedDragBridgeRects_ = bridge;
}

void OverlayHolePipeline::checkUncoveredHoles(const std::vector<Rect>& holes, const AllowedWindowDragTracker& drags,
                                              const std::optional<DisplayGeometry>& geometry)
{
    // Without geometry nothing is checked, and the last logged holes stay as they were.
    if (!geometry)
        return;
    const std::vector<OverlayAllowedWindowFragment>& fragments = visibleFragments_;
    std::vector<Rect> uncovered;
    std::vector<Rect> touching;
    // The index after the fragment that held the previous hole, where the search for the next hole
    // begins.
    size_t next = 0;
    for (const Rect& hole : holes) {
        if (area(hole) <= kUncoveredAreaThreshold)
            continue;
        // Nearly every hole is an inset piece of one fragment, in fragment
        // order: look for it from where the last one was found. Only the other
        // holes need the subtraction, against the fragments they touch.
        bool insideOneFragment = false;
        for (size_t step = 0; step < fragments.size() && !insideOneFragment; ++step) {
            // The search wraps around: with 4 fragments and next at 3, it visits 3, 0, 1, 2; next
            // equal to the size after the last fragment wraps to 0.
            const size_t index = (next + step) % fragments.size();
            if (fragments[index].rect.contains(hole)) {
                insideOneFragment = true;
                next = index + 1;
            }
        }
        if (insideOneFragment)
            continue;
        // Reused from hole to hole, so that only the first hole that needs it allocates.
        touching.clear();
        for (const auto& fragment : fragments) {
            if (fragment.rect.intersects(hole))
                touching.push_back(fragment.rect);
        }
        double uncoveredArea = 0;
        // These are the parts of the hole that remain after the touching fragments are subtracted.
        for (const Rect& piece : subtractRects(hole, touching))
            uncoveredArea += area(piece);
        // For example, a 10 by 10 hole with a 2 by 1 part uncovered has 2 > 1 and is reported.
        if (uncoveredArea > kUncoveredAreaThreshold)
            uncovered.push_back(hole);
    }
    // Logged only when the list of uncovered holes changes, so a steady state logs once.
    if (uncovered == lastLoggedUncoveredHoles_)
        return;
    lastLoggedUncoveredHoles_ = uncovered;
    if (uncovered.empty()) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Passthrough holes fully covered by allowed windows again"));
        return;
    }
    const auto& relaxed = drags.dragPassthroughWindowRectsByBundleID();
    const std::vector<platform::ScreenInfo> screens = screens_.screens();
    QStringList items;
    for (const Rect& hole : uncovered) {
        if (items.size() == kMaxListedHoles)
            break;
        const bool isRelaxed =
            std::any_of(relaxed.begin(), relaxed.end(), [&hole](const auto& entry) { return entry.second == hole; });
        items << toString(hole) + QLatin1Char('@') + describeScreenForRect(hole, *geometry, screens)
                     + (isRelaxed ? QStringLiteral("[relaxed]") : QStringLiteral("[bridge/other]"));
    }
    // activeDrag lists the bundle IDs of recent allowed window motion, in ascending order.
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Uncovered passthrough holes — count=%1, activeDrag=%2, holes=%3")
                    .arg(uncovered.size())
                    .arg(sortedArrayText(drags.recentAllowedWindowMotionBundleIDs()), arrayText(items)));
}

} // namespace vesk
