// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskWindowSync.h"

#include "stage/StageVeskFrames.h"
#include "stage/StageVeskLog.h"

#include "core/TextFormat.h"

#include <set>

namespace vesk {

namespace {

// How long after the user's last drag a frame change is reported as a warning.
constexpr qint64 recentDragMilliseconds = 600;

// Only the activation sync is verbose; it logs each window operation.
bool isVerboseReason(const QString& reason)
{
    return reason == QLatin1String("activate");
}

} // namespace

StageVeskWindowSync::StageVeskWindowSync(StageVeskModel& model, const StageVeskPlacementRecords& records,
                                         AXWindowManaging& windowManager,
                                         const StageVeskVisibleWindowRectsProvider& visibleWindowRects,
                                         const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , windowManager_(windowManager)
    , visibleWindowRects_(visibleWindowRects)
    , environment_(environment)
{
}

// An inactive stage leaves the windows untouched.
void StageVeskWindowSync::syncWindows(const QString& reason)
{
    if (!model_.isActive())
        return;
    // The order is copied, and each application in it is synced in turn.
    const QStringList order = model_.state().appOrder;
    for (const QString& bundleID : order)
        syncApp(bundleID, reason, isVerboseReason(reason));
    // The hidden set is collected only for the log. It holds each open application that is parked
    // or has neither a slot nor a free position.
    std::set<QString> hidden;
    for (const auto& [bundleID, record] : model_.state().apps) {
        if (record.isOpen && (record.isParked || (!record.slot && !record.position)))
            hidden.insert(bundleID);
    }
    logStage(VeskLogLevel::debug, QStringLiteral("synced windows — reason=%1, visible=%2, hidden=%3")
                                      .arg(reason, listText(model_.state().stagedBundleIDs()), listText(hidden)));
}

void StageVeskWindowSync::syncApp(const QString& bundleID, const QString& reason, bool verbose)
{
    const StageVeskAppState* record = model_.state().app(bundleID);
    // Closed applications are skipped, and so is the window the display prewarm has away, which
    // the prewarm puts back itself.
    if (!record || !record->isOpen || bundleID == awayForPrewarm_)
        return;
    // A full-screen window is only asked to leave full screen in this pass; its frame is set by a
    // later sync.
    if (exitNativeFullScreen(bundleID))
        return;
    // The record is looked up again after the full-screen check, and the fresh pointer is used
    // from here on.
    record = model_.state().app(bundleID);
    const StageVeskScreenID screen = record->screenID.value_or(StageVeskScreenID::mainScreenID(environment_.screens));
    // An open application with no place is hidden rather than moved.
    if (!record->slot && !record->position) {
        hideWithoutPlace(bundleID, reason, verbose);
        return;
    }
    setFrame(bundleID, screen, reason, verbose);
    raiseIfActive(bundleID, screen, reason, verbose);
}

void StageVeskWindowSync::setFrame(const QString& bundleID, StageVeskScreenID screen, const QString& reason,
                                   bool verbose)
{
    // placedFrame has a value here, since syncApp calls this only for an open application with a
    // slot or a free position.
    const Rect frame = *placedFrame(bundleID);
    const std::optional<int> slot = model_.state().app(bundleID)->slot;
    // The check for a recent drag runs before the frame is applied, whatever the outcome.
    logFrameDuringRecentDrag(reason, bundleID, frame);
    const bool ok = windowManager_.setFrame(bundleID, frame);
    if (!verbose)
        return;
    const QString slotField = slot ? QStringLiteral(", slot=%1").arg(*slot) : QString();
    logStage(VeskLogLevel::debug,
             QStringLiteral("sync setFrame — reason=%1, bundleID=%2, screenID=%3%4, rect=%5, ok=%6")
                 .arg(reason, bundleID, QString::number(screen.rawValue), slotField, toString(frame), boolText(ok)));
}

// The slot takes precedence over a free position. A slot's cell comes from the screen's phase, the
// slot index and the screen's stage area.
std::optional<Rect> StageVeskWindowSync::placedFrame(const QString& bundleID) const
{
    const StageVeskState& state = model_.state();
    const StageVeskAppState* record = state.app(bundleID);
    if (!record || !record->isOpen)
        return std::nullopt;
    if (record->slot) {
        const StageVeskScreenID screen =
            record->screenID.value_or(StageVeskScreenID::mainScreenID(environment_.screens));
        return slotFrame(state.phase(screen), *record->slot,
                         StageVeskScreenID::defaultWindowFrame(environment_.screens, screen));
    }
    if (record->position)
        return record->position->rect();
    return std::nullopt;
}

void StageVeskWindowSync::hideWithoutPlace(const QString& bundleID, const QString& reason, bool verbose)
{
    // Hiding here could hide the very window that a pending placement is waiting for, so it is
    // skipped and only logged.
    if (records_.pendingStagePlacements.contains(bundleID)) {
        logStage(VeskLogLevel::debug,
                 QStringLiteral("sync hide skipped (pending stage placement) — reason=%1, bundleID=%2")
                     .arg(reason, bundleID));
        return;
    }
    const bool ok = windowManager_.hide(bundleID);
    if (verbose)
        logStage(VeskLogLevel::debug,
                 QStringLiteral("sync hide — reason=%1, bundleID=%2, ok=%3").arg(reason, bundleID, boolText(ok)));
}

// The per-screen active entry decides when the screen has one; for example, with another
// application recorded as the screen's active one, this one is not raised even if it is the global
// activeBundleID. The global value is used only when the screen has no entry.
void StageVeskWindowSync::raiseIfActive(const QString& bundleID, StageVeskScreenID screen, const QString& reason,
                                        bool verbose)
{
    const StageVeskState& state = model_.state();
    const auto screenActive = state.activeBundleIDByScreen.find(screen);
    const bool isActiveApp = screenActive != state.activeBundleIDByScreen.end() ? screenActive->second == bundleID
                                                                                : state.activeBundleID == bundleID;
    if (!isActiveApp)
        return;
    const bool ok = windowManager_.raise(bundleID);
    if (verbose)
        logStage(VeskLogLevel::debug,
                 QStringLiteral("sync raise — reason=%1, bundleID=%2, ok=%3").arg(reason, bundleID, boolText(ok)));
}

void StageVeskWindowSync::logFrameDuringRecentDrag(const QString& reason, const QString& bundleID, const Rect& rect)
{
    // Nothing is logged for activation, which is already verbose, or when no drag has been
    // recorded.
    if (isVerboseReason(reason) || !records_.lastUserDragAt)
        return;
    const qint64 sinceDrag = records_.lastUserDragAt->msecsTo(environment_.clock.now());
    // A change 400 ms after the drag is logged and one 700 ms after is not. A clock reading
    // earlier than the drag gives a negative interval, which is also logged.
    if (sinceDrag > recentDragMilliseconds)
        return;
    logStage(VeskLogLevel::warning,
             QStringLiteral("setFrame during recent drag — reason=%1, bundleID=%2, msSinceDrag=%3, rect=%4")
                 .arg(reason, bundleID, QString::number(sinceDrag), toString(rect)));
}

// Returns true whenever the window was in full screen, even if the exit request failed, so that
// the caller skips this pass.
bool StageVeskWindowSync::exitNativeFullScreen(const QString& bundleID)
{
    if (!windowManager_.isFullScreen(bundleID))
        return false;
    const bool ok = windowManager_.exitFullScreen(bundleID);
    logStage(VeskLogLevel::info,
             QStringLiteral("exiting native fullscreen — bundleID=%1, ok=%2").arg(bundleID, boolText(ok)));
    return true;
}

std::map<QString, Rect> StageVeskWindowSync::seedVisibleWindows(const QStringList& bundleIDs)
{
    // The provider is asked once, with the list turned into a set.
    const std::map<QString, Rect> rects = visibleWindowRects_({bundleIDs.begin(), bundleIDs.end()});
    QStringList entries;
    for (const QString& bundleID : bundleIDs) {
        const auto rect = rects.find(bundleID);
        if (rect == rects.end()) {
            entries << bundleID + QStringLiteral("{seeded=false}");
            continue;
        }
        const StageVeskScreenID screen = StageVeskScreenID::forRect(environment_.screens, rect->second);
        const Rect area = StageVeskScreenID::defaultWindowFrame(environment_.screens, screen);
        // The visible frame is first capped to the screen's stage area and then clamped inside it,
        // with the screen taken from where the window lies.
        const Rect seeded = clampFrameToVisible(cappedFrame(rect->second, area), area);
        model_.assignFreePosition(bundleID, seeded, screen, area, environment_.clock.now());
        entries << bundleID
                       + QStringLiteral("{seeded=true,screenID=%1,rect=%2}")
                             .arg(QString::number(screen.rawValue), toString(seeded));
    }
    logStage(VeskLogLevel::info, QStringLiteral("seeded visible windows — ") + entries.join(QStringLiteral("; ")));
    // The result is the provider's unconverted rects, not the capped and clamped frames stored in
    // the model.
    return rects;
}

} // namespace vesk
