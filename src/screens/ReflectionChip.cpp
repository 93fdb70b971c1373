// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/ReflectionChip.h"

#include "ui/FittedText.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Sizes and paddings in the widget's coordinates; reasons get wider side padding than the 6 of
// choices.
constexpr double fontSize = 11;
constexpr double verticalPadding = 7;
constexpr double reasonPadding = 10;

TextStyle chipStyle(ReflectionChip::Kind kind)
{
    // Text may shrink to three quarters of fontSize before it is cut; choices centre it, reasons
    // set it leading.
    return {.font = VeskFont::interface(fontSize, QFont::DemiBold),
            .minimumScaleFactor = 0.75,
            .alignment = kind == ReflectionChip::Kind::choice ? Qt::AlignHCenter : Qt::AlignLeft};
}

double sidePadding(ReflectionChip::Kind kind)
{
    return kind == ReflectionChip::Kind::reason ? reasonPadding : 6;
}

// The text in a chip `width` wide: one line, shrunk where needed; a reason
// that even the smallest size would cut takes a second line instead (half
// the card is narrow for a whole sentence).
FittedText fittedText(const QString& text, ReflectionChip::Kind kind, double width)
{
    TextStyle style = chipStyle(kind);
    // The text gets the chip's width less the side padding on both sides.
    const double textWidth = width - 2 * sidePadding(kind);
    FittedText oneLine = FittedText::fit(text, style, textWidth);
    // A choice keeps one line even when cut; only a cut reason tries again.
    if (!oneLine.truncated || kind == ReflectionChip::Kind::choice)
        return oneLine;
    // Second fit of the same style, now allowed two lines.
    style.lineLimit = 2;
    return FittedText::fit(text, style, textWidth);
}

} // namespace

ReflectionChip::ReflectionChip(const QString& text, Kind kind, const QColor& tint, const VeskTheme& theme,
                               QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind)
    , tint_(tint)
    , theme_(theme)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Reasons side by side share the height of the taller one.
    QSizePolicy policy(QSizePolicy::Expanding, kind_ == Kind::reason ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    // Only reasons report height-for-width, matching hasHeightForWidth().
    policy.setHeightForWidth(kind_ == Kind::reason);
    setSizePolicy(policy);
}

void ReflectionChip::setSelected(bool selected)
{
    // Skips the repaint when nothing changes.
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

QSize ReflectionChip::sizeHint() const
{
    // The hint is one line's height plus vertical padding for either kind; a reason's taller
    // wrapped height comes from heightForWidth().
    const FittedText natural = FittedText::fit(text(), chipStyle(kind_), 0);
    return QSize(static_cast<int>(std::ceil(natural.size.width() + 2 * sidePadding(kind_))),
                 static_cast<int>(std::ceil(natural.lineHeight + 2 * verticalPadding)));
}

QSize ReflectionChip::minimumSizeHint() const
{
    // Width zero lets a layout narrow the chip, its text then shrinking or cut; the height never
    // drops below one line.
    return QSize(0, sizeHint().height());
}

bool ReflectionChip::hasHeightForWidth() const
{
    return kind_ == Kind::reason;
}

int ReflectionChip::heightForWidth(int width) const
{
    // The height of the text as fitted at this width, one or two lines, plus padding top and
    // bottom.
    return static_cast<int>(std::ceil(fittedText(text(), kind_, width).size.height() + 2 * verticalPadding));
}

bool ReflectionChip::showsWholeText() const
{
    // Uses the current width, so the answer changes once the layout resizes the chip.
    return !fittedText(text(), kind_, width()).truncated;
}

void ReflectionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-wide stroke inside the widget and on pixel centres.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor text = theme_.textSecondary;
    QColor fill = theme_.inset;
    QColor border = theme_.hairline;
    // A chosen choice takes its own tint with a 15 % fill and a 43 % border; a chosen reason takes
    // the theme's accent; unchosen chips of both kinds use the neutral colours.
    if (selected_ && kind_ == Kind::choice) {
        text = tint_;
        fill = withOpacity(tint_, 0.15);
        border = withOpacity(tint_, 0.43);
    } else if (selected_) {
        text = theme_.accent;
        fill = theme_.accentTint;
        border = theme_.accentBorder;
    }
    const QPainterPath outline = continuousRoundedRect(shape, 8);
    painter.fillPath(outline, fill);
    painter.strokePath(outline, strokePen(border, 1));

    const double inset = sidePadding(kind_);
    // The text box uses the same paddings as fittedText(), so what is painted matches
    // showsWholeText() and heightForWidth().
    const QRectF textBox = QRectF(rect()).adjusted(inset, verticalPadding, -inset, -verticalPadding);
    fittedText(this->text(), kind_, width()).paint(painter, textBox, text);
}

} // namespace vesk
