// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionHUDExitConfirmation.h"

#include "panels/SystemColor.h"
#include "ui/FilledButton.h"
#include "ui/Gradient.h"
#include "ui/Localizer.h"
#include "ui/Shapes.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Width shared by the full-width "VESK-Apps schliessen" button and the box holding the other two
// buttons, so both rows have the same edges; it is less than the 264 points left inside the
// 12-point side margins and is centred by the column.
constexpr int buttonRowWidth = 246;

// All three buttons share this look (11 pt demibold, 10/5 padding); only the text and fill colours
// differ from button to button.
FilledButton::Look confirmationLook(const QColor& text, const QColor& fill)
{
    FilledButton::Look look =
        FilledButton::Look::filled(VeskFont::interface(11, QFont::DemiBold), text, fill, QMarginsF(10, 5, 10, 5));
    // Sets the smallest scale factor, 0.82, that the title's text style may use.
    look.textStyle.minimumScaleFactor = 0.82;
    return look;
}

// Builds one button parented to the confirmation; it expands horizontally and keeps a fixed
// height, so the two buttons in the second row split that row's width between them.
FilledButton* confirmationButton(const char* title, const QColor& text, const QColor& fill, QWidget* parent,
                                 const std::function<void()>& action)
{
    auto* button = new FilledButton(QString::fromUtf8(title), confirmationLook(text, fill), parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lambda holds its own copy of `action`, and `parent` is the connection's context, so the
    // connection ends when the confirmation is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, parent, [action] { action(); });
    return button;
}

} // namespace

// The members are initialised in the order they are declared (closeApps_, leaveAppsOpen_,
// cancel_), which is also the order here; each button runs the matching callback from `actions`,
// and the red-tinted fill marks the one that closes apps.
SessionHUDExitConfirmation::SessionHUDExitConfirmation(Actions actions, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , closeApps_(confirmationButton("VESK-Apps schliessen", rgb(255, 255, 255, 0.92),
                                    systemColor(SystemColor::red, 0.38), this, actions.closeApps))
    , leaveAppsOpen_(confirmationButton("Apps offen lassen", rgb(255, 255, 255, 0.88), rgb(255, 255, 255, 0.14), this,
                                        actions.leaveAppsOpen))
    , cancel_(confirmationButton("Abbrechen", rgb(255, 255, 255, 0.72), rgb(255, 255, 255, 0.08), this, actions.cancel))
{
    // The column must fit in 92: 8 margin, title, 7, closeApps_, 7, second row, 8 margin.
    setFixedSize(288, 92);
    TextStyle titleStyle;
    titleStyle.font = VeskFont::interface(12, QFont::DemiBold);
    auto* title = new TextLabel(localizer.translate("SessionHUDView", "VESK verlassen?"), titleStyle,
                                rgb(255, 255, 255, 0.88), this);

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(8);
    secondRow->addWidget(leaveAppsOpen_);
    secondRow->addWidget(cancel_);
    // The second row goes in its own widget so it can be given the same fixed width as closeApps_
    // and be centred as one item.
    auto* secondRowBox = new QWidget(this);
    secondRowBox->setLayout(secondRow);
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRowBox->setFixedWidth(buttonRowWidth);
    closeApps_->setFixedWidth(buttonRowWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(7);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(closeApps_, 0, Qt::AlignHCenter);
    column->addWidget(secondRowBox, 0, Qt::AlignHCenter);
}

void SessionHUDExitConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints only a faint rounded backdrop (radius 10); the title and buttons are child widgets
    // that draw themselves.
    painter.fillPath(continuousRoundedRect(rect(), 10), rgb(255, 255, 255, 0.06));
}

} // namespace vesk
