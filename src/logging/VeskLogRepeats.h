// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogLevel.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <map>
#include <tuple>
#include <vector>

namespace vesk {

// Holds back the rows of a log line repeated in quick succession, so that a
// flood of one line (a program mapping and unmapping its window all the
// time) costs a few rows a second. The first row of a line is written; a row
// that says the same again (level and component alike, and the message but
// for its numbers: a window id, a count of milliseconds) within `interval`
// of the line's last written row is only counted, whatever other rows come
// in between. The count goes out as a row of the line's latest message with
// " (repeated N times)" after it, N being the rows it stands for: when the
// line comes again after the interval, with the next row of any line once
// the interval is over, or when the log is drained. Used on the log queue only.
class VeskLogRepeats {
public:
    static constexpr qint64 interval = 500; // ms

    struct Row {
        VeskLogLevel level = VeskLogLevel::info;
        QString component;
        QString message;
        bool operator==(const Row&) const = default;
    };

    // What to write, in order, for `row` arriving at `now`: the counts of the
    // runs that have ended, then the row itself or its run's count, or
    // nothing when it is a repeat held back.
    std::vector<Row> take(const Row& row, const QDateTime& now);
    // The counts held back so far, all of them.
    std::vector<Row> takeHeld();

private:
    using Key = std::tuple<VeskLogLevel, QString, QString>;
    struct Run {
        qint64 lastWritten = 0; // ms since the epoch
        int held = 0;
        QString latestMessage; // of the rows held
    };

    // When a run's row was written, in the order of writing.
    struct Written {
        qint64 at = 0;
        Key key;
    };

    static bool hasEnded(qint64 lastWritten, qint64 now);
    // The message with each number in it replaced by "#".
    static QString shapeOf(const QString& message);
    static Row countRow(const Key& key, const QString& message, int count);
    void takeEndedRuns(const Key& current, qint64 now, std::vector<Row>& rows);
    void takeEndedRunsAfterClockSetBack(const Key& current, qint64 now, std::vector<Row>& rows);
    // Writes the run's count, if it holds one, and forgets it.
    std::map<Key, Run>::iterator endRun(std::map<Key, Run>::iterator run, std::vector<Row>& rows);
    void startRun(const Key& key, Run& run, qint64 now);

    std::map<Key, Run> runs_;
    std::deque<Written> byLastWritten_;
};

} // namespace vesk
