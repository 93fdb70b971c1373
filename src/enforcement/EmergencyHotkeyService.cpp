// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/EmergencyHotkeyService.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/TextFormat.h"
#include "enforcement/InputMonitoringProbe.h"
#include "platform/EventTapping.h"
#include "platform/VirtualKeyCodes.h"

namespace vesk {

namespace {

// Only key-down events reach any of the three listeners.
constexpr std::uint64_t keyDownMask = platform::eventMaskBit(platform::EventType::keyDown);

// Only the Command and Shift bits are tested, so Cmd+Shift+Option+Escape also matches.
bool isHotkeyEvent(const platform::InputEvent& event)
{
    return event.type == platform::EventType::keyDown && EmergencyHotkeyService::isHotkey(event.keyCode(), event.flags);
}

} // namespace

EmergencyHotkeyService::EmergencyHotkeyService(Scheduler& scheduler, const Clock& clock,
                                               platform::EventTapping& eventTaps,
                                               const platform::PermissionsProviding& permissions)
    : scheduler_(scheduler)
    , clock_(clock)
    , eventTaps_(eventTaps)
    , permissions_(permissions)
{
}

// Removes the tap and monitors, whose callbacks capture this, before the members go.
EmergencyHotkeyService::~EmergencyHotkeyService()
{
    deactivate();
}

bool EmergencyHotkeyService::isHotkey(std::int64_t keyCode, std::uint64_t flags)
{
    return keyCode == platform::KeyCode::escape && (flags & platform::EventFlag::command)
           && (flags & platform::EventFlag::shift);
}

// Each install step skips what already exists, so a repeated call replaces the handler without
// doubling the listeners. The tap is only installed with Input Monitoring; the two monitors are
// installed regardless.
void EmergencyHotkeyService::activate(std::function<void()> onTrigger)
{
    onTrigger_ = std::move(onTrigger);
    installEventTap();
    installLocalMonitor();
    installGlobalMonitor();
    healthCheck_.start();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("EmergencyHotkeyService activated (Cmd+Shift+Escape) — 3 fallback levels"));
}

// The health check stops first so it cannot reinstall the tap after removal. Resetting the last
// trigger time keeps the next activation's first press from being debounced. A call already queued
// finds no handler and does nothing.
void EmergencyHotkeyService::deactivate()
{
    healthCheck_.stop();
    removeEventTap();
    removeLocalMonitor();
    removeGlobalMonitor();
    onTrigger_ = nullptr;
    lastTriggerTime_.reset();
    logger_.log(VeskLogLevel::info, QStringLiteral("EmergencyHotkeyService deactivated"));
}

// A disabled-tap notice re-enables the tap and passes through. A hotkey press is consumed, so the
// frontmost application does not receive it.
std::optional<platform::InputEvent> EmergencyHotkeyService::handleTapEvent(int type, const platform::InputEvent& event)
{
    if (SessionEventTap::isDisabledNotice(type)) {
        if (eventTap_)
            eventTap_->enable();
        return event;
    }
    if (!isHotkeyEvent(event))
        return event;
    logger_.log(VeskLogLevel::info, QStringLiteral("Emergency hotkey triggered via CGEventTap (Cmd+Shift+Escape)"));
    handleTrigger();
    return std::nullopt;
}

// One press can be reported by more than one listener, and only the first report within
// debounceInterval seconds (converted to whole milliseconds) goes through. If the clock moves
// backwards, msecsTo is negative and the press is dropped.
void EmergencyHotkeyService::handleTrigger()
{
    const QDateTime now = clock_.now();
    if (lastTriggerTime_ && lastTriggerTime_->msecsTo(now) < qint64(debounceInterval * 1000)) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Emergency trigger debounced — too soon after last trigger"));
        return;
    }
    lastTriggerTime_ = now;
    // The handler runs later, outside the event callback. The weak pointer expires when the
    // service is destroyed, so a queued call never touches a freed service.
    scheduler_.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.expired())
            return;
        // Copied: the session's handler stops the session, which deactivates this service.
        if (const std::function<void()> onTrigger = onTrigger_)
            onTrigger();
    });
}

// Returns quietly when the tap exists. Without permission, or when creation fails, the tap stays
// absent and the health check tries again.
void EmergencyHotkeyService::installEventTap()
{
    if (eventTap_)
        return;
    if (!isInputMonitoringAvailable(permissions_, eventTaps_)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Input Monitoring permission not granted — CGEventTap not installed"));
        return;
    }
    eventTap_ = SessionEventTap::install(eventTaps_, keyDownMask, [this](int type, const platform::InputEvent& event) {
        return handleTapEvent(type, event);
    });
    if (!eventTap_) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to create CGEventTap — is Input Monitoring granted?"));
        return;
    }
    eventTap_->swallowAlways(isHotkeyEvent);
    logger_.log(VeskLogLevel::info, QStringLiteral("CGEventTap installed successfully"));
}

// Sees keys sent to this application. Returning nullopt consumes the hotkey, and other keys pass
// unchanged.
void EmergencyHotkeyService::installLocalMonitor()
{
    if (localMonitor_)
        return;
    localMonitor_ = eventTaps_.addLocalMonitor(
        keyDownMask, [this](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
            if (!isHotkeyEvent(event))
                return event;
            logger_.log(VeskLogLevel::info,
                        QStringLiteral("Emergency hotkey triggered via local monitor (Cmd+Shift+Escape)"));
            handleTrigger();
            return std::nullopt;
        });
    logger_.log(VeskLogLevel::debug, QStringLiteral("Local monitor installed"));
}

// Observes only and cannot consume events; it still reports presses when the tap is absent.
void EmergencyHotkeyService::installGlobalMonitor()
{
    if (globalMonitor_)
        return;
    globalMonitor_ = eventTaps_.addGlobalMonitor(keyDownMask, [this](const platform::InputEvent& event) {
        if (!isHotkeyEvent(event))
            return;
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Emergency hotkey triggered via global monitor (Cmd+Shift+Escape)"));
        handleTrigger();
    });
    logger_.log(VeskLogLevel::debug, QStringLiteral("Global monitor installed (observe-only fallback)"));
}

// Escalates one step per tick. An absent tap is installed; a disabled one is re-enabled; if
// re-enabling fails, the tap is torn down and rebuilt.
void EmergencyHotkeyService::healthCheckTick()
{
    if (!eventTap_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("EventTap health check: tap is nil — attempting re-install"));
        installEventTap();
        return;
    }
    if (eventTap_->isEnabled())
        return;
    logger_.log(VeskLogLevel::warning, QStringLiteral("EventTap health check: tap is disabled — re-enabling"));
    if (eventTap_->enable())
        return;
    logger_.log(VeskLogLevel::error, QStringLiteral("EventTap health check: re-enable failed — re-installing"));
    removeEventTap();
    installEventTap();
}

// Safe to call when nothing is installed; removal and the log happen only once.
void EmergencyHotkeyService::removeEventTap()
{
    if (!eventTap_)
        return;
    eventTap_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("CGEventTap removed"));
}

// The monitor is removed from the event source before the handle is dropped.
void EmergencyHotkeyService::removeLocalMonitor()
{
    if (!localMonitor_)
        return;
    eventTaps_.removeMonitor(*localMonitor_);
    localMonitor_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Local monitor removed"));
}

// Same order as for the local monitor: unregister first, then forget the handle.
void EmergencyHotkeyService::removeGlobalMonitor()
{
    if (!globalMonitor_)
        return;
    eventTaps_.removeMonitor(*globalMonitor_);
    globalMonitor_.reset();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Global monitor removed"));
}

} // namespace vesk
