// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/PermissionBannerCard.h"

#include "ui/Gradient.h"
#include "ui/Shapes.h"
#include "ui/VeskTheme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

PermissionBannerCard::PermissionBannerCard(QWidget* content, QWidget* parent) : QWidget(parent)
{
    // The 10-point margins and 7-point spacing frame the content.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    // Reparenting makes the card own the content, which the layout would also do.
    content->setParent(this);
    layout->addWidget(content);
}

void PermissionBannerCard::paintEvent(QPaintEvent*)
{
    const QColor warn = VeskTheme::shared().warn;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point stroke fully inside the widget's rectangle, so no edge
    // is clipped.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    // The fill and the outline use the same warning colour at 0.1 and 0.32 opacity.
    painter.fillPath(shape, withOpacity(warn, 0.1));
    painter.strokePath(shape, strokePen(withOpacity(warn, 0.32), 1));
}

} // namespace vesk
