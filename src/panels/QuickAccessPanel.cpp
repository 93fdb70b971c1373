// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/QuickAccessPanel.h"

#include "panels/QuickAccessPanelView.h"
#include "platform/WindowLevel.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"

#include <QPainter>

namespace vesk {

namespace {

InSessionPanel::Kind quickAccessKind()
{
    InSessionPanel::Kind kind{QStringLiteral("QuickAccessPanel"),
                              QStringLiteral("Quick access panel"),
                              QuickAccessPanel::size,
                              QuickAccessPanel::windowLevel(),
                              true,
                              true,
                              InSessionPanel::Placement::atPointer};
    // The margins come from the same shadow that paintEvent draws, so the window keeps exactly the
    // room its blur and offset need around the frame.
    kind.shadowMargins = shadowMargins(QuickAccessPanel::surfaceShadow());
    return kind;
}

} // namespace

QuickAccessPanel::QuickAccessPanel(const PanelEnvironment& environment)
    : DismissibleSessionPanel(quickAccessKind(), environment)
{
}

QString QuickAccessPanel::shownLogSuffix() const
{
    return QStringLiteral(", canBecomeKey=true");
}

int QuickAccessPanel::windowLevel()
{
    // A function-local static is set on the first call only, so a later change of the shielding
    // level is not seen here.
    static const int level = platform::shieldingWindowLevel() + 3;
    return level;
}

Shadow QuickAccessPanel::surfaceShadow()
{
    // Black at 45 % opacity, offset 12 down, with 18 as its second argument.
    return Shadow{withOpacity(Qt::black, 0.45), 18, QPointF(0, 12)};
}

void QuickAccessPanel::paintEvent(QPaintEvent*)
{
    // The cached image covers the whole window, shadow margins included, in device pixels: a 400 ×
    // 450 window at ratio 2 needs an 800 × 900 image.
    const double dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(QWidget::size()) * dpr).toSize();
    // The ratio is checked as well as the size, because a new ratio changes how the image maps to
    // the window, and the pixel count alone might not show that.
    if (shadow_.size() != pixels || shadow_.devicePixelRatio() != dpr) {
        shadow_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shadow_.setDevicePixelRatio(dpr);
        // A new QImage's pixels are not initialised, so it is cleared before the shadow is drawn
        // into it.
        shadow_.fill(Qt::transparent);
        QPainter painter(&shadow_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF surface = QRectF(contentRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The surface itself is the view's: the layer's copy of it lies under the view.
        paintLayer(painter, surface, LayerEffects::shadowed(surfaceShadow()), [&surface](QPainter& layer) {
            // The shape is filled only so the layer can cast its shadow; this black copy is hidden
            // under the view.
            layer.fillPath(continuousRoundedRect(surface, QuickAccessPanelView::cornerRadius), Qt::black);
        });
    }
    // Each repaint only copies the cached image.
    QPainter(this).drawImage(QPointF(0, 0), shadow_);
}

} // namespace vesk
