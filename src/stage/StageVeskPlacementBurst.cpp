// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskPlacementBurst.h"

#include "stage/StageVeskLog.h"

namespace vesk {

namespace {

// The burst ticks every 0.1 s; with the 15 s length below, one burst makes at most about 150
// reconciliation passes.
constexpr double burstInterval = 0.1;
constexpr double burstDuration = 15.0;

} // namespace

StageVeskPlacementBurst::StageVeskPlacementBurst(const StageVeskModel& model, const StageVeskPlacementRecords& records,
                                                 StageVeskReconciliation& reconciliation,
                                                 const StageVeskServiceEnvironment& environment)
    : model_(model)
    , records_(records)
    , reconciliation_(reconciliation)
    , environment_(environment)
{
}

void StageVeskPlacementBurst::start()
{
    // A running burst is left untouched, so its end time stays the one fixed at the first start.
    if (timer_)
        return;
    logStage(VeskLogLevel::info,
             QStringLiteral("placement burst started — pending=%1, enforcing=%2, closeVerifications=%3")
                 .arg(records_.pendingStagePlacements.size())
                 .arg(records_.placementEnforcements.size())
                 .arg(records_.pendingCloseVerifications.size()));
    // The end is fixed once, here: now plus 15000 ms. Later calls to start() never move it.
    const QDateTime end = environment_.clock.now().addMSecs(qint64(burstDuration * 1000));
    // The timer is owned by timer_, so destroying or resetting it also ends the ticks that call
    // back into this object.
    timer_ = std::make_unique<MainQueueTimer>(environment_.scheduler, burstInterval, [this, end] { tick(end); });
    timer_->start();
}

void StageVeskPlacementBurst::stop()
{
    if (!timer_)
        return;
    timer_.reset();
    logStage(VeskLogLevel::info, QStringLiteral("placement burst stopped"));
}

void StageVeskPlacementBurst::tick(const QDateTime& end)
{
    // While the stage is inactive, a tick does nothing, not even the deadline check.
    if (!model_.isActive())
        return;
    // The burst ends at the deadline or as soon as no placement, enforcement or close check is
    // left.
    if (environment_.clock.now() > end || !records_.hasOutstandingWork()) {
        stop();
        return;
    }
    reconciliation_.reconcileVisibleWindows(QStringLiteral("placementBurst"));
}

} // namespace vesk
