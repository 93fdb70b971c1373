// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OwnWindowListing.h"

#include "overlay/DisplayGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace vesk {

OwnWindowListing::OwnWindowListing(QWidget& window, const platform::ScreenProviding& screens,
                                   platform::OwnWindowRegistering& ownWindows, int level)
    : window_(window)
    , screens_(screens)
    , ownWindows_(ownWindows)
    , level_(level)
{
    // The listing follows the window through this filter, so `window` must stay valid until the
    // destructor removes it.
    window_.installEventFilter(this);
}

OwnWindowListing::~OwnWindowListing()
{
    window_.removeEventFilter(this);
    // An entry exists only if the window was ever shown, so only then is there something to
    // remove.
    if (windowNumber_)
        ownWindows_.removeOwnWindow(*windowNumber_);
}

QRectF OwnWindowListing::quartzFrame(const platform::ScreenProviding& screens, const QRectF& cocoaFrame)
{
    // Without display geometry, frames pass through unchanged in both directions.
    const auto geometry = DisplayGeometry::current(screens);
    if (!geometry)
        return cocoaFrame;
    const Rect rect = rectFromQRectF(cocoaFrame);
    // The display is picked with the rect in its own coordinates before it is converted.
    return toQRectF(DisplayGeometry::quartzRect(rect, geometry->displayFrameForCocoaRect(rect)));
}

QRectF OwnWindowListing::cocoaFrame(const platform::ScreenProviding& screens, const QRectF& quartzFrame)
{
    const auto geometry = DisplayGeometry::current(screens);
    if (!geometry)
        return quartzFrame;
    const Rect rect = rectFromQRectF(quartzFrame);
    return toQRectF(DisplayGeometry::cocoaRect(rect, geometry->displayFrameForQuartzRect(rect)));
}

QRectF OwnWindowListing::centredOnMainScreen(const platform::ScreenProviding& screens, const QSizeF& size)
{
    QRectF frame(QPointF(), size);
    if (const auto main = screens.mainScreen())
        frame.moveCenter(main->visibleFrame.center());
    // The main screen's visible frame is in the list's coordinates, so the centred rect is
    // converted to the widget's frame before it is returned. Without a main screen, the rect
    // converts from the origin.
    return quartzFrame(screens, frame);
}

bool OwnWindowListing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // A window that was never shown is not listed yet.
        if (windowNumber_ || event->type() == QEvent::Show)
            publish();
        break;
    default:
        break;
    }
    // The base result is returned, so every event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void OwnWindowListing::publish()
{
    platform::OwnWindowSpec spec;
    spec.title = window_.windowTitle();
    spec.level = level_;
    // With its title bar, where it has one.
    spec.frame = cocoaFrame(screens_, QRectF(window_.frameGeometry()));
    // A minimised window is off screen.
    spec.visible = window_.isVisible() && !window_.isMinimized();
    spec.isPanel = false;
    spec.joinsAllSpaces = false;
    spec.canBecomeKey = true;
    if (windowNumber_) {
        ownWindows_.updateOwnWindow(*windowNumber_, spec);
        return;
    }
    // The first publish adds the entry; the renderer and the window handle are registered this
    // once only.
    windowNumber_ = ownWindows_.addOwnWindow(spec);
    // The QPointer lets a capture after the widget is gone return an empty image. scaled stretches
    // the grab to the requested size without keeping its aspect ratio.
    ownWindows_.setOwnWindowRenderer(*windowNumber_, [window = QPointer<QWidget>(&window_)](const QSize& size) {
        return window ? window->grab().toImage().scaled(size) : QImage();
    });
    ownWindows_.setOwnWindowHandle(*windowNumber_, window_.windowHandle());
}

} // namespace vesk
