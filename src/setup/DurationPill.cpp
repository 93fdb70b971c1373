// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/DurationPill.h"

#include "ui/FittedText.h"
#include "ui/Shapes.h"
#include "ui/VeskFont.h"

#include <QPainter>

#include <cmath>

namespace vesk {

DurationPill::DurationPill(const QString& label, bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , isSelected_(isSelected)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Every pill in a row takes an equal share, whatever its label.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DurationPill::setSelected(bool selected)
{
    if (selected == isSelected_)
        return;
    isSelected_ = selected;
    // The selected pill uses a heavier label font, which changes the width in sizeHint, so the
    // layout is asked to recompute.
    updateGeometry();
    update();
}

QFont DurationPill::labelFont() const
{
    return VeskFont::interface(pointSize, isSelected_ ? QFont::Medium : QFont::Normal);
}

QSize DurationPill::sizeHint() const
{
    // With a width of 0 the label is measured at its natural size; the height adds 5 above and
    // below the text.
    const QSizeF label = FittedText::fit(text(), {.font = labelFont()}, 0).size;
    return {static_cast<int>(std::ceil(label.width())),
            static_cast<int>(std::ceil(label.height() + 2 * verticalPadding))};
}

QSize DurationPill::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void DurationPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A selected pill is filled with the accent and labelled in bgBottom; an unselected pill uses
    // insetStrong and textPrimary.
    painter.fillPath(capsule(QRectF(rect())), isSelected_ ? theme_.accent : theme_.insetStrong);
    TextStyle style;
    style.font = labelFont();
    style.alignment = Qt::AlignHCenter;
    FittedText::fit(text(), style, width())
        .paint(painter, QRectF(rect()), isSelected_ ? theme_.bgBottom : theme_.textPrimary);
}

} // namespace vesk
