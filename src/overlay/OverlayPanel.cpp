// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayPanel.h"

#include "overlay/OverlayContentView.h"
#include "overlay/PanelScreen.h"
#include "platform/WindowLevel.h"

#include <QEvent>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace vesk {

OverlayPanel::OverlayPanel(const platform::ScreenInfo& screen, const Rect& quartzFrame,
                           const platform::ScreenProviding& screens, platform::OwnWindowRegistering* ownWindows)
    : QWidget(nullptr, panelWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput,
                                        ownWindows))
    , cocoaFrame_(rectFromQRectF(screen.frame))
    , screens_(screens)
    , registration_(ownWindows, overlayPanelWindowSpec(QStringLiteral("Overlay"), windowLevel(), cocoaFrame_, true, true),
                    this)
{
    // Opaque, with the holes cut out of its shape: a window with an alpha
    // channel has its whole backing store cleared before every paint pass,
    // which would write each pixel twice per frame. Its view paints every
    // pixel, so it needs no background either. The window system is told
    // that the window is black, so that it can paint what a shrinking hole
    // uncovers itself.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(toQRectF(quartzFrame).toRect());

    contentView_ = new OverlayContentView(cocoaFrame_, this);
    // Where the window system shows a window only within its shape, the
    // panel is black all over and a moving hole only changes the shape: no
    // paint pass and no pixels to send for it.
    if (ownWindows && ownWindows->showsWindowsOnlyWithinTheirShape()) {
        contentView_->paintHolesBlack();
        blackPaintedByWindowSystem_ = ownWindows->paintsBlackBackgroundsItself();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentView_);

    logger_.log(VeskLogLevel::debug, QStringLiteral("OverlayPanel created for screen: ") + screen.name);
}

OverlayPanel::~OverlayPanel() = default;

int OverlayPanel::windowLevel()
{
    static const int level = platform::shieldingWindowLevel() + 1;
    return level;
}

OverlayContentView* OverlayPanel::contentView() const
{
    return contentView_;
}

void OverlayPanel::setPassthroughRects(const std::vector<Rect>& rects)
{
    // Only a change of the holes changes a pixel: a steady frame repaints
    // nothing and rebuilds no region.
    if (rects == passthroughRects_ && hasShape_)
        return;
    const std::vector<Rect> previous = std::exchange(passthroughRects_, rects);
    if (!contentView_)
        return;
    contentView_->setPassthroughRects(rects);
    // Painted in this turn of the event loop, before the next frame, where a
    // hole opened or closed; the rest of the panel stays as it was drawn.
    if (!contentView_->paintsHolesBlack())
        contentView_->update(holeRegion(previous) ^ holeRegion(rects));
    cutHolesOutOfShape();
}

QRegion OverlayPanel::holeRegion(const std::vector<Rect>& rects) const
{
    QRegion region;
    for (const Rect& hole : rects)
        region += contentView_->viewRectFromCocoa(hole).toAlignedRect();
    return region;
}

void OverlayPanel::cutHolesOutOfShape()
{
    // A window system without compositing shows a window's clear parts as
    // black; cut out of the window's shape, the holes show what is beneath.
    const QRegion shape = QRegion(rect()) - holeRegion(passthroughRects_);
    if (shape != mask()) {
        setMask(shape);
        registration_.setShape(shape);
    }
    hasShape_ = true;
}

void OverlayPanel::orderFrontRegardless()
{
    // Shaped from its first appearance: a compositing manager may take an
    // unshaped full-screen window on top for one that covers everything and
    // stop drawing what lies beneath, holes or not.
    if (!hasShape_)
        cutHolesOutOfShape();
    show();
    raise();
    registration_.orderIn();
    if (blackPaintedByWindowSystem_)
        windowHandle()->installEventFilter(this);
}

// Where a moving hole gives back part of the panel, the window system has
// painted it black already: no paint pass and no pixels to send (the X11
// desktop mostly no longer tells of such parts at all). The pass when the
// panel comes on screen still paints it whole, as it may come before the
// window system knows the panel is black.
bool OverlayPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Expose || watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    if (!windowHandle()->isExposed()) {
        paintedSinceExposed_ = false;
        return false;
    }
    return std::exchange(paintedSinceExposed_, true);
}

void OverlayPanel::orderOut()
{
    hide();
    registration_.orderOut();
}

void OverlayPanel::showOnScreen()
{
    orderFrontRegardless();
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Overlay shown on screen: ") + panelScreenLabel(screens_, cocoaFrame_));
}

} // namespace vesk
