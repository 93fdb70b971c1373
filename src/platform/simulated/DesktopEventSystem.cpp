// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopEventSystem.h"

#include "platform/DefaultsCommand.h"
#include "platform/DefaultsDomains.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QLoggingCategory>

#include <algorithm>

// Simulates the system's input pipeline for the desktop: an EventTapChain holds the taps and
// monitors, and post() runs each event through them. post first records the mouse position and
// buttons. deliver then passes the event through the taps, picks a target application and window,
// and runs either Vesk's local monitors or other applications' global monitors. It then applies
// the system's own reactions (raising clicked windows, switching Spaces, counting shortcuts and
// Dock swipes) and keeps a bounded record. Pointer events finally go to the title-bar handler.
// click and keyPress post down/up pairs and report the outcome of the down event.
Q_LOGGING_CATEGORY(lcEvents, "vesk.platform.events")

namespace vesk::platform {

namespace {

bool isMouseDown(int type)
{
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
}

bool isMouseUp(int type)
{
    return type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;
}

bool isPointerEvent(int type)
{
    return isMouseDown(type) || isMouseUp(type) || type == EventType::mouseMoved || type == EventType::leftMouseDragged
           || type == EventType::rightMouseDragged || type == EventType::otherMouseDragged
           || type == EventType::scrollWheel;
}

bool isKeyEvent(int type)
{
    return type == EventType::keyDown || type == EventType::keyUp || type == EventType::flagsChanged;
}

int buttonOf(const InputEvent& event)
{
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
        return 0;
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return 1;
    default:
        // Other buttons use the event's button number, raised to at least 2, so a zero number
        // counts as button 2.
        return int(std::max<std::int64_t>(2, event.integerField(EventField::mouseEventButtonNumber)));
    }
}

// Shortcut matching compares only these four bits, so other flag bits do not block a shortcut.
constexpr std::uint64_t kModifierMask = EventFlag::command | EventFlag::option | EventFlag::control | EventFlag::shift;

// How many delivered events the record keeps at least.
constexpr std::size_t kDeliveredRecordLimit = 4096;

} // namespace

DesktopEventSystem::DesktopEventSystem(SimulatedDesktop& desktop) : desktop_(desktop), titleBar_(desktop)
{
}

std::optional<EventTapID> DesktopEventSystem::createTap(TapLocation location, TapPlacement placement,
                                                        TapOptions options, std::uint64_t eventMask,
                                                        EventTapCallback callback)
{
    if (refusesTaps_ || !desktop_.hasInputMonitoringGrant() || !callback || desktop_.isOwnProcessCrashed())
        return std::nullopt;
    return chain_.addTap(location, placement, options, eventMask, std::move(callback));
}

void DesktopEventSystem::enableTap(EventTapID tap, bool enable)
{
    // While refusesEnabling_ is set, enabling is dropped silently but disabling still works.
    if (enable && refusesEnabling_)
        return;
    chain_.enableTap(tap, enable);
}

bool DesktopEventSystem::isTapEnabled(EventTapID tap) const
{
    return chain_.isTapEnabled(tap);
}

void DesktopEventSystem::invalidateTap(EventTapID tap)
{
    chain_.removeTap(tap);
}

bool DesktopEventSystem::isTapValid(EventTapID tap) const
{
    return chain_.hasTap(tap);
}

void DesktopEventSystem::removeAllTapsAndMonitors()
{
    chain_.clear();
}

void DesktopEventSystem::disableTapByTimeout(EventTapID tap)
{
    notifyDisabled(tap, EventType::tapDisabledByTimeout);
}

void DesktopEventSystem::disableTapByUserInput(EventTapID tap)
{
    notifyDisabled(tap, EventType::tapDisabledByUserInput);
}

void DesktopEventSystem::notifyDisabled(EventTapID tap, int notice)
{
    // Unknown tap IDs neither log nor notify.
    if (!chain_.hasTap(tap))
        return;
    qCInfo(lcEvents) << "Event tap disabled by the system — tap=" << tap << ", notice=" << notice;
    chain_.notifyDisabled(tap, notice);
}

EventMonitorID DesktopEventSystem::addLocalMonitor(std::uint64_t eventMask, LocalEventMonitor handler)
{
    return chain_.addLocalMonitor(eventMask, std::move(handler));
}

EventMonitorID DesktopEventSystem::addGlobalMonitor(std::uint64_t eventMask, GlobalEventMonitor handler)
{
    return chain_.addGlobalMonitor(eventMask, std::move(handler));
}

void DesktopEventSystem::removeMonitor(EventMonitorID monitor)
{
    chain_.removeMonitor(monitor);
}

void DesktopEventSystem::trackHardwareState(const InputEvent& event)
{
    // The mouse location is stored in Cocoa coordinates, while event locations are Quartz.
    if (isPointerEvent(event.type))
        desktop_.setMouseLocation(desktop_.cocoaPoint(event.location));
    if (isMouseDown(event.type))
        desktop_.setMouseButtonDown(buttonOf(event), true);
    else if (isMouseUp(event.type))
        desktop_.setMouseButtonDown(buttonOf(event), false);
}

EventOutcome DesktopEventSystem::target(const InputEvent& event) const
{
    EventOutcome outcome;
    if (isKeyEvent(event.type)) {
        // A key panel of ours takes the keyboard while Vesk stays in the background.
        if (const auto keyPanel = desktop_.keyOwnWindow()) {
            outcome.targetPID = desktop_.ownPID();
            outcome.targetWindow = *keyPanel;
            return outcome;
        }
        outcome.targetPID = desktop_.frontmostPID();
        // With no frontmost application the outcome names no target.
        if (outcome.targetPID)
            outcome.targetWindow = desktop_.mainWindow(*outcome.targetPID);
        return outcome;
    }
    // Events without a location of their own, such as gestures, aim at the window under the
    // current mouse position, converted back to Quartz like event locations.
    const QPointF location =
        isPointerEvent(event.type) ? event.location : desktop_.quartzPoint(desktop_.mouseLocation());
    if (const DesktopWindow* window = desktop_.windowAt(location)) {
        outcome.targetPID = window->ownerPID;
        outcome.targetWindow = window->number;
    }
    return outcome;
}

EventOutcome DesktopEventSystem::post(const InputEvent& original)
{
    // Hardware state is updated before the taps run, so even a swallowed event moves the mouse and
    // changes the buttons.
    trackHardwareState(original);
    const EventOutcome outcome = deliver(original);
    // The title-bar handler sees pointer events even when a tap or monitor swallowed them.
    if (isPointerEvent(original.type))
        titleBar_.handle(original, outcome);
    return outcome;
}

EventOutcome DesktopEventSystem::deliver(const InputEvent& original)
{
    const EventTapChain::Passage passage = chain_.pass(original);
    // An event a tap swallowed gets no target, reaches no monitor, has no system effect and is not
    // recorded.
    if (!passage.event) {
        EventOutcome swallowed;
        swallowed.swallowedByTap = passage.swallowedBy;
        return swallowed;
    }
    InputEvent event = *passage.event;

    EventOutcome outcome = target(event);
    const bool toVesk = outcome.targetPID && *outcome.targetPID == desktop_.ownPID();
    if (toVesk) {
        const auto monitored = chain_.passLocalMonitors(event);
        // An event a local monitor swallows still reports its target but is neither applied nor
        // recorded.
        if (!monitored) {
            outcome.swallowedByMonitor = true;
            return outcome;
        }
        event = *monitored;
    } else if (!isKeyEvent(event.type) || desktop_.isAccessibilityTrusted()) {
        // Key events of other applications reach global monitors only for trusted processes.
        chain_.passGlobalMonitors(event);
    }

    // From here on the event is the version the taps and local monitors left, so the system reacts
    // to their changes.
    outcome.delivered = true;
    applyToSystem(event, outcome);
    record(event, outcome);
    return outcome;
}

void DesktopEventSystem::record(const InputEvent& event, const EventOutcome& outcome)
{
    // Once 8192 events are held, the oldest 4096 are dropped in one erase, so the record holds
    // between 4097 and 8192 after the first trim.
    if (delivered_.size() >= 2 * kDeliveredRecordLimit)
        delivered_.erase(delivered_.begin(), delivered_.begin() + kDeliveredRecordLimit);
    delivered_.emplace_back(event, outcome);
}

void DesktopEventSystem::applyToSystem(const InputEvent& event, const EventOutcome& outcome)
{
    // The pointer's display is found with a 1x1 rect at the Cocoa mouse location, falling back to
    // display 0.
    const int pointerDisplay =
        desktop_.displayIndexForCocoaRect(QRectF(desktop_.mouseLocation(), QSizeF(1, 1))).value_or(0);

    // Left and right presses raise the clicked window; other-button presses reach no branch below
    // and change nothing.
    if (isMouseDown(event.type) && event.type != EventType::otherMouseDown) {
        bringClickedWindowForward(outcome);
        return;
    }

    if (event.type == EventType::keyDown) {
        applyKeyToSystem(event, pointerDisplay);
        return;
    }

    const bool dockSwipe = (event.type == EventType::gesture || event.type == EventType::magnify)
                           && event.integerField(EventField::gestureHIDType) == kDockSwipeHIDType;
    if (dockSwipe) {
        const auto phase = event.integerField(EventField::gesturePhase);
        // Only phases 4 and 8 act; other phases of the swipe leave the system unchanged.
        if (phase == 4 || phase == 8)
            applyDockSwipeEnd(event.integerField(EventField::swipeDirection), pointerDisplay);
    }
}

// A Dock setting the running Dock read as off when it last started.
bool DesktopEventSystem::dockSettingIsOff(const QString& key) const
{
    const QVariant value = desktop_.appliedDockPreferences().value(key);
    // A missing key counts as on; only a stored false value counts as off.
    return value.isValid() && !value.toBool();
}

void DesktopEventSystem::applyKeyToSystem(const InputEvent& event, int pointerDisplay)
{
    const std::uint64_t modifiers = event.flags & kModifierMask;
    const auto keyCode = event.keyCode();
    const bool exposeDisabled = desktop_.appliedDockPreferences().value(QStringLiteral("mcx-expose-disabled")).toBool();
    // The modifiers must equal control alone, so Control-Shift-arrow does nothing.
    if (modifiers == EventFlag::control && (keyCode == KeyCode::leftArrow || keyCode == KeyCode::rightArrow)) {
        desktop_.switchToAdjacentSpace(pointerDisplay, keyCode == KeyCode::rightArrow ? 1 : -1);
    } else if ((modifiers == EventFlag::control && keyCode == KeyCode::upArrow)
               || (modifiers == 0 && keyCode == KeyCode::f3)) {
        // Only a counter changes; no window or Space moves.
        if (!exposeDisabled)
            ++missionControlInvocations_;
    } else if (modifiers == EventFlag::command && keyCode == KeyCode::space) {
        ++spotlightInvocations_;
    } else if (modifiers == (EventFlag::command | EventFlag::shift)
               && (keyCode == KeyCode::digit3 || keyCode == KeyCode::digit4 || keyCode == KeyCode::digit5)) {
        ++screenshotsTaken_;
        const auto thumbnail =
            desktop_.defaults().value(DefaultsCommand::screencaptureDomain, QStringLiteral("show-thumbnail"));
        // A missing show-thumbnail value counts as shown.
        if (!thumbnail || thumbnail->toBool())
            ++screenshotThumbnailsShown_;
    } else if (modifiers == EventFlag::command && keyCode == KeyCode::tab) {
        const bool vesk = desktop_.frontmostPID() == desktop_.ownPID();
        // Command-Tab does nothing while Vesk is frontmost with process switching disabled.
        if (!(vesk && (desktop_.presentationOptions() & PresentationDisableProcessSwitching))) {
            // Picks the first running regular application in applications() order that is not
            // frontmost.
            for (const DesktopApplication& app : desktop_.applications()) {
                if (!app.terminated && app.activationPolicy == ActivationPolicy::regular
                    && app.pid != desktop_.frontmostPID()) {
                    desktop_.activate(app.pid, ActivateAllWindows);
                    break;
                }
            }
        }
    }
}

// Sideways the Dock switches the Space; up it opens Mission Control, down App
// Exposé, unless its settings switched them off.
void DesktopEventSystem::applyDockSwipeEnd(std::int64_t direction, int pointerDisplay)
{
    const bool exposeDisabled = desktop_.appliedDockPreferences().value(QStringLiteral("mcx-expose-disabled")).toBool();
    // A direction of 2 counts Mission Control and -2 App Exposé; any other value, 0 included,
    // switches Space, backward for negatives.
    if (direction == 2) {
        if (!exposeDisabled && !dockSettingIsOff(QStringLiteral("showMissionControlGestureEnabled")))
            ++missionControlInvocations_;
    } else if (direction == -2) {
        if (!exposeDisabled && !dockSettingIsOff(QStringLiteral("showAppExposeGestureEnabled")))
            ++appExposeInvocations_;
    } else {
        desktop_.switchToAdjacentSpace(pointerDisplay, direction < 0 ? -1 : 1);
    }
}

void DesktopEventSystem::bringClickedWindowForward(const EventOutcome& outcome)
{
    if (!outcome.targetPID || !outcome.targetWindow)
        return;
    // A click brings its window's application forward; Vesk's panels that
    // never become key leave the frontmost application alone.
    if (*outcome.targetPID == desktop_.ownPID()) {
        const DesktopWindow* window = desktop_.window(*outcome.targetWindow);
        // An unknown window, or one of Vesk's panels that cannot become key, leaves activation and
        // stacking unchanged.
        if (!window || !window->canBecomeKey)
            return;
    }
    // The application is activated first, then the window is raised.
    desktop_.activate(*outcome.targetPID, 0);
    desktop_.raiseWindow(*outcome.targetWindow);
}

EventOutcome DesktopEventSystem::click(const QPointF& quartzPoint, int button)
{
    // Any button number other than 0 and 1 maps to the other-button events.
    const int down = button == 0   ? EventType::leftMouseDown
                     : button == 1 ? EventType::rightMouseDown
                                   : EventType::otherMouseDown;
    const int up = button == 0   ? EventType::leftMouseUp
                   : button == 1 ? EventType::rightMouseUp
                                 : EventType::otherMouseUp;
    // The up event is posted whatever the press did; the press's outcome is returned because it
    // carries the target and any raise.
    const EventOutcome outcome = post(InputEvent::mouse(down, quartzPoint, button));
    post(InputEvent::mouse(up, quartzPoint, button));
    return outcome;
}

EventOutcome DesktopEventSystem::keyPress(std::int64_t keyCode, std::uint64_t flags)
{
    const EventOutcome outcome = post(InputEvent::key(EventType::keyDown, keyCode, flags));
    // The key-up carries the same flags as the key-down.
    post(InputEvent::key(EventType::keyUp, keyCode, flags));
    return outcome;
}

} // namespace vesk::platform
