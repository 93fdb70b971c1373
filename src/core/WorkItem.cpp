// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WorkItem.h"

namespace vesk {

WorkItem WorkItem::create()
{
    WorkItem item;
    item.state_ = std::make_shared<State>();
    return item;
}

void WorkItem::cancel()
{
    if (state_)
        state_->cancelled = true;
}

// Returns false and does nothing for a handle made by the default constructor.
bool WorkItem::cancelAndClear()
{
    if (!state_)
        return false;
    cancel();
    // Resetting drops only this handle's share of the state; a wrapper made by guard keeps its own
    // copy and still sees the cancel.
    state_.reset();
    return true;
}

bool WorkItem::isCancelled() const
{
    return state_ && state_->cancelled;
}

bool WorkItem::isPending() const
{
    return state_ && !state_->cancelled && !state_->finished;
}

std::function<void()> WorkItem::guard(std::function<void()> work) const
{
    return [state = state_, work = std::move(work)] {
        // exchange sets finished and returns its old value, so of several calls of the wrapper,
        // even on different threads, only the first runs the work.
        if (state->cancelled || state->finished.exchange(true))
            return;
        work();
    };
}

} // namespace vesk
