// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HardcoreLockBadge.h"

#include "ui/FittedText.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/VeskFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

TextStyle titleStyle()
{
    // One style for the title, so sizeHint and paintEvent measure the text the same way.
    return {.font = VeskFont::interface(HardcoreLockBadge::pointSize, QFont::Medium)};
}

} // namespace

HardcoreLockBadge::HardcoreLockBadge(const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , title_(localizer.translate("HardcoreLockBadge", "Hardcore"))
{
    setToolTip(
        localizer.translate("HardcoreLockBadge", "Hardcore-Modus: Die Session endet nur durch Timer oder Neustart."));
    setAccessibleName(title_);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HardcoreLockBadge::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void HardcoreLockBadge::setBackground(const QColor& fill, std::optional<double> cornerRadius)
{
    background_ = fill;
    cornerRadius_ = cornerRadius;
    update();
}

QSize HardcoreLockBadge::sizeHint() const
{
    // A width of 0 sets the title on its natural lines, which gives the unconstrained size the
    // badge asks for.
    const QSizeF text = FittedText::fit(title_, titleStyle(), 0).size;
    const double symbol = symbolSide(pointSize);
    const QMargins margins = contentsMargins();
    // Symbol, gap and text side by side, as tall as the taller of symbol and text, plus the
    // contents margins. Both sums are rounded up so nothing is cut off.
    return {static_cast<int>(std::ceil(symbol + spacing + text.width())) + margins.left() + margins.right(),
            static_cast<int>(std::ceil(std::max(symbol, text.height()))) + margins.top() + margins.bottom()};
}

QSize HardcoreLockBadge::minimumSizeHint() const
{
    // Matching sizeHint stops layouts from squeezing the badge below its text.
    return sizeHint();
}

void HardcoreLockBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fully transparent background is skipped, and without a corner radius the fill is a
    // capsule.
    if (background_.alpha() > 0) {
        const QRectF bounds = rect();
        painter.fillPath(cornerRadius_ ? continuousRoundedRect(bounds, *cornerRadius_) : capsule(bounds), background_);
    }
    const QRectF content = contentsRect();
    const double symbol = symbolSide(pointSize);
    // The symbol is centred vertically on the contents, and the text starts after it plus the
    // spacing.
    paintSymbol(painter, Symbol::lockFill, QRectF(content.left(), content.center().y() - symbol / 2, symbol, symbol),
                color_, QFont::Medium);
    // Fitted again on each paint with the same style and width as in sizeHint, so the drawn text
    // matches the measured size.
    const FittedText text = FittedText::fit(title_, titleStyle(), 0);
    const double textLeft = content.left() + symbol + spacing;
    text.paint(painter, QRectF(textLeft, content.top(), content.right() - textLeft + 1, content.height()), color_);
}

} // namespace vesk
