// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AppSearchResultsView.h"

#include "ui/ApplicationIcon.h"
#include "ui/FittedText.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/VeskFont.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double horizontalPadding = 14;
constexpr double rowVerticalPadding = 8;
constexpr double emptyVerticalPadding = 12;
constexpr double rowSpacing = 10;
constexpr double dividerThickness = 1;
constexpr double plusPointSize = 11;

TextStyle nameStyle()
{
    return {.font = VeskFont::interface(13)};
}

TextStyle emptyStyle()
{
    return {.font = VeskFont::interface(12)};
}

// The height FittedText gives a sample holding both an ascender and a descender, used as the
// height of one line in that style.
double lineHeight(const TextStyle& style)
{
    return FittedText::fit(QStringLiteral("Ag"), style, 0).size.height();
}

} // namespace

AppSearchResultsView::AppSearchResultsView(bool showsTrailingPlus, QString emptyText,
                                           std::function<void(const InstalledApp&)> onTap, QWidget* parent)
    : QWidget(parent)
    , showsTrailingPlus_(showsTrailingPlus)
    , emptyText_(std::move(emptyText))
    , onTap_(std::move(onTap))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppSearchResultsView::setBackdrop(const QColor& color)
{
    backdrop_ = color;
    update();
}

void AppSearchResultsView::setRows(std::vector<InstalledApp> rows)
{
    // Equal rows change nothing, so hover survives a refresh that finds the same matches.
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    // The old indices would point at different applications, so hover and press are reset.
    hoveredRow_ = -1;
    pressedRow_ = -1;
    updateGeometry();
    // A floating list sits in no layout that would size it, so it takes its new height here;
    // updateGeometry covers the case where a layout does size it.
    resize(width(), sizeHint().height());
    update();
}

void AppSearchResultsView::setHoveredRow(int row)
{
    if (row == hoveredRow_)
        return;
    hoveredRow_ = row;
    update();
}

double AppSearchResultsView::rowHeight() const
{
    // For example, with a line height of 16 the row is 8 * 2 + max(18, 16) = 34 high.
    return rowVerticalPadding * 2 + std::max(rowIconSide, lineHeight(nameStyle()));
}

QRectF AppSearchResultsView::rowRect(int row) const
{
    // Rows repeat every row height plus one divider; with 34-pixel rows, row 2 starts at 2 * 35 =
    // 70.
    return {0, row * (rowHeight() + dividerThickness), static_cast<double>(width()), rowHeight()};
}

std::vector<std::pair<QString, QRectF>> AppSearchResultsView::textItems() const
{
    std::vector<std::pair<QString, QRectF>> items;
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        items.emplace_back(rows_[static_cast<size_t>(row)].name, rowRect(row));
    return items;
}

int AppSearchResultsView::rowAt(const QPointF& point) const
{
    // A point inside no row's rectangle, such as one below the last row, gives -1.
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        if (rowRect(row).contains(point))
            return row;
    }
    return -1;
}

QSize AppSearchResultsView::sizeHint() const
{
    // Six rows of 34 give 6 * 34 + 5 * 1 = 209; with no rows, the height is 24 plus one
    // empty-state line. The width of 28 + 120 is only nominal, because the Expanding policy lets
    // the layout widen it.
    const double height = rows_.empty() ? emptyVerticalPadding * 2 + lineHeight(emptyStyle())
                                        : rows_.size() * rowHeight() + dividerCount() * dividerThickness;
    return {static_cast<int>(horizontalPadding * 2 + 120), static_cast<int>(std::ceil(height))};
}

QSize AppSearchResultsView::minimumSizeHint() const
{
    // Any width is allowed, but the list never becomes shorter than its content.
    return {0, sizeHint().height()};
}

void AppSearchResultsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), cornerRadius);
    // The backdrop goes first because the inset fill is translucent; for a floating list, the
    // backdrop keeps what lies below from showing through.
    painter.fillPath(shape, backdrop_);
    painter.fillPath(shape, theme_.inset);
    painter.save();
    // The clip keeps hover fills and row content inside the rounded corners.
    painter.setClipPath(shape);
    if (rows_.empty()) {
        paintEmptyState(painter);
    } else {
        for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
            paintRow(painter, row);
            // A divider is drawn only between two rows, at the bottom of the upper one, which
            // matches the stride rowRect uses.
            if (row + 1 < static_cast<int>(rows_.size()))
                painter.fillRect(QRectF(0, rowRect(row).bottom(), width(), dividerThickness), theme_.hairline);
        }
    }
    painter.restore();
    // The outline is inset by a quarter pixel, so the half-pixel pen stays inside the widget's
    // bounds.
    painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius),
                       strokePen(theme_.hairline, 0.5));
}

void AppSearchResultsView::paintRow(QPainter& painter, int row) const
{
    const QRectF bounds = rowRect(row);
    const bool hovered = row == hoveredRow_;
    if (hovered)
        painter.fillRect(bounds, QColor(255, 255, 255, 10));
    const InstalledApp& app = rows_[static_cast<size_t>(row)];

    const QRectF icon(horizontalPadding, bounds.center().y() - rowIconSide / 2, rowIconSide, rowIconSide);
    painter.save();
    // IntersectClip keeps the outer rounded-rectangle clip while the icon is also rounded to a
    // radius of 4.
    painter.setClipPath(continuousRoundedRect(icon, 4), Qt::IntersectClip);
    if (app.icon.isNull())
        paintGenericApplicationIcon(painter, icon);
    else
        painter.drawImage(icon, app.icon);
    painter.restore();

    // The name gets what is left between the icon and the right padding, less the plus and its
    // spacing when the plus is shown.
    double right = bounds.right() - horizontalPadding;
    if (showsTrailingPlus_) {
        const double side = symbolSide(plusPointSize);
        paintSymbol(painter, Symbol::plus, QRectF(right - side, bounds.center().y() - side / 2, side, side),
                    hovered ? theme_.accent : theme_.textMuted, QFont::DemiBold);
        right -= side + rowSpacing;
    }
    const double nameLeft = icon.right() + rowSpacing;
    FittedText::fit(app.name, nameStyle(), right - nameLeft)
        .paint(painter, QRectF(nameLeft, bounds.top(), right - nameLeft, bounds.height()), theme_.textPrimary);
}

void AppSearchResultsView::paintEmptyState(QPainter& painter) const
{
    const QRectF text =
        QRectF(rect()).adjusted(horizontalPadding, emptyVerticalPadding, -horizontalPadding, -emptyVerticalPadding);
    FittedText::fit(emptyText_, emptyStyle(), text.width()).paint(painter, text, theme_.textDim);
}

void AppSearchResultsView::mouseMoveEvent(QMouseEvent* event)
{
    setHoveredRow(rowAt(event->position()));
}

void AppSearchResultsView::leaveEvent(QEvent*)
{
    setHoveredRow(-1);
}

void AppSearchResultsView::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press records a row; any other button clears the pending press.
    pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
}

void AppSearchResultsView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    // A tap needs the press and the release on the same row, so dragging off the row before
    // releasing picks nothing.
    const bool tapped = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    if (tapped && onTap_) {
        // The handler may change the rows; it gets its own copy.
        const InstalledApp app = rows_[static_cast<size_t>(row)];
        onTap_(app);
    }
}

} // namespace vesk
