// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/DismissibleSessionPanel.h"

namespace vesk {

DismissibleSessionPanel::DismissibleSessionPanel(Kind kind, const PanelEnvironment& environment)
    : InSessionPanel(std::move(kind), environment)
{
}

// The callback is stored before `showContent`, so an Escape or an outside click that arrives right
// after showing already finds it.
void DismissibleSessionPanel::show(QWidget* view, std::function<void()> onDismiss)
{
    onDismiss_ = std::move(onDismiss);
    showContent(view, shownLogSuffix());
}

void DismissibleSessionPanel::dismissIfClickOutside(Point cocoaPoint)
{
    // Only a visible panel with a callback reacts. A click inside the frame, or one that comes
    // after the owner has cleared the callback, is ignored.
    if (isVisible() && !frame().contains(cocoaPoint) && onDismiss_)
        dismissByUser(QStringLiteral("clickOutside"));
}

void DismissibleSessionPanel::cancelOperation()
{
    // Without a callback, for example once the owner has cleared it, Escape does nothing.
    if (onDismiss_)
        dismissByUser(QStringLiteral("escapeKey"));
}

void DismissibleSessionPanel::dismissByUser(const QString& reason)
{
    logger().log(VeskLogLevel::info,
                 kind().shownName + QStringLiteral(" dismissing via user interaction — reason=") + reason);
    // The callback orders this panel out and may drop it: keep it until the call returns.
    const std::function<void()> onDismiss = onDismiss_;
    onDismiss();
}

} // namespace vesk
