// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11EventTaps.h"

#include <QGuiApplication>

#include <utility>

namespace vesk::platform {

// pointer_ is built before keyTap_, so its modifier lambda checks keyTap_ and falls back to the PC
// default modifiers until the key tap exists.
X11EventTaps::X11EventTaps(X11Connection& connection, std::function<const X11RootMapping&()> rootMapping)
    : pointer_(
        connection, rootMapping, [this] { return keyTap_ ? keyTap_->modifiers() : X11Modifiers::pcDefault(); }, chain_)
    , gestures_(
          connection, X11GestureTap::serverVersion(connection),
          [this](const InputEvent& event) { return chain_.pass(event).event; },
          [rootMapping](QPointF rootPoint) {
              // A 1×1 rectangle at the root point goes through the rect mapping, and its top-left
              // becomes the logical point.
              return rootMapping().topLeftFromRoot(QRect(rootPoint.toPoint(), QSize(1, 1))).topLeft();
          })
    , keyTap_(std::make_unique<X11KeyTap>(connection, chain_, [] { return QGuiApplication::focusWindow() != nullptr; }))
    , watchdog_(connection)
{
}

X11EventTaps::~X11EventTaps()
{
    // The parts let go of what they hold while the chain is still there.
    keyTap_.reset();
    // A mask of 0 asks for nothing, so each part releases its grabs while chain_ still exists.
    gestures_.grabFor(0);
    pointer_.grabFor(0);
}

std::uint64_t X11EventTaps::tappableKinds()
{
    // This is the union of what the three parts can take. createTap refuses any mask with a bit
    // outside it.
    return X11PointerTap::kinds | X11GestureTap::acceptedMask() | X11KeyTap::kinds;
}

std::optional<EventTapID> X11EventTaps::createTap(TapLocation location, TapPlacement placement, TapOptions options,
                                                  std::uint64_t eventMask, EventTapCallback callback)
{
    // An empty mask is refused as well. A mask with even one bit outside tappableKinds() fails the
    // second test.
    if (eventMask == 0 || (eventMask & ~tappableKinds()) != 0) {
        tapRefusalLog_.log(logger_, VeskLogLevel::warning,
                           QStringLiteral("Event taps for these events are not available on X11 — tap refused, input "
                                          "passes (event mask 0x%1)")
                               .arg(eventMask, 0, 16));
        // The chain never sees the tap, so no grab changes and input keeps flowing.
        return std::nullopt;
    }
    const EventTapID tap = chain_.addTap(location, placement, options, eventMask, std::move(callback));
    // Every method that changes the chain ends here, so the grabs follow the chain's new asks.
    takeWhatTheChainAsksFor();
    return tap;
}

void X11EventTaps::enableTap(EventTapID tap, bool enable)
{
    chain_.enableTap(tap, enable);
    takeWhatTheChainAsksFor();
}

bool X11EventTaps::isTapEnabled(EventTapID tap) const
{
    // keyTap_ is held by pointer, which lets this const query retry the refused grabs before the
    // chain answers.
    keyTap_->retryRefusedGrabs();
    return chain_.isTapEnabled(tap);
}

void X11EventTaps::invalidateTap(EventTapID tap)
{
    chain_.removeTap(tap);
    takeWhatTheChainAsksFor();
}

bool X11EventTaps::isTapValid(EventTapID tap) const
{
    return chain_.hasTap(tap);
}

void X11EventTaps::setAlwaysSwallowed(EventTapID tap, SwallowRule keyDowns)
{
    chain_.setAlwaysSwallowed(tap, std::move(keyDowns));
    takeWhatTheChainAsksFor();
}

EventMonitorID X11EventTaps::addLocalMonitor(std::uint64_t eventMask, LocalEventMonitor handler)
{
    const EventMonitorID monitor = chain_.addLocalMonitor(eventMask, std::move(handler));
    takeWhatTheChainAsksFor();
    return monitor;
}

EventMonitorID X11EventTaps::addGlobalMonitor(std::uint64_t eventMask, GlobalEventMonitor handler)
{
    const EventMonitorID monitor = chain_.addGlobalMonitor(eventMask, std::move(handler));
    takeWhatTheChainAsksFor();
    return monitor;
}

void X11EventTaps::removeMonitor(EventMonitorID monitor)
{
    chain_.removeMonitor(monitor);
    takeWhatTheChainAsksFor();
}

// Each part takes from the X server what the chain's taps and monitors now ask for.
void X11EventTaps::takeWhatTheChainAsksFor()
{
    // Pointer grabs follow every enabled type. Gesture grabs follow only the swallowing types,
    // because X cannot hand a grabbed gesture on.
    pointer_.grabFor(chain_.enabledMask());
    gestures_.grabFor(chain_.swallowingMask());
    keyTap_->takeWhatTheChainAsksFor();
    // The watchdog watches only while the chain has some enabled type.
    watchdog_.setWatching(chain_.enabledMask() != 0);
}

} // namespace vesk::platform
