// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ToggleSwitch.h"

#include "ui/Shapes.h"

#include <QPainter>

namespace vesk {

ToggleSwitch::ToggleSwitch(const VeskTheme& theme, QWidget* parent) : QAbstractButton(parent), theme_(theme)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 32 by 18 of sizeHint, so layouts never stretch the track.
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // The half-point inset keeps the 1-point stroke, which is centred on the path, inside the
    // widget's rect.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(capsule(track), isChecked() ? theme_.accent : theme_.insetStrong);
    painter.strokePath(capsule(track), strokePen(theme_.hairlineStrong, 1));
    // Leaves a 2-point gap above and below: 18 high gives a 17 track and a 13 knob.
    const double knob = track.height() - 4;
    // The knob sits against the right end when on and the left end when off, 2 points in.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? theme_.accentText : theme_.textMuted);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace vesk
