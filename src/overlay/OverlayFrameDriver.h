// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/WorkItem.h"
#include "logging/VeskLogger.h"

#include <functional>
#include <optional>

namespace vesk::platform {
class ScreenProviding;
} // namespace vesk::platform

namespace vesk {

class Scheduler;

// Runs the overlay's tick once a frame while started: display-synced while
// there is a main screen, else by a timer at the same 60 fps. While the
// overlay's scene holds still the frames may rest: no frame runs until they
// are resumed, or until the one wake-up asked for when resting is due.
class OverlayFrameDriver {
public:
    // Seconds between two frames of the display link (and of the timer fallback).
    static constexpr double frameInterval = 1.0 / 60.0;

    OverlayFrameDriver(Scheduler& scheduler, const platform::ScreenProviding& screens, VeskLogger logger,
                       std::function<void()> onFrame);
    ~OverlayFrameDriver();
    OverlayFrameDriver(const OverlayFrameDriver&) = delete;
    OverlayFrameDriver& operator=(const OverlayFrameDriver&) = delete;

    // Starts the frames afresh, also while they run.
    void start();
    void stop();
    bool isRunning() const { return source_ != Source::none; }

    // Books no more frames; with `wakeAfter`, one frame after that many
    // seconds, which goes on resting or resumes as its tick decides.
    void rest(std::optional<double> wakeAfter);
    // Back to a frame every interval, the next one an interval from now.
    void resume();
    bool isResting() const { return resting_; }

private:
    enum class Source { none, displayLink, timer };

    void startFrames(Source source);
    void scheduleNextFrame();

    Scheduler& scheduler_;
    const platform::ScreenProviding& screens_;
    const VeskLogger logger_;
    const std::function<void()> onFrame_;
    Source source_ = Source::none;
    bool resting_ = false;
    WorkItem nextFrame_;
};

} // namespace vesk
