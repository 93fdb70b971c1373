// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceBlockerService.h"

#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/GestureBlockerService.h"
#include "enforcement/InputMonitoringProbe.h"
#include "enforcement/SpaceBlockerPolicy.h"
#include "platform/EventTapping.h"
#include "platform/VirtualKeyCodes.h"

namespace vesk {

namespace {

// The tap is created for key-down events only, so key-up and modifier-change events never reach
// handleTapEvent and blocking is decided on the press alone.
constexpr std::uint64_t keyDownMask = platform::eventMaskBit(platform::EventType::keyDown);

} // namespace

// Only references are stored here; no tap, Dock change or gesture blocking exists until activate()
// runs.
SpaceBlockerService::SpaceBlockerService(Scheduler& scheduler, platform::EventTapping& eventTaps,
                                         const platform::PermissionsProviding& permissions,
                                         DockMissionControlFallbackService& dockFallbackService,
                                         GestureBlockerService& gestureBlockerService)
    : scheduler_(scheduler)
    , eventTaps_(eventTaps)
    , permissions_(permissions)
    , dockFallbackService_(dockFallbackService)
    , gestureBlockerService_(gestureBlockerService)
{
}

SpaceBlockerService::~SpaceBlockerService()
{
    // deactivate() returns at once when inactive, so destroying a service that was never activated
    // leaves the Dock fallback and gesture blocker untouched.
    deactivate();
}

std::optional<platform::EventTapID> SpaceBlockerService::keyboardTapID() const
{
    // Empty before activate(), after deactivate(), and while Input Monitoring is missing or tap
    // creation failed.
    return eventTap_ ? std::optional(eventTap_->id()) : std::nullopt;
}

void SpaceBlockerService::activate(const std::set<QString>& allowedBundleIDs, bool hardcore)
{
    // A repeated activate() is ignored as a whole, so a different hardcore flag or allowlist
    // passed here has no effect until deactivate() and a fresh activate().
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("activate called while already active"));
        return;
    }
    isActive_ = true;
    // This must be set before installKeyboardTap(), which copies the flag into the tap's swallow
    // rule.
    isHardcoreEnabled_ = hardcore;
    logger_.log(VeskLogLevel::info, QStringLiteral("Activating space blocker — hardcore=") + boolText(hardcore));
    dockFallbackService_.activate();
    gestureBlockerService_.activate(allowedBundleIDs);
    // The service counts as active even when no tap could be installed; the health check started
    // next keeps trying.
    installKeyboardTap();
    healthCheck_.start();
}

void SpaceBlockerService::deactivate()
{
    if (!isActive_)
        return;
    // The health check is stopped first so that no tick reinstalls the tap while it is being torn
    // down.
    healthCheck_.stop();
    removeKeyboardTap();
    gestureBlockerService_.deactivate();
    dockFallbackService_.deactivate();
    isActive_ = false;
    isHardcoreEnabled_ = false;
    logger_.log(VeskLogLevel::info, QStringLiteral("Space blocker deactivated"));
}

void SpaceBlockerService::updateAllowlist(const std::set<QString>& allowedBundleIDs)
{
    // Forwarded whether or not the service is active; the keyboard policy itself never looks at
    // bundle IDs.
    gestureBlockerService_.updateAllowlist(allowedBundleIDs);
}

std::optional<platform::InputEvent> SpaceBlockerService::handleTapEvent(int type, const platform::InputEvent& event)
{
    // A disabled notice is not a real key event: it is passed on unchanged, and shortcuts pass
    // until the tap runs again.
    if (SessionEventTap::isDisabledNotice(type)) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Space blocker tap disabled by system — attempting recovery "
                                                          "(fail-open until restored)"));
        recoverDisabledTap();
        return event;
    }
    // Returning nullopt drops the event; returning the event hands it on unchanged. Events of any
    // other type always pass.
    if (type == platform::EventType::keyDown && shouldBlockKeyEvent(event))
        return std::nullopt;
    return event;
}

// Switching the tap on again is safe here; replacing it is not, since this
// runs inside the tap's own callback: that waits for the main queue.
void SpaceBlockerService::recoverDisabledTap()
{
    // A tap that can be switched on again ends recovery here; only a missing tap or one that
    // refuses to enable is replaced.
    if (eventTap_ && eventTap_->enable())
        return;
    // Several disabled notices can arrive before the main queue runs; the flag keeps a single
    // replacement queued.
    if (tapReplacementQueued_)
        return;
    tapReplacementQueued_ = true;
    // The weak pointer expires with lifetime_ when the service is destroyed, so queued work that
    // runs later does nothing instead of touching a dead object.
    scheduler_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired())
            return;
        tapReplacementQueued_ = false;
        replaceTapIfStillDisabled();
    });
}

void SpaceBlockerService::replaceTapIfStillDisabled()
{
    // By the time this runs the session may have ended or the health check may have re-enabled the
    // tap; in either case nothing is replaced.
    if (!isActive_ || (eventTap_ && eventTap_->isEnabled()))
        return;
    removeKeyboardTap();
    installKeyboardTap();
}

bool SpaceBlockerService::shouldBlockKeyEvent(const platform::InputEvent& event)
{
    if (!isActive_)
        return false;
    const std::int64_t keyCode = event.keyCode();
    const std::uint64_t flags = event.flags;
    // Command+Shift+Escape is handled ahead of the policy only with exactly those two modifiers;
    // with Option held as well it falls through to SpaceBlockerPolicy::shouldBlock.
    if (keyCode == platform::KeyCode::escape
        && SpaceBlockerPolicy::hasExactly(flags, platform::EventFlag::command | platform::EventFlag::shift)) {
        if (!isHardcoreEnabled_) {
            logger_.log(VeskLogLevel::debug, QStringLiteral("Emergency exit shortcut detected — passing through"));
            return false;
        }
        logger_.log(VeskLogLevel::warning, QStringLiteral("Emergency exit shortcut BLOCKED — hardcore session "
                                                          "(only timer/restart end the session)"));
        return true;
    }
    // Every other key goes to the policy with the current hardcore flag; Action::pass keeps the
    // event.
    if (SpaceBlockerPolicy::shouldBlock(keyCode, flags, isHardcoreEnabled_) == SpaceBlockerPolicy::Action::pass)
        return false;
    logger_.log(VeskLogLevel::info, QStringLiteral("Blocked session shortcut — keyCode=%1, flags=%2, hardcore=%3")
                                        .arg(keyCode)
                                        .arg(flags)
                                        .arg(boolText(isHardcoreEnabled_)));
    return true;
}

bool SpaceBlockerService::hasInputMonitoring() const
{
    return vesk::isInputMonitoringAvailable(permissions_, eventTaps_);
}

void SpaceBlockerService::installKeyboardTap()
{
    // Installing is a no-op while a tap exists, which is why each reinstall path calls
    // removeKeyboardTap() first.
    if (eventTap_)
        return;
    // Without permission no tap is created and every shortcut passes; healthCheckTick retries once
    // the permission appears.
    if (!hasInputMonitoring()) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Input Monitoring permission not granted — keyboard shortcut "
                                                          "blocking unavailable (fail-open)"));
        return;
    }
    // The callback captures this; the tap is owned by eventTap_, so it is destroyed no later than
    // the service.
    eventTap_ = SessionEventTap::install(eventTaps_, keyDownMask, [this](int type, const platform::InputEvent& event) {
        return handleTapEvent(type, event);
    });
    if (!eventTap_) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to create keyboard shortcut CGEventTap — shortcuts will "
                                   "pass through (fail-open)"));
        return;
    }
    // The predicate keeps a copy of the hardcore flag as it is now; it follows the member only
    // when the tap is installed again.
    eventTap_->swallowAlways([hardcore = isHardcoreEnabled_](const platform::InputEvent& event) {
        return SpaceBlockerPolicy::shouldBlock(event.keyCode(), event.flags, hardcore)
               == SpaceBlockerPolicy::Action::block;
    });
    logger_.log(VeskLogLevel::info, QStringLiteral("Space blocker keyboard CGEventTap installed"));
}

void SpaceBlockerService::removeKeyboardTap()
{
    if (!eventTap_)
        return;
    // Destroying the SessionEventTap is the whole removal; nothing else is undone here.
    eventTap_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Space blocker keyboard CGEventTap removed"));
}

void SpaceBlockerService::healthCheckTick()
{
    // Ticks that arrive after deactivation are ignored.
    if (!isActive_)
        return;
    // Three cases: an enabled tap needs nothing; a disabled tap is re-enabled or, failing that,
    // replaced; a missing tap is installed once permission exists.
    if (eventTap_) {
        if (eventTap_->isEnabled())
            return;
        logger_.log(VeskLogLevel::warning, QStringLiteral("Space blocker health: tap disabled — re-enabling"));
        if (eventTap_->enable())
            return;
        logger_.log(VeskLogLevel::error, QStringLiteral("Space blocker health: re-enable failed — re-installing"));
        removeKeyboardTap();
        installKeyboardTap();
        return;
    }
    // A missing permission is not logged here, so each 2.0 s tick retries quietly.
    if (!hasInputMonitoring())
        return;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Space blocker health: tap is nil — attempting re-install"));
    installKeyboardTap();
}

} // namespace vesk
