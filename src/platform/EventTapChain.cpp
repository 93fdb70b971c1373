// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EventTapChain.h"

#include <algorithm>

namespace vesk::platform {

// Taps and monitors draw IDs from the same counter, so no tap ever shares an ID with a monitor.
EventTapID EventTapChain::addTap(TapLocation location, TapPlacement placement, TapOptions options,
                                 std::uint64_t eventMask, EventTapCallback callback)
{
    Tap tap{nextID_++, location, options, eventMask, std::move(callback), true, {}};
    // Taps are kept in the order events pass them.
    const auto position = std::find_if(taps_.begin(), taps_.end(), [&](const Tap& other) {
        // Example: with taps at locations [1, 2, 2, 3], a new tap at 2 lands at index 1 with
        // headInsert (before both 2s) and at index 3 otherwise (after them).
        return placement == TapPlacement::headInsert ? other.location >= location : other.location > location;
    });
    const EventTapID id = tap.id;
    taps_.insert(position, std::move(tap));
    return id;
}

EventTapChain::Tap* EventTapChain::findTap(EventTapID id)
{
    const auto it = std::find_if(taps_.begin(), taps_.end(), [id](const Tap& tap) { return tap.id == id; });
    return it == taps_.end() ? nullptr : &*it;
}

const EventTapChain::Tap* EventTapChain::findTap(EventTapID id) const
{
    // The non-const lookup only reads, so the const overload can reuse it.
    return const_cast<EventTapChain*>(this)->findTap(id);
}

void EventTapChain::enableTap(EventTapID tap, bool enable)
{
    if (Tap* found = findTap(tap))
        found->enabled = enable;
}

bool EventTapChain::isTapEnabled(EventTapID tap) const
{
    const Tap* found = findTap(tap);
    return found && found->enabled;
}

void EventTapChain::removeTap(EventTapID tap)
{
    // Removing an unknown ID does nothing.
    std::erase_if(taps_, [tap](const Tap& t) { return t.id == tap; });
}

bool EventTapChain::hasTap(EventTapID tap) const
{
    return findTap(tap) != nullptr;
}

void EventTapChain::setAlwaysSwallowed(EventTapID tap, SwallowRule keyDowns)
{
    if (Tap* found = findTap(tap))
        found->alwaysSwallowed = std::move(keyDowns);
}

// True when any enabled, non-listen-only tap whose mask covers the event's type has a rule that
// accepts it. An empty rule counts as no rule, and the order of the taps does not matter.
bool EventTapChain::isAlwaysSwallowed(const InputEvent& event) const
{
    return std::any_of(taps_.begin(), taps_.end(), [&event](const Tap& tap) {
        return tap.enabled && tap.options != TapOptions::listenOnly && matches(tap.mask, event.type)
               && tap.alwaysSwallowed && tap.alwaysSwallowed(event);
    });
}

std::vector<EventTapID> EventTapChain::tapsInOrder() const
{
    std::vector<EventTapID> ids;
    for (const Tap& tap : taps_)
        ids.push_back(tap.id);
    return ids;
}

// These are the event types some tap can change or drop. Listen-only taps are left out here but
// counted in enabledMask.
std::uint64_t EventTapChain::swallowingMask() const
{
    std::uint64_t mask = 0;
    for (const Tap& tap : taps_) {
        if (tap.enabled && tap.options != TapOptions::listenOnly)
            mask |= tap.mask;
    }
    return mask;
}

std::uint64_t EventTapChain::enabledMask() const
{
    std::uint64_t mask = 0;
    for (const Tap& tap : taps_) {
        if (tap.enabled)
            mask |= tap.mask;
    }
    return mask;
}

// Answered in the order events pass the taps.
std::vector<EventTapID> EventTapChain::swallowingTaps(int type) const
{
    std::vector<EventTapID> ids;
    for (const Tap& tap : taps_) {
        if (tap.enabled && tap.options != TapOptions::listenOnly && matches(tap.mask, type))
            ids.push_back(tap.id);
    }
    return ids;
}

EventTapChain::Passage EventTapChain::pass(const InputEvent& original) const
{
    InputEvent event = original;
    // A callback may add or remove taps: walk a copy of the order and look each up again.
    for (EventTapID id : tapsInOrder()) {
        const Tap* tap = findTap(id);
        // Disabled taps and taps whose mask misses the current type are skipped.
        if (!tap || !tap->enabled || !matches(tap->mask, event.type))
            continue;
        // Read before the call, because the callback may remove its own tap and leave `tap`
        // dangling.
        const bool listenOnly = tap->options == TapOptions::listenOnly;
        // Copied for the same reason: erasing the tap destroys its std::function while it runs.
        const EventTapCallback callback = tap->callback;
        const auto result = callback(event.type, event);
        // A listen-only tap's result is ignored, so it can neither change nor drop the event.
        if (listenOnly)
            continue;
        // None from a swallowing tap drops the event, later taps never see it, and the answer
        // names the dropping tap.
        if (!result)
            return Passage{std::nullopt, id};
        // Each later tap sees the event as changed by the taps before it.
        event = *result;
    }
    return Passage{event, 0};
}

void EventTapChain::notifyDisabled(EventTapID tap, int notice)
{
    Tap* found = findTap(tap);
    if (!found)
        return;
    // The tap is disabled before its callback hears the notice, so the callback sees itself
    // already disabled.
    found->enabled = false;
    InputEvent event;
    // The event carries nothing but the notice as its type.
    event.type = notice;
    const EventTapCallback callback = found->callback;
    callback(notice, event);
}

EventMonitorID EventTapChain::addLocalMonitor(std::uint64_t eventMask, LocalEventMonitor handler)
{
    // The monitor takes the current ID, and the counter then moves on.
    localMonitors_.push_back(LocalMonitor{nextID_, eventMask, std::move(handler)});
    return nextID_++;
}

EventMonitorID EventTapChain::addGlobalMonitor(std::uint64_t eventMask, GlobalEventMonitor handler)
{
    globalMonitors_.push_back(GlobalMonitor{nextID_, eventMask, std::move(handler)});
    return nextID_++;
}

void EventTapChain::removeMonitor(EventMonitorID monitor)
{
    std::erase_if(localMonitors_, [monitor](const LocalMonitor& m) { return m.id == monitor; });
    std::erase_if(globalMonitors_, [monitor](const GlobalMonitor& m) { return m.id == monitor; });
}

std::uint64_t EventTapChain::localMonitorMask() const
{
    std::uint64_t mask = 0;
    for (const LocalMonitor& monitor : localMonitors_)
        mask |= monitor.mask;
    return mask;
}

std::uint64_t EventTapChain::globalMonitorMask() const
{
    std::uint64_t mask = 0;
    for (const GlobalMonitor& monitor : globalMonitors_)
        mask |= monitor.mask;
    return mask;
}

std::optional<InputEvent> EventTapChain::passLocalMonitors(const InputEvent& original) const
{
    InputEvent event = original;
    // Walks a copy, so a handler can add or remove monitors; such changes apply from the next
    // event.
    const auto monitors = localMonitors_;
    for (const LocalMonitor& monitor : monitors) {
        if (!matches(monitor.mask, event.type))
            continue;
        const auto result = monitor.handler(event);
        // None drops the event, and later monitors never see it.
        if (!result)
            return std::nullopt;
        event = *result;
    }
    return event;
}

void EventTapChain::passGlobalMonitors(const InputEvent& event) const
{
    // Global monitors only observe: their handlers' results are not used, and they cannot drop the
    // event.
    const auto monitors = globalMonitors_;
    for (const GlobalMonitor& monitor : monitors) {
        if (matches(monitor.mask, event.type))
            monitor.handler(event);
    }
}

void EventTapChain::clear()
{
    // The ID counter is not reset, so IDs handed out later never repeat ones from before the
    // clear.
    taps_.clear();
    localMonitors_.clear();
    globalMonitors_.clear();
}

} // namespace vesk::platform
