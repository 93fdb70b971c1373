// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/PassthroughRects.h"

#include <algorithm>

namespace vesk {

namespace {

// Compares by exact equality with a linear scan, so the first copy of a rect keeps its place and
// later equal ones are dropped.
void appendUnlessPresent(std::vector<Rect>& rects, const Rect& rect)
{
    if (std::find(rects.begin(), rects.end(), rect) == rects.end())
        rects.push_back(rect);
}

} // namespace

// Each call allocates a fresh vector; per-frame callers can pass their own vector to the overload
// below.
std::vector<OverlayAllowedWindowFragment>
excludingSuppressedFragments(const std::vector<OverlayAllowedWindowFragment>& fragments,
                             const std::set<QString>& suppressedBundleIDs)
{
    std::vector<OverlayAllowedWindowFragment> kept;
    excludingSuppressedFragments(fragments, suppressedBundleIDs, kept);
    return kept;
}

// Clearing first lets the same `kept` be passed every frame. Reserving the full input size means
// no reallocation even when nothing is suppressed.
void excludingSuppressedFragments(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                  const std::set<QString>& suppressedBundleIDs,
                                  std::vector<OverlayAllowedWindowFragment>& kept)
{
    kept.clear();
    kept.reserve(fragments.size());
    for (const OverlayAllowedWindowFragment& fragment : fragments) {
        if (!suppressedBundleIDs.count(fragment.bundleID))
            kept.push_back(fragment);
    }
}

std::vector<Rect> composePassthroughRects(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                          const std::set<QString>& dragPassthroughBundleIDs,
                                          const std::map<QString, Rect>& dragPassthroughWindowRectsByBundleID,
                                          const std::vector<Rect>& bridgeRects)
{
    std::vector<Rect> holes;
    composePassthroughRects(fragments, dragPassthroughBundleIDs, dragPassthroughWindowRectsByBundleID, bridgeRects,
                            holes);
    return holes;
}

// Fragment holes come first, in fragment order, then the bridges. Each append checks the whole
// list, so a bridge equal to a fragment hole is dropped too.
void composePassthroughRects(const std::vector<OverlayAllowedWindowFragment>& fragments,
                             const std::set<QString>& dragPassthroughBundleIDs,
                             const std::map<QString, Rect>& dragPassthroughWindowRectsByBundleID,
                             const std::vector<Rect>& bridgeRects, std::vector<Rect>& holes)
{
    holes.clear();
    holes.reserve(fragments.size() + bridgeRects.size());
    for (const OverlayAllowedWindowFragment& fragment : fragments) {
        // Not dragged: the visible piece is inset by 4 points on each side. For example, a 100×50
        // piece at (10,10) gives a 92×42 hole at (14,14).
        if (!dragPassthroughBundleIDs.count(fragment.bundleID)) {
            appendUnlessPresent(holes, fragment.rect.insetBy(kPassthroughHoleInset, kPassthroughHoleInset));
            continue;
        }
        // Dragged: the recorded drag rect, else the whole window, with no inset. Every fragment of
        // one dragged application gives the same rect, so appendUnlessPresent leaves a single hole
        // for it.
        const auto dragRect = dragPassthroughWindowRectsByBundleID.find(fragment.bundleID);
        appendUnlessPresent(holes, dragRect != dragPassthroughWindowRectsByBundleID.end() ? dragRect->second
                                                                                          : fragment.windowRect);
    }
    for (const Rect& bridge : bridgeRects)
        appendUnlessPresent(holes, bridge);
}

} // namespace vesk
