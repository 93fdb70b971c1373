// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/EnforcementLogText.h"

#include "core/TextFormat.h"

namespace vesk {

QString pointText(Point point)
{
    // Both coordinates go through doubleText, so a point reads the same way as other numbers in
    // the logs.
    return QStringLiteral("(%1, %2)").arg(doubleText(point.x), doubleText(point.y));
}

} // namespace vesk
