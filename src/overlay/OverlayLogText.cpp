// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayLogText.h"

#include "core/TextFormat.h"

#include <QStringList>

namespace vesk {

QString sortedArrayText(const std::set<QString>& items)
{
    // A std::set iterates in ascending order, so the list comes out sorted.
    return arrayText(QStringList(items.begin(), items.end()));
}

QString rectArrayText(const std::vector<Rect>& rects)
{
    QStringList items;
    for (const Rect& rect : rects)
        items << toString(rect);
    // No rects give "[]".
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace vesk
