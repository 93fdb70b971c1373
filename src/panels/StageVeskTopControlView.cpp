// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskTopControlView.h"

#include "panels/SessionControlling.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskDrawing.h"
#include "panels/StageVeskPalette.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace vesk {

namespace {

using namespace stagepalette;

// Matches the context `QT_TRANSLATE_NOOP` marks the tooltips with, so the runtime lookup finds
// them.
const char* const context = "StageVeskTopControlView";

struct ModeButton {
    StageVeskPhase phase;
    const char* glyph;
    const char* tooltip;
};

// One button per phase, in this order from left to right. Each shows its glyph and has its tooltip
// translated.
constexpr ModeButton modes[] = {
    {StageVeskPhase::focus, "1", QT_TRANSLATE_NOOP("StageVeskTopControlView", "Fokus")},
    {StageVeskPhase::split, "2", QT_TRANSLATE_NOOP("StageVeskTopControlView", "Split")},
    {StageVeskPhase::tri, "3", QT_TRANSLATE_NOOP("StageVeskTopControlView", "Tri")},
    {StageVeskPhase::quad, "4", QT_TRANSLATE_NOOP("StageVeskTopControlView", "Quad")},
    {StageVeskPhase::freestyle, "∞", QT_TRANSLATE_NOOP("StageVeskTopControlView", "Freestyle")},
};

// The selected phase gets orange text on a faint orange fill. Every other phase shows dim white on
// a transparent fill.
FilledButton::Look modeLook(bool selected)
{
    FilledButton::Look look;
    look.textStyle.font = stageFont(10, QFont::DemiBold, true);
    look.textColor = selected ? orange() : white(0.55);
    look.fill = selected ? orange(0.2) : QColor(Qt::transparent);
    look.cornerRadius = 6;
    return look;
}

} // namespace

// Builds a single row of the goal title, the goal and the phase buttons. Stage changes refresh the
// buttons and session changes refresh the goal, and both are filled once at the end.
StageVeskTopControlView::StageVeskTopControlView(SessionControlling& session, StageVeskService& stage,
                                                 StageVeskScreenID screenID, const Localizer& localizer,
                                                 QWidget* parent)
    : QWidget(parent)
    , session_(&session)
    , stage_(&stage)
    , screenID_(screenID)
{
    // The card is as high as its row and spans the bar's width.
    card_ = new StageVeskCard(12, black(0.82), white(0.08), this);
    StageVeskCard* card = card_;
    auto* centring = new QVBoxLayout(this);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(card, 0, Qt::AlignVCenter);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(stageLabel(localizer.translate("StageVeskTopControlView", "◎ ZIEL"),
                              stageFont(9, QFont::DemiBold, true, 1.2), orange(), card));
    goalLabel_ = stageLabel({}, stageFont(11, QFont::Medium), white(0.88), card);
    // With an ignored horizontal policy and no minimum width, a long goal cannot widen the bar.
    // `fitGoal` elides it instead, driven by the event filter installed next.
    goalLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    goalLabel_->setMinimumWidth(0);
    goalLabel_->installEventFilter(this);
    row->addWidget(goalLabel_, 1);
    row->addSpacing(8);
    for (const ModeButton& mode : modes) {
        auto* button = new FilledButton(QString::fromUtf8(mode.glyph), modeLook(false), card);
        button->setFixedSize(28, 22);
        button->setToolTip(localizer.translate(context, mode.tooltip));
        connect(button, &FilledButton::clicked, this, [this, phase = mode.phase] {
            if (stage_)
                stage_->setPhase(phase, screenID_);
        });
        row->addWidget(button);
        // Each phase maps to its button, so `refreshLayout` can restyle them all by comparing
        // phases.
        modeButtons_[mode.phase] = button;
    }
    connect(&stage, &StageVeskService::stateChanged, this, &StageVeskTopControlView::refreshLayout);
    connect(&session, &SessionControlling::changed, this, &StageVeskTopControlView::refreshGoal);
    refreshGoal();
    refreshLayout();
}

// The session changes with many things besides the goal: the label is laid
// out again only for a new goal.
void StageVeskTopControlView::refreshGoal()
{
    if (!session_)
        return;
    // Without a current goal, the fixed text "Session" is shown.
    const QString goal = session_->currentGoal().value_or(QStringLiteral("Session"));
    // An empty label is fitted again even when the goal is unchanged.
    if (goal != goal_ || goalLabel_->text().isEmpty()) {
        goal_ = goal;
        fitGoal();
    }
}

// The stage changes with every step of a dragged window: the buttons are
// painted again only for a new layout of this screen.
void StageVeskTopControlView::refreshLayout()
{
    if (!stage_)
        return;
    const StageVeskPhase current = stage_->state().phase(screenID_);
    if (current == shownPhase_)
        return;
    // Recording the phase before restyling means the next stage change for the same phase returns
    // at the check above.
    shownPhase_ = current;
    for (const auto& [phase, button] : modeButtons_)
        button->setLook(modeLook(phase == current));
}

void StageVeskTopControlView::fitGoal()
{
    // Elides to the label's current width. For example, a goal wider than a 120-px label is cut at
    // the right with an ellipsis. The full goal stays in `goal_`, so a wider label shows more of
    // it on the next resize.
    goalLabel_->setText(goalLabel_->fontMetrics().elidedText(goal_, Qt::ElideRight, goalLabel_->width()));
}

QString StageVeskTopControlView::shownGoal() const
{
    // Returns the text as shown, elided, not the full goal.
    return goalLabel_->text();
}

bool StageVeskTopControlView::eventFilter(QObject* watched, QEvent* event)
{
    // Re-elides whenever the goal label is resized. The event is always passed on, never consumed
    // here.
    if (watched == goalLabel_ && event->type() == QEvent::Resize)
        fitGoal();
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
