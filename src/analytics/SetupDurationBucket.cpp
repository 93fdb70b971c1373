// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/SetupDurationBucket.h"

namespace vesk {

SetupDurationBucket setupDurationBucket(qint64 seconds)
{
    // Each lower bound is inclusive. So 9 maps to under10Seconds, 10 and 29 to from10To30Seconds,
    // 30 to from30To60Seconds, and 60 to over60Seconds; negative seconds count as under10Seconds.
    if (seconds < 10)
        return SetupDurationBucket::under10Seconds;
    if (seconds < 30)
        return SetupDurationBucket::from10To30Seconds;
    if (seconds < 60)
        return SetupDurationBucket::from30To60Seconds;
    return SetupDurationBucket::over60Seconds;
}

QString label(SetupDurationBucket bucket)
{
    switch (bucket) {
    case SetupDurationBucket::under10Seconds:
        return QStringLiteral("<10s");
    case SetupDurationBucket::from10To30Seconds:
        return QStringLiteral("10-30s");
    case SetupDurationBucket::from30To60Seconds:
        return QStringLiteral("30-60s");
    case SetupDurationBucket::over60Seconds:
        // Covers exactly 60 seconds as well, despite the ">" in the label.
        return QStringLiteral(">60s");
    }
    // Reached only by a value outside the four enumerators; it gives an empty label.
    return {};
}

} // namespace vesk
