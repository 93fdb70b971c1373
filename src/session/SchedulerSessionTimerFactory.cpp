// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SchedulerSessionTimerFactory.h"

#include "core/Scheduler.h"
#include "core/WorkItem.h"
#include "session/SessionTimerControlling.h"

namespace vesk {

namespace {

// A repeating timer built on one-shot scheduler work items.
class SchedulerSessionTimer final : public SessionTimerControlling {
public:
    SchedulerSessionTimer(Scheduler& scheduler, double interval, std::function<void()> handler)
        : state_(std::make_shared<State>(State{scheduler, interval, std::move(handler), {}, false}))
    {
        scheduleNext(state_);
    }

    ~SchedulerSessionTimer() override { cancel(); }

    void cancel() override
    {
        // The flag also stops a tick whose work item was already dispatched when cancel ran.
        state_->cancelled = true;
        state_->pending.cancel();
    }

private:
    struct State {
        Scheduler& scheduler;
        double interval;
        std::function<void()> handler;
        WorkItem pending;
        bool cancelled;
    };

    // Static, taking the state rather than this, so closures never refer to the timer object
    // itself.
    static void scheduleNext(const std::shared_ptr<State>& state)
    {
        std::weak_ptr<State> weak = state;
        state->pending = state->scheduler.asyncAfter(state->interval, [weak] {
            // The lock fails once the timer and its state are gone.
            const auto ticking = weak.lock();
            if (!ticking || ticking->cancelled)
                return;
            // The next tick is due one interval after this one, whatever the handler does.
            scheduleNext(ticking);
            // The handler runs after the next tick is scheduled, so a handler that calls cancel
            // still cancels that new tick.
            ticking->handler();
        });
    }

    std::shared_ptr<State> state_;
};

} // namespace

std::unique_ptr<SessionTimerControlling> SchedulerSessionTimerFactory::makeTimer(double intervalSeconds,
                                                                                 std::function<void()> handler)
{
    // The first tick comes one interval after creation; the handler is not called at once.
    return std::make_unique<SchedulerSessionTimer>(scheduler_, intervalSeconds, std::move(handler));
}

} // namespace vesk
