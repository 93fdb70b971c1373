// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskAppTile.h"

#include "panels/StageVeskDrawing.h"
#include "panels/StageVeskPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

using namespace stagepalette;

// The padding surrounds the icon on every side, so a collapsed tile is 24 + 2 × 6 = 36 points
// square.
constexpr double padding = 6;
constexpr double iconSide = 24;
constexpr double iconTextSpacing = 8;

} // namespace

StageVeskAppTile::StageVeskAppTile(const Content& content, QWidget* parent) : QAbstractButton(parent), content_(content)
{
    setText(content.displayName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // A collapsed tile keeps its 36-point width, while an expanded one widens to share the row.
    setSizePolicy(content.isCollapsed ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString StageVeskAppTile::initial(const QString& displayName)
{
    if (displayName.isEmpty())
        return {};
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, high surrogate
    // first. Taking only one would split it. A lone high surrogate gives one unit.
    const int length = displayName.at(0).isHighSurrogate() && displayName.size() > 1 ? 2 : 1;
    return displayName.left(length).toUpper();
}

QSize StageVeskAppTile::sizeHint() const
{
    // The hint is 36 × 36 either way; the Expanding policy lets the layout widen an expanded tile.
    const int side = int(iconSide + 2 * padding);
    return {side, side};
}

void StageVeskAppTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    painter.fillPath(shape, tileGrey(content_.isParked ? 0.48 : 0.82));

    const QRectF iconBox(bounds.left() + padding, bounds.center().y() - iconSide / 2, iconSide, iconSide);
    paintIcon(painter, iconBox);
    if (content_.isCollapsed)
        return;

    const double textLeft = iconBox.right() + iconTextSpacing;
    // The width is clamped at zero. In a 36-wide tile, the text would start at 6 + 24 + 8 = 38,
    // beyond the right limit of 30, so the width is 0.
    const double textWidth = std::max(0.0, bounds.right() - padding - textLeft);
    const QFont nameFont = stageFont(11, QFont::DemiBold);
    const QFont statusFont = stageFont(9, QFont::Normal);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF statusMetrics(statusFont);
    // The name and the status, with a one-point gap between them, are centred as one block on the
    // tile.
    const double textHeight = nameMetrics.height() + 1 + statusMetrics.height();
    const double top = bounds.center().y() - textHeight / 2;
    painter.setFont(nameFont);
    painter.setPen(white(0.88));
    painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(content_.displayName, Qt::ElideRight, textWidth));
    painter.setFont(statusFont);
    painter.setPen(content_.statusColor);
    painter.drawText(QRectF(textLeft, top + nameMetrics.height() + 1, textWidth, statusMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     statusMetrics.elidedText(content_.status, Qt::ElideRight, textWidth));
}

void StageVeskAppTile::paintIcon(QPainter& painter, const QRectF& box) const
{
    QPainterPath clip;
    clip.addRoundedRect(box, 5, 5);
    // An icon is drawn clipped to the rounded box. Without one, the initial stands on a faint
    // orange fill.
    if (!content_.icon.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(box, content_.icon);
        painter.restore();
        return;
    }
    painter.fillPath(clip, orange(0.18));
    painter.setFont(stageFont(11, QFont::Bold));
    painter.setPen(orange());
    painter.drawText(box, Qt::AlignCenter, initial(content_.displayName));
}

} // namespace vesk
