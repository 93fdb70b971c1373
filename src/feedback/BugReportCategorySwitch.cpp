// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReportCategorySwitch.h"

#include "ui/Shapes.h"
#include "ui/VeskFont.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace vesk {

namespace {

// The gap between the track's edge and the segments, on every side.
constexpr double trackPadding = 3;
// The gap between neighbouring segments.
constexpr double segmentSpacing = 2;
// The space above and below each label inside its segment.
constexpr double labelPadding = 6;
// Both fonts are built once and reused by every paint; the selected label is drawn bolder.
const QFont& labelFont(bool selected)
{
    static const QFont semibold = VeskFont::interface(12, QFont::DemiBold);
    static const QFont medium = VeskFont::interface(12, QFont::Medium);
    return selected ? semibold : medium;
}

} // namespace

BugReportCategorySwitch::BugReportCategorySwitch(const VeskTheme& theme, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , localizer_(localizer)
{
    // The height comes from sizeHint; the width follows the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void BugReportCategorySwitch::setSelected(BugReportCategory category)
{
    // Repaints only on a real change; this never calls the pressed handler, only a mouse press
    // does.
    if (selected_ == category)
        return;
    selected_ = category;
    update();
}

QSize BugReportCategorySwitch::sizeHint() const
{
    // The height uses the bolder font so the selected label fits: with a font height of 15 it is
    // 2*3 + 2*6 + 15 = 33 px.
    const double height = 2 * trackPadding + 2 * labelPadding + QFontMetricsF(labelFont(true)).height();
    return {200, static_cast<int>(std::ceil(height))};
}

QRectF BugReportCategorySwitch::segmentRect(BugReportCategory category) const
{
    // The segments share the inner track evenly. In a widget 200 px wide the inner width is 194,
    // each segment is (194 - 2*2)/3 ≈ 63.33 wide, and the second starts at 3 + 65.33 = 68.33.
    const QRectF inner = QRectF(rect()).adjusted(trackPadding, trackPadding, -trackPadding, -trackPadding);
    const double count = static_cast<double>(allBugReportCategories.size());
    const double width = (inner.width() - segmentSpacing * (count - 1)) / count;
    // The enumerator's underlying value is the position, so segments follow the declaration order
    // bug, feedback, idea.
    const auto index = static_cast<double>(static_cast<int>(category));
    return {inner.left() + index * (width + segmentSpacing), inner.top(), width, inner.height()};
}

QString BugReportCategorySwitch::segmentLabel(BugReportCategory category) const
{
    switch (category) {
    case BugReportCategory::bug:
        return localizer_.translate("BugReportView", "Bug");
    case BugReportCategory::feedback:
        return localizer_.translate("BugReportView", "Feedback");
    case BugReportCategory::idea:
        return localizer_.translate("BugReportView", "Idee");
    }
    return {};
}

void BugReportCategorySwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the whole 1 px stroke, centred on the path, stays inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousRoundedRect(track, 9), theme_.inset);
    painter.strokePath(continuousRoundedRect(track, 9), strokePen(theme_.hairline, 1));
    for (BugReportCategory category : allBugReportCategories) {
        const bool selected = category == selected_;
        const QRectF segment = segmentRect(category);
        // Only the selected segment gets a raised shape; the others show their label on the bare
        // track.
        if (selected) {
            const QRectF shape = segment.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.fillPath(continuousRoundedRect(shape, 7), theme_.insetStrong);
            painter.strokePath(continuousRoundedRect(shape, 7), strokePen(theme_.hairlineStrong, 1));
        }
        painter.setFont(labelFont(selected));
        painter.setPen(selected ? theme_.textStrong : theme_.textSecondary);
        painter.drawText(segment, Qt::AlignCenter, segmentLabel(category));
    }
}

void BugReportCategorySwitch::mousePressEvent(QMouseEvent* event)
{
    for (BugReportCategory category : allBugReportCategories) {
        // A press in the padding or spacing between segments matches none and is ignored.
        // setSelected runs before the handler, so the handler already sees the new selection.
        // Pressing the segment that is already selected still calls it.
        if (segmentRect(category).contains(event->position())) {
            setSelected(category);
            if (pressed_)
                pressed_(category);
            return;
        }
    }
}

} // namespace vesk
