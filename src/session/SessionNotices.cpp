// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionNotices.h"

#include "core/Scheduler.h"

namespace vesk {

// The hooks are copied into a const member, so the handlers given at construction are the ones
// every later change calls.
SessionNotices::SessionNotices(Scheduler& scheduler, Hooks hooks) : scheduler_(scheduler), hooks_(std::move(hooks))
{
}

SessionNotices::~SessionNotices()
{
    // Both pending resets are cancelled here because their closures refer to this object's
    // notices, hooks and work items, and must not run once it is gone.
    pendingScreenshotFeedbackReset_.cancel();
    pendingSessionStatusFeedbackReset_.cancel();
}

void SessionNotices::showScreenshotFeedback(SessionScreenshotFeedback feedback)
{
    show(screenshotFeedback_, feedback, hooks_.screenshotFeedbackChanged, pendingScreenshotFeedbackReset_);
}

void SessionNotices::showSessionStatusFeedback(SessionStatusFeedback feedback)
{
    show(sessionStatusFeedback_, feedback, hooks_.sessionStatusFeedbackChanged, pendingSessionStatusFeedbackReset_);
}

void SessionNotices::clear()
{
    // Each pending reset is cancelled and emptied before its notice is set to empty. A hook fires
    // only for a notice that was still showing.
    pendingScreenshotFeedbackReset_.cancelAndClear();
    assign(screenshotFeedback_, std::optional<SessionScreenshotFeedback>(), hooks_.screenshotFeedbackChanged);
    pendingSessionStatusFeedbackReset_.cancelAndClear();
    assign(sessionStatusFeedback_, std::optional<SessionStatusFeedback>(), hooks_.sessionStatusFeedbackChanged);
}

template <typename T>
void SessionNotices::show(std::optional<T>& notice, T value, const std::function<void()>& changed,
                          WorkItem& pendingReset)
{
    // Cancelling the earlier reset keeps it from cutting the new notice short. For example, a
    // notice shown at 0 s and replaced at 1.0 s stays until 2.5 s, not 1.5 s.
    pendingReset.cancel();
    assign(notice, std::optional<T>(value), changed);
    // The closure holds references to members, so it depends on the destructor or `clear`
    // cancelling it first.
    pendingReset = scheduler_.asyncAfter(showTime, [&notice, &changed, &pendingReset] {
        assign(notice, std::optional<T>(), changed);
        pendingReset = WorkItem();
    });
}

template <typename T>
void SessionNotices::assign(std::optional<T>& notice, std::optional<T> value, const std::function<void()>& changed)
{
    // An equal value calls no hook. Showing the same notice again restarts its timer without
    // telling observers.
    if (notice == value)
        return;
    notice = std::move(value);
    changed();
}

} // namespace vesk
