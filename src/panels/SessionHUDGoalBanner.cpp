// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionHUDGoalBanner.h"

#include "store/GoalRule.h"
#include "ui/FilledButton.h"
#include "ui/FittedText.h"
#include "ui/GoalTargetIcon.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"
#include "ui/VeskFont.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

namespace {

// Layout metrics in points, shared by paintEvent and by the close button's placement in the
// constructor.
constexpr double horizontalPadding = 10;
constexpr double verticalPadding = 7;
constexpr double iconSide = 20;
constexpr double iconTopPadding = 2;
constexpr double spacing = 8;
constexpr double closeSide = 18;
constexpr double textSpacing = 2;
// canExpand's threshold, counted in user-visible characters, not in UTF-16 units.
constexpr int expandableLength = 32;

TextStyle headingStyle()
{
    return {.font = VeskFont::monospaced(9, QFont::DemiBold), .tracking = 1.08};
}

// One line when collapsed and two when expanded, matching the 38 and 56 heights that setGoal
// applies.
TextStyle goalStyle(bool expanded)
{
    return {.font = VeskFont::interface(11, QFont::Medium), .lineLimit = expanded ? 2 : 1};
}

// The close button shows only a glyph, 13 pt demibold at 0.62 white; its text is set in setGoal.
FilledButton::Look closeLook()
{
    return FilledButton::Look::filled(VeskFont::interface(13, QFont::DemiBold), rgb(255, 255, 255, 0.62));
}

} // namespace

// The banner starts collapsed with an empty goal until setGoal is called; onTap_ is kept for
// mouseReleaseEvent, and onClose is moved into the close button's connection.
SessionHUDGoalBanner::SessionHUDGoalBanner(std::function<void()> onTap, std::function<void()> onClose,
                                           const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , closeButton_(new FilledButton(QString(), closeLook(), this))
    , localizer_(localizer)
{
    setFixedSize(width, collapsedHeight);
    closeButton_->setFixedSize(static_cast<int>(closeSide), static_cast<int>(closeSide));
    // Pinned to the top right at x = 288 − 10 − 18 = 260, y = 7; it is not in a layout, so a
    // change of height leaves it where it is.
    closeButton_->move(static_cast<int>(width - horizontalPadding - closeSide), static_cast<int>(verticalPadding));
    connect(closeButton_, &QAbstractButton::clicked, this, [close = std::move(onClose)] { close(); });
}

bool SessionHUDGoalBanner::canExpand(const QString& goal)
{
    // The prefix of at most 32 user characters differs from the goal only when the goal is longer:
    // a goal of exactly 32 comes back whole and cannot expand, while one of 33 loses its last
    // character and can.
    return prefixOfUserCharacters(goal, expandableLength) != goal;
}

// The caller decides `expanded`; nothing here checks canExpand. The tooltip always carries the
// full goal, because the painted text may be cut to its line limit.
void SessionHUDGoalBanner::setGoal(const QString& goal, bool expanded)
{
    goal_ = goal;
    expanded_ = expanded;
    setToolTip(goal);
    setFixedHeight(expanded ? expandedHeight : collapsedHeight);
    // An expanded banner gets the collapse glyph (U+2303), a collapsed one the cross (U+00D7),
    // each passed through the localizer.
    closeButton_->setText(expanded ? localizer_.translate("SessionHUDView", "\u2303")
                                   : localizer_.translate("SessionHUDView", "\u00d7"));
    update();
}

void SessionHUDGoalBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the 1-point stroke inside the widget's edges instead of clipping
    // half of it.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, 8);
    const QColor goalColor = GoalTargetIcon::color();
    // Vertical gradient in the goal colour, from 0.1 opacity at the top to 0.03 at the bottom.
    painter.fillPath(shape, LinearGradient({{0, withOpacity(goalColor, 0.1)}, {1, withOpacity(goalColor, 0.03)}},
                                           {0.5, 0}, {0.5, 1})
                                .in(bounds));
    painter.strokePath(shape, strokePen(withOpacity(goalColor, 0.25), 1));

    GoalTargetIcon::paint(painter, QRectF(horizontalPadding, verticalPadding + iconTopPadding, iconSide, iconSide));

    // textLeft = 10 + 20 + 8 = 38 and textWidth = 288 − 10 − 18 − 8 − 38 = 214, so the text stops
    // 8 points short of the close button.
    const double textLeft = horizontalPadding + iconSide + spacing;
    const double textWidth = width - horizontalPadding - closeSide - spacing - textLeft;
    const FittedText heading =
        FittedText::fit(localizer_.translate("SessionHUDView", "ZIEL"), headingStyle(), textWidth);
    heading.paint(painter, QRectF(textLeft, verticalPadding, textWidth, heading.size.height()), goalColor);
    // The goal sits below the heading, offset by the heading's fitted height plus 2, and its line
    // limit follows expanded_.
    const FittedText goal = FittedText::fit(goal_, goalStyle(expanded_), textWidth);
    goal.paint(painter,
               QRectF(textLeft, verticalPadding + heading.size.height() + textSpacing, textWidth, goal.size.height()),
               rgb(255, 255, 255, 0.92));
}

void SessionHUDGoalBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Fires on release, and only if the pointer is still inside, so dragging off cancels the tap;
    // presses on the close button go to that child and never reach this handler.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

} // namespace vesk
