// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelPlacement.h"

#include <algorithm>

namespace vesk {

std::optional<Point> panelOriginNearMouse(Size panelSize, Point mouseLocation,
                                          const std::vector<platform::ScreenInfo>& screens,
                                          const std::optional<platform::ScreenInfo>& mainScreen)
{
    // Matches the pointer against each screen's full frame, not its visible frame. A pointer on no
    // screen falls back to the main screen.
    const auto underMouse = std::find_if(screens.begin(), screens.end(), [&](const platform::ScreenInfo& screen) {
        return rectFromQRectF(screen.frame).contains(mouseLocation);
    });
    std::optional<platform::ScreenInfo> target = underMouse != screens.end() ? *underMouse : mainScreen;
    if (!target)
        return std::nullopt;

    const Rect visible = rectFromQRectF(target->visibleFrame);
    // max first, then min: the right and top edges win over the left and bottom.
    const double x = std::min(std::max(mouseLocation.x, visible.minX()), visible.maxX() - panelSize.width);
    // With the top-left corner at the pointer, the bottom-left origin is `pointer.y − height`.
    // Example: pointer y 100, height 520, visible y from 0 to 875 give max(−420, 0) = 0, then
    // min(0, 355) = 0.
    const double y =
        std::min(std::max(mouseLocation.y - panelSize.height, visible.minY()), visible.maxY() - panelSize.height);
    return Point{x, y};
}

std::optional<Point> panelOriginNearMouse(Size panelSize, Point mouseLocation, const platform::ScreenProviding& screens)
{
    // Reads both the screen list and the main screen from the provider.
    return panelOriginNearMouse(panelSize, mouseLocation, screens.screens(), screens.mainScreen());
}

} // namespace vesk
