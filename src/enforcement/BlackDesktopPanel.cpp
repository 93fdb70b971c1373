// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/BlackDesktopPanel.h"

#include "logging/VeskLogOnce.h"
#include "overlay/DisplayGeometry.h"
#include "overlay/PanelScreen.h"
#include "platform/WindowLevel.h"

#include <QPalette>

namespace vesk {

// Mouse input passes through the panel and it never takes focus. shown_ is fixed here, once, from
// whether panels can stand below application windows. registration_ is built from cocoaFrame_,
// which works only because the header declares cocoaFrame_ before registration_.
BlackDesktopPanel::BlackDesktopPanel(const platform::ScreenInfo& screen, const platform::ScreenProviding& screens,
                                     platform::OwnWindowRegistering* ownWindows)
    // Staying at the bottom keeps it behind every application window where a
    // window manager stacks the windows (above a desktop window's icons).
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
                           | Qt::WindowStaysOnBottomHint)
    , shown_(panelsCanStandBelowApplications(ownWindows))
    , cocoaFrame_(rectFromQRectF(screen.frame))
    , screens_(screens)
    , registration_(ownWindows,
                    overlayPanelWindowSpec(QStringLiteral("Black Desktop"), windowLevel(), cocoaFrame_, true), this)
{
    // Showing must not activate the application. Close must not delete the panel, because
    // DesktopIsolationService owns it through a unique_ptr.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Auto-fill paints the window background opaque black, so no paint handler is needed.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    applyGeometry();
    logger_.log(VeskLogLevel::debug, QStringLiteral("BlackDesktopPanel created for screen: ") + screen.name);
}

int BlackDesktopPanel::windowLevel()
{
    // The level is looked up on the first call and then reused by every panel.
    static const int level = platform::windowLevelForKey(platform::WindowLevelKey::desktopIcon);
    return level;
}

// The widget's geometry is top-left: the frame goes through the display it covers.
void BlackDesktopPanel::applyGeometry()
{
    // When no display geometry is known, the bottom-left frame is used unconverted.
    const std::optional<DisplayGeometry> geometry = DisplayGeometry::current(screens_);
    const Rect quartzFrame =
        geometry ? DisplayGeometry::quartzRect(cocoaFrame_, geometry->displayFrameForCocoaRect(cocoaFrame_))
                 : cocoaFrame_;
    setGeometry(toQRectF(quartzFrame).toRect());
}

void BlackDesktopPanel::showOnScreen()
{
    // Where panels cannot stand below application windows, the call only logs. The static
    // VeskLogOnce is shared by all panels, so the message appears once per process.
    if (!shown_) {
        static VeskLogOnce said;
        said.log(logger_, VeskLogLevel::info,
                 QStringLiteral("No black desktop panels: no window stays below the applications' windows here; the "
                                "session's overlay covers the desktop"));
        return;
    }
    // The window is shown and raised before it is ordered into the own-window registry.
    QWidget::show();
    raise();
    registration_.orderIn();
    logger_.log(VeskLogLevel::info, QStringLiteral("Black desktop panel shown on screen: ") + screenLabel());
}

void BlackDesktopPanel::orderOut()
{
    hide();
    registration_.orderOut();
}

// The widget geometry and the registry both follow the new frame, so the window list matches what
// is on screen.
void BlackDesktopPanel::setFrame(const Rect& cocoaFrame)
{
    cocoaFrame_ = cocoaFrame;
    applyGeometry();
    registration_.setFrame(cocoaFrame_);
    update();
}

QString BlackDesktopPanel::screenLabel() const
{
    return panelScreenLabel(screens_, cocoaFrame_);
}

} // namespace vesk
