// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/StartControl.h"

namespace vesk {

StartControl::StartControl(QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at 220 while the width expands, so the control spans the full width it
    // is given and the symbol square sits in its middle.
    setFixedHeight(static_cast<int>(symbolSize));
}

QRectF StartControl::symbolSquare() const
{
    // For example, a width of 360 and a height of 220 give a square at x = 70, y = 0, of side 220.
    return {(width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize};
}

QSize StartControl::sizeHint() const
{
    return {static_cast<int>(symbolSize), static_cast<int>(symbolSize)};
}

void StartControl::paintEvent(QPaintEvent*)
{
}

bool StartControl::hitButton(const QPoint& position) const
{
    // The label takes the full width, as its button does.
    return rect().contains(position);
}

} // namespace vesk
