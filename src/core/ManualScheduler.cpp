// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ManualScheduler.h"

#include <algorithm>

namespace vesk {

ManualScheduler::ManualScheduler(QDateTime start) : start_(std::move(start))
{
}

double ManualScheduler::uptime() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

QDateTime ManualScheduler::now() const
{
    std::lock_guard lock(mutex_);
    // Virtual seconds become whole milliseconds past the start date: now_ = 2.5 gives start_ plus
    // 2500 ms.
    return start_.addMSecs(static_cast<qint64>(now_ * 1000.0));
}

void ManualScheduler::setDate(const QDateTime& date)
{
    std::lock_guard lock(mutex_);
    // Keeps uptime as it is and moves the start back so that now() reads `date` at once.
    start_ = date.addMSecs(-static_cast<qint64>(now_ * 1000.0));
}

void ManualScheduler::async(std::function<void()> work)
{
    asyncAfter(0, std::move(work));
}

WorkItem ManualScheduler::asyncAfter(double seconds, std::function<void()> work)
{
    WorkItem item = WorkItem::create();
    std::function<void()> guarded = item.guard(std::move(work));
    std::lock_guard lock(mutex_);
    // A negative delay is clamped to zero, and the sequence number breaks ties between equal due
    // times.
    entries_.push_back({now_ + std::max(0.0, seconds), nextSequence_++, item, std::move(guarded)});
    return item;
}

bool ManualScheduler::takeNextDue(double target, Entry& entry)
{
    std::lock_guard lock(mutex_);
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // A linear scan: the smallest due time within the target wins, and on a tie the lower
        // sequence.
        if (it->due > target)
            continue;
        if (next == entries_.end() || it->due < next->due || (it->due == next->due && it->sequence < next->sequence))
            next = it;
    }
    if (next == entries_.end())
        return false;
    entry = std::move(*next);
    entries_.erase(next);
    // The clock steps to each entry's due time before its work runs, so that work sees its own
    // time as now.
    now_ = std::max(now_, entry.due);
    return true;
}

void ManualScheduler::advance(double seconds)
{
    double target = 0;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(0.0, seconds);
    }
    // The work runs outside the lock: it may schedule more, from here or from
    // another thread.
    Entry entry;
    // The target is fixed before the loop, so work booked during it still runs here if due by
    // then: advance(1) runs an item at 0.5 that books asyncAfter(0.3), and then that one at 0.8.
    while (takeNextDue(target, entry))
        entry.work();
    std::lock_guard lock(mutex_);
    now_ = target;
}

int ManualScheduler::pendingCount() const
{
    std::lock_guard lock(mutex_);
    // Entries whose item no longer reports pending stay in the list but are not counted.
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.item.isPending(); }));
}

} // namespace vesk
