// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TextLabel.h"

#include "ui/FittedText.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Rounds each side up, so a fractional fitted size is never cropped: 20.2 by 13.6 becomes 21 by
// 14.
QSize ceiled(const QSizeF& size)
{
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

} // namespace

TextLabel::TextLabel(QWidget* parent) : QWidget(parent)
{
    // Preferred on both axes lets layouts grow or shrink the label around its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TextLabel::TextLabel(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , style_(style)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text_);
}

void TextLabel::setText(const QString& text)
{
    // Equal text returns early, so there is no re-fit, relayout or repaint.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    changed();
}

void TextLabel::setStyle(const TextStyle& style)
{
    style_ = style;
    changed();
}

void TextLabel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    // Colour only changes the paint, so the fitted text and the geometry stay as they are.
    update();
}

QSize TextLabel::sizeHint() const
{
    // A set maximum width becomes the wrap width. Without one, 0 is passed, which gives the text
    // on its natural lines.
    return ceiled(FittedText::fit(text_, style_, maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : 0).size);
}

QSize TextLabel::minimumSizeHint() const
{
    // A label can always shrink horizontally: it truncates.
    return {0, sizeHint().height()};
}

bool TextLabel::hasHeightForWidth() const
{
    // A one-line style has the same height at any width. A limit of 0 (none) or above 1 can wrap,
    // so its height depends on width.
    return style_.lineLimit != 1;
}

int TextLabel::heightForWidth(int width) const
{
    // Fits afresh because this method is const and cannot fill the cache.
    return ceiled(FittedText::fit(text_, style_, width).size).height();
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    fitted().paint(painter, rect(), color_);
}

const FittedText& TextLabel::fitted()
{
    // Re-fits when there is no cache yet or the width has moved, for example after a resize from
    // 200 to 180.
    if (!fitted_ || fittedWidth_ != width()) {
        fitted_ = FittedText::fit(text_, style_, width());
        fittedWidth_ = width();
    }
    return *fitted_;
}

void TextLabel::changed()
{
    // Dropping the cache makes the next paint re-fit. updateGeometry makes layouts ask for the
    // size hints again.
    fitted_.reset();
    updateGeometry();
    update();
}

} // namespace vesk
