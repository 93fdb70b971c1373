// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandEventTaps.h"

#include "platform/VirtualKeyCodes.h"
#include "platform/wayland/WaylandScreenProvider.h"

#include <linux/input-event-codes.h>

#include <utility>

namespace vesk::platform {

WaylandEventTaps::WaylandEventTaps(const WaylandScreenProvider& screens) : screens_(screens)
{
}

// The chord is handed to the taps as a single key-down of Escape with command and shift, the way
// the compositor reports it; no key-up follows, and what the taps answer is not used here.
void WaylandEventTaps::hearEmergencyHotkey()
{
    chain_.pass(InputEvent::key(EventType::keyDown, KeyCode::escape, EventFlag::command | EventFlag::shift));
}

std::optional<EventTapID> WaylandEventTaps::createTap(TapLocation location, TapPlacement placement, TapOptions options,
                                                      std::uint64_t eventMask, EventTapCallback callback)
{
    // A zero mask would install a tap that can never fire, so it is refused and the caller gets no
    // ID; the warning goes through `refusalLog_` like the other notices here.
    if (eventMask == 0) {
        refusalLog_.log(logger_, VeskLogLevel::warning,
                        QStringLiteral("An event tap for no events was asked for on Wayland — tap refused"));
        return std::nullopt;
    }
    // Any key, key-up or modifier bit triggers the notice, but the tap is still installed: it will
    // only ever hear the emergency hotkey.
    if (eventMask & keyKinds)
        sayKeysAreUnseen();
    // Only bits outside the three mouse-down kinds and the key kinds trigger this warning. For
    // example, a mask of left-mouse-down plus the wheel logs it, and the tap is installed anyway,
    // so its service finds it in place later.
    if (eventMask & ~(mouseDownKinds | keyKinds))
        sayOtherKindsAreUnheard(eventMask);
    // Every non-empty mask reaches this line, whatever the notices above said.
    return chain_.addTap(location, placement, options, eventMask, std::move(callback));
}

void WaylandEventTaps::enableTap(EventTapID tap, bool enable)
{
    chain_.enableTap(tap, enable);
}

bool WaylandEventTaps::isTapEnabled(EventTapID tap) const
{
    return chain_.isTapEnabled(tap);
}

void WaylandEventTaps::invalidateTap(EventTapID tap)
{
    chain_.removeTap(tap);
}

bool WaylandEventTaps::isTapValid(EventTapID tap) const
{
    return chain_.hasTap(tap);
}

EventMonitorID WaylandEventTaps::addLocalMonitor(std::uint64_t eventMask, LocalEventMonitor handler)
{
    // The notice is issued before the monitor is added, whatever the mask; the monitor is still
    // registered so it can be removed by its ID later.
    sayMonitorsHearNothing();
    return chain_.addLocalMonitor(eventMask, std::move(handler));
}

EventMonitorID WaylandEventTaps::addGlobalMonitor(std::uint64_t eventMask, GlobalEventMonitor handler)
{
    sayMonitorsHearNothing();
    return chain_.addGlobalMonitor(eventMask, std::move(handler));
}

void WaylandEventTaps::removeMonitor(EventMonitorID monitor)
{
    chain_.removeMonitor(monitor);
}

void WaylandEventTaps::sayMonitorsHearNothing()
{
    unseenMonitorsLog_.log(logger_, VeskLogLevel::info,
                           QStringLiteral("Event monitors hear nothing on Wayland: the compositor tells no client "
                                          "of the input another one gets, and Vesk's own windows take their input "
                                          "as widgets do"));
}

void WaylandEventTaps::sayKeysAreUnseen()
{
    unseenKeysLog_.log(logger_, VeskLogLevel::info,
                       QStringLiteral("Key taps hear only the emergency hotkey on Wayland: keys go to the focused "
                                      "window only; the compositor blocks its own shortcuts and hears the "
                                      "emergency hotkey for Vesk"));
}

void WaylandEventTaps::sayOtherKindsAreUnheard(std::uint64_t eventMask)
{
    unheardKindsLog_.log(logger_, VeskLogLevel::warning,
                         QStringLiteral("Event taps hear no gestures, wheel or other input on Wayland: the compositor "
                                        "keeps it and it passes (event mask 0x%1)")
                             .arg(eventMask, 0, 16));
}

// The compositor delivered the click to the black already: whatever the taps
// answer, it reached no window.
void WaylandEventTaps::hearSwallowedClick(QPointF compositorPoint, quint32 button)
{
    // The layout converts rectangles, so the point is wrapped in a zero-size rectangle, and the
    // converted rectangle's top-left is the point in the top-left system.
    const QPointF topLeft = screens_.layout().topLeftFromGlobal(QRectF(compositorPoint, QSizeF(0, 0))).topLeft();
    // The compositor has already delivered the click to the black, so the chain's answer cannot
    // stop or change it.
    chain_.pass(mouseDown(topLeft, button));
}

InputEvent WaylandEventTaps::mouseDown(QPointF topLeftPoint, quint32 button)
{
    // The button numbers follow the taps' convention: 0 left, 1 right, 2 middle.
    switch (button) {
    case BTN_LEFT:
        return InputEvent::mouse(EventType::leftMouseDown, topLeftPoint, 0);
    case BTN_RIGHT:
        return InputEvent::mouse(EventType::rightMouseDown, topLeftPoint, 1);
    case BTN_MIDDLE:
        return InputEvent::mouse(EventType::otherMouseDown, topLeftPoint, 2);
    default:
        // The side buttons (BTN_SIDE, BTN_EXTRA...) are the fourth and further.
        return InputEvent::mouse(EventType::otherMouseDown, topLeftPoint, int(button) - BTN_LEFT);
    }
}

} // namespace vesk::platform
