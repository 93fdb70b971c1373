// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FilledButton.h"

#include "ui/FittedText.h"
#include "ui/Shapes.h"
#include "ui/VeskFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

FilledButton::FilledButton(const QString& title, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look)
{
    // The title is also the accessible name, even when a symbol is drawn in its place.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::ArrowCursor);
    // With no focus policy, clicking the button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void FilledButton::setLook(const Look& look)
{
    look_ = look;
    // The look can change the size hint, so the layout is told before the repaint.
    updateGeometry();
    update();
}

QSizeF FilledButton::labelSize() const
{
    if (look_.symbol) {
        // A symbol's size comes from the font's point size alone, never from the title text.
        const double side = symbolSide(VeskFont::pointSize(look_.textStyle.font));
        return {side, side};
    }
    // Width 0 fits the title without wrapping or shrinking, which gives its natural size.
    const QSizeF title = FittedText::fit(text(), look_.textStyle, 0).size;
    if (!look_.leadingIcon)
        return title;
    // Icon and title sit side by side. For example, a 16-point icon, 6 points of spacing and a 60
    // × 18 title give 82 × 18.
    return {look_.leadingIconSide + look_.iconSpacing + title.width(), std::max(look_.leadingIconSide, title.height())};
}

QSize FilledButton::sizeHint() const
{
    const QSizeF label = labelSize();
    const QMarginsF& p = look_.padding;
    // Sizes round up, so a label with padding 81.2 points wide asks for 82 and is never clipped.
    return {static_cast<int>(std::ceil(label.width() + p.left() + p.right())),
            static_cast<int>(std::ceil(label.height() + p.top() + p.bottom()))};
}

QSize FilledButton::minimumSizeHint() const
{
    // A title may shrink and truncate; a symbol keeps its size.
    return look_.symbol ? sizeHint() : QSize(0, sizeHint().height());
}

void FilledButton::paintBackground(QPainter& painter, const QRectF& bounds) const
{
    // With a stroke the shape is inset by half a point. The 1-point line, centred on the path,
    // then lies wholly inside the bounds.
    const QRectF outline = look_.stroke ? bounds.adjusted(0.5, 0.5, -0.5, -0.5) : bounds;
    const QPainterPath shape =
        look_.cornerRadius ? continuousRoundedRect(outline, *look_.cornerRadius) : capsule(outline);
    // The fill is painted first so the stroke lies on top of it.
    painter.fillPath(shape, look_.fill);
    if (look_.stroke)
        painter.strokePath(shape, strokePen(*look_.stroke, 1));
}

void FilledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    paintBackground(painter, bounds);

    const QRectF label = bounds.marginsRemoved(look_.padding);
    if (look_.symbol) {
        const double side = symbolSide(VeskFont::pointSize(look_.textStyle.font));
        const QRectF box(label.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        paintSymbol(painter, *look_.symbol, box, look_.textColor,
                    static_cast<QFont::Weight>(look_.textStyle.font.weight()));
        return;
    }
    // The title is always centred horizontally, whatever alignment the look's style gives.
    TextStyle style = look_.textStyle;
    style.alignment = Qt::AlignHCenter;
    if (!look_.leadingIcon) {
        // Fitting to the label width lets a long title shrink or truncate. paint also centres it
        // vertically in the label.
        FittedText::fit(text(), style, label.width()).paint(painter, label, look_.textColor);
        return;
    }
    // Icon and title as one group, centred.
    const double side = look_.leadingIconSide;
    // The title gets only the width left after the icon and the spacing.
    const FittedText title = FittedText::fit(text(), style, label.width() - side - look_.iconSpacing);
    const double groupWidth = side + look_.iconSpacing + title.size.width();
    // For example, with a label centred at x = 100, a 16-point icon, 6 points of spacing and a
    // 60-point title, the group is 82 wide. It starts at 59, the icon spans 59–75 and the title
    // starts at 81.
    const double left = label.center().x() - groupWidth / 2;
    look_.leadingIcon(painter, QRectF(left, label.center().y() - side / 2, side, side));
    title.paint(painter, QRectF(left + side + look_.iconSpacing, label.top(), title.size.width(), label.height()),
                look_.textColor);
}

} // namespace vesk
