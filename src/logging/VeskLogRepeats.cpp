// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogRepeats.h"

#include <QRegularExpression>

#include <algorithm>

namespace vesk {

bool VeskLogRepeats::hasEnded(qint64 lastWritten, qint64 now)
{
    // A clock set back ends the run too: nothing is held until it catches up.
    const qint64 elapsed = now - lastWritten;
    return elapsed >= interval || elapsed < 0;
}

QString VeskLogRepeats::shapeOf(const QString& message)
{
    // Decimal numbers (with a fraction) and hexadecimal ones ("0x2a00003").
    static const QRegularExpression number(QStringLiteral(R"(0[xX][0-9A-Fa-f]+|\d+(?:\.\d+)?)"));
    QString shape = message;
    return shape.replace(number, QStringLiteral("#"));
}

VeskLogRepeats::Row VeskLogRepeats::countRow(const Key& key, const QString& message, int count)
{
    const VeskLogLevel level = std::get<0>(key);
    const QString& component = std::get<1>(key);
    const QString times = count == 1 ? QStringLiteral("time") : QStringLiteral("times");
    return {level, component, QStringLiteral("%1 (repeated %2 %3)").arg(message).arg(count).arg(times)};
}

void VeskLogRepeats::takeEndedRuns(const Key& current, qint64 now, std::vector<Row>& rows)
{
    if (!byLastWritten_.empty() && now < byLastWritten_.back().at) {
        takeEndedRunsAfterClockSetBack(current, now, rows);
        return;
    }
    // The runs in the order of their last written rows: a flood of distinct
    // rows keeps many runs that have not ended, and only the oldest are looked at.
    while (!byLastWritten_.empty() && hasEnded(byLastWritten_.front().at, now)) {
        const Written oldest = std::move(byLastWritten_.front());
        byLastWritten_.pop_front();
        const auto it = runs_.find(oldest.key);
        // A run written since is further back; the current row's own run is left to it.
        if (it == runs_.end() || it->second.lastWritten != oldest.at || oldest.key == current)
            continue;
        endRun(it, rows);
    }
}

void VeskLogRepeats::takeEndedRunsAfterClockSetBack(const Key& current, qint64 now, std::vector<Row>& rows)
{
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (!hasEnded(it->second.lastWritten, now) || it->first == current)
            ++it;
        else
            it = endRun(it, rows);
    }
    byLastWritten_.clear();
    for (const auto& [key, run] : runs_)
        byLastWritten_.push_back({run.lastWritten, key});
    std::sort(byLastWritten_.begin(), byLastWritten_.end(),
              [](const Written& a, const Written& b) { return a.at < b.at; });
}

std::map<VeskLogRepeats::Key, VeskLogRepeats::Run>::iterator VeskLogRepeats::endRun(std::map<Key, Run>::iterator run,
                                                                                    std::vector<Row>& rows)
{
    if (run->second.held > 0)
        rows.push_back(countRow(run->first, run->second.latestMessage, run->second.held));
    return runs_.erase(run);
}

void VeskLogRepeats::startRun(const Key& key, Run& run, qint64 now)
{
    run = Run{now, 0, {}};
    byLastWritten_.push_back({now, key});
}

std::vector<VeskLogRepeats::Row> VeskLogRepeats::take(const Row& row, const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const Key key{row.level, row.component, shapeOf(row.message)};
    std::vector<Row> rows;
    takeEndedRuns(key, nowMs, rows);
    const auto [it, isNew] = runs_.try_emplace(key);
    Run& run = it->second;
    if (isNew) {
        startRun(key, run, nowMs);
        rows.push_back(row);
        return rows;
    }
    if (!hasEnded(run.lastWritten, nowMs)) {
        ++run.held;
        run.latestMessage = row.message;
        return rows;
    }
    // This row closes the run and is counted in it.
    rows.push_back(run.held > 0 ? countRow(key, row.message, run.held + 1) : row);
    startRun(key, run, nowMs);
    return rows;
}

std::vector<VeskLogRepeats::Row> VeskLogRepeats::takeHeld()
{
    std::vector<Row> rows;
    for (const auto& [key, run] : runs_) {
        if (run.held > 0)
            rows.push_back(countRow(key, run.latestMessage, run.held));
    }
    runs_.clear();
    byLastWritten_.clear();
    return rows;
}

} // namespace vesk
