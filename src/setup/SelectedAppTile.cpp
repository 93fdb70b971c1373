// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SelectedAppTile.h"

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "ui/ApplicationIcon.h"
#include "ui/FittedText.h"
#include "ui/ReducedMotion.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/VeskFont.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace vesk {

namespace {

// Repaint rate while the icon swings or the button fades: one frame every 1/60 s.
constexpr double framesPerSecond = 60;

// The name style is shared by painting and by height measurement, so the reserved height and the
// drawn text agree.
TextStyle nameStyle()
{
    return {.font = VeskFont::interface(10), .alignment = Qt::AlignHCenter};
}

} // namespace

SelectedAppTile::SelectedAppTile(InstalledApp app, Scheduler& scheduler, const Clock& clock,
                                 const ReducedMotion& reducedMotion, std::function<void()> onRemove,
                                 const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , app_(std::move(app))
    , scheduler_(scheduler)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , onRemove_(std::move(onRemove))
    , removeTooltip_(localizer.translate("SelectedAppTile", "Aus Auswahl entfernen"))
    , frames_(scheduler, 1 / framesPerSecond, [this] { frameTick(); })
{
    // Hover events and mouse tracking let enter and leave drive the swing and the remove button.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAccessibleName(app_.name);
}

void SelectedAppTile::setHiddenForSuction(bool hidden)
{
    // An unchanged state returns early, with no repaint.
    if (hidden == isHiddenForSuction_)
        return;
    isHiddenForSuction_ = hidden;
    update();
}

void SelectedAppTile::setCoordinateRoot(const QWidget* root)
{
    root_ = root;
    // Reports at once, because the frame's coordinates change with the root even when the tile
    // itself did not move.
    emit iconFrameChanged();
}

QRectF SelectedAppTile::iconRect() const
{
    // Centers the 56-wide icon area in the tile and the 44-point icon in that area. In a 56-wide
    // tile the icon's left is 0 + 6 = 6 and its top is 3 + 3 = 6.
    const double areaLeft = (width() - areaWidth) / 2;
    return {areaLeft + (areaWidth - iconSide) / 2, topOverhang + (areaHeight - iconSide) / 2, iconSide, iconSide};
}

QRectF SelectedAppTile::iconFrame() const
{
    const QRectF icon = iconRect();
    // With no root, or with the tile as its own root, tile coordinates are returned. A destroyed
    // root reads as null through QPointer.
    if (!root_ || root_ == this)
        return icon;
    // mapTo gives the tile's origin in root coordinates, and that offset shifts the whole
    // rectangle.
    return icon.translated(mapTo(root_.data(), QPoint(0, 0)));
}

QRectF SelectedAppTile::removeButtonRect() const
{
    // With the icon at (6, 6, 44, 44), right() is 50, so the button is (50 − 14 + 6, 6 − 6, 14,
    // 14) = (42, 0, 14, 14), inside the 56-wide tile.
    const QRectF icon = iconRect();
    return {icon.right() - removeButtonSide + removeButtonOffset, icon.top() - removeButtonOffset, removeButtonSide,
            removeButtonSide};
}

double SelectedAppTile::swingAngle(double seconds)
{
    // Counts the whole half-swings elapsed, treating negative times as 0. At 0.30 s this gives 2
    // halves, and the eased input is (0.30 − 0.24) / 0.12 = 0.5.
    const double halves = std::floor(std::max(0.0, seconds) / halfSwingSeconds);
    const double eased =
        CubicBezierCurve::easeInOut().valueAt((std::max(0.0, seconds) - halves * halfSwingSeconds) / halfSwingSeconds);
    // Even half-swings run from −1.2 to +1.2 as −1.2 + 2.4·eased; odd ones run back the other way.
    // Each half starts where the last ended, so the angle is continuous.
    const bool outward = static_cast<long long>(halves) % 2 == 0;
    return outward ? -jiggleDegrees + 2 * jiggleDegrees * eased : jiggleDegrees - 2 * jiggleDegrees * eased;
}

double SelectedAppTile::iconAngleAt(const QDateTime& now) const
{
    // Reduced motion keeps the icon upright in every state, hovered or settling.
    if (reducedMotion_.isOn())
        return 0;
    // While hovered, the angle depends only on the time since entry, so no per-frame angle is
    // stored.
    if (isHovered_)
        return swingAngle(static_cast<double>(hoverStartedAt_.msecsTo(now)) / 1000);
    return settlingAngle_.valueAt(now);
}

void SelectedAppTile::handleHover(bool inside)
{
    if (inside == isHovered_)
        return;
    const QDateTime now = clock_.now();
    if (inside) {
        hoverStartedAt_ = now;
    } else {
        // Settling starts from the angle the swing had at the moment of leaving, so the icon does
        // not jump before easing back to 0 over 0.12 s.
        settlingAngle_.set(iconAngleAt(now));
        settlingAngle_.animate(0, now, halfSwingSeconds, CubicBezierCurve::easeOut());
    }
    isHovered_ = inside;
    // The button animates toward 1 or 0 from its current presence, so a quick re-entry reverses it
    // smoothly. The frame timer is restarted because either animation needs repaints.
    buttonPresence_.animate(inside ? 1 : 0, now, hoverSeconds, CubicBezierCurve::easeInOut());
    frames_.start();
    update();
}

void SelectedAppTile::frameTick()
{
    const QDateTime now = clock_.now();
    // The timer stops once nothing changes with time; the next hover change restarts it.
    const bool moving =
        (isHovered_ && !reducedMotion_.isOn()) || settlingAngle_.isAnimating(now) || buttonPresence_.isAnimating(now);
    if (!moving)
        frames_.stop();
    update();
}

double SelectedAppTile::nameHeight() const
{
    // Measures "Ag" at unlimited width to get one line's height, whatever the actual name is.
    return FittedText::fit(QStringLiteral("Ag"), nameStyle(), 0).size.height();
}

QSize SelectedAppTile::sizeHint() const
{
    // The height stacks the 3-point overhang, the 50-point icon area, a 4-point gap and one name
    // line, rounded up. minimumSizeHint returns the same, so layouts cannot shrink the tile.
    return {static_cast<int>(areaWidth), static_cast<int>(std::ceil(topOverhang + areaHeight + 4 + nameHeight()))};
}

QSize SelectedAppTile::minimumSizeHint() const
{
    return sizeHint();
}

void SelectedAppTile::paintEvent(QPaintEvent*)
{
    // A hidden tile paints nothing but keeps its size and place, so the start animation can draw
    // the icon at the reported frame.
    if (isHiddenForSuction_)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QDateTime now = clock_.now();
    paintIcon(painter, now);
    // The button is drawn only while its presence is above 0, that is, during hover or its
    // fade-out.
    const double presence = buttonPresence_.valueAt(now);
    if (presence > 0)
        paintRemoveButton(painter, presence);
    const QRectF name(0, topOverhang + areaHeight + 4, width(), nameHeight());
    // The name is fitted to the tile's full width in the secondary text color.
    FittedText::fit(app_.name, nameStyle(), width()).paint(painter, name, theme_.textSecondary);
}

void SelectedAppTile::paintIcon(QPainter& painter, const QDateTime& now) const
{
    const QRectF icon = iconRect();
    painter.save();
    // Translating around the center makes the rotation pivot on the icon's middle rather than on
    // the widget origin.
    painter.translate(icon.center());
    painter.rotate(iconAngleAt(now));
    painter.translate(-icon.center());
    // The rounded clip gives the icon its corners. A null image falls back to the generic
    // application drawing inside the same clip.
    painter.setClipPath(continuousRoundedRect(icon, iconCornerRadius));
    if (app_.icon.isNull())
        paintGenericApplicationIcon(painter, icon);
    else
        painter.drawImage(icon, app_.icon);
    painter.restore();
}

void SelectedAppTile::paintRemoveButton(QPainter& painter, double progress) const
{
    const QRectF button = removeButtonRect();
    painter.save();
    painter.setOpacity(progress);
    painter.translate(button.center());
    // The scale runs from 0.6 at presence 0 to 1.0 at presence 1 (0.8 at 0.5), about the button's
    // center, while opacity follows presence.
    painter.scale(0.6 + 0.4 * progress, 0.6 + 0.4 * progress);
    painter.translate(-button.center());
    painter.setPen(Qt::NoPen);
    // A black disc at alpha 191 of 255, under the white symbol.
    painter.setBrush(QColor(0, 0, 0, 191));
    painter.drawEllipse(button);
    const double side = symbolSide(14);
    paintSymbol(painter, Symbol::xmarkCircleFill,
                QRectF(button.center().x() - side / 2, button.center().y() - side / 2, side, side), Qt::white);
    painter.restore();
}

void SelectedAppTile::enterEvent(QEnterEvent*)
{
    handleHover(true);
}

void SelectedAppTile::leaveEvent(QEvent*)
{
    handleHover(false);
}

void SelectedAppTile::mousePressEvent(QMouseEvent* event)
{
    // The tile itself has no tap action; only its remove button does.
    if (isHovered_ && event->button() == Qt::LeftButton && removeButtonRect().contains(event->position())) {
        // Accepting keeps the press from reaching the parent. Presses off the button, or made
        // while not hovered, are ignored below and pass on.
        event->accept();
        // Removing the application usually removes this tile: not while it
        // is still handling the click.
        QPointer<SelectedAppTile> tile(this);
        scheduler_.async([tile] {
            if (tile && tile->onRemove_)
                tile->onRemove_();
        });
        return;
    }
    event->ignore();
}

bool SelectedAppTile::event(QEvent* event)
{
    // Tooltips are handled here for the whole tile. Text shows only over the visible button, and
    // any other tooltip is hidden. Returning true keeps QWidget from showing its own tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isHovered_ && removeButtonRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), removeTooltip_, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SelectedAppTile::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moving changes where the icon lies in root coordinates; listeners read the new value through
    // iconFrame().
    emit iconFrameChanged();
}

void SelectedAppTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width recenters the icon area, which moves the icon frame.
    emit iconFrameChanged();
}

void SelectedAppTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Position and size may have been settled while the tile was hidden, so the frame is reported
    // again when it shows.
    emit iconFrameChanged();
}

} // namespace vesk
