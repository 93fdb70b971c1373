// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/PanelScreen.h"

namespace vesk {

// The display holding the largest share of the frame wins; the result stays empty when no display
// overlaps the frame by any area.
std::optional<QString> panelScreenName(const platform::ScreenProviding& screens, const Rect& cocoaFrame)
{
    std::optional<QString> best;
    double bestArea = 0;
    for (const auto& screen : screens.screens()) {
        const Rect common = rectFromQRectF(screen.frame).intersected(cocoaFrame);
        // A null intersection counts as zero area.
        const double area = common.isNull() ? 0 : common.standardWidth() * common.standardHeight();
        // Strict > keeps the earliest screen when two tie, and a frame that only touches a screen
        // along an edge never beats the starting area of 0.
        if (area > bestArea) {
            bestArea = area;
            best = screen.name;
        }
    }
    return best;
}

QString panelScreenLabel(const platform::ScreenProviding& screens, const Rect& cocoaFrame)
{
    return panelScreenName(screens, cocoaFrame).value_or(QStringLiteral("unknown"));
}

} // namespace vesk
