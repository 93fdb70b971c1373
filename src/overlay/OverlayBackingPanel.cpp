// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayBackingPanel.h"

#include "logging/VeskLogOnce.h"
#include "overlay/PanelScreen.h"
#include "platform/WindowLevel.h"

#include <QPalette>

namespace vesk {

OverlayBackingPanel::OverlayBackingPanel(const platform::ScreenInfo& screen, const Rect& quartzFrame,
                                         const platform::ScreenProviding& screens,
                                         platform::OwnWindowRegistering* ownWindows)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , shown_(panelsCanStandBelowApplications(ownWindows))
    , cocoaFrame_(rectFromQRectF(screen.frame))
    , screens_(screens)
    , registration_(ownWindows,
                    overlayPanelWindowSpec(QStringLiteral("Overlay Backing"), windowLevel(), cocoaFrame_, false), this)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the panel hides it without deleting it, so its owner's pointer stays valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // The black Window palette colour filled automatically, together with WA_OpaquePaintEvent,
    // makes the panel opaque black without a paintEvent.
    setAutoFillBackground(true);
    // Qt positions windows from a top-left origin, so the panel is placed by its Quartz frame
    // rather than its Cocoa one.
    setGeometry(toQRectF(quartzFrame).toRect());

    logger_.log(VeskLogLevel::debug, QStringLiteral("Overlay backing panel created for screen: ") + screen.name);
}

int OverlayBackingPanel::windowLevel()
{
    // Computed once per process, on the first call.
    static const int level = platform::windowLevelForKey(platform::WindowLevelKey::desktopIcon) + 1;
    return level;
}

QString OverlayBackingPanel::screenLabel() const
{
    return panelScreenLabel(screens_, cocoaFrame_);
}

void OverlayBackingPanel::orderFrontRegardless()
{
    if (!shown_)
        return;
    show();
    raise();
    // The registration is ordered in after the panel is shown and raised.
    registration_.orderIn();
}

void OverlayBackingPanel::orderOut()
{
    hide();
    registration_.orderOut();
}

void OverlayBackingPanel::showOnScreen()
{
    if (!shown_) {
        // This is a single static, so the message is logged once for all backing panels, not once
        // per panel.
        static VeskLogOnce said;
        said.log(logger_, VeskLogLevel::info,
                 QStringLiteral("No overlay backing: no window stays below the applications' windows here; the "
                                "overlay covers the screen alone"));
        return;
    }
    orderFrontRegardless();
    logger_.log(VeskLogLevel::info, QStringLiteral("Overlay backing shown on screen: ") + screenLabel());
}

} // namespace vesk
