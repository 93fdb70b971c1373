// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11RootMapping.h"

namespace vesk::platform {

// Picks the display whose root rect holds the rect's centre, else the first, then divides the
// offset inside that display by its scale. For example, a display at root (1920,0) with logical
// origin (1920,0) and scale 2 maps a root rect (2020,100,200,200) to (1970,50,100,100), less the
// primary origin.
QRectF X11RootMapping::topLeftFromRoot(const QRect& rootRect) const
{
    // With no displays, only the primary origin's shift applies.
    if (displays.empty())
        return QRectF(rootRect).translated(-primaryOrigin);
    const Display* display = &displays.front();
    for (const Display& candidate : displays) {
        if (candidate.rootRect.contains(rootRect.center())) {
            display = &candidate;
            break;
        }
    }
    const QPointF logical =
        display->logicalOrigin + QPointF(rootRect.topLeft() - display->rootRect.topLeft()) / display->scale;
    return QRectF(logical - primaryOrigin, QSizeF(rootRect.size()) / display->scale);
}

// This is the reverse of topLeftFromRoot. Each display's logical bounds are its root size divided
// by its scale, placed at its logical origin.
QRect X11RootMapping::rootFromTopLeft(const QRectF& topLeftRect) const
{
    const QRectF logical = topLeftRect.translated(primaryOrigin);
    if (displays.empty())
        return logical.toAlignedRect();
    const Display* display = &displays.front();
    for (const Display& candidate : displays) {
        const QRectF logicalBounds(candidate.logicalOrigin, QSizeF(candidate.rootRect.size()) / candidate.scale);
        if (logicalBounds.contains(logical.center())) {
            display = &candidate;
            break;
        }
    }
    const QPointF root =
        QPointF(display->rootRect.topLeft()) + (logical.topLeft() - display->logicalOrigin) * display->scale;
    // toAlignedRect rounds outward, so fractional edges still cover every pixel they touch.
    return QRectF(root, logical.size() * display->scale).toAlignedRect();
}

} // namespace vesk::platform
