// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskBottomControlView.h"

#include "panels/SessionControlling.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskDrawing.h"
#include "panels/StageVeskPalette.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"
#include "ui/HardcoreLockBadge.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vesk {

namespace {

using namespace stagepalette;

// The confirmation choices are only marked with QT_TRANSLATE_NOOP under this context, so their
// lookup must use the same string.
const char* const context = "StageVeskBottomControlView";

// A symbol-only button: the look sets the symbol, font and colour, with no fill.
FilledButton::Look symbolLook(Symbol symbol, double opacity)
{
    FilledButton::Look look;
    look.textStyle.font = stageFont(13, QFont::Normal);
    look.textColor = white(opacity);
    look.symbol = symbol;
    return look;
}

FilledButton::Look leaveLook()
{
    FilledButton::Look look;
    look.textStyle.font = stageFont(11, QFont::Medium);
    look.textColor = leaveText();
    look.fill = leaveBackground();
    look.padding = QMarginsF(10, 6, 10, 6);
    look.cornerRadius = 7;
    return look;
}

FilledButton::Look confirmationLook(const QColor& background)
{
    FilledButton::Look look;
    look.textStyle.font = stageFont(10, QFont::Medium);
    look.textColor = white(0.88);
    look.fill = background;
    look.padding = QMarginsF(8, 6, 8, 6);
    look.cornerRadius = 7;
    return look;
}

} // namespace

StageVeskBottomControlView::StageVeskBottomControlView(SessionControlling& session, StageVeskService& stage,
                                                       StageVeskScreenID screenID,
                                                       std::function<void()> onToggleSettings, Clock& clock,
                                                       Scheduler& scheduler, const Localizer& localizer,
                                                       QWidget* parent)
    : QWidget(parent)
    , session_(&session)
    , stage_(&stage)
    , screenID_(screenID)
    , onToggleSettings_(std::move(onToggleSettings))
    , clock_(clock)
    , localizer_(localizer)
{
    // The card hugs its row and sits in the middle of the bar.
    card_ = new StageVeskCard(12, black(0.84), white(0.08), this);
    StageVeskCard* card = card_;
    // The centring layout keeps the card at its size hint in the middle instead of stretching it
    // across the bar.
    auto* centring = new QHBoxLayout(this);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(card, 0, Qt::AlignCenter);
    auto* rows = new QHBoxLayout(card);
    rows->setContentsMargins(10, 0, 10, 0);
    normalRow_ = makeNormalRow(localizer);
    confirmationRow_ = makeConfirmationRow(localizer);
    normalRow_->setParent(card);
    confirmationRow_->setParent(card);
    rows->addWidget(normalRow_);
    rows->addWidget(confirmationRow_);
    // The bar starts on the normal row; the confirmation row appears only after the leave button
    // is clicked.
    confirmationRow_->hide();

    // A stage change touches only the count. A session change refreshes the clock, the count and
    // the leave-or-badge choice.
    connect(&stage, &StageVeskService::stateChanged, this, &StageVeskBottomControlView::refreshCount);
    connect(&session, &SessionControlling::changed, this, &StageVeskBottomControlView::refresh);
    refresh();
    // The timer is owned by the view, so its callback, which captures this, ends with it.
    clockTick_ = std::make_unique<MainQueueTimer>(scheduler, 1.0, [this] { refreshClock(); });
    clockTick_->start();
}

QWidget* StageVeskBottomControlView::makeNormalRow(const Localizer& localizer)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    clockLabel_ = stageLabel({}, stageFont(12, QFont::Medium, true), white(0.85), row);
    countLabel_ = stageLabel({}, stageFont(10, QFont::Normal), white(0.52), row);
    layout->addWidget(clockLabel_);
    layout->addWidget(countLabel_);

    auto* add = new FilledButton({}, symbolLook(Symbol::plus, 0.72), row);
    add->setFixedSize(22, 22);
    add->setToolTip(localizer.translate("StageVeskBottomControlView", "App zur Session hinzufuegen"));
    // The add button opens quick access for this bar's screen, not the main one.
    connect(add, &FilledButton::clicked, this, [this] {
        if (session_)
            session_->toggleQuickAccessPanel(screenID_);
    });
    layout->addWidget(add);

    auto* settings = new FilledButton({}, symbolLook(Symbol::gearshape, 0.65), row);
    settings->setFixedSize(22, 22);
    settings->setAccessibleName(localizer.translate("StageVeskBottomControlView", "Einstellungen"));
    connect(settings, &FilledButton::clicked, this, [this] {
        if (onToggleSettings_)
            onToggleSettings_();
    });
    layout->addWidget(settings);

    leaveButton_ = new FilledButton(localizer.translate("StageVeskBottomControlView", "Verlassen"), leaveLook(), row);
    // The rows swap to the confirmation even when the session pointer has already gone null.
    connect(leaveButton_, &FilledButton::clicked, this, [this] {
        if (session_)
            session_->requestManualExitConfirmation();
        setShowingExitConfirmation(true);
    });
    layout->addWidget(leaveButton_);

    // In the leave button's colours, without an action.
    auto* badge = new HardcoreLockBadge(localizer, row);
    badge->setColor(leaveText());
    badge->setBackground(leaveBackground(), 7);
    badge->setContentsMargins(10, 6, 10, 6);
    hardcoreBadge_ = badge;
    layout->addWidget(hardcoreBadge_);
    return row;
}

QWidget* StageVeskBottomControlView::makeConfirmationRow(const Localizer& localizer)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    struct Choice {
        const char* text;
        QColor background;
        std::function<void()> action;
    };
    const Choice choices[] = {
        {QT_TRANSLATE_NOOP("StageVeskBottomControlView", "Apps schliessen"), red(0.38),
         [this] {
             if (session_)
                 session_->confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);
         }},
        {QT_TRANSLATE_NOOP("StageVeskBottomControlView", "Offen lassen"), white(0.14),
         [this] {
             if (session_)
                 session_->confirmManualExit(SessionExitAppDisposition::leaveOpen);
         }},
        {QT_TRANSLATE_NOOP("StageVeskBottomControlView", "Abbrechen"), white(0.08),
         [this] {
             if (session_)
                 session_->logManualExitConfirmationCanceled();
             // Only cancel brings back the normal row. The two exit choices leave the confirmation
             // row showing.
             setShowingExitConfirmation(false);
         }},
    };
    for (const Choice& choice : choices) {
        auto* button =
            new FilledButton(localizer.translate(context, choice.text), confirmationLook(choice.background), row);
        connect(button, &FilledButton::clicked, this, choice.action);
        layout->addWidget(button);
    }
    return row;
}

void StageVeskBottomControlView::setShowingExitConfirmation(bool showing)
{
    isShowingExitConfirmation_ = showing;
    // The outgoing row goes first: for a moment with both rows in, the card
    // would ask for more than the bar's width, and the panel would grow to it
    // and keep that width, with the card off the middle.
    QWidget* outgoing = showing ? normalRow_ : confirmationRow_;
    QWidget* incoming = showing ? confirmationRow_ : normalRow_;
    outgoing->hide();
    incoming->show();
}

void StageVeskBottomControlView::refresh()
{
    // Either QPointer going null stops the refresh.
    if (!session_ || !stage_)
        return;
    refreshClock();
    refreshCount();
    const bool hardcore = session_->isHardcoreSession();
    // The leave button and the hardcore badge are never visible together.
    leaveButton_->setVisible(!hardcore);
    hardcoreBadge_->setVisible(hardcore);
}

// The count is all the bar shows of the stage, whose state changes with every
// step of a dragged window: the text is made only for a new count.
void StageVeskBottomControlView::refreshCount()
{
    if (!stage_)
        return;
    // The count covers the staged applications of every screen. Because shownCount_ is empty
    // before the first call, the first call always sets the text, even for zero.
    const int count = int(stage_->state().stagedBundleIDs().size());
    if (count == shownCount_)
        return;
    shownCount_ = count;
    // The count fills %n and selects the plural form.
    countLabel_->setText(localizer_.translate("StageVeskBottomControlView", "%n offen", nullptr, count));
}

// The clock's font gives every character one width: held at the size of its
// text, the clock changes the bar's layout only when its text gets longer or
// shorter (an hour more or less), not at every second.
void StageVeskBottomControlView::refreshClock()
{
    if (!session_)
        return;
    const QString text = session_->remainingTimeText(clock_.now());
    // The length is compared before setText replaces the old text.
    const bool newLength = text.size() != clockLabel_->text().size();
    clockLabel_->setText(text);
    // The label is also fixed when its minimum and maximum sizes differ, as on the first call. For
    // example, "1:00:00" becoming "59:59" refits the label.
    if (newLength || clockLabel_->minimumSize() != clockLabel_->maximumSize())
        clockLabel_->setFixedSize(clockLabel_->sizeHint());
}

QString StageVeskBottomControlView::clockText() const
{
    return clockLabel_->text();
}

QString StageVeskBottomControlView::countText() const
{
    return countLabel_->text();
}

bool StageVeskBottomControlView::showsLeaveButton() const
{
    // isHidden reflects the button's own flag, so the answer holds even while the bar itself is
    // off screen.
    return !leaveButton_->isHidden();
}

bool StageVeskBottomControlView::showsHardcoreBadge() const
{
    return !hardcoreBadge_->isHidden();
}

} // namespace vesk
