// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionHistoryModel.h"

#include "store/FinishedSessions.h"

namespace vesk {

// Holds the finished sessions and their statistics. It reads them on construction and again on
// each ModelContext::saved. changed is emitted only after a successful read; a failed read is
// logged and leaves both the sessions and the statistics unchanged.
SessionHistoryModel::SessionHistoryModel(ModelContext& context, const Clock& clock, QObject* parent)
    : QObject(parent)
    , context_(context)
    , clock_(clock)
{
    connect(&context_, &ModelContext::saved, this, &SessionHistoryModel::refresh);
    refresh();
}

void SessionHistoryModel::refresh()
{
    auto fetched = fetchFinishedSessions(context_);
    if (!fetched) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to read the finished sessions — ") + fetched.error().description);
        return;
    }
    sessions_ = std::move(fetched).value();
    // The statistics are computed from the list just stored, so the two always describe the same
    // read.
    statistics_ = computeHistoryStatistics(sessions_, clock_);
    emit changed();
}

} // namespace vesk
