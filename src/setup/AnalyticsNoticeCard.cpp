// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AnalyticsNoticeCard.h"

#include "setup/AnalyticsNoticeExplanation.h"
#include "setup/SessionSetupModel.h"
#include "ui/FilledButton.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"
#include "ui/TextLabel.h"
#include "ui/VeskTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int outerMargin = 12;
constexpr int cardPadding = 15;
// The card, its columns and its buttons each use their own corner radius, from the largest to the
// smallest.
constexpr double cardCornerRadius = 14;
constexpr double columnCornerRadius = 10;
constexpr double buttonCornerRadius = 8;
constexpr double buttonVerticalPadding = 8;

// The pixmap is rendered once, at the parent's device pixel ratio at the time of creation. The
// fixed size policy keeps the layout from stretching the symbol.
QLabel* symbolLabel(Symbol symbol, double pointSize, const QColor& color, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(symbol, pointSize, color, weight, parent->devicePixelRatioF()));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

TextLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    return new TextLabel(text, {.font = font}, color, parent);
}

// A button of the row: it takes its half of the width, the title centred
// between paddings as wide as the corners.
FilledButton* rowButton(const QString& title, FilledButton::Look look, QWidget* parent)
{
    // The look is taken by value, so these changes stay local to this button. The horizontal
    // padding equals the corner radius, so the title never runs into the curve.
    look.cornerRadius = buttonCornerRadius;
    look.padding = {buttonCornerRadius, buttonVerticalPadding, buttonCornerRadius, buttonVerticalPadding};
    auto* button = new FilledButton(title, look, parent);
    button->setCursor(Qt::PointingHandCursor);
    // Expanding, together with the stretch of 1 each button gets when it is added, gives both
    // buttons equal halves of the row.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

AnalyticsNoticeCard::AnalyticsNoticeCard(SessionSetupModel& model, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    // The top margin is 0 and the other three are outerMargin, so the card sits flush against
    // whatever is above it and inset on the left, right and bottom.
    outer->setContentsMargins(outerMargin, 0, outerMargin, outerMargin);
    // card_ must exist before the make* helpers run, because each of them parents its widgets to
    // card_.
    card_ = new QWidget(this);
    outer->addWidget(card_);

    auto* content = new QVBoxLayout(card_);
    content->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    // Spacing is 0, so the only gaps between header, paragraph, columns and buttons are the
    // explicit 8, 11 and 11.
    content->setSpacing(0);
    content->addWidget(makeHeader(localizer));
    content->addSpacing(8);
    content->addWidget(new AnalyticsNoticeExplanation(localizer, card_));
    content->addSpacing(11);
    content->addWidget(makeColumns());
    content->addSpacing(11);
    content->addWidget(makeButtons(model, localizer));
}

QWidget* AnalyticsNoticeCard::makeHeader(const Localizer& localizer)
{
    const VeskTheme& theme = VeskTheme::shared();
    auto* header = new QWidget(card_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The symbol gets stretch 0 and the title stretch 1, so the title takes whatever width is
    // left.
    row->addWidget(symbolLabel(Symbol::lockShield, 15, theme.accent, QFont::Normal, header), 0, Qt::AlignVCenter);
    row->addWidget(textLabel(localizer.translate("AnalyticsNotice", "Anonyme Nutzungsdaten sind an"),
                             VeskFont::interface(13, QFont::DemiBold), theme.textPrimary, header),
                   1, Qt::AlignVCenter);
    return header;
}

QWidget* AnalyticsNoticeCard::makeColumns()
{
    const VeskTheme& theme = VeskTheme::shared();
    auto* columns = new QWidget(card_);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Column titles and items are shown as they are.
    row->addWidget(makeColumn(Symbol::checkmark, theme.ok, QStringLiteral("Was wir sehen"),
                              {QStringLiteral("Anzahl & Dauer"), QStringLiteral("Ziel erreicht?"),
                               QStringLiteral("App-Version")}),
                   1);
    // Both columns get stretch 1 and therefore split the width evenly.
    row->addWidget(makeColumn(Symbol::eyeSlash, theme.textMuted, QStringLiteral("Nie"),
                              {QStringLiteral("Welche Apps"), QStringLiteral("Deine Ziele"),
                               QStringLiteral("Deine IP")}),
                   1);
    return columns;
}

QWidget* AnalyticsNoticeCard::makeColumn(Symbol symbol, const QColor& symbolColor, const QString& title,
                                         const QStringList& items)
{
    const VeskTheme& theme = VeskTheme::shared();
    auto* column = new QWidget(card_);
    // The column widget paints nothing itself; columns_ lets layout() and paintCard find it and
    // draw its rounded inset behind it.
    columns_.push_back(column);
    auto* stack = new QVBoxLayout(column);
    // These margins keep the title and items inside the rounded inset that paintCard draws around
    // the column.
    stack->setContentsMargins(10, 9, 10, 9);
    stack->setSpacing(6);

    // The row is created without a parent; addLayout further down adopts it into the stack.
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(5);
    titleRow->addWidget(symbolLabel(symbol, 10, symbolColor, QFont::Bold, column), 0, Qt::AlignVCenter);
    TextStyle titleStyle;
    titleStyle.font = VeskFont::interface(10, QFont::DemiBold);
    titleStyle.tracking = 0.3;
    titleStyle.uppercase = true;
    titleRow->addWidget(new TextLabel(title, titleStyle, theme.textMuted, column), 1, Qt::AlignVCenter);
    stack->addLayout(titleRow);
    for (const QString& item : items)
        stack->addWidget(textLabel(item, VeskFont::interface(10.5), theme.textSecondary, column));
    return column;
}

QWidget* AnalyticsNoticeCard::makeButtons(SessionSetupModel& model, const Localizer& localizer)
{
    const VeskTheme& theme = VeskTheme::shared();
    auto* buttons = new QWidget(card_);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    FilledButton::Look settingsLook =
        FilledButton::Look::filled(VeskFont::interface(12, QFont::Medium), theme.textSecondary);
    // The settings button gets a hairline stroke, while the acknowledge button is set apart by its
    // accent fill.
    settingsLook.stroke = theme.hairlineStrong;
    settingsButton_ = rowButton(localizer.translate("AnalyticsNotice", "Einstellungen"), settingsLook, buttons);
    acknowledgeButton_ =
        rowButton(localizer.translate("AnalyticsNotice", "Verstanden"),
                  FilledButton::Look::filled(VeskFont::interface(12, QFont::DemiBold), theme.accentText, theme.accent),
                  buttons);
    row->addWidget(settingsButton_, 1);
    row->addWidget(acknowledgeButton_, 1);
    // Both buttons only forward their clicks; the model decides what acknowledging and opening the
    // settings do.
    connect(settingsButton_, &QAbstractButton::clicked, &model, &SessionSetupModel::openSettingsFromNotice);
    connect(acknowledgeButton_, &QAbstractButton::clicked, &model, &SessionSetupModel::acknowledgeAnalyticsNotice);
    return buttons;
}

std::vector<QRect> AnalyticsNoticeCard::layout() const
{
    // rect() is part of the list so that a resize also invalidates the cached image. Each column's
    // position is mapped into this widget's coordinates, because the column is a child of the row
    // widget and not of this one.
    std::vector<QRect> rects{rect(), card_->geometry()};
    for (const QWidget* column : columns_)
        rects.push_back(QRect(column->parentWidget()->mapTo(this, column->pos()), column->size()));
    return rects;
}

void AnalyticsNoticeCard::paintEvent(QPaintEvent*)
{
    const double dpr = devicePixelRatioF();
    const std::vector<QRect> now = layout();
    // The image is repainted only when a rect or the pixel ratio has changed. For example, moving
    // the window to a 2x screen changes dpr and forces a redraw.
    if (now != drawnLayout_ || drawn_.devicePixelRatio() != dpr) {
        // The image is sized in device pixels: a 300×200 widget at dpr 2 gets a 600×400 image.
        drawn_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(dpr);
        // Filling with transparent lets the backdrop show through outside the rounded card.
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        paintCard(painter);
        drawnLayout_ = now;
    }
    QPainter painter(this);
    // Every paint, including the frequent ones the backdrop causes, only blits the cached image.
    painter.drawImage(QPointF(), drawn_);
}

void AnalyticsNoticeCard::paintCard(QPainter& painter) const
{
    const VeskTheme& theme = VeskTheme::shared();
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-pixel stroke on pixel centres, so it stays sharp and
    // inside the card.
    const QRectF cardRect = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath card = continuousRoundedRect(cardRect, cardCornerRadius);
    // A thin material: the window's dark behind, then the panel gradient.
    painter.fillPath(card, withOpacity(theme.bgBottom, 0.6));
    // The gradient's stops lie at 0 and 1 and are mapped onto cardRect by in().
    const LinearGradient panel{{{0, withOpacity(theme.panelTop, 0.95)}, {1, withOpacity(theme.panelBottom, 0.98)}}};
    painter.fillPath(card, panel.in(cardRect));
    painter.strokePath(card, strokePen(theme.hairlineStrong, 1));

    for (const QWidget* column : columns_) {
        // geometry() is relative to the row widget, so it is shifted by that widget's offset
        // within this one before the same half-pixel inset is applied.
        const QRectF columnRect = QRectF(column->geometry())
                                      .translated(column->parentWidget()->mapTo(this, QPoint()))
                                      .adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(columnRect, columnCornerRadius);
        painter.fillPath(shape, theme.inset);
        painter.strokePath(shape, strokePen(theme.hairline, 1));
    }
}

} // namespace vesk
