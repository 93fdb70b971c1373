// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/ScreenWidgets.h"

#include "ui/StyleSheetColor.h"
#include "ui/TextLabel.h"

#include <QScrollArea>
#include <QScrollBar>

namespace vesk {

// Builds the small widgets and styles the history screen shares. screenLabel wraps its arguments
// into a TextLabel style. screenRule paints a one-point line through a stylesheet. styleScrollArea
// strips an area's frame and background and then hands its vertical bar to styleScrollBar, so
// every scroll bar on the screen takes its handle colour from the same theme value.
TextLabel* screenLabel(const QString& text, const QFont& font, const QColor& color, int lineLimit, double tracking,
                       Qt::Alignment alignment)
{
    return new TextLabel(text, {.font = font, .tracking = tracking, .lineLimit = lineLimit, .alignment = alignment},
                         color);
}

QWidget* screenRule(const QColor& color)
{
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    // A bare QWidget paints no stylesheet background unless this attribute is set; without it the
    // rule would stay invisible.
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(styleSheetColor(color)));
    return rule;
}

void styleScrollArea(QScrollArea& area, const VeskTheme& theme)
{
    // A resizable widget takes the viewport's width, so a height-for-width child such as the
    // session list can lay itself out to that width.
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the area both stay unfilled, so the panel's own background shows behind the
    // content.
    area.viewport()->setAutoFillBackground(false);
    area.setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    styleScrollBar(*area.verticalScrollBar(), theme);
}

void styleScrollBar(QScrollBar& bar, const VeskTheme& theme)
{
    // The add-line and sub-line buttons get zero height, so the handle can use the whole track;
    // the pages get no background, so only the rounded handle is drawn.
    bar.setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(styleSheetColor(theme.hairlineStrong)));
}

} // namespace vesk
