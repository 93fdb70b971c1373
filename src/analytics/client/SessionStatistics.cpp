// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SessionStatistics.h"

#include "analytics/client/SystemFactsProviding.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/UserDefaults.h"
#include "platform/ApplicationActivity.h"

#include <QFileInfo>
#include <QPointer>

#include <numeric>

namespace vesk::telemetry {

namespace {

// Keys in the client suite; both the suite read here and the queue's own UserDefaults use them.
const QString kRecentSessionsKey = QStringLiteral("recentSessions");
const QString kDeletedSessionsCountKey = QStringLiteral("deletedSessionsCount");
const QString kFirstSessionDateKey = QStringLiteral("firstSessionDate");
const QString kDistinctDaysUsedKey = QStringLiteral("distinctDaysUsed");

// The start of a session whose start was never recorded.
const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

} // namespace

// Saved counts are read from the caller's suite on this thread, and every write goes through a
// second UserDefaults over the same suite that lives on the persistence queue. Without a suite
// nothing is read or written, and the recent sessions stay empty.
SessionStatistics::SessionStatistics(const ClientEnvironment& environment, InternalSignalSender sendInternalSignal,
                                     QObject* parent)
    : QObject(parent)
    , scheduler_(environment.scheduler)
    , clock_(environment.clock)
    , activity_(environment.applicationActivity)
    , systemFacts_(environment.systemFacts)
    , suite_(environment.clientSuite)
    , sendInternalSignal_(std::move(sendInternalSignal))
    , currentSessionStartedAt_(kDistantPast)
{
    if (suite_) {
        const QString suiteName = suite_->suiteName();
        const QString rootDirectory = QFileInfo(suite_->filePath()).absolutePath();
        // The queue's UserDefaults is created by the first task on the queue; persistedSuite_ is
        // touched only from queue tasks.
        persistenceQueue_.async([this, suiteName, rootDirectory] {
            persistedSuite_ = std::make_unique<UserDefaults>(suiteName, rootDirectory);
        });
        deletedSessionsCount_ = suite_->integerForKey(kDeletedSessionsCountKey);
        firstSessionDate_ = suite_->stringForKey(kFirstSessionDateKey);
        distinctDaysUsed_ = suite_->stringArrayForKey(kDistinctDaysUsedKey).value_or(QStringList());
    }
    // Old sessions are loaded, and the ones past the cutoff counted as deleted, before today is
    // added to the distinct days.
    loadRecentSessions();
    updateDistinctDays();
    // Resigning active is treated as going to the background, and becoming active as coming to the
    // foreground.
    connect(&environment.applicationActivity, &platform::ApplicationActivity::didResignActive, this,
            &SessionStatistics::handleDidEnterBackgroundNotification);
    connect(&environment.applicationActivity, &platform::ApplicationActivity::didBecomeActive, this,
            &SessionStatistics::handleWillEnterForegroundNotification);
}

SessionStatistics::~SessionStatistics()
{
    // The updater is cancelled and any held length stored first. The sync then blocks until the
    // queue has released persistedSuite_, so that happens before this object goes away.
    sessionDurationUpdater_.cancel();
    storeHeldDuration();
    persistenceQueue_.sync([this] { persistedSuite_.reset(); });
}

void SessionStatistics::write(std::function<void(UserDefaults&)> change)
{
    // Without a suite the change is dropped; persistedSuite_ exists only when there is a suite.
    if (!suite_)
        return;
    persistenceQueue_.async([this, change = std::move(change)] { change(*persistedSuite_); });
}

void SessionStatistics::flushPendingWrites()
{
    // A held length is queued first, then the empty sync task waits on the queue.
    storeHeldDuration();
    persistenceQueue_.sync([] {});
}

QString SessionStatistics::dayText(const QDateTime& date) const
{
    // The day in the system time zone as ISO text (YYYY-MM-DD), which sorts in date order;
    // countDaysOnOrAfter relies on that.
    return date.toTimeZone(systemFacts_.timeZone()).date().toString(Qt::ISODate);
}

void SessionStatistics::loadRecentSessions()
{
    const std::optional<QByteArray> data = suite_ ? suite_->dataForKey(kRecentSessionsKey) : std::nullopt;
    // No suite, no stored data, or data that does not decode leaves the recent sessions empty and
    // the deleted count unchanged.
    if (!data)
        return;
    std::optional<std::vector<StoredSession>> sessions = StoredSession::decodeList(*data);
    if (!sessions)
        return;
    // Sessions that started at or before the cutoff are dropped, and their number is added to
    // deletedSessionsCount_ so totalSessionsCount still counts them.
    const QDateTime cutoff = clock_.now().addSecs(-kRecentSessionsSeconds);
    const auto kept = std::remove_if(sessions->begin(), sessions->end(),
                                     [&](const StoredSession& session) { return session.startedAt <= cutoff; });
    const qint64 removed = std::distance(kept, sessions->end());
    sessions->erase(kept, sessions->end());
    recentSessions_ = std::move(*sessions);
    deletedSessionsCount_ += removed;
    // The count is rewritten even when nothing was removed.
    write([count = deletedSessionsCount_](UserDefaults& suite) { suite.setInteger(kDeletedSessionsCountKey, count); });
}

void SessionStatistics::updateDistinctDays()
{
    if (!suite_)
        return;
    const QString today = dayText(clock_.now());
    // Only the last day is compared: a clock set back adds a day again.
    if (!distinctDaysUsed_.isEmpty() && distinctDaysUsed_.last() == today)
        return;
    distinctDaysUsed_.append(today);
    write([days = distinctDaysUsed_](UserDefaults& suite) { suite.setStringArray(kDistinctDaysUsedKey, days); });
}

void SessionStatistics::startNewSession()
{
    // Stopping first stores any held length of the previous session and clears its last-updated
    // time.
    stopUpdater();
    // An empty list counts as a new install. That also happens when no suite exists, or when every
    // stored session has aged past the cutoff.
    if (recentSessions_.empty()) {
        const QString today = dayText(clock_.now());
        if (suite_) {
            firstSessionDate_ = today;
            write([today](UserDefaults& suite) { suite.setString(kFirstSessionDateKey, today); });
        }
        if (sendInternalSignal_)
            sendInternalSignal_(QStringLiteral("Telemetry.Acquisition.newInstallDetected"),
                                {{QStringLiteral("Telemetry.Acquisition.firstSessionDate"), today}});
    }
    currentSessionStartedAt_ = clock_.now();
    currentSessionDuration_ = 0;
    // With the last-updated time cleared, this adds nothing and only stamps now as the start of
    // the active time.
    updateSessionDuration();
    // Started with Vesk in the background (a session that begins with an
    // allowed application in front, say): only active time counts, from the
    // moment Vesk becomes active.
    if (activity_.isActive())
        scheduleUpdater();
    else
        stopUpdater();
}

void SessionStatistics::updateSessionDuration()
{
    const QDateTime now = clock_.now();
    // Adds the time since the last update in seconds: 1500 ms gives 1.5. The first call after a
    // stop only stamps the time.
    if (sessionDurationLastUpdatedAt_)
        currentSessionDuration_ += static_cast<double>(sessionDurationLastUpdatedAt_->msecsTo(now)) / 1000.0;
    sessionDurationLastUpdatedAt_ = now;
    persistCurrentSession();
}

void SessionStatistics::persistCurrentSession()
{
    // Sessions shorter than one second are never recorded.
    if (currentSessionDuration_ < 1.0)
        return;
    // Truncated to whole seconds, so 59.9 is stored as 59.
    const auto duration = static_cast<qint64>(currentSessionDuration_);
    // The current session is matched by its start time, searching from the end where it is
    // normally found.
    const auto current = std::find_if(recentSessions_.rbegin(), recentSessions_.rend(),
                                      [&](const StoredSession& s) { return s.startedAt == currentSessionStartedAt_; });
    const bool added = current == recentSessions_.rend();
    if (added)
        recentSessions_.push_back({currentSessionStartedAt_, duration});
    else
        current->durationInSeconds = duration;
    // Each store rewrites the suite's file and syncs it to disk: a length
    // that grows every second is held here for up to a minute.
    const QDateTime now = clock_.now();
    // -1 when nothing has been stored yet; a clock set back also gives a negative value, which
    // stores at once.
    const qint64 sinceStored = recentSessionsStoredAt_ ? recentSessionsStoredAt_->secsTo(now) : -1;
    // A new entry, or an update kStoreIntervalSeconds or more after the last store, is written at
    // once; any other update only sets the hold flag.
    if (!added && sinceStored >= 0 && sinceStored < kStoreIntervalSeconds) {
        holdsUnstoredDuration_ = true;
        return;
    }
    storeRecentSessions();
}

void SessionStatistics::storeRecentSessions()
{
    // The list is encoded now, so later changes to recentSessions_ do not alter the queued data.
    holdsUnstoredDuration_ = false;
    recentSessionsStoredAt_ = clock_.now();
    write([data = StoredSession::encodeList(recentSessions_)](UserDefaults& suite) {
        suite.setData(kRecentSessionsKey, data);
    });
}

void SessionStatistics::storeHeldDuration()
{
    if (holdsUnstoredDuration_)
        storeRecentSessions();
}

// Time up to now is added first; stopping then stores any held length.
void SessionStatistics::handleDidEnterBackgroundNotification()
{
    updateSessionDuration();
    stopUpdater();
}

// The stop cleared the last-updated time, so this only stamps now and time spent in the background
// is not counted.
void SessionStatistics::handleWillEnterForegroundNotification()
{
    updateSessionDuration();
    scheduleUpdater();
}

void SessionStatistics::scheduleUpdater()
{
    sessionDurationUpdater_.cancel();
    // A one-shot timer that schedules the next tick before updating. The QPointer drops a tick
    // that fires after this object is destroyed.
    sessionDurationUpdater_ = scheduler_.asyncAfter(1.0, [self = QPointer<SessionStatistics>(this)] {
        if (!self)
            return;
        self->scheduleUpdater();
        self->updateSessionDuration();
    });
}

void SessionStatistics::stopUpdater()
{
    sessionDurationUpdater_.cancelAndClear();
    sessionDurationLastUpdatedAt_.reset();
    storeHeldDuration();
}

// Averages every session but the last, which is taken as the current one: 30, 50 and 10 give (30 +
// 50) / 2 = 40. A single session gives its own length, and none gives -1.
qint64 SessionStatistics::averageSessionSeconds() const
{
    if (recentSessions_.empty())
        return -1;
    if (recentSessions_.size() == 1)
        return recentSessions_.front().durationInSeconds;
    const auto finished = recentSessions_.size() - 1;
    const qint64 total = std::accumulate(recentSessions_.begin(), recentSessions_.end() - 1, qint64(0),
                                         [](qint64 sum, const StoredSession& s) { return sum + s.durationInSeconds; });
    return total / static_cast<qint64>(finished);
}

qint64 SessionStatistics::countDaysOnOrAfter(const QString& day, const QStringList& days)
{
    // The day texts are compared as strings, which matches date order for ISO days.
    return std::count_if(days.begin(), days.end(), [&](const QString& other) { return other >= day; });
}

SignalParameters SessionStatistics::payloadEntries() const
{
    const QDateTime now = clock_.now();
    // The cut-off day in the same time zone as the stored days.
    const QString lastMonth = dayText(now.addSecs(-kLastMonthSeconds));
    // Without a stored first date, today is sent.
    SignalParameters entries{
        {"Telemetry.Acquisition.firstSessionDate", firstSessionDate_.value_or(dayText(now))},
        {"Telemetry.Retention.averageSessionSeconds", QString::number(averageSessionSeconds())},
        {"Telemetry.Retention.distinctDaysUsed", QString::number(distinctDaysUsed_.size())},
        {"Telemetry.Retention.distinctDaysUsedLastMonth",
         QString::number(countDaysOnOrAfter(lastMonth, distinctDaysUsed_))},
        {"Telemetry.Retention.totalSessionsCount",
         QString::number(static_cast<qint64>(recentSessions_.size()) + deletedSessionsCount_)},
    };
    // The previous session is the second to last, since the last is the current one.
    if (recentSessions_.size() >= 2) {
        entries["Telemetry.Retention.previousSessionSeconds"] =
            QString::number(recentSessions_[recentSessions_.size() - 2].durationInSeconds);
    }
    return entries;
}

} // namespace vesk::telemetry
