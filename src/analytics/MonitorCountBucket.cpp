// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/MonitorCountBucket.h"

namespace vesk {

MonitorCountBucket monitorCountBucket(qint64 screenCount)
{
    // Zero and negative counts land here too, so 0 and 1 both report as one.
    if (screenCount < 2)
        return MonitorCountBucket::one;
    if (screenCount == 2)
        return MonitorCountBucket::two;
    // Every count above two is folded together, so 5 reports as threeOrMore.
    return MonitorCountBucket::threeOrMore;
}

QString label(MonitorCountBucket bucket)
{
    switch (bucket) {
    case MonitorCountBucket::one:
        return QStringLiteral("1");
    case MonitorCountBucket::two:
        return QStringLiteral("2");
    case MonitorCountBucket::threeOrMore:
        return QStringLiteral("3+");
    }
    // Reached only by a value outside the three enumerators, such as a cast integer; it gives an
    // empty label.
    return {};
}

} // namespace vesk
