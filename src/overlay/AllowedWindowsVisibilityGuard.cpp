// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/AllowedWindowsVisibilityGuard.h"

#include <cmath>

namespace vesk {

AllowedWindowsVisibilityGuard::AllowedWindowsVisibilityGuard(double gracePeriodSeconds)
    : gracePeriod_(gracePeriodSeconds)
{
}

std::optional<AllowedWindowsVisibilityGuard::Action> AllowedWindowsVisibilityGuard::update(int allowedWindowCount,
                                                                                           const QDateTime& now)
{
    using StateKind = State::Kind;
    using ActionKind = Action::Kind;

    // A negative count leaves the state unchanged and reports nothing.
    if (allowedWindowCount < 0)
        return std::nullopt;

    if (allowedWindowCount > 0) {
        // Any visible window returns the state to visible. Only an interrupted grace period is
        // reported, so recovering after fail-open, or staying visible, returns nothing.
        const bool wasMissing = state_.kind == StateKind::missing;
        state_ = State{};
        if (wasMissing)
            return Action{ActionKind::cancelledGracePeriod, {}};
        return std::nullopt;
    }

    switch (state_.kind) {
    case StateKind::visible: {
        // With the default 1.5 s grace period, a first empty update at t sets the deadline to
        // t+1500 ms.
        const QDateTime deadline = now.addMSecs(std::llround(gracePeriod_ * 1000));
        state_ = State{StateKind::missing, deadline};
        return Action{ActionKind::startedGracePeriod, deadline};
    }
    case StateKind::missing:
        // The check is inclusive: an update exactly at the deadline triggers fail-open, which is
        // reported once. Later empty updates return nothing until a window appears or reset is
        // called.
        if (now >= state_.graceDeadline) {
            state_ = State{StateKind::failOpenTriggered, {}};
            return Action{ActionKind::triggerFailOpen, {}};
        }
        return std::nullopt;
    case StateKind::failOpenTriggered:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vesk
