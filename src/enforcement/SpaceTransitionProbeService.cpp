// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceTransitionProbeService.h"

#include "core/Clock.h"
#include "core/TextFormat.h"
#include "enforcement/AllowedWindowSpaceClassification.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const QString prefix = QStringLiteral("[SpaceTransitionProbeService] ");

// std::set iterates in sorted order, so the list comes out sorted without an explicit sort.
QString sortedListText(const std::set<QString>& ids)
{
    return arrayText(QStringList(ids.begin(), ids.end()));
}

} // namespace

SpaceTransitionProbeService::Providers
SpaceTransitionProbeService::defaultProviders(const WindowSnapshotReader& snapshots,
                                              const platform::ScreenProviding& screens,
                                              const platform::Workspace& workspace, const Clock& clock)
{
    // Each lambda captures its source by reference and reads it only when a sample or tick calls
    // it.
    return Providers{
        .onScreenWindowSnapshots = [&snapshots] { return snapshots.copyOnScreenWindowSnapshots(); },
        .displayGeometry = [&screens] { return DisplayGeometry::current(screens); },
        .frontmostBundleID = [&workspace]() -> std::optional<QString> {
            const auto frontmost = workspace.frontmostApplication();
            return frontmost ? frontmost->bundleIdentifier() : std::nullopt;
        },
        .now = [&clock] { return clock.now(); },
    };
}

SpaceTransitionProbeService::SpaceTransitionProbeService(Scheduler& scheduler, double interval, Providers providers)
    : scheduler_(scheduler)
    , interval_(interval)
    , providers_(std::move(providers))
{
}

SpaceTransitionProbeService::~SpaceTransitionProbeService()
{
    deactivate();
}

void SpaceTransitionProbeService::activate(const std::set<QString>& allowedBundleIDs)
{
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, prefix + QStringLiteral("activate called while already active"));
        // Only the allowed set is replaced on a repeated activate(); a running burst and its
        // sample count carry on.
        allowedBundleIDs_ = allowedBundleIDs;
        return;
    }
    allowedBundleIDs_ = allowedBundleIDs;
    sampleIndex_ = 0;
    isActive_ = true;
    logger_.log(VeskLogLevel::info,
                prefix + QStringLiteral("activated — allowed=") + sortedListText(allowedBundleIDs_));
}

void SpaceTransitionProbeService::updateAllowedBundleIDs(const std::set<QString>& allowedBundleIDs)
{
    // Updates while inactive are dropped, so the next activate() must carry the current set.
    if (!isActive_)
        return;
    allowedBundleIDs_ = allowedBundleIDs;
    logger_.log(VeskLogLevel::debug,
                prefix + QStringLiteral("allowed bundle IDs updated — allowed=") + sortedListText(allowedBundleIDs_));
}

void SpaceTransitionProbeService::startBurst(const QString& reason, double durationSeconds)
{
    if (!isActive_) {
        logger_.log(VeskLogLevel::debug, prefix + QStringLiteral("burst ignored while inactive — reason=") + reason);
        return;
    }
    activeReason_ = reason;
    // Negative durations become 0 and the rest is rounded to whole milliseconds: 1.2345 s gives
    // 1234.5, rounded to 1235 ms.
    const qint64 durationMilliseconds = std::llround(std::max(durationSeconds, 0.0) * 1000);
    // The deadline comes from the injected clock, the same one each tick compares against.
    burstEndsAt_ = providers_.now().addMSecs(durationMilliseconds);
    // A new burst restarts the count, so the immediate sample below is sample 1.
    sampleIndex_ = 0;
    logger_.log(VeskLogLevel::info,
                prefix
                    + QStringLiteral("burst started — reason=%1, duration=%2s, allowed=%3")
                          .arg(reason, QString::asprintf("%.1f", durationSeconds), sortedListText(allowedBundleIDs_)));
    sample(reason);
    // A burst during a burst keeps the running timer and its cadence; only the deadline, reason
    // and count change.
    if (!timer_) {
        timer_ = std::make_unique<MainQueueTimer>(scheduler_, interval_, [this] { tick(); });
        timer_->start();
    }
}

void SpaceTransitionProbeService::deactivate()
{
    // A timer left behind while inactive is still torn down.
    if (!isActive_ && !timer_)
        return;
    // Destroying the timer stops further ticks; isBursting() turns false.
    timer_.reset();
    burstEndsAt_.reset();
    activeReason_.reset();
    sampleIndex_ = 0;
    allowedBundleIDs_.clear();
    isActive_ = false;
    logger_.log(VeskLogLevel::info, prefix + QStringLiteral("deactivated"));
}

void SpaceTransitionProbeService::tick()
{
    // A tick without an active session, deadline or reason stops the burst instead of sampling.
    if (!isActive_ || !burstEndsAt_ || !activeReason_) {
        stopBurst();
        return;
    }
    // Ticks at or before the deadline sample; the first tick after it logs the end. With duration
    // 0 only the immediate sample is taken, and the first tick ends the burst.
    if (providers_.now() <= *burstEndsAt_) {
        sample(*activeReason_);
        return;
    }
    // sampleIndex_ was reset when the burst started, so it is the number of samples in this burst.
    logger_.log(VeskLogLevel::info, prefix
                                        + QStringLiteral("burst ended — reason=%1, samples=%2")
                                              .arg(*activeReason_, QString::number(sampleIndex_)));
    stopBurst();
}

void SpaceTransitionProbeService::stopBurst()
{
    // Ends the burst but leaves isActive_ and the allowed set, so a later startBurst works without
    // a new activate().
    timer_.reset();
    burstEndsAt_.reset();
    activeReason_.reset();
    sampleIndex_ = 0;
}

void SpaceTransitionProbeService::sample(const QString& reason)
{
    // Incremented first, so samples are numbered from 1.
    ++sampleIndex_;
    const std::vector<AllowedWindowSnapshot> snapshots = providers_.onScreenWindowSnapshots();
    const std::optional<DisplayGeometry> geometry = providers_.displayGeometry();
    QStringList entries;
    // Every allowed ID gets an entry in sorted order, including applications with no window on
    // screen.
    for (const QString& bundleID : allowedBundleIDs_)
        entries.append(allowedOnScreenEntry(bundleID, snapshots, geometry));
    logger_.log(VeskLogLevel::info,
                prefix
                    + QStringLiteral("sample — reason=%1, sample=%2, frontmost=%3, allowedOnScreen=[%4]")
                          .arg(reason, QString::number(sampleIndex_),
                               providers_.frontmostBundleID().value_or(QStringLiteral("nil")),
                               entries.join(QStringLiteral("; "))));
}

QString SpaceTransitionProbeService::allowedOnScreenEntry(const QString& bundleID,
                                                          const std::vector<AllowedWindowSnapshot>& snapshots,
                                                          const std::optional<DisplayGeometry>& geometry) const
{
    // Which windows count is left entirely to AllowedWindowSpaceClassification.
    const auto windows = AllowedWindowSpaceClassification::countableWindows(snapshots, bundleID, geometry);
    std::vector<quint32> numbers;
    for (const AllowedWindowSnapshot& window : windows) {
        // Windows without an ID still add to count but not to ids, so count can exceed the number
        // of listed IDs.
        if (window.windowID)
            numbers.push_back(*window.windowID);
    }
    // Sorting the numbers before formatting gives numeric order, e.g. 9 before 31.
    std::sort(numbers.begin(), numbers.end());
    QStringList ids;
    for (quint32 number : numbers)
        ids.append(QString::number(number));
    return QStringLiteral("%1{count=%2,ids=[%3]}")
        .arg(bundleID, QString::number(windows.size()), ids.join(QLatin1Char(',')));
}

} // namespace vesk
