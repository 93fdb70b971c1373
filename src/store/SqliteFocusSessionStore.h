// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/WriteRetry.h"
#include "logging/VeskLogger.h"
#include "store/KeptSessionEnds.h"
#include "store/ModelContext.h"
#include "store/SessionPersisting.h"

#include <functional>
#include <map>

namespace vesk {

// The session records in the SQLite store, through the container's main
// context. Every operation reads the records afresh. A session end the store
// refuses (locked by another process, a full disk) is kept and written before
// anything else the store is asked next, on a retry timer, at termination, or
// at the latest by the next launch's recovery, before it closes what is left
// open as crashes. When the store never took the session's start either, the
// kept end carries it, so that the whole session is stored with its end.
class SqliteFocusSessionStore final : public SessionPersisting {
public:
    // `keptEndsPath`: where refused ends outlive the process (see
    // KeptSessionEnds::pathBeside); empty keeps them in memory only.
    explicit SqliteFocusSessionStore(ModelContext& modelContext, const QString& keptEndsPath = {});
    ~SqliteFocusSessionStore() override;
    SqliteFocusSessionStore(const SqliteFocusSessionStore&) = delete;
    SqliteFocusSessionStore& operator=(const SqliteFocusSessionStore&) = delete;

    StoreResult<int> recoverOrphanedSessions(const QDateTime& recoveredAt) override;
    StoreResult<int> closeActiveSessions(const QDateTime& endedAt, SessionEndReason reason) override;
    StoreResult<> createSessionRecord(const QUuid& id, const QDateTime& startedAt, qint64 durationSeconds,
                                      const std::optional<QString>& goal, const QStringList& allowedAppBundleIDs,
                                      const QStringList& allAllowedAppBundleIDs) override;
    StoreResult<> updateSessionAllowlist(const QUuid& id, const QStringList& allowedAppBundleIDs,
                                         const QStringList& allAllowedAppBundleIDs) override;
    StoreResult<> stopSessionRecord(const QUuid& id, const QDateTime& endedAt, SessionEndReason reason,
                                    const QStringList& allowedAppBundleIDs,
                                    const QStringList& allAllowedAppBundleIDs) override;
    StoreResult<> updateSessionReflection(const QUuid& id, std::optional<GoalStatus> goalStatus,
                                          std::optional<VeskHelpful> veskHelpful, const std::optional<QString>& note,
                                          const QDateTime& answeredAt) override;

    // Writes the session ends the store refused earlier; nothing to do when
    // there are none.
    StoreResult<> writeKeptEnds();
    bool hasKeptEnds() const { return !keptEnds_.empty(); }

private:
    void retryKeptEnds();
    // Run first by every operation: only a failure to read stops it. When
    // just the save fails, the ends stay set on their records in the context
    // and the operation's own save writes them.
    std::optional<StoreError> writeKeptEndsFirst();
    // Active records, oldest start first.
    StoreResult<std::vector<std::shared_ptr<FocusSession>>> fetchActiveSessions();
    StoreResult<std::shared_ptr<FocusSession>> fetchSession(const QUuid& id);
    // Fetches the record, applies the change, saves and then reports it. A
    // missing record is skipped with a warning naming the change.
    StoreResult<> changeSession(const QUuid& id, const QString& change, const std::function<void(FocusSession&)>& apply,
                                const std::function<void(const FocusSession&)>& report);

    ModelContext& modelContext_;
    KeptSessionEnds keptEnds_;
    WriteRetry keptEndsRetry_{[this] { retryKeptEnds(); }};
    // Starts whose record no save has written yet.
    std::map<QUuid, KeptSessionEnds::Start> unsavedStarts_;
    QMetaObject::Connection savedConnection_;
    const VeskLogger logger_{QStringLiteral("SqliteFocusSessionStore")};
};

} // namespace vesk
