// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/AppMonitorPolicy.h"

namespace vesk {

bool AppMonitorPolicy::allowsFullSweep(const QString& reason, const std::optional<QDateTime>& lastFullSweepAt,
                                       const QDateTime& now) const
{
    if (reason == throttleExemptReason || !lastFullSweepAt)
        return true;
    // Compares whole milliseconds, 0.8 s becoming 800: a request 799 ms after the last sweep is
    // refused, one at 800 ms allowed; a last sweep later than now is refused.
    return lastFullSweepAt->msecsTo(now) >= qint64(fullSweepThrottleInterval * 1000);
}

} // namespace vesk
