// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/MetaLineButtonStyle.h"

namespace vesk {

namespace {

// Blends each RGBA channel linearly, alpha included: progress 0 gives `from`, 1 gives `to`, and
// 0.5 with red channels 0.2 and 0.8 gives 0.5.
QColor mixed(const QColor& from, const QColor& to, double progress)
{
    const auto channel = [progress](double a, double b) { return a + (b - a) * progress; };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                            static_cast<float>(channel(from.greenF(), to.greenF())),
                            static_cast<float>(channel(from.blueF(), to.blueF())),
                            static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

} // namespace

void MetaLineButtonStyle::setHovered(bool hovered, const QDateTime& now)
{
    // A repeated report of the same hover state returns here, so a running animation is not
    // restarted from its current value.
    if (hovered == isHovered_)
        return;
    isHovered_ = hovered;
    progress_.animate(hovered ? 1 : 0, now, hoverSeconds, CubicBezierCurve::easeInOut());
}

QColor MetaLineButtonStyle::labelColor(const QDateTime& now, const VeskTheme& theme) const
{
    // The progress is read at `now`, so mid-animation the label sits partway between the two theme
    // colours.
    return mixed(theme.textSecondary, theme.textPrimary, progress_.valueAt(now));
}

} // namespace vesk
