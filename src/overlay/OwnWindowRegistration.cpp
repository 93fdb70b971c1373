// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OwnWindowRegistration.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

namespace vesk {

namespace {

// The window as the desktop shows it: what lies outside its shape is clear.
QImage shapedContent(QWidget& widget)
{
    // Grabs the widget's current rendering; when the widget has no mask, the grab is returned as
    // it is.
    const QImage content = widget.grab().toImage();
    const QRegion shape = widget.mask();
    if (shape.isEmpty())
        return content;
    // The copy keeps the grab's device pixel ratio, so the painter draws and clips in the widget's
    // logical coordinates, matching the mask. Pixels outside the mask stay transparent.
    QImage shaped(content.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.setDevicePixelRatio(content.devicePixelRatio());
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setClipRegion(shape);
    painter.drawImage(QPointF(0, 0), content);
    return shaped;
}

} // namespace

platform::OwnWindowSpec overlayPanelWindowSpec(const QString& title, int level, const Rect& cocoaFrame,
                                               bool ignoresMouseEvents, bool black)
{
    platform::OwnWindowSpec spec;
    spec.title = title;
    spec.level = level;
    spec.frame = toQRectF(cocoaFrame);
    spec.isPanel = true;
    spec.ignoresMouseEvents = ignoresMouseEvents;
    spec.joinsAllSpaces = true;
    spec.canBecomeKey = false;
    spec.blackBackground = black;
    return spec;
}

Qt::WindowFlags panelWindowFlags(Qt::WindowFlags flags, const platform::OwnWindowRegistering* ownWindows)
{
    if (ownWindows && ownWindows->keepsPanelsUnmanaged())
        flags |= Qt::BypassWindowManagerHint;
    return flags;
}

bool panelsCanStandBelowApplications(const platform::OwnWindowRegistering* ownWindows)
{
    return !ownWindows || !ownWindows->keepsPanelsUnmanaged();
}

OwnWindowRegistration::OwnWindowRegistration(platform::OwnWindowRegistering* ownWindows, platform::OwnWindowSpec spec,
                                             QWidget* widget)
    : ownWindows_(ownWindows)
    , spec_(std::move(spec))
    , widget_(widget)
{
    // The spec starts hidden, so a panel shows only after orderIn.
    spec_.visible = false;
}

OwnWindowRegistration::~OwnWindowRegistration()
{
    if (ownWindows_ && number_)
        ownWindows_->removeOwnWindow(*number_);
}

// Like orderOut, it publishes: the first publish adds the window and later ones update it. An
// orderOut on a panel never listed still adds it, hidden.
void OwnWindowRegistration::orderIn()
{
    spec_.visible = true;
    publish();
}

void OwnWindowRegistration::orderOut()
{
    spec_.visible = false;
    publish();
}

void OwnWindowRegistration::makeKey()
{
    if (ownWindows_ && number_)
        ownWindows_->makeOwnWindowKey(*number_);
}

// Forgetting the number makes the next orderIn add a new entry and keeps the destructor from
// removing it a second time.
void OwnWindowRegistration::remove()
{
    if (ownWindows_ && number_)
        ownWindows_->removeOwnWindow(*number_);
    number_.reset();
}

// Before the first publish only the spec changes; the frame goes out with the first add.
void OwnWindowRegistration::setFrame(const Rect& cocoaFrame)
{
    spec_.frame = toQRectF(cocoaFrame);
    if (number_)
        publish();
}

// The shape is kept so that a panel listed later still receives it in publish.
void OwnWindowRegistration::setShape(const QRegion& shape)
{
    shape_ = shape;
    if (ownWindows_ && number_)
        ownWindows_->setOwnWindowShape(*number_, shape_);
}

void OwnWindowRegistration::publish()
{
    // Without a registry no number is ever assigned, so every other call does nothing.
    if (!ownWindows_)
        return;
    if (number_) {
        ownWindows_->updateOwnWindow(*number_, spec_);
        return;
    }
    number_ = ownWindows_->addOwnWindow(spec_);
    // The renderer captures a QPointer, so it yields a null image once the widget is destroyed. A
    // grab of a different size is stretched to the requested size without keeping the aspect
    // ratio.
    ownWindows_->setOwnWindowRenderer(*number_, [widget = widget_](const QSize& size) {
        if (!widget)
            return QImage();
        const QImage content = shapedContent(*widget);
        return content.size() == size ? content : content.scaled(size);
    });
    if (widget_)
        ownWindows_->setOwnWindowHandle(*number_, widget_->windowHandle());
    if (!shape_.isEmpty())
        ownWindows_->setOwnWindowShape(*number_, shape_);
}

} // namespace vesk
