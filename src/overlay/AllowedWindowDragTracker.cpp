// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/AllowedWindowDragTracker.h"

#include <cmath>

#include "core/TextFormat.h"
#include "overlay/OverlayLogText.h"
#include "overlay/ScreenSeams.h"

namespace vesk {

namespace {

double secondsBetween(const QDateTime& earlier, const QDateTime& later)
{
    // The result is signed: a `later` that comes before `earlier` gives a negative number, and 750
    // ms apart gives 0.75.
    return earlier.msecsTo(later) / 1000.0;
}

} // namespace

// The tracker keeps references to the logger and the screen provider, so both must outlive it.
AllowedWindowDragTracker::AllowedWindowDragTracker(const VeskLogger& logger, const platform::ScreenProviding& screens,
                                                   MouseLocation mouseLocation)
    : logger_(logger)
    , screens_(screens)
    , mouseLocation_(std::move(mouseLocation))
{
}

bool AllowedWindowDragTracker::hasSeveralDisplays() const
{
    // Two or more screens. Seam stalls, release handoffs and seam deadlines all depend on this.
    return screens_.screens().size() >= 2;
}

AllowedWindowDragState AllowedWindowDragTracker::dragState(const QDateTime& now, bool mouseDown) const
{
    // The bound is inclusive: with motion at t, a call at t+750 ms still reports it and a call at
    // t+751 ms does not.
    const bool recent =
        lastAllowedWindowMotionAt_ && secondsBetween(*lastAllowedWindowMotionAt_, now) <= kMotionCooldown;
    // Outside the cooldown the IDs and motion time stay empty, but `cooldown` is still set to
    // 0.75, so this result never equals idle(), whose cooldown is 0.
    AllowedWindowDragState state;
    if (recent) {
        state.bundleIDs = recentAllowedWindowMotionBundleIDs_;
        state.lastMotionAt = lastAllowedWindowMotionAt_;
    }
    state.isMouseInteractionActive = mouseDown;
    state.cooldown = kMotionCooldown;
    return state;
}

std::optional<QDateTime> AllowedWindowDragTracker::nextDeadline(bool mouseDown) const
{
    std::optional<QDateTime> next;
    const auto consider = [&next](const QDateTime& deadline) {
        if (!next || deadline < *next)
            next = deadline;
    };
    // The cooldown ends once more than its time has passed.
    if (!mouseDown && lastAllowedWindowMotionAt_)
        consider(lastAllowedWindowMotionAt_->addMSecs(std::llround(kMotionCooldown * 1000) + 1));
    // This follows handleSeamDrag's skip rules, so a deadline is offered only for a seam record
    // that could still fire: button down, several displays, edge and motion time known, not yet
    // handled.
    if (mouseDown && hasSeveralDisplays()) {
        for (const auto& [bundleID, reachedAt] : lastDragSeamReachedAt_) {
            const auto lastMotion = lastDragMotionAt_.find(bundleID);
            if (handledSeamDeath_.contains(bundleID) || lastMotion == lastDragMotionAt_.end()
                || !lastDragSeamEdge_.contains(bundleID))
                continue;
            // The stall is measured from the last motion, not from the seam arrival: a last motion
            // at t gives a deadline of t+250 ms.
            consider(lastMotion->second.addMSecs(std::llround(kSeamStall * 1000)));
        }
    }
    return next;
}

void AllowedWindowDragTracker::handleSeamDrag(bool mouseDown, const QDateTime& now, const HandoffHandler& handoff)
{
    if (lastDragSeamReachedAt_.empty() || !hasSeveralDisplays())
        return;
    // It iterates a copy because handOff erases this application's entry from
    // lastDragSeamReachedAt_, which would invalidate an iterator over the live map.
    const auto seamArrivals = lastDragSeamReachedAt_;
    for (const auto& [bundleID, reachedAt] : seamArrivals) {
        auto lastMotion = lastDragMotionAt_.find(bundleID);
        if (lastMotion == lastDragMotionAt_.end())
            continue;
        const double sinceMotion = secondsBetween(lastMotion->second, now);
        auto seamEdge = lastDragSeamEdge_.find(bundleID);
        // It fires only with the button still down, at least 0.25 s since the last motion, a
        // recorded seam edge and no earlier handoff. With the last motion at t and now at t+0.2 s,
        // it waits.
        if (handledSeamDeath_.contains(bundleID) || !mouseDown || sinceMotion < kSeamStall
            || seamEdge == lastDragSeamEdge_.end())
            continue;
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("[OverlayService] drag session appears to have died at seam — bundleID=%1, "
                                   "msSinceLastMotion=%2, seamEdge=%3, seamReachedMsAgo=%4")
                        .arg(bundleID)
                        .arg(lastMotion->second.msecsTo(now))
                        .arg(seamEdge->second)
                        .arg(reachedAt.msecsTo(now)));
        // The mark is set before the handler runs. handOff's clearDragTracking then removes it
        // together with the seam record, so another stall needs a new seam arrival.
        handledSeamDeath_.insert(bundleID);
        const Point pointer = mouseLocation_();
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("[OverlayService] seam-drag handoff on stall — bundleID=%1, pointer=%2")
                        .arg(bundleID, toString(pointer)));
        handOff(bundleID, pointer, handoff);
    }
}

void AllowedWindowDragTracker::handoffSeamDragOnRelease(bool mouseDown, const HandoffHandler& handoff)
{
    // It fires only on the down-to-up transition: the previous call saw the button down, this one
    // sees it up, seam records exist and there are several displays.
    if (wasMouseInteractionActive_ && !mouseDown && !lastDragSeamReachedAt_.empty() && hasSeveralDisplays()) {
        const Point pointer = mouseLocation_();
        // IDs are gathered first because each handOff erases its entry from the map being walked.
        // Every handoff uses the single pointer position read above.
        std::vector<QString> bundleIDs;
        for (const auto& [bundleID, reachedAt] : lastDragSeamReachedAt_)
            bundleIDs.push_back(bundleID);
        for (const QString& bundleID : bundleIDs) {
            logger_.log(VeskLogLevel::info,
                        QStringLiteral("[OverlayService] seam-drag handoff on release — bundleID=%1, pointer=%2")
                            .arg(bundleID, toString(pointer)));
            handOff(bundleID, pointer, handoff);
        }
    }
    // The button state is recorded on every call, so the transition is caught only if this runs
    // once per frame. setMouseInteractionWasActive can seed it.
    wasMouseInteractionActive_ = mouseDown;
}

void AllowedWindowDragTracker::handOff(const QString& bundleID, Point pointer, const HandoffHandler& handoff)
{
    // An empty handler is skipped, since calling an empty std::function throws. The motion record
    // is cleared either way.
    if (handoff) {
        // A copy: the handler may clear the slot it was called from.
        const HandoffHandler call = handoff;
        call(bundleID, pointer);
    }
    // This drops every per-application record, including the seam arrival, so the drag is not
    // handed off again until a later motion event puts it on a seam.
    clearDragTracking(bundleID);
}

void AllowedWindowDragTracker::updateDragPassthrough(const std::vector<OverlayWindowMotionEvent>& events,
                                                     const std::vector<OverlayAllowedWindowFragment>& fragments,
                                                     bool mouseDown, const QDateTime& now,
                                                     const MotionHandler& motionHandler)
{
    // A frame with motion replaces the recent set rather than extending it: if A moved last frame
    // and only B moves now, the set becomes {B}.
    if (!events.empty()) {
        recentAllowedWindowMotionBundleIDs_.clear();
        for (const auto& event : events)
            recentAllowedWindowMotionBundleIDs_.insert(event.bundleID);
        lastAllowedWindowMotionAt_ = now;
        for (const auto& event : events)
            dragPassthroughWindowRectsByBundleID_[event.bundleID] = event.currentRect;
        if (motionHandler) {
            const MotionHandler call = motionHandler;
            call(events);
        }
        // This also feeds the per-application motion and seam record through
        // trackAllowedWindowMotion, but only when display geometry is available.
        logDragDisplayCrossings(events, now);
    } else if (!mouseDown && lastAllowedWindowMotionAt_
               && secondsBetween(*lastAllowedWindowMotionAt_, now) > kMotionCooldown) {
        // Recent motion is dropped only with the button up and more than 0.75 s since the last
        // motion. While the button stays down it is kept, though dragState hides it once the
        // cooldown has passed.
        recentAllowedWindowMotionBundleIDs_.clear();
        lastAllowedWindowMotionAt_.reset();
    }

    // During a press the relaxed set gains every application that moved this frame and loses any
    // with no fragment this frame. For example, set {A,B}, movers {C} and fragments for B and C
    // give {B,C}.
    if (mouseDown) {
        std::set<QString> fragmentBundleIDs;
        for (const auto& fragment : fragments)
            fragmentBundleIDs.insert(fragment.bundleID);
        for (const auto& event : events)
            dragPassthroughBundleIDs_.insert(event.bundleID);
        std::erase_if(dragPassthroughBundleIDs_, [&](const QString& id) { return !fragmentBundleIDs.contains(id); });
        updateRelaxedWindowRects(fragments);
    } else {
        dragPassthroughBundleIDs_.clear();
        dragPassthroughWindowRectsByBundleID_.clear();
    }
    // This runs after both branches, so the end of relaxation on release is logged too.
    logDragRelaxation();
}

void AllowedWindowDragTracker::updateRelaxedWindowRects(const std::vector<OverlayAllowedWindowFragment>& fragments)
{
    // The hole follows the window: this frame's largest window of each
    // application, never a larger one it had earlier in the drag.
    dragPassthroughWindowRectsByBundleID_.clear();
    auto area = [](const Rect& rect) { return rect.standardWidth() * rect.standardHeight(); };
    // Only applications in the relaxed set get a rect. The first fragment is kept and replaced
    // only by a strictly larger area, so of 800×600 and 1024×768 the latter wins, and equal areas
    // keep the first.
    for (const auto& fragment : fragments) {
        if (!dragPassthroughBundleIDs_.contains(fragment.bundleID))
            continue;
        auto stored = dragPassthroughWindowRectsByBundleID_.find(fragment.bundleID);
        if (stored == dragPassthroughWindowRectsByBundleID_.end())
            dragPassthroughWindowRectsByBundleID_.emplace(fragment.bundleID, fragment.windowRect);
        else if (area(fragment.windowRect) > area(stored->second))
            stored->second = fragment.windowRect;
    }
}

void AllowedWindowDragTracker::logDragRelaxation()
{
    // It logs only when the set differs from the last one logged, so a steady drag logs once at
    // its start and once at its end.
    if (dragPassthroughBundleIDs_ == lastLoggedDragPassthroughBundleIDs_)
        return;
    if (dragPassthroughBundleIDs_.empty())
        logger_.log(VeskLogLevel::debug, QStringLiteral("Drag passthrough relaxation ended"));
    else
        logger_.log(VeskLogLevel::debug, QStringLiteral("Drag passthrough relaxation active — bundleIDs=")
                                             + sortedArrayText(dragPassthroughBundleIDs_));
    lastLoggedDragPassthroughBundleIDs_ = dragPassthroughBundleIDs_;
}

void AllowedWindowDragTracker::logDragDisplayCrossings(const std::vector<OverlayWindowMotionEvent>& events,
                                                       const QDateTime& now)
{
    const std::optional<DisplayGeometry> geometry = DisplayGeometry::current(screens_);
    // Without geometry nothing is logged and trackAllowedWindowMotion is skipped as well, so
    // motion times and seam records are not updated this frame.
    if (!geometry)
        return;
    for (const auto& event : events) {
        std::vector<Rect> pieces;
        for (const Rect& screenFrame : geometry->screenFrames()) {
            const Rect piece = event.currentRect.intersected(screenFrame);
            // Intersections narrower or shorter than 1 are not counted, so a window that overlaps
            // a second screen by less than that is not reported as crossing.
            if (!piece.isEmpty() && piece.standardWidth() >= 1.0 && piece.standardHeight() >= 1.0)
                pieces.push_back(piece);
        }
        if (pieces.size() > 1) {
            logger_.log(VeskLogLevel::debug,
                        QStringLiteral("Allowed window drag crosses display boundary — bundleID=%1, windowRect=%2, "
                                       "screenFragments=%3")
                            .arg(event.bundleID, toString(event.currentRect), rectArrayText(pieces)));
        }
    }
    trackAllowedWindowMotion(events, *geometry, now);
}

void AllowedWindowDragTracker::trackAllowedWindowMotion(const std::vector<OverlayWindowMotionEvent>& events,
                                                        const DisplayGeometry& geometry, const QDateTime& now)
{
    const std::vector<platform::ScreenInfo> screens = screens_.screens();
    // This needs events and at least two screens. The screen list is read once and shared by every
    // lookup below.
    if (events.empty() || screens.size() < 2)
        return;
    for (const auto& event : events) {
        const QString& id = event.bundleID;
        // Fresh motion restarts the stall clock and clears the handled mark, so a later stall on a
        // seam can be handed off again.
        lastDragMotionAt_[id] = now;
        handledSeamDeath_.erase(id);

        const QString rectScreen = describeScreenForRect(event.currentRect, geometry, screens);
        const QString previousScreen = describeScreenForRect(event.previousRect, geometry, screens);
        const QString pointerScreen =
            event.pointerCocoaPoint
                ? describeScreenContainingPoint(*event.pointerCocoaPoint, screens).value_or(QStringLiteral("n/a"))
                : QStringLiteral("n/a");
        const QString seamEdge = describeSeamEdge(event.currentRect, geometry);
        const QString rectText = toString(event.currentRect);

        if (event.pointerCocoaPoint) {
            auto stored = lastDragMotionPointerScreen_.find(id);
            // A message is logged the first time a pointer is seen for this application, with
            // from=n/a, and after that only when its screen changes.
            if (stored == lastDragMotionPointerScreen_.end() || stored->second != pointerScreen) {
                const QString from =
                    stored == lastDragMotionPointerScreen_.end() ? QStringLiteral("n/a") : stored->second;
                logger_.log(VeskLogLevel::info,
                            QStringLiteral("[OverlayService] drag pointer crossed display — bundleID=%1, from=%2, "
                                           "to=%3, pointer=%4, rectScreen=%5")
                                .arg(id, from, pointerScreen, toString(*event.pointerCocoaPoint), rectScreen));
                lastDragMotionPointerScreen_[id] = pointerScreen;
            }
        }

        if (previousScreen != rectScreen) {
            logger_.log(VeskLogLevel::info,
                        QStringLiteral("[OverlayService] drag window crossed display — bundleID=%1, from=%2, to=%3, "
                                       "rect=%4, pointerScreen=%5")
                            .arg(id, previousScreen, rectScreen, rectText, pointerScreen));
            lastDragMotionRectScreen_[id] = rectScreen;
        }

        // Leaving every seam removes both the edge and its arrival time. erase returns the count
        // removed, so the arrival is erased only if an edge was recorded.
        if (seamEdge == QStringLiteral("none")) {
            if (lastDragSeamEdge_.erase(id) > 0)
                lastDragSeamReachedAt_.erase(id);
        } else {
            auto stored = lastDragSeamEdge_.find(id);
            // A new or changed edge restarts the arrival time; more motion along the same edge
            // keeps the first arrival.
            if (stored == lastDragSeamEdge_.end() || stored->second != seamEdge) {
                logger_.log(VeskLogLevel::info,
                            QStringLiteral("[OverlayService] drag reached display seam — bundleID=%1, seamEdge=%2, "
                                           "rect=%3, rectScreen=%4, pointerScreen=%5")
                                .arg(id, seamEdge, rectText, rectScreen, pointerScreen));
                lastDragSeamEdge_[id] = seamEdge;
                lastDragSeamReachedAt_[id] = now;
            }
        }

        auto lastLog = lastDragMotionLogAt_.find(id);
        // Logging is throttled per application: with events at 0, 0.05 and 0.1 s, the motion log
        // is written at 0 and at 0.1 s.
        if (lastLog == lastDragMotionLogAt_.end() || secondsBetween(lastLog->second, now) >= kMotionLogInterval) {
            const QString pointerText =
                event.pointerCocoaPoint ? toString(*event.pointerCocoaPoint) : QStringLiteral("nil");
            logger_.log(VeskLogLevel::debug,
                        QStringLiteral("[OverlayService] drag motion — bundleID=%1, rect=%2, rectScreen=%3, "
                                       "prevRect=%4, pointer=%5, pointerScreen=%6, seamEdge=%7, deltaX=%8, deltaY=%9")
                            .arg(id, rectText, rectScreen, toString(event.previousRect), pointerText, pointerScreen,
                                 seamEdge, fixedText(event.deltaX, 1), fixedText(event.deltaY, 1)));
            lastDragMotionLogAt_[id] = now;
        }
    }
}

void AllowedWindowDragTracker::clearDragTracking(const std::optional<QString>& bundleID)
{
    // With no ID, the seven per-application records of every application are cleared. Relaxation
    // and recent-motion state are left for resetSession.
    if (!bundleID) {
        lastDragMotionLogAt_.clear();
        lastDragMotionPointerScreen_.clear();
        lastDragMotionRectScreen_.clear();
        lastDragSeamEdge_.clear();
        lastDragMotionAt_.clear();
        lastDragSeamReachedAt_.clear();
        handledSeamDeath_.clear();
        return;
    }
    lastDragMotionLogAt_.erase(*bundleID);
    lastDragMotionPointerScreen_.erase(*bundleID);
    lastDragMotionRectScreen_.erase(*bundleID);
    lastDragSeamEdge_.erase(*bundleID);
    lastDragMotionAt_.erase(*bundleID);
    lastDragSeamReachedAt_.erase(*bundleID);
    handledSeamDeath_.erase(*bundleID);
}

void AllowedWindowDragTracker::resetSession()
{
    // The per-application motion record and the remembered button state are left untouched here;
    // clearDragTracking and setMouseInteractionWasActive handle those.
    dragPassthroughBundleIDs_.clear();
    dragPassthroughWindowRectsByBundleID_.clear();
    lastLoggedDragPassthroughBundleIDs_.clear();
    recentAllowedWindowMotionBundleIDs_.clear();
    lastAllowedWindowMotionAt_.reset();
}

} // namespace vesk
