// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayScreenChangeDebounce.h"

#include "core/Scheduler.h"
#include "platform/ScreenChangeObserving.h"

namespace vesk {

OverlayScreenChangeDebounce::OverlayScreenChangeDebounce(Scheduler& scheduler,
                                                         const platform::ScreenChangeObserving& screenChanges,
                                                         VeskLogger logger, std::function<bool()> isActive,
                                                         std::function<void()> onSettled)
    : scheduler_(scheduler)
    , screenChanges_(screenChanges)
    , logger_(std::move(logger))
    , isActive_(std::move(isActive))
    , onSettled_(std::move(onSettled))
{
}

OverlayScreenChangeDebounce::~OverlayScreenChangeDebounce()
{
    // The pending settle captures this, so it must not run after destruction.
    if (pendingSettle_)
        pendingSettle_->cancel();
}

void OverlayScreenChangeDebounce::start()
{
    // Removing first means that a second start still leaves a single observer.
    removeObserver();
    observer_ = screenChanges_.observeScreenParameters(&receiver_, [this] { restartQuietTime(); });
}

void OverlayScreenChangeDebounce::stop()
{
    if (pendingSettle_) {
        pendingSettle_->cancel();
        pendingSettle_.reset();
    }
    // The generation bump makes a settle that is already on its way skip itself.
    ++generation_;
    removeObserver();
}

void OverlayScreenChangeDebounce::removeObserver()
{
    if (observer_)
        QObject::disconnect(observer_);
    observer_ = {};
}

void OverlayScreenChangeDebounce::restartQuietTime()
{
    // Notices that arrive while inactive are dropped and start no quiet time.
    if (!isActive_())
        return;
    logger_.log(VeskLogLevel::info, QStringLiteral("Screen parameters changed — debouncing panel sync"));
    // Each notice cancels the pending settle and starts the quiet time again, so onSettled runs
    // once, quietTime after the last notice of a burst.
    if (pendingSettle_)
        pendingSettle_->cancel();
    const int generation = ++generation_;
    pendingSettle_ = scheduler_.asyncAfter(quietTime, [this, generation] { settle(generation); });
}

void OverlayScreenChangeDebounce::settle(int generation)
{
    if (!isActive_()) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Screen change debounce fired but overlay is no longer active — skipping"));
        return;
    }
    // A newer notice or a stop has moved the generation on, so this settle is stale.
    if (generation_ != generation) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Skipping stale screen change debounce — generation=%1").arg(generation));
        return;
    }
    onSettled_();
    // onSettled may itself lead to a new notice and a new pending settle; that one is kept, and
    // the handle is dropped only when the generation is unchanged.
    if (generation_ == generation)
        pendingSettle_.reset();
}

} // namespace vesk
