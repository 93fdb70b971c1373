// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11TakeBackLimit.h"

namespace vesk::platform {

X11TakeBackLimit::Answer X11TakeBackLimit::ask(double now)
{
    if (stopped_)
        return Answer::stopped;
    // Times at or before now - period drop out: asked at 5.0, a take-back at 4.0 no longer counts.
    while (!recent_.empty() && recent_.front() <= now - period)
        recent_.pop_front();
    // The fifth ask within one period is refused and stops all later asks until resume.
    if (int(recent_.size()) < maximumTakeBacks) {
        recent_.push_back(now);
        return Answer::takeBack;
    }
    stopped_ = true;
    return Answer::stop;
}

void X11TakeBackLimit::resume()
{
    stopped_ = false;
    recent_.clear();
}

} // namespace vesk::platform
