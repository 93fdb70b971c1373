// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AXElement.h"
#include "platform/desktopsettings/TitleBarButtonLayout.h"
#include "platform/x11/X11ManagedWindow.h"

#include <QRect>

#include <vector>

namespace vesk::platform {

// Where the window manager draws a window's title-bar buttons, from the
// layout its settings give. A window has a title bar when its frame has a top
// extent: the bar is that extent less the border (the side extent). The
// manager does not tell how wide its theme draws a button, so each is taken
// as a square of the bar's height less a padding of a sixth of it above and
// below, with that padding between buttons and at the bar's ends (openbox's
// default theme draws them so; the others come close). With an unknown layout
// a window has no buttons Vesk knows of.
class X11TitleBarButtons {
public:
    explicit X11TitleBarButtons(TitleBarButtonLayout layout = TitleBarButtonLayout::unknown());

    const TitleBarButtonLayout& layout() const { return layout_; }
    void setLayout(TitleBarButtonLayout layout) { layout_ = std::move(layout); }

    // The button's frame in root coordinates; empty when the window has no such button.
    QRect buttonFrame(AXElement::Kind button, const X11ManagedWindow& window) const;
    // The parts of the title bar whose clicks are the close, minimise and zoom
    // buttons', in root coordinates: each row of them side by side, from the
    // padding before the first to the padding after the last (to the window's
    // edge for a row at the bar's end), the bar's whole height.
    std::vector<QRect> controlZones(const X11ManagedWindow& window) const;

private:
    struct TitleBarMetrics;

    static TitleBarMetrics metricsOf(const X11ManagedWindow& window);
    static QRect slotFrame(const TitleBarMetrics& metrics, bool onLeft, std::size_t index);

    TitleBarButtonLayout layout_;
};

} // namespace vesk::platform
