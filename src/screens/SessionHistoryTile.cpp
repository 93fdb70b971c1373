// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionHistoryTile.h"

#include "ui/FittedText.h"
#include "ui/Shapes.h"
#include "ui/VeskFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// A fixed-height statistics tile. It paints a title, then either a large value or a three-colour
// goal bar, then a caption. setGoalCounts switches the tile to the bar for good, since nothing
// clears goalCounts_. It also calls updateGeometry, because sizeHint sums a different middle band
// for the bar. The paint code steps down the same sums that sizeHint adds up.
constexpr double paddingVertical = 11;
constexpr double paddingSide = 12;
constexpr double minimumTileHeight = 78;
constexpr double barHeight = 8;
constexpr double barTop = 9;
constexpr double barSpacing = 2;

TextStyle titleStyle()
{
    return {.font = VeskFont::interface(11, QFont::Medium)};
}

TextStyle valueStyle()
{
    // Only the value may shrink, down to 0.6 of its size, to fit a narrow tile; the other lines
    // keep their size.
    return {.font = VeskFont::interface(21, QFont::DemiBold), .minimumScaleFactor = 0.6};
}

TextStyle captionStyle()
{
    return {.font = VeskFont::interface(10.5)};
}

double lineHeight(const TextStyle& style)
{
    return QFontMetricsF(style.font).height();
}

} // namespace

SessionHistoryTile::SessionHistoryTile(QString title, const VeskTheme& theme, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , theme_(theme)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SessionHistoryTile::setValue(const QString& value, const QColor& color)
{
    value_ = value;
    valueColor_ = color;
    update();
}

void SessionHistoryTile::setGoalCounts(const GoalCounts& counts)
{
    goalCounts_ = counts;
    // The bar is lower than a value line.
    updateGeometry();
    update();
}

void SessionHistoryTile::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

std::array<double, 3> SessionHistoryTile::goalSegmentWidths() const
{
    if (!goalCounts_)
        return {0, 0, 0};
    const GoalCounts& counts = *goalCounts_;
    // Clamping the total to 1 makes all-zero counts give zero widths instead of dividing by zero.
    const double total = std::max<qint64>(1, counts[0] + counts[1] + counts[2]);
    // The gaps between drawn segments come out of the bar's width.
    const auto drawn = std::count_if(counts.begin(), counts.end(), [](qint64 count) { return count > 0; });
    // For a width of 200 and counts {3, 1, 0}, two segments are drawn, so 174 points are available
    // and the widths are 130.5, 43.5 and 0.
    const double available =
        std::max(0.0, width() - 2 * paddingSide - barSpacing * static_cast<double>(std::max<long>(0, drawn - 1)));
    std::array<double, 3> widths{};
    for (size_t index = 0; index < counts.size(); ++index)
        widths[index] = std::max(0.0, available * static_cast<double>(counts[index]) / total);
    return widths;
}

QSize SessionHistoryTile::sizeHint() const
{
    // The middle band is the bar and its top gap, or a 5-point gap and the value line; it must
    // match paintEvent.
    const double middle = goalCounts_ ? barTop + barHeight : 5 + lineHeight(valueStyle());
    const double height =
        paddingVertical + lineHeight(titleStyle()) + middle + 3 + lineHeight(captionStyle()) + paddingVertical;
    // The height is never below 78 points. The 100-point width is only a preferred width; the
    // Expanding policy lets the layout widen the tile.
    return QSize(100, static_cast<int>(std::ceil(std::max(minimumTileHeight, height))));
}

QSize SessionHistoryTile::minimumSizeHint() const
{
    // A zero minimum width lets a row of tiles shrink below their hints, while the height stays
    // the computed one.
    return QSize(0, sizeHint().height());
}

void SessionHistoryTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11);
    painter.fillPath(outline, theme_.inset);
    painter.strokePath(outline, strokePen(theme_.hairline, 1));

    const double left = paddingSide;
    const double width = this->width() - 2 * paddingSide;
    double top = paddingVertical;
    // Each line advances top by the style's line height, not by the fitted text's size, so the
    // bands stay aligned with sizeHint.
    const auto line = [&](const QString& text, const TextStyle& style, const QColor& color) {
        const FittedText fitted = FittedText::fit(text, style, width);
        const double height = lineHeight(style);
        fitted.paint(painter, QRectF(left, top, width, height), color);
        top += height;
    };
    line(title_, titleStyle(), theme_.textDim);
    if (goalCounts_) {
        top += barTop;
        const std::array<QColor, 3> colors{theme_.ok, theme_.warn, theme_.danger};
        double x = left;
        const auto widths = goalSegmentWidths();
        for (size_t index = 0; index < widths.size(); ++index) {
            if (widths[index] <= 0)
                continue;
            painter.fillPath(continuousRoundedRect(QRectF(x, top, widths[index], barHeight), 2), colors[index]);
            x += widths[index] + barSpacing;
        }
        top += barHeight;
    } else {
        top += 5;
        line(value_, valueStyle(), valueColor_);
    }
    top += 3;
    line(caption_, captionStyle(), theme_.textDim);
}

} // namespace vesk
