// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqliteFocusSessionStore.h"

#include "core/TextFormat.h"
#include "store/GoalRule.h"

#include <algorithm>

namespace vesk {

namespace {

// Gives an optional answer's raw text, or "nil" when there is none, for the reflection log line.
template <typename E>
QString rawOrNil(const std::optional<E>& value)
{
    return value ? toRaw(*value) : QStringLiteral("nil");
}

// Changes only the end fields and leaves the allowlists as they are.
void markEnded(FocusSession& session, const QDateTime& endedAt, SessionEndReason reason)
{
    session.endedAt = endedAt;
    session.endReason = toRaw(reason);
    session.isActive = false;
}

// Takes the allowlists the end was recorded with, then closes the session.
void applyEnd(FocusSession& session, const KeptSessionEnds::End& end)
{
    session.allowedAppBundleIDs = end.allowedAppBundleIDs;
    session.allAllowedAppBundleIDs = end.allAllowedAppBundleIDs;
    markEnded(session, end.endedAt, end.reason);
}

} // namespace

SqliteFocusSessionStore::SqliteFocusSessionStore(ModelContext& modelContext, const QString& keptEndsPath)
    : modelContext_(modelContext)
    , keptEnds_(keptEndsPath)
{
    // Whoever saves the context next writes the ends already set on their records.
    savedConnection_ = QObject::connect(&modelContext_, &ModelContext::saved, [this] {
        // A save writes everything pending, inserted records included.
        unsavedStarts_.clear();
        // A successful save wrote every end already applied to its record, so those ends can be
        // dropped. Once none are left, the retry is told it succeeded.
        keptEnds_.forgetApplied();
        if (keptEnds_.empty())
            keptEndsRetry_.succeeded();
    });
}

// Without the disconnect, the context could call the lambda that captures this after the store is
// gone.
SqliteFocusSessionStore::~SqliteFocusSessionStore()
{
    QObject::disconnect(savedConnection_);
}

// Applies each kept end to its record and writes them all in one save. An end whose record is
// missing and that has no start is skipped. It is marked applied with the rest, so a successful
// save drops it as well.
StoreResult<> SqliteFocusSessionStore::writeKeptEnds()
{
    if (keptEnds_.empty())
        return {};
    std::vector<KeptSessionEnds::End> written;
    for (const KeptSessionEnds::End& end : keptEnds_.ends()) {
        auto found = fetchSession(end.id);
        // A fetch failure returns before anything is marked applied, so every end stays kept for a
        // later try.
        if (!found)
            return found.error();
        std::shared_ptr<FocusSession> session = found.value();
        // The session's creation never reached the store. The kept start rebuilds the record with
        // the end's allowlists, so it is inserted and ended by the same save.
        if (!session && end.start) {
            session = std::make_shared<FocusSession>(
                FocusSession::make(end.id, end.start->startedAt, end.start->durationSeconds, end.start->goal,
                                   end.allowedAppBundleIDs, end.allAllowedAppBundleIDs));
            modelContext_.insert(session);
        }
        if (!session) {
            logger_.log(VeskLogLevel::warning,
                        QStringLiteral("Skipped FocusSession stop because record was not found — id=") + uuidText(end.id));
            continue;
        }
        applyEnd(*session, end);
        written.push_back(end);
    }
    // Marked applied before saving: if the save fails, the records already hold the ends as
    // pending changes. A later save by anyone writes them, and the saved handler then forgets
    // them.
    keptEnds_.markAllApplied();
    if (auto saved = modelContext_.save(); !saved)
        return saved;
    keptEnds_.forgetApplied();
    for (const KeptSessionEnds::End& end : written) {
        logger_.log(VeskLogLevel::info, QStringLiteral("Wrote kept FocusSession end — id=%1, reason=%2, endedAt=%3")
                                            .arg(uuidText(end.id), toRaw(end.reason),
                                                 end.endedAt.toUTC().toString(Qt::ISODateWithMs)));
    }
    return {};
}

void SqliteFocusSessionStore::retryKeptEnds()
{
    // A retry nobody asked for must not hold the main thread while another
    // process holds the store: it gives up at once and comes back later.
    const int wait = modelContext_.busyTimeout();
    // When the wait cannot be set to 0, writeKeptEnds is not tried at all, and the attempt counts
    // as failed.
    const bool written = modelContext_.setBusyTimeout(0).ok() && writeKeptEnds().ok();
    // Puts back the wait read before the attempt, whether the writing worked or not.
    if (const StoreResult<> restored = modelContext_.setBusyTimeout(wait); !restored)
        logger_.log(VeskLogLevel::warning, QStringLiteral("Could not restore the wait for locks of the store: ")
                                               + restored.error().description);
    if (written)
        keptEndsRetry_.succeeded();
    else
        keptEndsRetry_.failed();
}

// Returns an error only when the kept ends could not even be put on their records. If they were
// applied and only the save failed, the caller goes on, because its own save writes them too.
std::optional<StoreError> SqliteFocusSessionStore::writeKeptEndsFirst()
{
    auto written = writeKeptEnds();
    if (written.ok())
        return std::nullopt;
    const bool applied = std::all_of(keptEnds_.ends().begin(), keptEnds_.ends().end(),
                                     [](const KeptSessionEnds::End& end) { return end.applied; });
    if (applied)
        return std::nullopt;
    return written.error();
}

// Lists active sessions oldest first. Inserted records not yet saved are included, since fetch
// adds them.
StoreResult<std::vector<std::shared_ptr<FocusSession>>> SqliteFocusSessionStore::fetchActiveSessions()
{
    return modelContext_.fetch<FocusSession>({
        .predicate = [](const FocusSession& session) { return session.isActive; },
        .sortBefore = [](const FocusSession& a, const FocusSession& b) { return a.startedAt < b.startedAt; },
    });
}

// Gives null when no record has the id. The limit applies after filtering, so the first match in
// store order comes back, with unsaved inserts last.
StoreResult<std::shared_ptr<FocusSession>> SqliteFocusSessionStore::fetchSession(const QUuid& id)
{
    auto fetched = modelContext_.fetch<FocusSession>({
        .predicate = [&id](const FocusSession& session) { return session.id == id; },
        .fetchLimit = 1,
    });
    if (!fetched)
        return fetched.error();
    return fetched.value().empty() ? nullptr : fetched.value().front();
}

// A missing record is logged and counts as success, and nothing is saved. apply changes the shared
// record object, so save finds it pending; report runs only once the save succeeded. After a
// failed save the change stays pending and the next save writes it.
StoreResult<> SqliteFocusSessionStore::changeSession(const QUuid& id, const QString& change,
                                                     const std::function<void(FocusSession&)>& apply,
                                                     const std::function<void(const FocusSession&)>& report)
{
    auto found = fetchSession(id);
    if (!found)
        return found.error();
    const std::shared_ptr<FocusSession>& session = found.value();
    if (!session) {
        logger_.log(
            VeskLogLevel::warning,
            QStringLiteral("Skipped FocusSession %1 because record was not found — id=%2").arg(change, uuidText(id)));
        return {};
    }
    apply(*session);
    if (auto saved = modelContext_.save(); !saved)
        return saved;
    report(*session);
    return {};
}

StoreResult<int> SqliteFocusSessionStore::closeActiveSessions(const QDateTime& endedAt, SessionEndReason reason)
{
    // A session whose real end is kept must not be closed with this one.
    if (std::optional<StoreError> error = writeKeptEndsFirst())
        return *error;
    auto active = fetchActiveSessions();
    if (!active)
        return active.error();
    // With no active session nothing is saved and the result is 0.
    if (active.value().empty())
        return 0;
    for (const std::shared_ptr<FocusSession>& session : active.value())
        markEnded(*session, endedAt, reason);
    // After a failed save the ends stay on the records as pending changes.
    if (auto saved = modelContext_.save(); !saved)
        return saved.error();
    const int count = static_cast<int>(active.value().size());
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Closed %1 active persisted sessions — reason=%2").arg(count).arg(toRaw(reason)));
    return count;
}

StoreResult<int> SqliteFocusSessionStore::recoverOrphanedSessions(const QDateTime& recoveredAt)
{
    // Failures pass through unlogged here and are left to the caller.
    auto closed = closeActiveSessions(recoveredAt, SessionEndReason::crash);
    if (!closed)
        return closed;
    if (closed.value() <= 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("No orphaned persisted sessions found during launch recovery"));
    } else {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Recovered %1 orphaned persisted sessions").arg(closed.value()));
    }
    return closed;
}

StoreResult<> SqliteFocusSessionStore::createSessionRecord(const QUuid& id, const QDateTime& startedAt,
                                                           qint64 durationSeconds, const std::optional<QString>& goal,
                                                           const QStringList& allowedAppBundleIDs,
                                                           const QStringList& allAllowedAppBundleIDs)
{
    if (std::optional<StoreError> error = writeKeptEndsFirst())
        return *error;
    auto session = std::make_shared<FocusSession>(
        FocusSession::make(id, startedAt, durationSeconds, goal, allowedAppBundleIDs, allAllowedAppBundleIDs));
    modelContext_.insert(session);
    if (auto saved = modelContext_.save(); !saved) {
        // The record stays inserted and pending in the context. Its start is remembered so that a
        // stop for this id can carry it and rebuild the record. The saved handler clears these
        // starts after any successful save, because that save wrote the insert.
        unsavedStarts_[id] = KeptSessionEnds::Start{startedAt, durationSeconds, goal};
        return saved;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Created FocusSession record — id=%1, allowedApps=%2, hasGoal=%3")
                                        .arg(uuidText(id))
                                        .arg(allowedAppBundleIDs.size())
                                        .arg(boolText(session->goalText.has_value())));
    return {};
}

StoreResult<> SqliteFocusSessionStore::updateSessionAllowlist(const QUuid& id, const QStringList& allowedAppBundleIDs,
                                                              const QStringList& allAllowedAppBundleIDs)
{
    if (std::optional<StoreError> error = writeKeptEndsFirst())
        return *error;
    return changeSession(
        id, QStringLiteral("update"),
        [&](FocusSession& session) {
            session.allowedAppBundleIDs = allowedAppBundleIDs;
            session.allAllowedAppBundleIDs = allAllowedAppBundleIDs;
        },
        [&](const FocusSession&) {
            logger_.log(VeskLogLevel::info,
                        QStringLiteral("Updated FocusSession allowlist — id=%1, currentApps=%2, historicalApps=%3")
                            .arg(uuidText(id))
                            .arg(allowedAppBundleIDs.size())
                            .arg(allAllowedAppBundleIDs.size()));
        });
}

StoreResult<> SqliteFocusSessionStore::stopSessionRecord(const QUuid& id, const QDateTime& endedAt,
                                                         SessionEndReason reason,
                                                         const QStringList& allowedAppBundleIDs,
                                                         const QStringList& allAllowedAppBundleIDs)
{
    const auto unsavedStart = unsavedStarts_.find(id);
    // The end carries the start only when its creation was not saved, so writeKeptEnds can create
    // the record later if it is still missing.
    const KeptSessionEnds::End end{
        id,
        endedAt,
        reason,
        allowedAppBundleIDs,
        allAllowedAppBundleIDs,
        unsavedStart == unsavedStarts_.end() ? std::nullopt : std::make_optional(unsavedStart->second),
    };
    StoreResult<> stopped = StoreResult<>();
    // When the earlier kept ends cannot be applied, this stop is not tried; it is kept along with
    // them.
    if (std::optional<StoreError> error = writeKeptEndsFirst()) {
        stopped = *error;
    } else {
        stopped = changeSession(
            id, QStringLiteral("stop"), [&](FocusSession& session) { applyEnd(session, end); },
            [&](const FocusSession&) {
                logger_.log(VeskLogLevel::info, QStringLiteral("Stopped FocusSession record — id=%1, reason=%2")
                                                    .arg(uuidText(id), toRaw(reason)));
            });
    }
    if (stopped.ok()) {
        // A stop that was written, or whose record was not found, forgets any end kept earlier for
        // this id.
        keptEnds_.forget(id);
        return stopped;
    }
    // The end is kept and the retry is told of the failure, yet the caller still gets the error.
    keptEnds_.keep(end);
    keptEndsRetry_.failed();
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("Kept FocusSession end until the store takes it — id=%1, reason=%2, endedAt=%3")
                    .arg(uuidText(id), toRaw(reason), endedAt.toUTC().toString(Qt::ISODateWithMs)));
    return stopped;
}

StoreResult<> SqliteFocusSessionStore::updateSessionReflection(const QUuid& id, std::optional<GoalStatus> goalStatus,
                                                               std::optional<VeskHelpful> veskHelpful,
                                                               const std::optional<QString>& note,
                                                               const QDateTime& answeredAt)
{
    // Earlier kept ends go first, so this save cannot run while their records are still open.
    if (std::optional<StoreError> error = writeKeptEndsFirst())
        return *error;
    return changeSession(
        id, QStringLiteral("reflection update"),
        [&](FocusSession& session) {
            session.goalStatus = goalStatus;
            session.veskHelpful = veskHelpful;
            session.goalNote = noteRule(note);
            session.goalAnsweredAt = answeredAt;
        },
        [&](const FocusSession& session) {
            logger_.log(VeskLogLevel::info,
                        QStringLiteral(
                            "Updated FocusSession reflection — id=%1, goalStatus=%2, veskHelpful=%3, hasNote=%4")
                            .arg(uuidText(id), rawOrNil(goalStatus), rawOrNil(veskHelpful),
                                 boolText(session.goalNote.has_value())));
        });
}

} // namespace vesk
