// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ClockText.h"

#include <algorithm>
#include <cmath>

namespace vesk {

qint64 elapsedWholeSeconds(const QDateTime& start, const QDateTime& end)
{
    // msecsTo gives milliseconds: 1500 ms rounds to 2 s, 1499 ms to 1 s, and -300 ms rounds to 0
    // and stays 0 after the max.
    const double seconds = static_cast<double>(start.msecsTo(end)) / 1000.0;
    return std::max<qint64>(0, std::llround(seconds));
}

QString minutesSecondsText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    // Minutes are not capped at 59: 7507 s gives "125:07".
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

QString hoursMinutesSecondsText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    // 3725 s gives 1 hour, 125 s left, so 2 minutes and 5 seconds: "01:02:05".
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString clockText(const QDateTime& start, const QDateTime& end)
{
    return hoursMinutesSecondsText(elapsedWholeSeconds(start, end));
}

} // namespace vesk
