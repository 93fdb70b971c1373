// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FinishedSessions.h"

namespace vesk {

FetchDescriptor<FocusSession> finishedSessionsNewestFirst()
{
    // sortBefore is true when `a` started later, which puts the newest first; the predicate leaves
    // out sessions still running.
    return {
        .predicate = [](const FocusSession& session) { return !session.isActive; },
        .sortBefore = [](const FocusSession& a, const FocusSession& b) { return a.startedAt > b.startedAt; },
    };
}

} // namespace vesk
