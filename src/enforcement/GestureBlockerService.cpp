// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/GestureBlockerService.h"

#include "core/TextFormat.h"
#include "enforcement/InputMonitoringProbe.h"
#include "platform/EventTapping.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

namespace vesk {

namespace {

// The phases that end a Dock swipe's stream of events.
bool endsSwipeStream(std::int64_t phase)
{
    // Only these two phase values end the stream; any other phase keeps the swipe flag set.
    return phase == 4 || phase == 8;
}

QString optionalNumber(std::optional<int> value)
{
    // Used for log lines, where an absent value prints as nil.
    return value ? QString::number(*value) : QStringLiteral("nil");
}

} // namespace

GestureBlockerService::GestureBlockerService(Scheduler& scheduler, platform::EventTapping& eventTaps,
                                             const platform::PermissionsProviding& permissions,
                                             const platform::Workspace& workspace, QString veskBundleID)
    : scheduler_(scheduler)
    , eventTaps_(eventTaps)
    , permissions_(permissions)
    , workspace_(workspace)
    , veskBundleID_(std::move(veskBundleID))
{
}

// The tap's callback captures this, so deactivate runs here to drop the tap before the members are
// destroyed.
GestureBlockerService::~GestureBlockerService()
{
    deactivate();
}

// Sets one bit per type. 29 and 30 are in both sets, so the second loop sets bits that are already
// set.
std::uint64_t GestureBlockerService::eventMask()
{
    std::uint64_t mask = platform::eventMaskBit(GestureBlockPolicy::systemDefinedEventType);
    for (int type : GestureBlockPolicy::gestureEventTypes())
        mask |= platform::eventMaskBit(type);
    for (int type : GestureBlockPolicy::dockSwipeEventTypes())
        mask |= platform::eventMaskBit(type);
    return mask;
}

void GestureBlockerService::activate(const std::set<QString>& allowedBundleIDs)
{
    // A second activate keeps the first allowlist and tap, so the caller has to deactivate first.
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("activate called while already active"));
        return;
    }
    // The allowlist and flag are set before the permission check. A refused permission therefore
    // still leaves isActive() true, but with no tap and no health check, so nothing is installed
    // until deactivate and a fresh activate.
    allowedBundleIDs_ = allowedBundleIDs;
    isActive_ = true;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Activating gesture blocker (trackpad gesture suppression) — %1 apps allowed")
                    .arg(allowedBundleIDs.size()));
    if (!isInputMonitoringAvailable(permissions_, eventTaps_)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "Input Monitoring permission not granted — gesture blocker NOT installed (fail-open)"));
        return;
    }
    // The health check starts even when the install failed, so a later tick tries again.
    installEventTap();
    healthCheck_.start();
}

void GestureBlockerService::updateAllowlist(const std::set<QString>& allowedBundleIDs)
{
    // decide() reads the set on every event, so the change applies from the next event. While
    // inactive, the next activate or deactivate replaces it.
    allowedBundleIDs_ = allowedBundleIDs;
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Gesture blocker allowlist updated — %1 apps allowed").arg(allowedBundleIDs.size()));
}

void GestureBlockerService::deactivate()
{
    // The timer stops first, so no later tick finds the tap missing and installs it again.
    healthCheck_.stop();
    removeEventTap();
    isActive_ = false;
    allowedBundleIDs_.clear();
    // Clearing the flag stops a stream that was cut off by deactivation from blocking swipe-type
    // events after the next activate.
    isDockSwipeActive_ = false;
    logger_.log(VeskLogLevel::info, QStringLiteral("Gesture blocker deactivated"));
}

std::optional<platform::InputEvent> GestureBlockerService::handleTapEvent(int type, const platform::InputEvent& event)
{
    // The system's disable notice is handed back unchanged after asking for re-enable. Events go
    // through until the tap runs again; the health timer is the fallback if enable fails.
    if (SessionEventTap::isDisabledNotice(type)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "Gesture blocker tap disabled by system — re-enabling (fail-open until re-enabled)"));
        if (eventTap_)
            eventTap_->enable();
        return event;
    }
    // A block decision answers with no event; a pass returns the event as it came.
    if (decide(event) == GestureBlockPolicy::Action::block)
        return std::nullopt;
    return event;
}

GestureBlockPolicy::Action GestureBlockerService::decide(const platform::InputEvent& event)
{
    // An inactive service lets every event through.
    if (!isActive_)
        return GestureBlockPolicy::Action::pass;
    std::optional<int> hidType;
    // The HID type is read only for the two swipe event types. For every other type it stays
    // empty, so the first policy test cannot match.
    if (GestureBlockPolicy::dockSwipeEventTypes().count(event.type))
        hidType = int(event.integerField(platform::EventField::gestureHIDType));
    // The flag is sampled before the update and ORed in below, so the event whose phase ends the
    // stream is still judged with the swipe active.
    const bool swipeWasActive = isDockSwipeActive_;
    if (hidType == GestureBlockPolicy::dockSwipeHIDType) {
        const std::int64_t phase = event.integerField(platform::EventField::gesturePhase);
        // Example: a swipe event with phase 1 sets the flag, and one with phase 4 or 8 clears it.
        // Swipe-type events whose HID type is not 23 leave the flag as it is.
        isDockSwipeActive_ = !endsSwipeStream(phase);
        logger_.log(VeskLogLevel::info, QStringLiteral("Blocked Space-switch DockSwipe — phase=%1, streamEnded=%2")
                                            .arg(phase)
                                            .arg(boolText(endsSwipeStream(phase))));
    }
    // The frontmost application is looked up for each event, so switching applications changes the
    // decision at once.
    const auto frontmost = workspace_.frontmostApplication();
    const std::optional<QString> focused = frontmost ? frontmost->bundleIdentifier() : std::nullopt;
    const bool allowedFocused = isAllowedFocused(focused);
    const auto action = GestureBlockPolicy::shouldBlock(event.type, hidType, event.subtype, allowedFocused,
                                                        swipeWasActive || isDockSwipeActive_);
    // The logged dockSwipeActive is the updated flag, not the OR passed to the policy.
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Gesture event rawType=%1, hidType=%2, subtype=%3, focused=%4, allowedFocused=%5, "
                               "dockSwipeActive=%6, action=%7")
                    .arg(QString::number(event.type), optionalNumber(hidType), optionalNumber(event.subtype),
                         focused.value_or(QStringLiteral("nil")), boolText(allowedFocused),
                         boolText(isDockSwipeActive_), toRaw(action)));
    return action;
}

bool GestureBlockerService::isAllowedFocused(const std::optional<QString>& frontmostBundleID) const
{
    // Vesk itself never counts as allowed, even when its identifier is in the list. A frontmost
    // application with no identifier, or no frontmost application at all, is not allowed either.
    return frontmostBundleID && *frontmostBundleID != veskBundleID_ && allowedBundleIDs_.count(*frontmostBundleID);
}

void GestureBlockerService::installEventTap()
{
    // The callback captures this; removeEventTap and the destructor drop the tap, which owns it.
    eventTap_ = SessionEventTap::install(eventTaps_, eventMask(), [this](int type, const platform::InputEvent& event) {
        return handleTapEvent(type, event);
    });
    // A failed install leaves eventTap_ null, and the next health tick treats that as a reason to
    // install again.
    if (!eventTap_) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to create gesture blocker CGEventTap — fail-open"));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Gesture blocker CGEventTap installed"));
}

void GestureBlockerService::removeEventTap()
{
    if (!eventTap_)
        return;
    // Dropping the owning pointer is the removal step here.
    eventTap_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Gesture blocker CGEventTap removed"));
}

void GestureBlockerService::healthCheckTick()
{
    // The tick escalates in three steps: install if the tap is missing, re-enable if it is
    // disabled, and re-install only when re-enabling reports failure.
    if (!eventTap_) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Gesture blocker health: tap is nil — attempting re-install"));
        installEventTap();
        return;
    }
    if (eventTap_->isEnabled())
        return;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Gesture blocker health: tap disabled — re-enabling"));
    if (eventTap_->enable())
        return;
    logger_.log(VeskLogLevel::error, QStringLiteral("Gesture blocker health: re-enable failed — re-installing"));
    // The old tap is removed first. Otherwise the assignment in installEventTap would create the
    // new tap while the old one still exists.
    removeEventTap();
    installEventTap();
}

} // namespace vesk
