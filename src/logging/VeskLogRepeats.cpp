#include "logging/VeskLogRepeats.h"

namespace vesk {

bool VeskLogRepeats::hasEnded(const Run& run, qint64 now)
{
    // A clock set back ends the run too: nothing is held until it catches up.
    const qint64 elapsed = now - run.lastWritten;
    return elapsed >= interval || elapsed < 0;
}

VeskLogRepeats::Row VeskLogRepeats::countRow(const Key& key, int count)
{
    const auto& [level, component, message] = key;
    const QString times = count == 1 ? QStringLiteral("time") : QStringLiteral("times");
    return {level, component, QStringLiteral("%1 (repeated %2 %3)").arg(message).arg(count).arg(times)};
}

void VeskLogRepeats::takeEndedRuns(const Key& current, qint64 now, std::vector<Row>& rows)
{
    // A flood of distinct rows keeps many runs that have not ended: their
    // time is looked at before their text.
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (!hasEnded(it->second, now) || it->first == current) {
            ++it;
            continue;
        }
        if (it->second.held > 0)
            rows.push_back(countRow(it->first, it->second.held));
        it = runs_.erase(it);
    }
}

std::vector<VeskLogRepeats::Row> VeskLogRepeats::take(const Row& row, const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const Key key{row.level, row.component, row.message};
    std::vector<Row> rows;
    takeEndedRuns(key, nowMs, rows);
    const auto it = runs_.find(key);
    if (it == runs_.end()) {
        runs_.emplace(key, Run{nowMs, 0});
        rows.push_back(row);
        return rows;
    }
    Run& run = it->second;
    if (!hasEnded(run, nowMs)) {
        ++run.held;
        return rows;
    }
    // This row closes the run and is counted in it.
    rows.push_back(run.held > 0 ? countRow(key, run.held + 1) : row);
    run = Run{nowMs, 0};
    return rows;
}

std::vector<VeskLogRepeats::Row> VeskLogRepeats::takeHeld()
{
    std::vector<Row> rows;
    for (const auto& [key, run] : runs_) {
        if (run.held > 0)
            rows.push_back(countRow(key, run.held));
    }
    runs_.clear();
    return rows;
}

} // namespace vesk
