// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionRecords.h"

#include "core/TextFormat.h"

#include <QStringList>

namespace vesk {

namespace {

// `std::set` iterates in ascending order, so the list comes out sorted without a sort call. An
// empty set gives an empty list.
QStringList sortedList(const std::set<QString>& ids)
{
    return QStringList(ids.begin(), ids.end());
}

} // namespace

SessionRecords::SessionRecords(const SessionServices& services, const SessionState& state)
    : services_(services)
    , state_(state)
{
}

void SessionRecords::persistStart(const QUuid& focusSessionID, const QDateTime& startedAt, int durationSeconds,
                                  const std::optional<QString>& goal)
{
    // Any record still active is closed as a crash, stamped with the new session's start time. If
    // that close fails, the method returns before creating the new record.
    const auto closed = services_.sessionStore->closeActiveSessions(startedAt, SessionEndReason::crash);
    if (!closed) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to persist session start: ") + closed.error().description);
        return;
    }
    // The count of closed records is logged only when it is one or more. Zero is the normal case
    // and logs nothing.
    if (closed.value() >= 1)
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Closed %1 stale active FocusSession records before starting a new session")
                        .arg(closed.value()));
    // Both lists are read from the shared state at call time, so the state must already hold this
    // session's allowlist before this runs.
    const auto created = services_.sessionStore->createSessionRecord(focusSessionID, startedAt, durationSeconds, goal,
                                                                     sortedList(state_.currentAllowlist()),
                                                                     sortedList(state_.allPersistedAllowedBundleIDs));
    if (!created) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to persist session start: ") + created.error().description);
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Persisted session start — focusSessionID=%1, hasGoal=%2")
                                        .arg(uuidText(focusSessionID), boolText(goal.has_value())));
}

void SessionRecords::persistAllowlistUpdate()
{
    // Without an active focus session ID there is no record to update. This is logged at debug
    // level, not as an error.
    if (!state_.activeFocusSessionID) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Skipping allowlist persistence update because no active "
                                                        "FocusSession ID is available"));
        return;
    }
    // The stored lists are replaced by the current snapshot: the live allowlist and every ID
    // persisted as allowed, both sorted.
    const auto stored = services_.sessionStore->updateSessionAllowlist(*state_.activeFocusSessionID,
                                                                       sortedList(state_.currentAllowlist()),
                                                                       sortedList(state_.allPersistedAllowedBundleIDs));
    if (!stored) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to persist dynamic allowlist update: ") + stored.error().description);
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Persisted dynamic allowlist update — focusSessionID=")
                                        + uuidText(*state_.activeFocusSessionID));
}

void SessionRecords::persistStop(SessionEndReason reason, const QDateTime& stoppedAt)
{
    // The same guard as the allowlist update. This must run while the state still holds the
    // session's ID, or the stop is only logged at debug level.
    if (!state_.activeFocusSessionID) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Skipping session stop persistence because no active FocusSession ID is available"));
        return;
    }
    // The stop writes the end reason, the stop time and the final state of both lists in one store
    // call.
    const auto stored = services_.sessionStore->stopSessionRecord(*state_.activeFocusSessionID, stoppedAt, reason,
                                                                  sortedList(state_.currentAllowlist()),
                                                                  sortedList(state_.allPersistedAllowedBundleIDs));
    if (!stored) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to persist session stop: ") + stored.error().description);
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Persisted session stop — focusSessionID=%1, reason=%2")
                                        .arg(uuidText(*state_.activeFocusSessionID), toRaw(reason)));
}

void SessionRecords::recoverOrphanedSessions(const QDateTime& now)
{
    // The store closes the orphaned records itself and returns how many it closed.
    const auto recovered = services_.sessionStore->recoverOrphanedSessions(now);
    if (!recovered) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to recover orphaned FocusSession records: ")
                                             + recovered.error().description);
        return;
    }
    // Zero recovered records is logged at debug level. One or more is logged as a warning with the
    // count.
    if (recovered.value() < 1)
        logger_.log(VeskLogLevel::debug, QStringLiteral("No orphaned FocusSession records required launch recovery"));
    else
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Recovered %1 orphaned FocusSession records on launch").arg(recovered.value()));
}

} // namespace vesk
