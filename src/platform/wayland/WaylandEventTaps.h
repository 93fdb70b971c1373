// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/EventTapChain.h"
#include "platform/EventTapping.h"

#include <QObject>
#include <QPointF>

#include <cstdint>

namespace vesk::platform {

class WaylandScreenProvider;

// Event taps and monitors on a Wayland compositor (sway, KWin, GNOME Shell), where no
// client sees another client's input: the compositor hands a click to the
// surface under it by the surfaces' input regions, keys to the focused one.
// - Mouse-downs: a click outside the overlay's holes lands on the black
//   (`LayerShellOverlay::clickSwallowed`, or as the compositor's own helper
//   reports it: `hearSwallowedClick`) and passes the chain's taps as a
//   mouse-down at its point in the top-left system; the compositor has
//   delivered it already, so a tap's answer changes nothing: it was
//   swallowed before any tap heard it. A click inside a hole goes straight
//   to the window there, and no tap hears it; a click on Vesk's own windows
//   is theirs. No modifier flags: the keyboard is not the overlay's.
// - Keys: the compositor's own shortcuts are blocked by the compositor
//   itself and the emergency hotkey is its binding (CompositorWindows): a
//   key tap hears that hotkey only (`hearEmergencyHotkey`), as the chord's
//   key-down, and a monitor is installed and hears nothing (said once).
// - A tap for anything else (gestures, the wheel) installs and hears none of
//   it (said once): the compositor keeps that input and it passes
//   (fail-open), while the tap's service finds its tap in place rather than
//   asking for it again at every health check. A tap for no events is refused.
// Main thread only.
class WaylandEventTaps final : public QObject, public EventTapping {
    Q_OBJECT
public:
    static constexpr std::uint64_t mouseDownKinds = eventMaskBit(EventType::leftMouseDown)
                                                    | eventMaskBit(EventType::rightMouseDown)
                                                    | eventMaskBit(EventType::otherMouseDown);
    static constexpr std::uint64_t keyKinds =
        eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) | eventMaskBit(EventType::flagsChanged);

    // The displays place the compositor's points in the top-left system.
    explicit WaylandEventTaps(const WaylandScreenProvider& screens);

    // A click the black swallowed at the compositor's global point (`button`
    // a Linux input code) passes the taps.
    void hearSwallowedClick(QPointF compositorPoint, quint32 button);
    // The compositor heard the emergency hotkey: its key-down passes the taps.
    void hearEmergencyHotkey();

    std::optional<EventTapID> createTap(TapLocation location, TapPlacement placement, TapOptions options,
                                        std::uint64_t eventMask, EventTapCallback callback) override;
    void enableTap(EventTapID tap, bool enable) override;
    bool isTapEnabled(EventTapID tap) const override;
    void invalidateTap(EventTapID tap) override;
    bool isTapValid(EventTapID tap) const override;
    EventMonitorID addLocalMonitor(std::uint64_t eventMask, LocalEventMonitor handler) override;
    EventMonitorID addGlobalMonitor(std::uint64_t eventMask, GlobalEventMonitor handler) override;
    void removeMonitor(EventMonitorID monitor) override;

    // A press of that button (a Linux input code) at a top-left point, as the taps see it.
    static InputEvent mouseDown(QPointF topLeftPoint, quint32 button);

private:
    void sayKeysAreUnseen();
    void sayOtherKindsAreUnheard(std::uint64_t eventMask);
    void sayMonitorsHearNothing();

    const WaylandScreenProvider& screens_;
    EventTapChain chain_;
    VeskLogOnce refusalLog_;
    VeskLogOnce unheardKindsLog_;
    VeskLogOnce unseenKeysLog_;
    VeskLogOnce unseenMonitorsLog_;
    VeskLogger logger_{QStringLiteral("WaylandEventTaps")};
};

} // namespace vesk::platform
