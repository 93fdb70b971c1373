// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/QuickAccessAppTile.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "ui/FittedText.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace vesk {

namespace {

// Tile layout in points: a 56×52 icon area, a 44-point icon at the area's top-right, a status dot
// of 7 pushed 3 past the icon's corner, and a remove button of 14 pushed 6 past the area's
// top-right corner.
constexpr double iconAreaWidth = 56;
constexpr double iconAreaHeight = 52;
constexpr double iconSide = 44;
constexpr double dotSide = 7;
constexpr double dotOffset = 3;
constexpr double removeSide = 14;
constexpr double removeOffset = 6;
constexpr double spacing = 4;
// The remove button's fade in seconds, also used to schedule repaints.
constexpr double hoverDuration = 0.12;
// Room above the icon area for the remove button that sticks out of it.
constexpr double topInset = removeOffset;

// Names use a 10-point interface font, centred horizontally.
TextStyle nameStyle()
{
    return {.font = VeskFont::interface(10), .alignment = Qt::AlignHCenter};
}

// A visible application shows just its name. One on another space gets the "other desk" text.
// Occluded, minimised and not-running applications fall through to the "open" text.
QString tooltipFor(const QuickAccessAppDisplay& app, const Localizer& localizer)
{
    switch (app.visibility) {
    case AllowedAppVisibility::visible:
        return app.name;
    case AllowedAppVisibility::onOtherSpace:
        return localizer.translate("QuickAccessAppTile", "%1 ist auf einem anderen Schreibtisch").arg(app.name);
    case AllowedAppVisibility::occluded:
    case AllowedAppVisibility::minimized:
    case AllowedAppVisibility::notRunning:
        break;
    }
    // This return also covers a value outside the listed cases.
    return localizer.translate("QuickAccessAppTile", "%1 öffnen").arg(app.name);
}

} // namespace

// The tooltip is computed once from `app_`, which is initialised before `tooltip_`, so a later
// change of visibility needs a new tile.
QuickAccessAppTile::QuickAccessAppTile(QuickAccessAppDisplay app, bool canRemove, Actions actions, Scheduler& scheduler,
                                       const Clock& clock, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , app_(std::move(app))
    , canRemove_(canRemove)
    , actions_(std::move(actions))
    , scheduler_(scheduler)
    , clock_(clock)
    , tooltip_(tooltipFor(app_, localizer))
    , removeTooltip_(localizer.translate("QuickAccessAppTile", "Aus Vesk entfernen"))
{
    setAttribute(Qt::WA_Hover);
    // Screen readers get the same text as the tooltip.
    setAccessibleName(tooltip_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Fixed colours mark visible, minimised and other-space applications. Occluded uses the theme's
// accent and not-running uses its dim text colour.
QColor QuickAccessAppTile::dotColor(AllowedAppVisibility visibility)
{
    const VeskTheme& theme = VeskTheme::shared();
    switch (visibility) {
    case AllowedAppVisibility::visible:
        return rgb(52, 199, 89);
    case AllowedAppVisibility::occluded:
        return theme.accent;
    case AllowedAppVisibility::minimized:
        return rgb(255, 189, 46);
    case AllowedAppVisibility::onOtherSpace:
        return rgb(100, 210, 255);
    case AllowedAppVisibility::notRunning:
        return theme.textDim;
    }
    // A value outside the enum gets a default-constructed, invalid colour.
    return {};
}

QSize QuickAccessAppTile::sizeHint() const
{
    // Height is the top inset, plus the icon area, plus spacing, plus the fitted name, rounded up.
    // Example: a 13-point name gives ceil(6 + 52 + 4 + 13) = 75. Width is always the icon area's
    // 56.
    const double nameHeight = FittedText::fit(app_.name, nameStyle(), 0).size.height();
    return {static_cast<int>(iconAreaWidth),
            static_cast<int>(std::ceil(topInset + iconAreaHeight + spacing + nameHeight))};
}

QSize QuickAccessAppTile::minimumSizeHint() const
{
    // The small minimum width lets a layout squeeze a tile below 56 while it keeps its full
    // height.
    return {10, sizeHint().height()};
}

QRectF QuickAccessAppTile::iconAreaRect() const
{
    // The icon area is centred horizontally and starts `topInset` below the top.
    return {(width() - iconAreaWidth) / 2, topInset, iconAreaWidth, iconAreaHeight};
}

QRectF QuickAccessAppTile::removeButtonRect() const
{
    const QRectF area = iconAreaRect();
    // Example: a tile 80 wide has its area at x 12–68 from y 6, so the button spans x 60–74 and y
    // 0–14.
    return {area.right() - removeSide + removeOffset, area.top() - removeOffset, removeSide, removeSide};
}

void QuickAccessAppTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF area = iconAreaRect();
    const QRectF icon(area.right() - iconSide, area.top(), iconSide, iconSide);
    // Save and restore keep the rounded clip to the icon only.
    painter.save();
    painter.setClipPath(continuousRoundedRect(icon, 10));
    painter.drawImage(icon, app_.icon);
    painter.restore();

    // The dot is centred 3 points outside the icon's bottom-right corner. It is filled with the
    // visibility colour and ringed in dark.
    const QRectF dot(icon.right() - dotSide + dotOffset, icon.bottom() - dotSide + dotOffset, dotSide, dotSide);
    painter.fillPath(ellipse(dot.center(), dotSide, dotSide), dotColor(app_.visibility));
    painter.strokePath(ellipse(dot.center(), dotSide, dotSide), strokePen(rgb(0, 0, 0, 0.75), 1));

    // The animated value runs from 0 to 1. Nothing is drawn while it is 0.
    const double shown = removeButton_.valueAt(clock_.now());
    if (shown > 0) {
        const QRectF button = removeButtonRect();
        painter.save();
        painter.setOpacity(shown);
        painter.translate(button.center());
        // Scaling runs from 0.7 to 1 as the button fades in, about its centre because of the
        // translation above.
        const double scale = 0.7 + 0.3 * shown;
        painter.scale(scale, scale);
        const QRectF box(-removeSide / 2, -removeSide / 2, removeSide, removeSide);
        painter.fillPath(ellipse({0, 0}, removeSide, removeSide), rgb(0, 0, 0, 0.75));
        paintSymbol(painter, Symbol::xmarkCircleFill, box, Qt::white);
        painter.restore();
    }

    // The name fills the space from just below the icon area to the bottom of the tile.
    const QRectF name(0, area.bottom() + spacing, width(), height() - area.bottom() - spacing);
    FittedText::fit(app_.name, nameStyle(), width()).paint(painter, name, VeskTheme::shared().textSecondary);
}

void QuickAccessAppTile::setHovered(bool hovered)
{
    // Repeated enter or leave calls with the same state are ignored. A tile that cannot be removed
    // records hover but starts no fade and no repaint.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    if (!canRemove_)
        return;
    removeButton_.animate(hovered ? 1 : 0, clock_.now(), hoverDuration, CubicBezierCurve::easeInOut());
    // Frames for the fade; the last one lands after it ends.
    for (double at = 1.0 / 60; at < hoverDuration + 1.0 / 60; at += 1.0 / 60)
        scheduler_.asyncAfter(at, [tile = QPointer<QuickAccessAppTile>(this)] {
            if (tile)
                tile->update();
        });
    // Repaints now so the first frame does not wait for the first scheduled step.
    update();
}

void QuickAccessAppTile::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void QuickAccessAppTile::leaveEvent(QEvent*)
{
    setHovered(false);
}

void QuickAccessAppTile::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // Only a left-button release still inside the tile counts, so dragging off the tile cancels
    // the click.
    if (event->button() != Qt::LeftButton || !rect().contains(point.toPoint()))
        return;
    // The remove button is checked first and returns, so a click on it never also restores the
    // application.
    if (isRemoveButtonShown() && removeButtonRect().contains(point)) {
        if (actions_.onRemove)
            actions_.onRemove();
        return;
    }
    // A click on a visible application does nothing.
    if (app_.visibility != AllowedAppVisibility::visible && actions_.onRestore)
        actions_.onRestore();
}

bool QuickAccessAppTile::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Over a shown remove button the tooltip is the remove text, and anywhere else it is the
        // application's tooltip. Returning true marks the event handled.
        const bool overRemove = isRemoveButtonShown() && removeButtonRect().contains(help->pos());
        QToolTip::showText(help->globalPos(), overRemove ? removeTooltip_ : tooltip_, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace vesk
