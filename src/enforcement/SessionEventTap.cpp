// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SessionEventTap.h"

#include <utility>

namespace vesk {

std::unique_ptr<SessionEventTap> SessionEventTap::install(platform::EventTapping& eventTaps, std::uint64_t eventMask,
                                                          platform::EventTapCallback callback)
{
    // Creates the tap first and wraps it only when an id comes back, so every SessionEventTap
    // holds an id that was created and switched on.
    const auto id = eventTaps.createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                        platform::TapOptions::defaultFilter, eventMask, std::move(callback));
    if (!id)
        return nullptr;
    eventTaps.enableTap(*id, true);
    return std::unique_ptr<SessionEventTap>(new SessionEventTap(eventTaps, *id));
}

SessionEventTap::SessionEventTap(platform::EventTapping& eventTaps, platform::EventTapID id)
    : eventTaps_(eventTaps)
    , id_(id)
{
}

SessionEventTap::~SessionEventTap()
{
    // Switches the tap off before invalidating it, in that order, each time the object goes away.
    eventTaps_.enableTap(id_, false);
    eventTaps_.invalidateTap(id_);
}

bool SessionEventTap::isEnabled() const
{
    return eventTaps_.isTapEnabled(id_);
}

bool SessionEventTap::enable()
{
    // Returns the state read back after the request, so if the system keeps the tap off, the
    // answer is false.
    eventTaps_.enableTap(id_, true);
    return isEnabled();
}

void SessionEventTap::swallowAlways(platform::SwallowRule keyDowns)
{
    eventTaps_.setAlwaysSwallowed(id_, std::move(keyDowns));
}

bool SessionEventTap::isDisabledNotice(int type)
{
    // True for the timeout notice and the user-input notice only; every other event type gives
    // false.
    return type == platform::EventType::tapDisabledByTimeout || type == platform::EventType::tapDisabledByUserInput;
}

} // namespace vesk
