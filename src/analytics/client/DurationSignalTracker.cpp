// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/DurationSignalTracker.h"

#include "core/Clock.h"
#include "platform/ApplicationActivity.h"

#include <algorithm>

namespace vesk::telemetry {

DurationSignalTracker::DurationSignalTracker(Clock& clock, platform::ApplicationActivity& applicationActivity,
                                             QObject* parent)
    : QObject(parent)
    , clock_(clock)
{
    // Losing active status, not only being hidden, counts as background. So switching to another
    // application pauses every measurement that leaves out inactive time.
    connect(&applicationActivity, &platform::ApplicationActivity::didResignActive, this,
            &DurationSignalTracker::handleDidEnterBackgroundNotification);
    connect(&applicationActivity, &platform::ApplicationActivity::didBecomeActive, this,
            &DurationSignalTracker::handleWillEnterForegroundNotification);
}

void DurationSignalTracker::startTracking(const QString& signalName, const SignalParameters& parameters,
                                          bool includeBackgroundTime)
{
    // operator[] replaces a running measurement under the same name, restarting its clock and
    // replacing its parameters.
    startedSignals_[signalName] = CachedData{clock_.now(), parameters, includeBackgroundTime};
}

std::optional<std::pair<double, SignalParameters>> DurationSignalTracker::stopTracking(const QString& signalName)
{
    const auto entry = startedSignals_.find(signalName);
    if (entry == startedSignals_.end())
        return std::nullopt;
    // The data is moved out before the erase, because the erase invalidates the entry.
    CachedData data = std::move(entry->second);
    startedSignals_.erase(entry);
    // Milliseconds become fractional seconds, so 1500 ms gives 1.5. A clock that moved backwards
    // gives 0.0.
    const double elapsed = std::max(0.0, data.startTime.msecsTo(clock_.now()) / 1000.0);
    return std::make_pair(elapsed, std::move(data.parameters));
}

void DurationSignalTracker::handleDidEnterBackgroundNotification()
{
    // A repeated resign overwrites this, so only the latest start of inactivity counts.
    lastEnteredBackground_ = clock_.now();
}

// Moves each measurement that leaves out inactive time forward by the part of
// the inactive period that followed its start: one started while inactive
// counts from now, so it never comes out negative.
void DurationSignalTracker::handleWillEnterForegroundNotification()
{
    // A return to active with no recorded inactivity, such as the first activation, changes
    // nothing.
    if (!lastEnteredBackground_)
        return;
    const QDateTime now = clock_.now();
    for (auto& [name, data] : startedSignals_) {
        if (data.includeBackgroundTime)
            continue;
        // Example: a measurement started at 10:00, inactive from 10:05, active again at 10:07. Its
        // start moves by 2 minutes to 10:02. One started at 10:06 while inactive moves by 1
        // minute, to 10:07.
        const QDateTime inactiveSince = std::max(*lastEnteredBackground_, data.startTime);
        if (inactiveSince < now)
            data.startTime = data.startTime.addMSecs(inactiveSince.msecsTo(now));
    }
    // Cleared so that a later activation without a fresh resign does not subtract the same period
    // again.
    lastEnteredBackground_.reset();
}

} // namespace vesk::telemetry
