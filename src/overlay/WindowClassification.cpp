// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/WindowClassification.h"

#include "overlay/WindowClassifier.h"

#include <algorithm>

namespace vesk {

namespace {

// Cut pieces thinner than one point in either direction are discarded.
constexpr double minimumPieceSize = 1.0;

// Splits `rect` minus `occluder` into up to four disjoint pieces. Above and below are full-width
// bands, while left and right are only as tall as the covered part, so no pixel is in two pieces.
// For example, rect (0,0,100,100) minus (30,40,20,10) gives above (0,50,100,50), below
// (0,0,100,40), left (0,40,30,10) and right (50,40,50,10).
void appendRectMinus(std::vector<Rect>& pieces, const Rect& rect, const Rect& occluder)
{
    const Rect covered = rect.intersected(occluder);
    // With no overlap the rect is kept whole, without the size check that cut pieces get.
    if (covered.isEmpty()) {
        pieces.push_back(rect);
        return;
    }
    const Rect candidates[] = {
        {rect.minX(), covered.maxY(), rect.standardWidth(), rect.maxY() - covered.maxY()},        // above
        {rect.minX(), rect.minY(), rect.standardWidth(), covered.minY() - rect.minY()},           // below
        {rect.minX(), covered.minY(), covered.minX() - rect.minX(), covered.standardHeight()},    // left
        {covered.maxX(), covered.minY(), rect.maxX() - covered.maxX(), covered.standardHeight()}, // right
    };
    // An occluder covering the whole rect leaves all four candidates at zero size, so the rect
    // contributes nothing.
    for (const Rect& piece : candidates) {
        if (piece.width >= minimumPieceSize && piece.height >= minimumPieceSize)
            pieces.push_back(piece);
    }
}

} // namespace

std::vector<Rect> subtractRect(const Rect& rect, const Rect& occluder)
{
    std::vector<Rect> pieces;
    appendRectMinus(pieces, rect, occluder);
    return pieces;
}

std::vector<Rect> subtractRects(const Rect& rect, const std::vector<Rect>& occluders)
{
    std::vector<Rect> pieces;
    std::vector<Rect> scratch;
    subtractRects(rect, occluders, pieces, scratch);
    return pieces;
}

// Subtracts the occluders one at a time, in order, from every piece left so far. `scratch` is only
// working storage, and both vectors keep their capacity for the next call.
void subtractRects(const Rect& rect, const std::vector<Rect>& occluders, std::vector<Rect>& pieces,
                   std::vector<Rect>& scratch)
{
    pieces.assign(1, rect);
    // An occluder that misses the pieces' common bounds leaves every piece as
    // it is: most windows of a crowded desktop miss any given one.
    Rect bounds = rect;
    for (const Rect& occluder : occluders) {
        if (bounds.intersected(occluder).isEmpty())
            continue;
        scratch.clear();
        for (const Rect& piece : pieces)
            appendRectMinus(scratch, piece, occluder);
        // After the swap `scratch` holds the old pieces and is cleared before the next occluder.
        pieces.swap(scratch);
        // Fully covered: the later occluders cannot bring anything back.
        if (pieces.empty())
            break;
        // The bounds shrink to the union of what remains, so later occluders are only cut against
        // when they reach it.
        bounds = Rect::null();
        for (const Rect& piece : pieces)
            bounds = bounds.united(piece);
    }
}

std::vector<OverlayBlockerSnapshot> blockerSnapshots(const AllowedWindowSnapshot& snapshot,
                                                     const DisplayGeometry& geometry, const Rect& fallbackRect)
{
    std::vector<OverlayBlockerSnapshot> blockers;
    std::vector<Rect> pieces;
    appendBlockerSnapshots(snapshot, geometry, fallbackRect, blockers, pieces);
    return blockers;
}

void appendBlockerSnapshots(const AllowedWindowSnapshot& snapshot, const DisplayGeometry& geometry,
                            const Rect& fallbackRect, std::vector<OverlayBlockerSnapshot>& blockers,
                            std::vector<Rect>& pieces)
{
    // Splits the window's top-left (Quartz) bounds into bottom-left (Cocoa) pieces, one per
    // display it lies on.
    geometry.cocoaRectsForQuartzRect(snapshot.bounds, pieces);
    // When the bounds give no display piece, the fallback rect stands in, so every snapshot adds
    // at least one blocker.
    if (pieces.empty())
        pieces.push_back(fallbackRect);
    // Each piece becomes its own blocker carrying the same application, layer, alpha and owner.
    for (const Rect& piece : pieces)
        blockers.push_back({snapshot.bundleID, snapshot.layer, snapshot.alpha, snapshot.ownerName, piece});
}

// Only the blockers' rects act as occluders; their other fields play no part in the cut.
std::vector<OverlayAllowedWindowFragment>
buildAllowedWindowFragments(const std::vector<Rect>& displayPieces, const std::vector<OverlayBlockerSnapshot>& blockers,
                            const AllowedWindowSnapshot& snapshot, const Rect& windowRect)
{
    std::vector<Rect> occluders;
    occluders.reserve(blockers.size());
    for (const OverlayBlockerSnapshot& blocker : blockers)
        occluders.push_back(blocker.rect);
    std::vector<OverlayAllowedWindowFragment> fragments;
    std::vector<Rect> pieces;
    std::vector<Rect> scratch;
    appendAllowedWindowFragments(displayPieces, occluders, snapshot, windowRect, fragments, pieces, scratch);
    return fragments;
}

// Each display piece of the window loses everything the occluders cover. Every visible remainder
// becomes a fragment that also carries the whole window rect, which passthrough holes use when the
// application is dragged.
void appendAllowedWindowFragments(const std::vector<Rect>& displayPieces, const std::vector<Rect>& occluders,
                                  const AllowedWindowSnapshot& snapshot, const Rect& windowRect,
                                  std::vector<OverlayAllowedWindowFragment>& fragments, std::vector<Rect>& pieces,
                                  std::vector<Rect>& scratch)
{
    for (const Rect& displayPiece : displayPieces) {
        subtractRects(displayPiece, occluders, pieces, scratch);
        for (const Rect& visible : pieces)
            fragments.push_back({snapshot.bundleID, snapshot.windowID, visible, windowRect});
    }
}

// The desktop window is Finder's window on layer 0 whose bounds fill an entire display.
bool isFinderDesktopWindow(const AllowedWindowSnapshot& snapshot, const DisplayGeometry& geometry)
{
    return snapshot.bundleID == kFinderBundleID && snapshot.layer == 0 && geometry.isFullDisplayRect(snapshot.bounds);
}

// A new classifier is built for each call, so nothing carries over between calls.
WindowClassification classifyWindowSnapshots(const std::vector<AllowedWindowSnapshot>& snapshots,
                                             const std::set<QString>& allowedBundleIDs, const QString& ownBundleID,
                                             const DisplayGeometry& geometry)
{
    WindowClassifier classifier;
    return classifier.classify(snapshots, allowedBundleIDs, ownBundleID, geometry);
}

// Keeps the order of the snapshots that remain.
std::vector<AllowedWindowSnapshot> excludingFinderDesktopWindows(const std::vector<AllowedWindowSnapshot>& snapshots,
                                                                 const DisplayGeometry& geometry)
{
    std::vector<AllowedWindowSnapshot> kept;
    kept.reserve(snapshots.size());
    for (const AllowedWindowSnapshot& snapshot : snapshots) {
        if (!isFinderDesktopWindow(snapshot, geometry))
            kept.push_back(snapshot);
    }
    return kept;
}

std::vector<Rect> fragmentRects(const std::vector<OverlayAllowedWindowFragment>& fragments)
{
    std::vector<Rect> rects;
    fragmentRects(fragments, rects);
    return rects;
}

// One rect per fragment, in order; duplicates are kept.
void fragmentRects(const std::vector<OverlayAllowedWindowFragment>& fragments, std::vector<Rect>& rects)
{
    rects.clear();
    rects.reserve(fragments.size());
    for (const OverlayAllowedWindowFragment& fragment : fragments)
        rects.push_back(fragment.rect);
}

// The set gives each application once, in sorted order.
std::set<QString> fragmentBundleIDs(const std::vector<OverlayAllowedWindowFragment>& fragments)
{
    std::set<QString> bundleIDs;
    for (const OverlayAllowedWindowFragment& fragment : fragments)
        bundleIDs.insert(fragment.bundleID);
    return bundleIDs;
}

std::set<QString> fullyOccludedBundleIDs(const std::map<QString, std::vector<Rect>>& rectsByBundleID,
                                         const std::vector<OverlayAllowedWindowFragment>& fragments)
{
    std::set<QString> occluded;
    updateFullyOccludedBundleIDs(rectsByBundleID, fragments, occluded);
    return occluded;
}

// Updates the set in place to the applications that have rects but no fragment. Entries that left
// the map or gained a fragment are erased, and the rest are inserted. The result is the same as a
// fresh computation. hasFragment scans every fragment, so the cost grows with the number of
// applications times the number of fragments.
void updateFullyOccludedBundleIDs(const std::map<QString, std::vector<Rect>>& rectsByBundleID,
                                  const std::vector<OverlayAllowedWindowFragment>& fragments,
                                  std::set<QString>& occluded)
{
    auto hasFragment = [&fragments](const QString& bundleID) {
        return std::any_of(fragments.begin(), fragments.end(),
                           [&bundleID](const auto& fragment) { return fragment.bundleID == bundleID; });
    };
    std::erase_if(occluded, [&](const QString& bundleID) {
        return !rectsByBundleID.contains(bundleID) || hasFragment(bundleID);
    });
    for (const auto& [bundleID, rects] : rectsByBundleID) {
        if (!hasFragment(bundleID))
            occluded.insert(bundleID);
    }
}

// Counts rects across all applications, duplicates included, summed in an int.
int totalRectCount(const std::map<QString, std::vector<Rect>>& rectsByBundleID)
{
    int count = 0;
    for (const auto& [bundleID, rects] : rectsByBundleID)
        count += int(rects.size());
    return count;
}

} // namespace vesk
