// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StyleSheetColor.h"

namespace vesk {

QString styleSheetColor(const QColor& color)
{
    // Every channel is a 0–255 integer, alpha included.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace vesk
