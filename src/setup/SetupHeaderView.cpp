// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupHeaderView.h"

#include "setup/SessionSetupModel.h"
#include "setup/SymbolButton.h"
#include "ui/TextLabel.h"
#include "ui/VeskTheme.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace vesk {

namespace {

SymbolButton* metaLineButton(Symbol symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new SymbolButton(symbol, 14, VeskTheme::shared().textMuted, parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

SetupHeaderView::SetupHeaderView(SessionSetupModel& model, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    // StackAll shows both rows at once, one over the other and each across the full header, so the
    // title stays centred on the whole width rather than beside the buttons.
    auto* layers = new QStackedLayout(this);
    layers->setStackingMode(QStackedLayout::StackAll);

    TextStyle titleStyle;
    titleStyle.font = VeskFont::interface(15);
    titleStyle.alignment = Qt::AlignHCenter;
    auto* title = new TextLabel(QStringLiteral("The Vesk"), titleStyle, VeskTheme::shared().textTitle, this);
    // The title and its row let mouse events pass, so neither of them catches a click on the
    // header.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleRow = new QWidget(this);
    titleRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(title, 1, Qt::AlignVCenter);

    auto* metaLine = new QWidget(this);
    // A translucent background keeps the meta line, which lies over the title row, from painting
    // over the title.
    metaLine->setAttribute(Qt::WA_TranslucentBackground);
    auto* metaLayout = new QHBoxLayout(metaLine);
    // The stretch in front pushes all three buttons to the right, and the right margin of 16 keeps
    // them off the edge.
    metaLayout->setContentsMargins(0, 0, 16, 0);
    metaLayout->setSpacing(12);
    metaLayout->addStretch(1);
    historyButton_ =
        metaLineButton(Symbol::clockArrowCirclepath, localizer.translate("SessionSetupView", "Verlauf"), metaLine);
    bugReportButton_ = metaLineButton(Symbol::exclamationmarkBubble,
                                      localizer.translate("SessionSetupView", "Problem melden"), metaLine);
    settingsButton_ =
        metaLineButton(Symbol::gearshape, localizer.translate("SessionSetupView", "Einstellungen"), metaLine);
    for (SymbolButton* button : {historyButton_, bugReportButton_, settingsButton_})
        metaLayout->addWidget(button, 0, Qt::AlignVCenter);

    // The title below, the buttons above it, so they take the clicks.
    layers->addWidget(titleRow);
    layers->addWidget(metaLine);
    // raise() makes sure the meta line is the topmost layer, so it takes the clicks over the
    // stacked title row.
    metaLine->raise();

    // Each button only forwards its click to the matching model slot; what history, bug report or
    // settings then opens is up to the model.
    connect(historyButton_, &QAbstractButton::clicked, &model, &SessionSetupModel::historyButtonTapped);
    connect(bugReportButton_, &QAbstractButton::clicked, &model, &SessionSetupModel::bugReportButtonTapped);
    connect(settingsButton_, &QAbstractButton::clicked, &model, &SessionSetupModel::settingsButtonTapped);
}

} // namespace vesk
