// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/AppLaunchPromptView.h"

#include "panels/SessionControlling.h"
#include "ui/FilledButton.h"
#include "ui/Gradient.h"
#include "ui/Shapes.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The card's inner margin, applied equally on all four sides between the painted border and the
// content.
constexpr int padding = 18;

// The question may take up to two lines, centred horizontally, and shares the 0.82 minimum scale
// factor with the answer buttons.
TextStyle questionStyle()
{
    return {.font = VeskFont::interface(13, QFont::DemiBold),
            .lineLimit = 2,
            .minimumScaleFactor = 0.82,
            .alignment = Qt::AlignHCenter};
}

// Both answers share the font and the 7-point top and bottom margins, so the buttons differ only
// in their text and fill colours.
FilledButton::Look answerLook(const QColor& text, const QColor& fill)
{
    FilledButton::Look look =
        FilledButton::Look::filled(VeskFont::interface(12, QFont::DemiBold), text, fill, QMarginsF(0, 7, 0, 7));
    // Set after `filled()` builds the look, because the minimum scale factor is not one of its
    // parameters.
    look.textStyle.minimumScaleFactor = 0.82;
    return look;
}

} // namespace

// `question_` reads `prompt_.appName`. This works because `prompt_` is declared, and so
// initialised, before `question_`. The labels and buttons are created without a parent and are
// reparented when the layouts below take them.
AppLaunchPromptView::AppLaunchPromptView(SessionControlling& session, AppLaunchPrompt prompt,
                                         const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , prompt_(std::move(prompt))
    , question_(new TextLabel(localizer.translate("AppLaunchPromptView", "%1 in den Vesk holen?").arg(prompt_.appName),
                              questionStyle(), rgb(255, 255, 255, 0.9)))
    , add_(new FilledButton(localizer.translate("AppLaunchPromptView", "Hinzufügen"),
                            answerLook(rgb(255, 255, 255, 0.95), rgb(76, 157, 245, 0.85))))
    , block_(new FilledButton(localizer.translate("AppLaunchPromptView", "Blockieren"),
                              answerLook(rgb(255, 255, 255, 0.8), rgb(255, 255, 255, 0.14))))
{
    // Keeps the widget's own background clear, so only the rounded card drawn in `paintEvent`
    // shows and its corners stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    // Both buttons stretch to share the row's width and keep a fixed height.
    for (FilledButton* button : {add_, block_})
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both clicks go through `answer`: "add" passes true and "block" passes false.
    connect(add_, &QAbstractButton::clicked, this, [this] { answer(true); });
    connect(block_, &QAbstractButton::clicked, this, [this] { answer(false); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(add_);
    buttons->addWidget(block_);

    // A separate content widget lets the two stretches below centre the question and buttons
    // vertically as one block.
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(question_);
    column->addLayout(buttons);

    // The content centred in the card.
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(padding, padding, padding, padding);
    card->setSpacing(0);
    card->addStretch();
    card->addWidget(content);
    card->addStretch();
}

void AppLaunchPromptView::answer(bool allow)
{
    // Logs the bundle identifier rather than the displayed name, so the log line names the
    // application exactly.
    logger_.log(VeskLogLevel::info, allow
                                        ? QStringLiteral("App-launch prompt — adding %1 to Vesk").arg(prompt_.bundleID)
                                        : QStringLiteral("App-launch prompt — blocking %1").arg(prompt_.bundleID));
    // This is the last step. The class comment says the session answers its pending prompt and
    // closes the panel in response.
    session_.confirmAppLaunchPrompt(allow);
}

void AppLaunchPromptView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.5 inset puts the 1-pixel stroke on whole pixels inside the widget, so it is not half
    // clipped at the edge. The corner radius is 14.
    const QPainterPath card = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    painter.fillPath(card, rgb(0, 0, 0, 0.88));
    painter.strokePath(card, strokePen(rgb(255, 255, 255, 0.1), 1));
}

} // namespace vesk
