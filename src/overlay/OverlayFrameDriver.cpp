// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayFrameDriver.h"

#include "core/Scheduler.h"
#include "platform/ScreenProviding.h"

#include <algorithm>

namespace vesk {

OverlayFrameDriver::OverlayFrameDriver(Scheduler& scheduler, const platform::ScreenProviding& screens,
                                       VeskLogger logger, std::function<void()> onFrame)
    : scheduler_(scheduler)
    , screens_(screens)
    , logger_(std::move(logger))
    , onFrame_(std::move(onFrame))
{
}

OverlayFrameDriver::~OverlayFrameDriver()
{
    // Cancels the pending frame so that no callback capturing this runs after destruction.
    nextFrame_.cancel();
}

void OverlayFrameDriver::start()
{
    if (isRunning())
        stop();
    // Without a main screen the source is recorded as timer. Both sources are scheduled
    // identically through scheduleNextFrame at frameInterval; only source_ differs.
    if (!screens_.mainScreen()) {
        logger_.log(VeskLogLevel::error, QStringLiteral("No main screen — falling back to Timer for window tracking"));
        startFrames(Source::timer);
        logger_.log(VeskLogLevel::debug, QStringLiteral("Window tracking started via Timer fallback at 60fps"));
        return;
    }
    startFrames(Source::displayLink);
    logger_.log(VeskLogLevel::debug, QStringLiteral("Window tracking started via CADisplayLink (display-synced)"));
}

void OverlayFrameDriver::stop()
{
    // stop also clears resting_, so a later resume does nothing until start is called.
    nextFrame_.cancelAndClear();
    source_ = Source::none;
    resting_ = false;
    logger_.log(VeskLogLevel::debug, QStringLiteral("Window tracking stopped"));
}

void OverlayFrameDriver::rest(std::optional<double> wakeAfter)
{
    if (!isRunning())
        return;
    resting_ = true;
    nextFrame_.cancelAndClear();
    if (!wakeAfter)
        return;
    // A negative delay is clamped to 0. On waking, the next frame is booked before onFrame_ runs,
    // as in scheduleNextFrame.
    nextFrame_ = scheduler_.asyncAfter(std::max(*wakeAfter, 0.0), [this] {
        resting_ = false;
        scheduleNextFrame();
        onFrame_();
    });
}

void OverlayFrameDriver::resume()
{
    // This is a no-op unless the driver is running and resting.
    if (!isRunning() || !resting_)
        return;
    resting_ = false;
    nextFrame_.cancelAndClear();
    // resume does not tick at once; the first frame comes after frameInterval.
    scheduleNextFrame();
}

void OverlayFrameDriver::startFrames(Source source)
{
    source_ = source;
    resting_ = false;
    scheduleNextFrame();
}

void OverlayFrameDriver::scheduleNextFrame()
{
    nextFrame_ = scheduler_.asyncAfter(frameInterval, [this] {
        // stop sets source_ to none, so a callback that still runs afterwards returns without
        // rebooking.
        if (source_ == Source::none)
            return;
        // The next frame is booked first, so that a tick that stops the
        // frames (a handler deactivating the overlay) cancels it.
        scheduleNextFrame();
        onFrame_();
    });
}

} // namespace vesk
