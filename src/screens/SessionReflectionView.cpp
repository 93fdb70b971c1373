// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionReflectionView.h"

#include "core/Clock.h"
#include "screens/ReflectionChip.h"
#include "ui/ScaleFadeEffect.h"
#include "screens/ScreenWidgets.h"
#include "ui/Gradient.h"
#include "ui/ImageEffects.h"
#include "ui/ReducedMotion.h"
#include "ui/Shapes.h"
#include "ui/StyleSheetColor.h"
#include "ui/Symbol.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

constexpr const char* context = "SessionReflectionView";
// This is the frame period for the transitions, 60 frames per second.
constexpr double frameInterval = 1.0 / 60;
// This is the gap between sections. It is also the top offset of the reason section inside its
// slot, so the gap shrinks with the slot.
constexpr int sectionSpacing = 14;

QPushButton* plainButton(const QString& text, const QFont& font)
{
    auto* button = new QPushButton(text);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // The buttons take no keyboard focus, so clicking one leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    return button;
}

QString plainButtonStyle(const QColor& color, const QColor& disabledColor)
{
    // The separate disabled colour lets the save button dim while nothing can be saved.
    return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; text-align: "
                          "left; } QPushButton:disabled { color: %2; }")
        .arg(styleSheetColor(color), styleSheetColor(disabledColor));
}

} // namespace

template <typename Value>
void SessionReflectionView::addChoiceRow(QWidget& section, const std::vector<std::pair<Value, Answer>>& answers,
                                         std::map<Value, ReflectionChip*>& chips,
                                         void (SessionReflectionModel::*toggle)(Value))
{
    // Each answer gets one chip of equal stretch. A click calls the given model member with that
    // chip's value, and the chips map lets refresh mark which chip is selected.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const auto& [value, answer] : answers) {
        auto* chip =
            new ReflectionChip(localized(answer.text), ReflectionChip::Kind::choice, theme_.*answer.tint, theme_);
        connect(chip, &QAbstractButton::clicked, this,
                [this, toggle, chosen = value] { (model_.get()->*toggle)(chosen); });
        chips[value] = chip;
        row->addWidget(chip, 1);
    }
    // The section's layout is the QVBoxLayout made by makeSection, which makes this cast hold.
    static_cast<QVBoxLayout*>(section.layout())->addLayout(row);
}

SessionReflectionView::SessionReflectionView(std::unique_ptr<SessionReflectionModel> model, const Motion& motion,
                                             Localizer localizer, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , localizer_(std::move(localizer))
    , clock_(motion.clock)
    , reducedMotion_(motion.reducedMotion)
    , frames_(motion.scheduler, frameInterval, [this] { frame(); })
{
    // The widget paints nothing by default, so only paintEvent's dimmed backdrop and card
    // background cover the surface.
    setAttribute(Qt::WA_TranslucentBackground);
    card_ = makeCard();
    card_->setParent(this);
    cardEffect_ = new ScaleFadeEffect(clock_, cardHiddenScale, card_);
    card_->setGraphicsEffect(cardEffect_);
    reasonEffect_ = new ScaleFadeEffect(clock_, reasonHiddenScale, reasonSection_);
    reasonSection_->setGraphicsEffect(reasonEffect_);
    // The reason section starts fully hidden with no transition; refresh then decides whether it
    // should show.
    reasonEffect_->moveTo(false, 0);

    // Escape dismisses wherever the focus is in the window, the note included.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, model_.get(), &SessionReflectionModel::later);
    // refresh runs before the card animates in, so the chips, note state and card height are
    // already final.
    connect(model_.get(), &SessionReflectionModel::changed, this, &SessionReflectionView::refresh);
    refresh();

    // The card jumps to hidden and then moves to shown. Under reduced motion the duration is zero
    // and it appears at once; frame() starts the frame scheduler if anything is moving.
    cardEffect_->moveTo(false, 0);
    cardEffect_->moveTo(true, transitionSeconds(cardTransitionSeconds));
    frame();
}

SessionReflectionView::~SessionReflectionView() = default;

QString SessionReflectionView::localized(const char* text) const
{
    return localizer_.translate(context, text);
}

QWidget* SessionReflectionView::makeCard()
{
    auto* card = new QWidget;
    card->setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(makeHeader());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(18, 0, 18, 4);
    sections->setSpacing(0);
    // The goal section exists only when the prompt carries goal text. This is decided once,
    // because each card serves a single prompt.
    if (model_->showsGoalQuestion()) {
        sections->addWidget(makeGoalSection());
        sections->addSpacing(sectionSpacing);
    }
    sections->addWidget(makeHelpfulSection());
    // The slot holds the spacing above the reason section, so that the
    // spacing comes and goes with it.
    reasonSlot_ = new QWidget;
    reasonSection_ = makeReasonSection();
    reasonSection_->setParent(reasonSlot_);
    // eventFilter keeps the reason section at its full height while the slot around it changes
    // height.
    reasonSlot_->installEventFilter(this);
    sections->addWidget(reasonSlot_);
    sections->addSpacing(sectionSpacing);
    sections->addWidget(makeNoteArea());
    sections->addStretch(1);

    scrollArea_ = new QScrollArea;
    scrollArea_->setWidget(content);
    styleScrollArea(*scrollArea_, theme_);
    content->setStyleSheet(QStringLiteral("QWidget#content { background: transparent; }"));
    // The scroll area alone takes the stretch, so the header, rule and footer keep their natural
    // heights.
    column->addWidget(scrollArea_, 1);

    column->addWidget(screenRule(theme_.hairline));
    column->addLayout(makeFooter());
    return card;
}

QLayout* SessionReflectionView::makeHeader()
{
    auto* header = new QVBoxLayout;
    header->setContentsMargins(18, 18, 18, 12);
    header->setSpacing(5);
    // A session ended by emergency exit shows its header line in the danger colour.
    const QColor accent = model_->endedByEmergencyExit() ? theme_.danger : theme_.accent;
    header->addWidget(screenLabel(localized(model_->headerTitle()) + model_->headerTimes(),
                                  VeskFont::monospaced(10, QFont::DemiBold), accent, 1, 1.0));
    header->addWidget(screenLabel(localizer_.translate("SessionReflectionView", "Vesk beendet"),
                                  VeskFont::interface(18, QFont::DemiBold), theme_.textPrimary));
    return header;
}

QWidget* SessionReflectionView::makeSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("section"));
    section->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector keeps the panel background and border on the section itself rather
    // than on its child widgets.
    section->setStyleSheet(QStringLiteral("QWidget#section { background: %1; border: 1px solid %2; border-radius: "
                                          "12px; }")
                               .arg(styleSheetColor(theme_.inset), styleSheetColor(theme_.hairline)));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(9);
    return section;
}

QWidget* SessionReflectionView::makeGoalSection()
{
    QWidget* section = makeSection();
    auto* caption = new QVBoxLayout;
    caption->setSpacing(3);
    caption->addWidget(screenLabel(localizer_.translate("SessionReflectionView", "ZIEL"),
                                   VeskFont::monospaced(10, QFont::DemiBold), theme_.accent, 1, 1.4));
    TextLabel* goal =
        screenLabel(*model_->prompt().goalText, VeskFont::interface(14, QFont::Medium), theme_.textPrimary, 2);
    goal->setToolTip(*model_->prompt().goalText);
    caption->addWidget(goal);
    static_cast<QVBoxLayout*>(section->layout())->addLayout(caption);

    // The order of this list is the order of the chips from left to right.
    const std::vector<std::pair<GoalStatus, Answer>> answers = {
        {GoalStatus::done, {QT_TRANSLATE_NOOP("SessionReflectionView", "Erledigt"), &VeskTheme::ok}},
        {GoalStatus::partial, {QT_TRANSLATE_NOOP("SessionReflectionView", "Teilweise"), &VeskTheme::warn}},
        {GoalStatus::failed, {QT_TRANSLATE_NOOP("SessionReflectionView", "Nicht geschafft"), &VeskTheme::danger}},
    };
    addChoiceRow(*section, answers, goalChips_, &SessionReflectionModel::toggleGoalStatus);
    return section;
}

QWidget* SessionReflectionView::makeHelpfulSection()
{
    QWidget* section = makeSection();
    section->layout()->addWidget(screenLabel(localizer_.translate("SessionReflectionView", "War The Vesk hilfreich?"),
                                             VeskFont::interface(13, QFont::Medium), theme_.textMuted));
    const std::vector<std::pair<VeskHelpful, Answer>> answers = {
        {VeskHelpful::yes, {QT_TRANSLATE_NOOP("SessionReflectionView", "Ja"), &VeskTheme::ok}},
        {VeskHelpful::somewhat, {QT_TRANSLATE_NOOP("SessionReflectionView", "Etwas"), &VeskTheme::warn}},
        {VeskHelpful::no, {QT_TRANSLATE_NOOP("SessionReflectionView", "Nein"), &VeskTheme::danger}},
    };
    addChoiceRow(*section, answers, helpfulChips_, &SessionReflectionModel::toggleHelpful);
    return section;
}

QWidget* SessionReflectionView::makeReasonSection()
{
    QWidget* section = makeSection();
    section->layout()->addWidget(screenLabel(localizer_.translate("SessionReflectionView", "Woran lag es?"),
                                             VeskFont::interface(13, QFont::Medium), theme_.textMuted));
    const std::vector<std::pair<ReflectionReasonCategory, const char*>> reasons = {
        {ReflectionReasonCategory::distractionGotThrough,
         QT_TRANSLATE_NOOP("SessionReflectionView", "Ablenkung kam trotzdem durch")},
        {ReflectionReasonCategory::veskDisturbed, QT_TRANSLATE_NOOP("SessionReflectionView", "VESK hat mich gestört")},
        {ReflectionReasonCategory::goalUnclear, QT_TRANSLATE_NOOP("SessionReflectionView", "Ziel war unklar")},
        {ReflectionReasonCategory::technicalProblem, QT_TRANSLATE_NOOP("SessionReflectionView", "Technisches Problem")},
        {ReflectionReasonCategory::other, QT_TRANSLATE_NOOP("SessionReflectionView", "Anderes")},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (size_t index = 0; index < reasons.size(); ++index) {
        const auto [reason, text] = reasons[index];
        auto* chip = new ReflectionChip(localized(text), ReflectionChip::Kind::reason, theme_.accent, theme_);
        connect(chip, &QAbstractButton::clicked, this, [this, value = reason] { model_->toggleReason(value); });
        reasonChips_[reason] = chip;
        // Rows and columns come from the index: index/2 gives the row and index%2 the column. For
        // example, technicalProblem at index 3 lands in row 1, column 1. The fifth reason spans
        // both columns of row 2.
        if (reason == ReflectionReasonCategory::other)
            grid->addWidget(chip, 2, 0, 1, 2);
        else
            grid->addWidget(chip, static_cast<int>(index / 2), static_cast<int>(index % 2));
    }
    static_cast<QVBoxLayout*>(section->layout())->addLayout(grid);
    return section;
}

QWidget* SessionReflectionView::makeNoteArea()
{
    auto* area = new QWidget;
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    addNoteButton_ = plainButton(localizer_.translate("SessionReflectionView", "Notiz hinzufügen"),
                                 VeskFont::interface(12, QFont::Medium));
    addNoteButton_->setIcon(symbolPixmap(Symbol::plus, 10, theme_.accent, QFont::DemiBold, devicePixelRatioF()));
    // The icon area is the symbol side rounded up to whole pixels so the glyph is not cropped.
    const int iconSide = static_cast<int>(std::ceil(symbolSide(10)));
    addNoteButton_->setIconSize(QSize(iconSide, iconSide));
    addNoteButton_->setStyleSheet(plainButtonStyle(theme_.accent, theme_.accent));
    // The note opens ready for typing, in view.
    connect(addNoteButton_, &QPushButton::clicked, this, [this] {
        model_->expandNote();
        noteEditor_->setFocus();
        scrollArea_->ensureWidgetVisible(noteEditor_);
    });
    stack->addWidget(addNoteButton_, 0, Qt::AlignLeft);

    noteEditor_ = new QPlainTextEdit;
    noteEditor_->setFont(VeskFont::interface(12));
    noteEditor_->setFixedHeight(74);
    noteEditor_->document()->setDocumentMargin(0);
    noteEditor_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; "
                                              "border-radius: 10px; padding: 8px; selection-background-color: %4; }")
                                   .arg(styleSheetColor(theme_.textPrimary), styleSheetColor(theme_.inset),
                                        styleSheetColor(theme_.hairline), styleSheetColor(theme_.accentTint)));
    noteEditor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleScrollBar(*noteEditor_->verticalScrollBar(), theme_);
    // Every edit goes to the model, which may cut it to the limit; refresh then writes the
    // shortened text back.
    connect(noteEditor_, &QPlainTextEdit::textChanged, this,
            [this] { model_->setNoteText(noteEditor_->toPlainText()); });
    stack->addWidget(noteEditor_);

    // The counter starts empty; refresh fills it.
    noteCounter_ = screenLabel({}, VeskFont::interface(10, QFont::Medium), theme_.textSecondary);
    stack->addWidget(noteCounter_, 0, Qt::AlignRight);
    return area;
}

QLayout* SessionReflectionView::makeFooter()
{
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 14);
    auto* later =
        plainButton(localizer_.translate("SessionReflectionView", "Später"), VeskFont::interface(12, QFont::Medium));
    later->setStyleSheet(plainButtonStyle(theme_.textSecondary, theme_.textSecondary));
    connect(later, &QPushButton::clicked, model_.get(), &SessionReflectionModel::later);
    saveButton_ =
        plainButton(localizer_.translate("SessionReflectionView", "Speichern"), VeskFont::interface(12, QFont::Bold));
    saveButton_->setStyleSheet(plainButtonStyle(theme_.accent, theme_.textDim));
    connect(saveButton_, &QPushButton::clicked, model_.get(), &SessionReflectionModel::save);
    footer->addWidget(later, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(saveButton_, 0, Qt::AlignVCenter);
    return footer;
}

void SessionReflectionView::refresh()
{
    for (const auto& [status, chip] : goalChips_)
        chip->setSelected(model_->selectedGoalStatus() == status);
    for (const auto& [helpful, chip] : helpfulChips_)
        chip->setSelected(model_->selectedVeskHelpful() == helpful);
    for (const auto& [reason, chip] : reasonChips_)
        chip->setSelected(model_->selectedReason() == reason);
    // A transition starts only when its target changes, so unrelated model changes do not restart
    // a reason transition that is already running.
    if (model_->showsReasonQuestion() != reasonEffect_->isHeadingToShown()) {
        reasonEffect_->moveTo(model_->showsReasonQuestion(), transitionSeconds(reasonTransitionSeconds));
        frame();
    }
    // The "add note" button and the editor with its counter are never shown together.
    addNoteButton_->setVisible(!model_->isNoteExpanded());
    noteEditor_->setVisible(model_->isNoteExpanded());
    noteCounter_->setVisible(model_->isNoteExpanded());
    if (noteEditor_->toPlainText() != model_->noteText()) {
        // The model cut what was typed or pasted back to the limit.
        noteEditor_->setPlainText(model_->noteText());
        // After the text is written back the cursor would sit at the start, so it is moved to the
        // end where typing continues.
        noteEditor_->moveCursor(QTextCursor::End);
    }
    noteCounter_->setText(localizer_.translate("SessionReflectionView", "%1 / %2")
                              .arg(model_->noteCharacterCount())
                              .arg(SessionReflectionModel::noteLimit));
    saveButton_->setEnabled(model_->canSave());
    // Showing the note or the reason changes the content's height, so the card is measured and
    // placed again.
    placeCard();
}

void SessionReflectionView::placeCard()
{
    QWidget* content = scrollArea_->widget();
    // adjustSize makes the content's size hint follow the slot's current fixed height before it is
    // measured.
    content->adjustSize();
    // chrome is everything on the card outside the scrolled content: the header, rule and footer.
    // For example, with 120 of chrome and 300 of content the card is 420 high, unless
    // cardMaximumHeight is lower, in which case the content scrolls.
    const int chrome = card_->layout()->sizeHint().height() - scrollArea_->sizeHint().height();
    const int height = std::min(cardMaximumHeight, chrome + content->sizeHint().height());
    card_->setFixedHeight(height);
    card_->move((width() - cardWidth) / 2, (this->height() - height) / 2);
    // The card's background is painted by this widget at the card's geometry, so a move needs a
    // repaint here.
    update();
}

void SessionReflectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

bool SessionReflectionView::eventFilter(QObject* watched, QEvent* event)
{
    // The section keeps its full height in a slot that may be lower.
    if (watched == reasonSlot_ && event->type() == QEvent::Resize)
        reasonSection_->setGeometry(0, sectionSpacing, reasonSlot_->width(), reasonSection_->sizeHint().height());
    return QWidget::eventFilter(watched, event);
}

void SessionReflectionView::leave()
{
    // A second leave does nothing, so the transition is not restarted.
    if (leaving_)
        return;
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With Escape off, a leaving card cannot dismiss the card of a newer prompt shown above it.
    escape_->setEnabled(false);
    cardEffect_->moveTo(false, transitionSeconds(cardTransitionSeconds));
    frame();
}

double SessionReflectionView::transitionSeconds(double seconds) const
{
    // Under reduced motion every transition gets zero seconds, so the effects jump straight to
    // their end state.
    return reducedMotion_.isOn() ? 0 : seconds;
}

// One frame of the card's and the reason section's transitions; the last
// one leaves them still, and a card that has gone says so.
void SessionReflectionView::frame()
{
    cardEffect_->settle();
    reasonEffect_->settle();
    fitReasonSlot();
    update();
    // The scheduler keeps calling frame() while either effect is still moving.
    if (cardEffect_->isMoving() || reasonEffect_->isMoving()) {
        frames_.start();
        return;
    }
    frames_.stop();
    // left is emitted once, and only after the card has finished moving towards hidden; hasLeft_
    // blocks any repeat.
    if (!cardEffect_->isHeadingToShown() && !hasLeft_) {
        hasLeft_ = true;
        emit left();
    }
}

void SessionReflectionView::fitReasonSlot()
{
    const int fullHeight = sectionSpacing + reasonSection_->sizeHint().height();
    // The slot's height scales with the section's presence. For example, a section hint of 106
    // plus the 14 spacing gives 120, and a presence of 0.5 gives a slot of 60.
    const int height = static_cast<int>(std::lround(fullHeight * reasonEffect_->presence()));
    // The slot is hidden only once the section is still and heading to hidden, so it takes no room
    // when the reason question is off.
    reasonSlot_->setVisible(reasonEffect_->isHeadingToShown() || reasonEffect_->isMoving());
    reasonSlot_->setFixedHeight(height);
    placeCard();
}

void SessionReflectionView::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the card that no control takes arrive here too; only the
    // backdrop dismisses.
    event->accept();
    if (!card_->geometry().contains(event->position().toPoint()))
        model_->later();
}

void SessionReflectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The backdrop fades with the card.
    painter.setOpacity(cardEffect_->opacity());
    // The surface is dimmed with black at 55 % opacity.
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.55 * 255)));
    // The thin material over the dimmed window: a faint grey veil.
    painter.fillRect(rect(), withOpacity(theme_.panelBottom, 0.35 * 0.5));

    // The card's background moves as the card's effect moves its content.
    const QPointF centre = QRectF(card_->geometry()).center();
    // Scaling about the card's centre matches the scale the card's effect applies to its content,
    // so the background and content shrink together.
    painter.translate(centre);
    painter.scale(cardEffect_->scale(), cardEffect_->scale());
    painter.translate(-centre);
    // The half-pixel inset lets the one-pixel outline fall on whole pixels.
    const QRectF cardRect = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = continuousRoundedRect(cardRect, 18);
    // The card's fill is painted in a layer with a soft shadow below it, and the hairline outline
    // is stroked over it afterwards.
    paintLayer(painter, cardRect,
               LayerEffects::shadowed(Shadow{QColor(0, 0, 0, static_cast<int>(0.45 * 255)), 28, QPointF(0, 16)}),
               [&](QPainter& layer) {
                   layer.setRenderHint(QPainter::Antialiasing);
                   layer.fillPath(outline, theme_.windowGradient.in(cardRect));
               });
    painter.strokePath(outline, strokePen(theme_.hairlineStrong, 1));
}

} // namespace vesk
