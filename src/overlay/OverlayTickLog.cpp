// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayTickLog.h"

#include "core/TextFormat.h"
#include "overlay/OverlayLogText.h"
#include "overlay/OverlayWindowTransitionTracker.h"
#include "overlay/WindowClassification.h"

#include <QStringList>

namespace vesk {

namespace {

// Caps how many windows or blockers one log line lists: with eight blockers, only the first five
// in the given order appear, and nothing marks that the rest were left out.
constexpr int kMaxListedWindows = 5;

// One blocker as its bundle identifier followed by its layer, its alpha to three decimals and its
// rect.
QString blockerText(const OverlayBlockerSnapshot& blocker)
{
    return QStringLiteral("%1(layer=%2, alpha=%3, rect=%4)")
        .arg(blocker.bundleID)
        .arg(blocker.layer)
        .arg(fixedText(blocker.alpha, 3), toString(blocker.rect));
}

QString blockerArrayText(const std::vector<OverlayBlockerSnapshot>& blockers)
{
    QStringList items;
    for (const auto& blocker : blockers) {
        // The check comes before the append, so the list stops at exactly the cap and the loop
        // ends early.
        if (items.size() == kMaxListedWindows)
            break;
        items << blockerText(blocker);
    }
    return arrayText(items);
}

// The last summary equals the counts with the fully occluded set; the set is
// compared where it lies, so that an unchanged frame copies nothing.
bool isSameSummary(const std::optional<OverlayVisibilityDiagnostics>& last, const OverlayVisibilityDiagnostics& counts,
                   const std::set<QString>& fullyOccluded)
{
    // An empty last summary, as after reset or before the first frame, never matches, so the first
    // evaluation of a session always logs.
    return last && last->rawAllowedWindowCount == counts.rawAllowedWindowCount
           && last->passthroughRectCount == counts.passthroughRectCount && last->blockerCount == counts.blockerCount
           && last->ignoredBlockerCount == counts.ignoredBlockerCount
           && last->suppressedWindowCount == counts.suppressedWindowCount
           && last->fullyOccludedBundleIDs == fullyOccluded;
}

} // namespace

OverlayTickLog::OverlayTickLog(VeskLogger logger) : logger_(std::move(logger))
{
}

// Clearing both caches gives a fresh baseline: the next evaluation logs in full, and the next
// surface count is only recorded, not reported as a change.
void OverlayTickLog::reset()
{
    lastAllowedWindowCount_.reset();
    lastVisibilityDiagnostics_.reset();
}

void OverlayTickLog::logEvaluation(const WindowClassification& classification, const std::set<QString>& fullyOccluded)
{
    // The counts are filled first and the occluded set is left empty until the summary is known to
    // differ.
    OverlayVisibilityDiagnostics diagnostics;
    diagnostics.rawAllowedWindowCount = totalRectCount(classification.allowedWindowRectsByBundleID);
    diagnostics.passthroughRectCount = static_cast<int>(classification.fragments.size());
    diagnostics.blockerCount = static_cast<int>(classification.blockers.size());
    diagnostics.ignoredBlockerCount = static_cast<int>(classification.ignoredBlockers.size());
    diagnostics.suppressedWindowCount = static_cast<int>(classification.suppressedWindows.size());
    // The whole block, including the suppressed, ignored and occluded detail lines, is skipped
    // when the counts and the occluded set repeat, even if the rects themselves moved.
    if (isSameSummary(lastVisibilityDiagnostics_, diagnostics, fullyOccluded))
        return;
    // The set is copied in only here, so the stored summary holds exactly what the next frame is
    // compared against.
    diagnostics.fullyOccludedBundleIDs = fullyOccluded;
    lastVisibilityDiagnostics_ = diagnostics;

    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Overlay window evaluation — rawAllowed=%1, passthrough=%2, blockers=%3, "
                               "ignoredBlockers=%4, suppressed=%5, fullyOccluded=%6")
                    .arg(diagnostics.rawAllowedWindowCount)
                    .arg(diagnostics.passthroughRectCount)
                    .arg(diagnostics.blockerCount)
                    .arg(diagnostics.ignoredBlockerCount)
                    .arg(diagnostics.suppressedWindowCount)
                    .arg(sortedArrayText(fullyOccluded)));

    if (!classification.suppressedWindows.empty()) {
        QStringList windows;
        for (const auto& window : classification.suppressedWindows) {
            // Suppressed windows are cut at the same cap as blockers.
            if (windows.size() == kMaxListedWindows)
                break;
            windows << QStringLiteral("%1(reason=%2, alpha=%3, rect=%4)")
                           .arg(window.bundleID, OverlaySuppressedWindowSnapshot::toRaw(window.reason),
                                fixedText(window.alpha, 3), toString(window.rect));
        }
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Suppressed unstable passthrough windows — windows=") + arrayText(windows));
    }
    if (!classification.ignoredBlockers.empty()) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Ignored non-visual full-screen overlay blockers — blockers=")
                                             + blockerArrayText(classification.ignoredBlockers));
    }
    // Unlike the other lines of this method, occlusion is logged as a warning, and it lists the
    // classification's blockers.
    if (!fullyOccluded.empty()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Allowed windows fully occluded — bundleIDs=%1, blockers=%2")
                        .arg(sortedArrayText(fullyOccluded), blockerArrayText(classification.blockers)));
    }
}

void OverlayTickLog::logTransitions(const WindowTransitionUpdate& update, double suppressionDuration)
{
    // Each event gets its own line, all with the same duration taken from the caller.
    for (const auto& event : update.events) {
        const QString duration = doubleText(suppressionDuration);
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Window transition suppression started — bundleID=%1, reason=%2, previousRect=%3, "
                                   "currentRect=%4, areaRatio=%5, duration=%6s")
                        .arg(event.bundleID, OverlayWindowTransitionSuppressionEvent::toRaw(event.reason),
                             toString(event.previousRect),
                             event.currentRect ? toString(*event.currentRect) : QStringLiteral("none"),
                             event.areaRatio ? fixedText(*event.areaRatio, 3) : QStringLiteral("none"), duration));
    }
    // Ended suppressions and motions are logged on every call, with no comparison against the
    // frame before.
    for (const QString& bundleID : update.endedBundleIDs)
        logger_.log(VeskLogLevel::debug, QStringLiteral("Window transition suppression ended — bundleID=") + bundleID);
    for (const auto& motion : update.motionEvents) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Fresh moved rect accepted — bundleID=%1, previousRect=%2, currentRect=%3, "
                                   "deltaX=%4, deltaY=%5")
                        .arg(motion.bundleID, toString(motion.previousRect), toString(motion.currentRect),
                             fixedText(motion.deltaX, 1), fixedText(motion.deltaY, 1)));
    }
}

void OverlayTickLog::logVisibleSurfaceCount(int count)
{
    // The first count after a reset is only recorded: counts 2, 2, 0 log a single line, "2 → 0".
    if (lastAllowedWindowCount_ && *lastAllowedWindowCount_ != count) {
        logger_.log(
            VeskLogLevel::debug,
            QStringLiteral("Allowed visual surface count changed: %1 → %2").arg(*lastAllowedWindowCount_).arg(count));
    }
    // Stored on every call, so each change is reported once against the count just before it.
    lastAllowedWindowCount_ = count;
}

} // namespace vesk
