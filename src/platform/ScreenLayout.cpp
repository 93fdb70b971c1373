// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScreenLayout.h"

namespace vesk::platform {

bool ScreenLayout::setDisplays(std::vector<Display> displays)
{
    // Equal lists, with the same displays in the same order and the same fields, leave the layout
    // untouched and report no change.
    if (displays == displays_)
        return false;
    displays_ = std::move(displays);
    return true;
}

quint32 ScreenLayout::displayID(const QString& name) const
{
    // Numbers go by the order in which names are first seen: the first name gets 1, the next new
    // one 2. The map never shrinks, so size + 1 is always unused. A name seen again keeps its
    // number even after its display has been gone for a while.
    const auto [it, added] = displayIDs_.try_emplace(name, quint32(displayIDs_.size() + 1));
    return it->second;
}

ScreenInfo ScreenLayout::screenInfo(const Display& display) const
{
    ScreenInfo info;
    info.displayID = displayID(display.name);
    // Global geometry is first shifted to the primary display's top-left corner and then flipped
    // into the bottom-left system.
    info.frame = bottomLeftRect(topLeftFromGlobal(display.geometry));
    info.visibleFrame = bottomLeftRect(topLeftFromGlobal(display.availableGeometry));
    info.name = display.name;
    info.scale = display.scale;
    return info;
}

std::vector<ScreenInfo> ScreenLayout::screens() const
{
    std::vector<ScreenInfo> result;
    for (const Display& display : displays_)
        result.push_back(screenInfo(display));
    return result;
}

std::optional<QRectF> ScreenLayout::displayBounds(quint32 id) const
{
    for (const Display& display : displays_) {
        // A display that is no longer listed gives none, even though its name keeps its number.
        if (displayID(display.name) == id)
            return topLeftFromGlobal(display.geometry);
    }
    return std::nullopt;
}

QPointF ScreenLayout::primaryOrigin() const
{
    // With no displays the origin is (0, 0), so global coordinates pass through unchanged.
    return displays_.empty() ? QPointF() : displays_.front().geometry.topLeft();
}

QRectF ScreenLayout::topLeftFromGlobal(const QRectF& globalRect) const
{
    return globalRect.translated(-primaryOrigin());
}

QRectF ScreenLayout::bottomLeftRect(const QRectF& topLeftRect) const
{
    if (displays_.empty())
        return topLeftRect;
    // Both systems start at a corner of the primary display: a flip about its height.
    const double height = displays_.front().geometry.height();
    // With a primary display 900 high, a rectangle at y 100 with height 200 comes out at y 900 -
    // 100 - 200 = 600.
    return QRectF(topLeftRect.x(), height - topLeftRect.y() - topLeftRect.height(), topLeftRect.width(),
                  topLeftRect.height());
}

QRectF ScreenLayout::topLeftRect(const QRectF& bottomLeftRect) const
{
    // The flip is its own inverse.
    return this->bottomLeftRect(bottomLeftRect);
}

} // namespace vesk::platform
