// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayWindowTransitionTracker.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// A large rect needs both these minimum sides and the tuning's minimum area; with the default
// 40000, a 120 by 80 window (9600) is still too small, while 250 by 160 (40000) qualifies.
constexpr double kLargeRectMinimumWidth = 120.0;
constexpr double kLargeRectMinimumHeight = 80.0;
// A moderate shrink only counts when the window also moved.
constexpr double kModerateShrinkAreaRatio = 0.82;

double area(const Rect& rect)
{
    return rect.standardWidth() * rect.standardHeight();
}

// The divisor is clamped to 1 so that a zero-area stable rect does not divide by zero; e.g. a
// stable 800x600 and a current 600x400 give 240000 / 480000 = 0.5.
double areaRatio(const Rect& stable, const Rect& current)
{
    return area(current) / std::max(1.0, area(stable));
}

// Compares origin and size rather than the far corners, so each of the four values must stay
// within the tolerance on its own.
bool allEdgesWithin(const Rect& a, const Rect& b, double tolerance)
{
    return std::abs(a.minX() - b.minX()) <= tolerance && std::abs(a.minY() - b.minY()) <= tolerance
           && std::abs(a.standardWidth() - b.standardWidth()) <= tolerance
           && std::abs(a.standardHeight() - b.standardHeight()) <= tolerance;
}

} // namespace

// Decides both which rects become an application's stable reference and whether a stored reference
// can start a shrink or disappearance suppression.
bool OverlayWindowTransitionTracker::isLargeRect(const Rect& rect) const
{
    return rect.standardWidth() >= kLargeRectMinimumWidth && rect.standardHeight() >= kLargeRectMinimumHeight
           && area(rect) >= tuning_.minimumStableArea;
}

bool OverlayWindowTransitionTracker::hasMoved(const Rect& before, const Rect& now) const
{
    return !allEdgesWithin(before, now, tuning_.motionTolerance);
}

bool OverlayWindowTransitionTracker::isStable(const Rect& before, const Rect& now) const
{
    return allEdgesWithin(before, now, tuning_.stableRectTolerance);
}

// Three tests in turn: a small enough area ratio, then one side shrunk enough, then a moderate
// area loss together with a shift of the centre.
bool OverlayWindowTransitionTracker::isShrink(const Rect& stable, const Rect& current) const
{
    const double ratio = areaRatio(stable, current);
    if (ratio <= tuning_.shrinkAreaRatio)
        return true;
    // Each side is compared on its own, so a window that keeps its width but loses height is
    // caught; e.g. with the default 0.58, a height going from 800 to 460 (0.575) counts.
    const double widthRatio = current.standardWidth() / std::max(1.0, stable.standardWidth());
    const double heightRatio = current.standardHeight() / std::max(1.0, stable.standardHeight());
    if (widthRatio <= tuning_.shrinkDimensionRatio || heightRatio <= tuning_.shrinkDimensionRatio)
        return true;
    // With the defaults this covers ratios between 0.62 and 0.82. Example: stable 1000x800,
    // current 900x720 (ratio 0.81); the diagonal is about 1280.6, so the centre must move at least
    // about 256 points.
    if (ratio <= kModerateShrinkAreaRatio) {
        double normalisedShift = std::hypot(current.midX() - stable.midX(), current.midY() - stable.midY());
        const double diagonal = std::hypot(stable.standardWidth(), stable.standardHeight());
        // For a stable rect whose diagonal is at most 1, the shift stays in points and is not
        // normalised.
        if (diagonal > 1.0)
            normalisedShift /= diagonal;
        return normalisedShift >= tuning_.movementRatioForShrink;
    }
    return false;
}

// Null rects and rects without a positive width and height are skipped. When two windows have
// equal area, the first one seen is kept, because only a strictly larger area replaces it.
std::optional<Rect>
OverlayWindowTransitionTracker::largestWindowRect(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                                  const QString& bundleID)
{
    std::optional<Rect> largest;
    for (const auto& fragment : fragments) {
        const Rect& window = fragment.windowRect;
        if (fragment.bundleID != bundleID || window.isNull()
            || !(window.standardWidth() > 0 && window.standardHeight() > 0))
            continue;
        if (!largest || area(window) > area(*largest))
            largest = window;
    }
    return largest;
}

QDateTime OverlayWindowTransitionTracker::deadlineFrom(const QDateTime& now) const
{
    // Rounds the duration to whole milliseconds: the default 1.4 s gives a deadline of now plus
    // 1400 ms.
    return now.addMSecs(std::llround(tuning_.suppressionDuration * 1000.0));
}

WindowTransitionUpdate
OverlayWindowTransitionTracker::update(const std::vector<OverlayAllowedWindowFragment>& fragments,
                                       const std::set<QString>& allowedBundleIDs, const QDateTime& now,
                                       bool mouseButtonDown, std::optional<Point> pointer)
{
    WindowTransitionUpdate result;
    // Deadlines expire before anything is evaluated. An application whose wait ends on this frame
    // is therefore judged afresh below and is also listed in endedBundleIDs. An application no
    // longer allowed ends here as well.
    expireDeadlines(suppressionDeadlinesByBundleID_, allowedBundleIDs, now, result.endedBundleIDs);
    expireDeadlines(restoreAnimationDeadlinesByBundleID_, allowedBundleIDs, now, result.endedBundleIDs);

    // The suppression deadlines are not pruned here, because expireDeadlines has already dropped
    // those of applications that are no longer allowed.
    forgetApplicationsNotIn(allowedBundleIDs);

    // Collects returning windows that wait for stable frames without any deadline. No map holds
    // them as suppressed, so they are added to the result separately at the end.
    std::set<QString> stillRestoring;
    for (const QString& bundleID : allowedBundleIDs) {
        if (const std::optional<Rect> current = largestWindowRect(fragments, bundleID))
            updatePresent(bundleID, *current, now, mouseButtonDown, pointer, result, stillRestoring);
        else
            updateAbsent(bundleID, now, mouseButtonDown, result);
    }

    // Every remaining deadline suppresses its application, including one started on this frame and
    // one whose window is absent now.
    for (const auto& [bundleID, deadline] : suppressionDeadlinesByBundleID_)
        result.suppressedBundleIDs.insert(bundleID);
    for (const auto& [bundleID, deadline] : restoreAnimationDeadlinesByBundleID_)
        result.suppressedBundleIDs.insert(bundleID);
    result.suppressedBundleIDs.insert(stillRestoring.begin(), stillRestoring.end());
    return result;
}

void OverlayWindowTransitionTracker::expireDeadlines(std::map<QString, QDateTime>& deadlines,
                                                     const std::set<QString>& allowed, const QDateTime& now,
                                                     std::set<QString>& ended)
{
    for (auto it = deadlines.begin(); it != deadlines.end();) {
        // A deadline ends once now reaches it (equal counts) or once its application leaves the
        // allowed set; erase returns the next entry, so removing during the walk is valid.
        if (it->second <= now || !allowed.contains(it->first)) {
            ended.insert(it->first);
            it = deadlines.erase(it);
        } else {
            ++it;
        }
    }
}

void OverlayWindowTransitionTracker::forgetApplicationsNotIn(const std::set<QString>& allowed)
{
    auto keepAllowed = [&allowed](auto& map) {
        std::erase_if(map, [&allowed](const auto& entry) { return !allowed.contains(entry.first); });
    };
    keepAllowed(lastStableLargeRectByBundleID_);
    keepAllowed(lastObservedRectByBundleID_);
    keepAllowed(restoreAnimationDeadlinesByBundleID_);
    keepAllowed(restoringCandidatesByBundleID_);
    std::erase_if(missingBundleIDs_, [&allowed](const QString& id) { return !allowed.contains(id); });
}

// The order matters: first the restore path for a window that was missing, then the shrink test
// against the stable reference, and last the motion report and the reference update.
void OverlayWindowTransitionTracker::updatePresent(const QString& bundleID, const Rect& current, const QDateTime& now,
                                                   bool mouseButtonDown, std::optional<Point> pointer,
                                                   WindowTransitionUpdate& result, std::set<QString>& stillRestoring)
{
    std::optional<Rect> previous;
    if (auto it = lastObservedRectByBundleID_.find(bundleID); it != lastObservedRectByBundleID_.end())
        previous = it->second;
    // The observed rect is recorded before the early returns. When a suppression ends, motion is
    // therefore measured against the last frame rather than a rect from before the suppression.
    lastObservedRectByBundleID_[bundleID] = current;

    // While a suppression or restore wait runs, nothing else is judged: no shrink, motion or
    // stable-reference update.
    if (suppressionDeadlinesByBundleID_.contains(bundleID) || restoreAnimationDeadlinesByBundleID_.contains(bundleID))
        return;

    if (missingBundleIDs_.contains(bundleID)) {
        auto candidate = restoringCandidatesByBundleID_.find(bundleID);
        // Without animation, no deadline is set and no event is reported. The window's first frame
        // back counts as one stable frame, and it stays suppressed through stillRestoring.
        if (candidate == restoringCandidatesByBundleID_.end() && !tuning_.windowsAnimate) {
            // The window has just come back in place: it gets holes once it holds still.
            restoringCandidatesByBundleID_[bundleID] = {current, 1};
            stillRestoring.insert(bundleID);
            return;
        }
        // With animation, the first frame back starts a restore wait. The frames during the wait
        // return early, so the rect seeded here is what the first frame after the wait is compared
        // against.
        if (candidate == restoringCandidatesByBundleID_.end()) {
            // The window has just come back: wait for its animation to finish.
            const QDateTime deadline = deadlineFrom(now);
            restoreAnimationDeadlinesByBundleID_[bundleID] = deadline;
            restoringCandidatesByBundleID_[bundleID] = {current, 1};
            result.events.push_back({bundleID, OverlayWindowTransitionSuppressionEvent::Reason::restoring, Rect::null(),
                                     current, std::nullopt, deadline});
            return;
        }
        // A frame that differs by more than stableRectTolerance restarts the count at 1. With the
        // default of 2, the window needs two matching frames in a row.
        const int frameCount = isStable(candidate->second.rect, current) ? candidate->second.frameCount + 1 : 1;
        candidate->second = {current, frameCount};
        if (frameCount < tuning_.requiredStableFrameCount) {
            stillRestoring.insert(bundleID);
            return;
        }
    }
    // Reached by a returned window that has held still long enough, or by any window that was not
    // missing; either way its restore state is cleared.
    missingBundleIDs_.erase(bundleID);
    restoringCandidatesByBundleID_.erase(bundleID);

    // The shrink is judged against the last large rect recorded, which can be older than the
    // previous frame. Once it fires, the reference is dropped, so a new one is recorded only after
    // the suppression ends.
    if (auto stable = lastStableLargeRectByBundleID_.find(bundleID);
        tuning_.windowsAnimate && stable != lastStableLargeRectByBundleID_.end() && isLargeRect(stable->second)
        && isShrink(stable->second, current)) {
        const QDateTime deadline = deadlineFrom(now);
        result.events.push_back({bundleID, OverlayWindowTransitionSuppressionEvent::Reason::shrunk, stable->second,
                                 current, areaRatio(stable->second, current), deadline});
        suppressionDeadlinesByBundleID_[bundleID] = deadline;
        lastStableLargeRectByBundleID_.erase(stable);
        return;
    }

    // A motion report needs the previous frame's rect, a held button and a change beyond
    // motionTolerance; e.g. minX going from 100 to 140 gives deltaX 40.
    if (previous && mouseButtonDown && hasMoved(*previous, current)) {
        result.motionEvents.push_back({bundleID, *previous, current, current.minX() - previous->minX(),
                                       current.minY() - previous->minY(), pointer});
    }
    // A small rect leaves the older reference in place, so later frames are still compared against
    // the window's last large size.
    if (isLargeRect(current))
        lastStableLargeRectByBundleID_[bundleID] = current;
}

void OverlayWindowTransitionTracker::updateAbsent(const QString& bundleID, const QDateTime& now, bool mouseButtonDown,
                                                  WindowTransitionUpdate& result)
{
    // The observed rect and restore state are dropped and the window is marked missing, so its
    // return goes through the restore path in updatePresent.
    lastObservedRectByBundleID_.erase(bundleID);
    restoringCandidatesByBundleID_.erase(bundleID);
    restoreAnimationDeadlinesByBundleID_.erase(bundleID);
    missingBundleIDs_.insert(bundleID);

    // An application already suppressed keeps both its deadline and its stable reference.
    if (suppressionDeadlinesByBundleID_.contains(bundleID))
        return;

    auto stable = lastStableLargeRectByBundleID_.find(bundleID);
    if (stable == lastStableLargeRectByBundleID_.end())
        return;
    // Only a large window that vanishes while a button is held starts a suppression. In every
    // other case the reference is simply forgotten.
    if (tuning_.windowsAnimate && isLargeRect(stable->second) && mouseButtonDown) {
        const QDateTime deadline = deadlineFrom(now);
        result.events.push_back({bundleID, OverlayWindowTransitionSuppressionEvent::Reason::disappeared, stable->second,
                                 std::nullopt, std::nullopt, deadline});
        suppressionDeadlinesByBundleID_[bundleID] = deadline;
    }
    lastStableLargeRectByBundleID_.erase(stable);
}

// Leaves the application in the same state as a window that vanished: once the deadline passes,
// its next appearance goes through the restore path. The event is returned to the caller, not
// added to an update.
OverlayWindowTransitionSuppressionEvent OverlayWindowTransitionTracker::suppressImmediately(const QString& bundleID,
                                                                                            const QDateTime& now)
{
    const QDateTime deadline = deadlineFrom(now);
    Rect previous = Rect::null();
    if (auto it = lastStableLargeRectByBundleID_.find(bundleID); it != lastStableLargeRectByBundleID_.end())
        previous = it->second;

    // Replaces any running deadline, so a repeated call extends the suppression to now plus the
    // duration.
    suppressionDeadlinesByBundleID_[bundleID] = deadline;
    lastStableLargeRectByBundleID_.erase(bundleID);
    lastObservedRectByBundleID_.erase(bundleID);
    restoreAnimationDeadlinesByBundleID_.erase(bundleID);
    // Marking the window missing is what forces it through the restore path when it next appears.
    missingBundleIDs_.insert(bundleID);
    restoringCandidatesByBundleID_.erase(bundleID);
    return {bundleID,     OverlayWindowTransitionSuppressionEvent::Reason::windowControlClick,
            previous,     std::nullopt,
            std::nullopt, deadline};
}

// The tuning is left as it is.
void OverlayWindowTransitionTracker::reset()
{
    lastStableLargeRectByBundleID_.clear();
    lastObservedRectByBundleID_.clear();
    suppressionDeadlinesByBundleID_.clear();
    restoreAnimationDeadlinesByBundleID_.clear();
    missingBundleIDs_.clear();
    restoringCandidatesByBundleID_.clear();
}

// A missing window does not keep the tracker unsettled, since nothing about it changes until it
// appears again.
bool OverlayWindowTransitionTracker::isSettled() const
{
    return suppressionDeadlinesByBundleID_.empty() && restoreAnimationDeadlinesByBundleID_.empty()
           && restoringCandidatesByBundleID_.empty();
}

} // namespace vesk
