// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/WindowClassifier.h"

namespace vesk {

namespace {

// Windows at or below this alpha are skipped before anything else, so they are neither counted as
// allowed nor used as blockers.
constexpr double minimumAlpha = 0.01;
constexpr double opaqueAlpha = 0.98;

} // namespace

void WindowClassifier::beginFrame()
{
    // The applications' entries keep their storage; those still empty at the
    // end of the frame go.
    for (auto& [bundleID, rects] : result_.allowedWindowRectsByBundleID)
        rects.clear();
    result_.fragments.clear();
    result_.blockers.clear();
    result_.ignoredBlockers.clear();
    result_.suppressedWindows.clear();
    // The occluders must start empty, or blockers from the last frame would cut this frame's
    // allowed windows.
    occluders_.clear();
}

const WindowClassification& WindowClassifier::classifyNothing()
{
    beginFrame();
    // beginFrame only empties each application's vector, so the map itself is cleared here to
    // return empty collections; its entries' storage goes with it.
    result_.allowedWindowRectsByBundleID.clear();
    return result_;
}

const WindowClassification& WindowClassifier::classify(const std::vector<AllowedWindowSnapshot>& snapshots,
                                                       const std::set<QString>& allowedBundleIDs,
                                                       const QString& ownBundleID, const DisplayGeometry& geometry)
{
    beginFrame();
    for (const AllowedWindowSnapshot& snapshot : snapshots) {
        const Rect& bounds = snapshot.bounds;
        // Windows with no area or near-zero alpha are dropped here, so they never block what lies
        // behind them.
        if (bounds.width <= 0 || bounds.height <= 0 || snapshot.alpha <= minimumAlpha)
            continue;
        // Negative layers and the own application's windows are left out entirely: they are
        // neither counted nor blockers.
        if (snapshot.layer < 0 || snapshot.bundleID == ownBundleID)
            continue;
        // The Cocoa rect is computed against the frame of the display that the Quartz bounds fall
        // on.
        const Rect windowRect = DisplayGeometry::cocoaRect(bounds, geometry.displayFrameForQuartzRect(bounds));

        if (allowedBundleIDs.count(snapshot.bundleID)) {
            // Finder's desktop goes to the ignored blockers, so it gets no fragment and cuts
            // nothing behind it.
            if (isFinderDesktopWindow(snapshot, geometry))
                addBlockers(snapshot, windowRect, geometry, true);
            else
                addAllowedWindow(snapshot, windowRect, geometry);
            continue;
        }
        // Ordinary windows of other applications always hide what lies behind
        // them; surfaces above them only when they are not display-sized.
        const bool hidesNothing = snapshot.layer != 0 || snapshot.bundleID == kWindowManagerBundleID
                                      ? geometry.isFullDisplayRect(bounds)
                                      : false;
        // For example, a display-sized window at layer 25 becomes an ignored blocker, while a
        // display-sized layer-0 window of another application blocks; a display-sized window
        // manager surface is ignored even at layer 0.
        addBlockers(snapshot, windowRect, geometry, hidesNothing);
    }
    // Applications whose vectors were emptied at the start and not refilled go now; erasing only
    // after the loop keeps the storage of applications still present.
    std::erase_if(result_.allowedWindowRectsByBundleID, [](const auto& entry) { return entry.second.empty(); });
    return result_;
}

void WindowClassifier::addAllowedWindow(const AllowedWindowSnapshot& snapshot, const Rect& windowRect,
                                        const DisplayGeometry& geometry)
{
    // The rect is recorded before either suppression check, so translucent and off-screen windows
    // still count for their application.
    result_.allowedWindowRectsByBundleID[snapshot.bundleID].push_back(windowRect);
    using Reason = OverlaySuppressedWindowSnapshot::Reason;
    if (snapshot.alpha < opaqueAlpha) {
        result_.suppressedWindows.push_back(
            {snapshot.bundleID, snapshot.windowID, snapshot.alpha, windowRect, Reason::translucent});
        return;
    }
    // The window's pieces per display are written into displayPieces_; an empty result means the
    // window lies on no display.
    geometry.cocoaRectsForQuartzRect(snapshot.bounds, displayPieces_);
    if (displayPieces_.empty()) {
        result_.suppressedWindows.push_back(
            {snapshot.bundleID, snapshot.windowID, snapshot.alpha, windowRect, Reason::offscreen});
        return;
    }
    // Only the blockers in front of the window cut it: those collected so far.
    appendAllowedWindowFragments(displayPieces_, occluders_, snapshot, windowRect, result_.fragments, visiblePieces_,
                                 scratch_);
}

void WindowClassifier::addBlockers(const AllowedWindowSnapshot& snapshot, const Rect& windowRect,
                                   const DisplayGeometry& geometry, bool hidesNothing)
{
    // The pieces are appended to the list this window belongs to; windowRect is the fallback when
    // the window covers no display.
    std::vector<OverlayBlockerSnapshot>& list = hidesNothing ? result_.ignoredBlockers : result_.blockers;
    const size_t first = list.size();
    appendBlockerSnapshots(snapshot, geometry, windowRect, list, displayPieces_);
    if (hidesNothing)
        return;
    // Only the pieces appended by this call become occluders, so allowed windows further back in
    // the list are cut by them, while ignored blockers never cut.
    for (size_t index = first; index < list.size(); ++index)
        occluders_.push_back(list[index].rect);
}

} // namespace vesk
