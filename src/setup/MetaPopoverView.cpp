// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/MetaPopoverView.h"

#include "core/Scheduler.h"
#include "settings/DurationDefaults.h"
#include "setup/DurationPill.h"
#include "setup/SessionSetupModel.h"
#include "store/GoalRule.h"
#include "ui/Shapes.h"
#include "ui/StyleSheetColor.h"
#include "ui/Symbol.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"
#include "ui/VeskFont.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

constexpr double goalFieldHorizontalPadding = 10;
constexpr double goalFieldVerticalPadding = 8;
constexpr int goalFieldMaximumLines = 2;

// Builds a text label from a font, optional letter tracking and a colour; the header and section
// captions use it.
TextLabel* label(const QString& text, const QFont& font, const QColor& color, double tracking = 0)
{
    return new TextLabel(text, {.font = font, .tracking = tracking}, color);
}

QLabel* symbolLabel(Symbol symbol, double pointSize, const QColor& color, QFont::Weight weight, double dpr)
{
    // The label is fixed to the rounded-up symbol side, so the symbol keeps a square slot that its
    // row cannot stretch.
    auto* view = new QLabel;
    view->setPixmap(symbolPixmap(symbol, pointSize, color, weight, dpr));
    const int side = static_cast<int>(std::ceil(symbolSide(pointSize)));
    view->setFixedSize(side, side);
    return view;
}

} // namespace

MetaPopoverView::MetaPopoverView(SessionSetupModel& model, Scheduler& scheduler, bool focusGoalOnAppear,
                                 std::function<void()> onDismiss, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scheduler_(scheduler)
    , focusGoalOnAppear_(focusGoalOnAppear)
    , onDismiss_(std::move(onDismiss))
    , localizer_(localizer)
{
    // Only the width is fixed here; the SetFixedSize constraint below makes the height follow the
    // layout, which grows when the goal field reaches its second line.
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);
    column->addLayout(makeHeader());
    column->addLayout(makeDurationSection());
    column->addWidget(makeDivider());
    column->addLayout(makeHardcoreRow());
    column->addWidget(makeDivider());
    column->addLayout(makeGoalSection());
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Every model change re-syncs the pills, the switch, the goal field and the counter. The
    // direct refresh below fills them before the first change arrives.
    connect(&model_, &SessionSetupModel::changed, this, &MetaPopoverView::refresh);
    refresh();
}

QColor MetaPopoverView::counterColor(int characterCount, const VeskTheme& theme)
{
    // Thresholds are checked from the top: 59 gives textSecondary, 60 to 75 give the accent, and
    // 76 or more give red.
    if (characterCount >= 76)
        return QColor::fromRgbF(1.0F, 69.0F / 255, 58.0F / 255);
    if (characterCount >= 60)
        return theme.accent;
    return theme.textSecondary;
}

QString MetaPopoverView::pillLabel(const std::optional<int>& minutes)
{
    // An empty optional stands for the unlimited option: nullopt gives "∞", and 25 gives "25".
    return minutes ? QString::number(*minutes) : QStringLiteral("∞");
}

QLayout* MetaPopoverView::makeHeader()
{
    auto* header = new QHBoxLayout;
    header->addWidget(label(localizer_.translate("MetaPopoverView", "Fuer diese Session"),
                            VeskFont::interface(12, QFont::DemiBold), theme_.textSecondary, 1),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    // The close button never takes focus, so keyboard focus stays in the goal field. It is kept in
    // closeButton_ so that Escape can click it.
    auto* close = new QToolButton;
    const int side = static_cast<int>(std::ceil(symbolSide(11)));
    close->setIcon(symbolPixmap(Symbol::xmark, 11, theme_.textMuted, QFont::DemiBold, devicePixelRatioF()));
    close->setIconSize(QSize(side, side));
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFocusPolicy(Qt::NoFocus);
    close->setToolTip(localizer_.translate("MetaPopoverView", "Schliessen"));
    // The button does not close anything itself; it only calls the dismiss action, and the owner
    // decides how to close.
    connect(close, &QToolButton::clicked, this, [this] { onDismiss_(); });
    closeButton_ = close;
    header->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

QLayout* MetaPopoverView::makeDurationSection()
{
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(label(localizer_.translate("MetaPopoverView", "DAUER"), VeskFont::interface(10, QFont::DemiBold),
                             theme_.textSecondary, 1.32));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const DurationDefaults::Option& option : DurationDefaults::options()) {
        // Each pill writes its own duration to the model on click, with the seconds captured by
        // value. It also keeps them as the "seconds" property, which refresh compares with the
        // model's duration to mark the selected pill.
        auto* pill = new DurationPill(pillLabel(option.minutes), false);
        const qint64 seconds = option.seconds;
        connect(pill, &QAbstractButton::clicked, this, [this, seconds] { model_.setSessionDuration(seconds); });
        pill->setProperty("seconds", seconds);
        // Stretch 1 on every pill makes them share the row's width equally.
        row->addWidget(pill, 1);
        pills_.push_back(pill);
    }
    section->addLayout(row);
    return section;
}

QWidget* MetaPopoverView::makeDivider()
{
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    // A plain QWidget paints a style sheet background only with WA_StyledBackground, so without it
    // the hairline would stay invisible.
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(styleSheetColor(theme_.hairline)));
    return divider;
}

QLayout* MetaPopoverView::makeHardcoreRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(symbolLabel(Symbol::lockFill, 12, theme_.accent, QFont::Normal, devicePixelRatioF()), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label(localizer_.translate("MetaPopoverView", "Hardcore-Modus"),
                           VeskFont::interface(12, QFont::Medium), theme_.textPrimary));
    texts->addWidget(label(localizer_.translate("MetaPopoverView", "Kein vorzeitiges Beenden moeglich"),
                           VeskFont::interface(10), theme_.textSecondary));
    row->addLayout(texts);
    row->addStretch(1);
    // Like the close button, the switch takes no focus.
    hardcoreSwitch_ = new ToggleSwitch(theme_);
    hardcoreSwitch_->setFocusPolicy(Qt::NoFocus);
    // Only the user's click reaches the model: following the model must not
    // write back into it (the summary line rebuilds this view on every change).
    connect(hardcoreSwitch_, &QAbstractButton::clicked, this, [this](bool on) { model_.setSessionHardcore(on); });
    row->addWidget(hardcoreSwitch_, 0, Qt::AlignVCenter);
    return row;
}

QLayout* MetaPopoverView::makeGoalSection()
{
    auto* section = new QVBoxLayout;
    section->setSpacing(7);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(label(localizer_.translate("MetaPopoverView", "Ziel — optional"),
                                VeskFont::interface(10, QFont::DemiBold), theme_.textSecondary, 1.32),
                          0, Qt::AlignBottom);
    captionRow->addStretch(1);
    // The counter starts empty; refresh writes "count / 80" into it and colours it with
    // counterColor.
    counter_ = label({}, VeskFont::interface(10, QFont::Medium), theme_.textSecondary);
    captionRow->addWidget(counter_, 0, Qt::AlignBottom);
    section->addLayout(captionRow);

    goalField_ = new QPlainTextEdit;
    goalField_->setFont(VeskFont::interface(12));
    goalField_->setPlaceholderText(localizer_.translate("MetaPopoverView", "Was willst du erledigen?"));
    goalField_->setFrameShape(QFrame::NoFrame);
    // Both scroll bars stay off because fitGoalField grows the field to hold up to two lines of
    // text.
    goalField_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    goalField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With this set, Tab moves the focus instead of typing a tab character into the goal.
    goalField_->setTabChangesFocus(true);
    // Only a click or the focus on appear put the focus here, not the window's activation.
    goalField_->setFocusPolicy(Qt::ClickFocus);
    // The document margin is zeroed so the style sheet padding alone sets the text inset, which is
    // the padding fitGoalField adds to the height.
    goalField_->document()->setDocumentMargin(0);
    goalField_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: %1; background: transparent; border: none; padding: %2px %3px; "
                       "selection-background-color: %4; }")
            .arg(styleSheetColor(theme_.textPrimary))
            .arg(goalFieldVerticalPadding)
            .arg(goalFieldHorizontalPadding)
            .arg(styleSheetColor(theme_.accentTint)));
    QPalette palette = goalField_->palette();
    palette.setColor(QPalette::PlaceholderText, theme_.textDim);
    goalField_->setPalette(palette);
    // The filter lets eventFilter catch Return before the text edit inserts a newline.
    goalField_->installEventFilter(this);
    connect(goalField_, &QPlainTextEdit::textChanged, this, &MetaPopoverView::goalFieldEdited);
    section->addWidget(goalField_);
    fitGoalField();
    return section;
}

void MetaPopoverView::goalFieldEdited()
{
    // Each keystroke writes the raw text to the model, untrimmed; trimming happens only in
    // submitGoal.
    model_.setSessionGoalText(goalField_->toPlainText());
    fitGoalField();
}

void MetaPopoverView::submitGoal()
{
    // Trims the model's text rather than the field's. If the model then signals a change, refresh
    // puts the trimmed text back into the field.
    model_.setSessionGoalText(model_.sessionGoalText().trimmed());
}

void MetaPopoverView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    update();
}

void MetaPopoverView::refresh()
{
    for (DurationPill* pill : pills_)
        pill->setSelected(pill->property("seconds").toLongLong() == model_.sessionDuration());
    // setChecked does not emit clicked, so syncing the switch here never writes back into the
    // model.
    if (hardcoreSwitch_->isChecked() != model_.sessionHardcore())
        hardcoreSwitch_->setChecked(model_.sessionHardcore());

    const QString& goal = model_.sessionGoalText();
    if (goalField_->toPlainText() != goal) {
        // The model cut the text (a paste beyond the limit) or set it anew.
        const QSignalBlocker quiet(goalField_);
        goalField_->setPlainText(goal);
        // Moving the cursor to the end keeps the caret after the replaced text rather than at its
        // start.
        goalField_->moveCursor(QTextCursor::End);
        fitGoalField();
    }
    const int count = userCharacterCount(goal);
    counter_->setText(localizer_.translate("MetaPopoverView", "%1 / %2").arg(count).arg(goalLimit));
    counter_->setColor(counterColor(count, theme_));
}

void MetaPopoverView::fitGoalField()
{
    const QFontMetricsF metrics(goalField_->font());
    // The text width is 290 minus the 16-point side margins (32) minus twice the 10-point padding,
    // which gives 238.
    const double width = popoverWidth - 32 - 2 * goalFieldHorizontalPadding;
    // An empty field is measured as "A", so the placeholder still gets one full line.
    const QString text = goalField_->toPlainText().isEmpty() ? QStringLiteral("A") : goalField_->toPlainText();
    const double textHeight = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    // Rounding the measured height by line spacing and clamping gives 1 or 2 lines. For example, a
    // wrapped goal 2.1 lines high rounds to 2, and a longer one is still held at 2.
    const int lines =
        std::clamp(static_cast<int>(std::lround(textHeight / metrics.lineSpacing())), 1, goalFieldMaximumLines);
    // The height is lines times line spacing, plus 2 × 8 points of vertical padding, plus 2 more
    // points.
    goalField_->setFixedHeight(
        static_cast<int>(std::ceil(lines * metrics.lineSpacing() + 2 * goalFieldVerticalPadding + 2)));
}

bool MetaPopoverView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == goalField_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return submits; with Shift or Option it breaks the line.
        if (isReturn && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            // Returning true consumes the key, so plain Return or Enter adds no newline. Shift or
            // Option falls through to the text edit.
            submitGoal();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MetaPopoverView::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the close button, wherever the focus is in the popover.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the stored close button sends Escape down the same dismiss path as a mouse
        // click on it.
        closeButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MetaPopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focusGoalOnAppear_)
        return;
    // The focus call is handed to the scheduler instead of being made during the show event. The
    // QPointer makes it do nothing if the field is destroyed before it runs.
    QPointer<QPlainTextEdit> field = goalField_;
    scheduler_.async([field] {
        if (field)
            field->setFocus(Qt::PopupFocusReason);
    });
}

void MetaPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The popover window turns this off through setDrawsBackground(false) because it paints the
    // body itself.
    if (drawsBackground_)
        painter.fillRect(rect(), theme_.bgBottom);
    // The goal field's own background is transparent, so its rounded inset box is painted here
    // behind it. The 0.25 inset keeps the 0.5-point stroke inside the field's geometry.
    const QRectF field = QRectF(goalField_->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.fillPath(continuousRoundedRect(field, 8), theme_.inset);
    painter.strokePath(continuousRoundedRect(field, 8), strokePen(theme_.hairline, 0.5));
}

} // namespace vesk
