// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OwnWindowInfo.h"

namespace vesk::platform {

OwnWindowInfo ownWindowInfo(WindowNumber number, const OwnWindowSpec& spec, const std::vector<ScreenInfo>& displays)
{
    OwnWindowInfo info;
    info.number = number;
    info.isPanel = spec.isPanel;
    info.visible = spec.visible;
    info.level = spec.level;
    info.frame = spec.frame;
    double largest = 0;
    for (int i = 0; i < int(displays.size()); ++i) {
        const QRectF overlap = displays[std::size_t(i)].frame.intersected(spec.frame);
        if (overlap.width() * overlap.height() > largest) {
            largest = overlap.width() * overlap.height();
            info.displayIndex = i;
        }
    }
    return info;
}

} // namespace vesk::platform
