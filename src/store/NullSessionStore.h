// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SessionPersisting.h"

namespace vesk {

// Stores nothing: the session engine's store until start-up hands it the real one.
class NullSessionStore final : public SessionPersisting {
public:
    // Reports that no sessions were closed, so a recovery run before the real store is handed over
    // finds nothing.
    StoreResult<int> recoverOrphanedSessions(const QDateTime&) override { return 0; }
    StoreResult<int> closeActiveSessions(const QDateTime&, SessionEndReason) override { return 0; }
    // Every write succeeds without storing anything. The engine's calls therefore never fail and
    // are never kept for a later retry.
    StoreResult<> createSessionRecord(const QUuid&, const QDateTime&, qint64, const std::optional<QString>&,
                                      const QStringList&, const QStringList&) override
    {
        return {};
    }
    StoreResult<> updateSessionAllowlist(const QUuid&, const QStringList&, const QStringList&) override { return {}; }
    StoreResult<> stopSessionRecord(const QUuid&, const QDateTime&, SessionEndReason, const QStringList&,
                                    const QStringList&) override
    {
        return {};
    }
    // Reflection answers given before the real store arrives are lost, and the caller still gets
    // success.
    StoreResult<> updateSessionReflection(const QUuid&, std::optional<GoalStatus>, std::optional<VeskHelpful>,
                                          const std::optional<QString>&, const QDateTime&) override
    {
        return {};
    }
};

} // namespace vesk
