// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>

namespace vesk::platform {

// How often the workspace answers the desktop being taken from it. A window
// manager or pager that answers each take-back with a switch of its own would
// ping-pong with it without end: past `maximumTakeBacks` within any `period`
// the take-backs stop, until `resume`. Times are seconds on a monotonic clock.
class X11TakeBackLimit {
public:
    static constexpr int maximumTakeBacks = 4;
    static constexpr double period = 1.0;

    enum class Answer {
        takeBack,
        // The first one refused: the take-backs stop here.
        stop,
        // Refused while stopped.
        stopped,
    };

    Answer ask(double now);
    bool isStopped() const { return stopped_; }
    void resume();

private:
    std::deque<double> recent_;
    bool stopped_ = false;
};

} // namespace vesk::platform
