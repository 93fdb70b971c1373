// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SessionSummaryLine.h"

#include "core/Clock.h"
#include "settings/DurationDefaults.h"
#include "setup/MetaPopoverView.h"
#include "setup/MetaPopoverWindow.h"
#include "setup/SessionSetupModel.h"
#include "store/GoalRule.h"
#include "ui/VeskFont.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Every piece after the first is joined with this, so the goal piece carries its own leading
// separator and the leading piece never ends in one.
const QString separator = QStringLiteral(" · ");

// The hovered line is drawn underlined; sizeHint measures with the plain font, so the hint stays
// the same while the pointer is over the line.
QFont lineFont(bool underlined)
{
    QFont font = VeskFont::interface(SessionSummaryLine::pointSize);
    font.setUnderline(underlined);
    return font;
}

// Looks the duration up among DurationDefaults' options: a matching option without minutes reads
// "Unbegrenzt", one with minutes shows its minutes, and only a duration matching no option reaches
// the fallback below.
QString durationPiece(qint64 seconds, const Localizer& localizer)
{
    for (const DurationDefaults::Option& option : DurationDefaults::options()) {
        if (option.seconds != seconds)
            continue;
        if (!option.minutes)
            return localizer.translate("SessionSummaryLine", "Unbegrenzt");
        return localizer.translate("SessionSummaryLine", "%1 Min").arg(*option.minutes);
    }
    // The fallback counts whole minutes by integer division: 1000 s shows "16 Min", 30 s shows "0
    // Min".
    return localizer.translate("SessionSummaryLine", "%1 Min").arg(seconds / 60);
}

} // namespace

SessionSummaryLine::Text SessionSummaryLine::text(int appCount, qint64 durationSeconds, bool hardcore,
                                                  const QString& goal, const Localizer& localizer)
{
    Text line;
    // The singular form is chosen for exactly one application only, so zero reads "0 Apps".
    const QString apps = appCount == 1 ? localizer.translate("SessionSummaryLine", "%1 App")
                                       : localizer.translate("SessionSummaryLine", "%1 Apps");
    line.leading = apps.arg(appCount) + separator + durationPiece(durationSeconds, localizer);
    if (hardcore)
        line.leading += separator + localizer.translate("SessionSummaryLine", "Hardcore");

    // Trimming comes before the cut to goalTextCharacterLimit user characters, so a goal of white
    // space alone counts as none and the tooltip never holds more than the limit.
    const QString trimmedGoal = prefixOfUserCharacters(goal.trimmed(), goalTextCharacterLimit);
    if (trimmedGoal.isEmpty()) {
        line.goal = separator + localizer.translate("SessionSummaryLine", "Ziel setzen");
        line.asksForGoal = true;
        line.tooltip = localizer.translate("SessionSummaryLine", "Ziel setzen");
        return line;
    }
    // Counted in user-perceived characters: with threshold 19 and length 17, an 18-character goal
    // is shown whole, while a 19-character one shows its first 17 characters and "…", 18 in all.
    const QString shown = userCharacterCount(trimmedGoal) >= goalShorteningThreshold
                              ? prefixOfUserCharacters(trimmedGoal, shortenedGoalLength) + QStringLiteral("…")
                              : trimmedGoal;
    line.goal = separator + localizer.translate("SessionSummaryLine", "Ziel: %1").arg(shown);
    // The tooltip keeps the whole trimmed goal even when the line shows it shortened.
    line.tooltip = trimmedGoal;
    return line;
}

SessionSummaryLine::SessionSummaryLine(SessionSetupModel& model, Scheduler& scheduler, const Clock& clock,
                                       const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scheduler_(scheduler)
    , clock_(clock)
    , localizer_(localizer)
    , frames_(scheduler, 1.0 / 60, [this] {
        // The 60 Hz ticks only serve the hover colour transition: once the style no longer
        // animates, the timer stops itself after this last repaint, and setHovered starts it
        // again.
        if (!style_.isAnimating(clock_.now()))
            frames_.stop();
        update();
    })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every model change recomputes the text and brings the popover in line with
    // isMetaPopoverShown.
    connect(&model_, &SessionSetupModel::changed, this, &SessionSummaryLine::refresh);
    refresh();
}

SessionSummaryLine::~SessionSummaryLine()
{
    // A popover still open when the line is destroyed is dismissed through its owner path, so it
    // does not outlive the line.
    if (popover_)
        popover_->dismissByOwner();
}

MetaPopoverWindow* SessionSummaryLine::popover() const
{
    return popover_;
}

void SessionSummaryLine::refresh()
{
    // The count is of selected identifiers, including those without an installed application, not
    // of selectedApps().
    text_ = text(static_cast<int>(model_.selectedBundleIDs().size()), model_.sessionDuration(),
                 model_.sessionHardcore(), model_.sessionGoalText(), localizer_);
    setToolTip(text_.tooltip);
    setAccessibleName(text_.whole());
    layOutText();
    updateGeometry();
    update();
    showOrHidePopover();
}

void SessionSummaryLine::showOrHidePopover()
{
    // popover_ is a QPointer and the window deletes itself on close, so once a window is gone the
    // pointer is null and the next request builds a new one.
    if (model_.isMetaPopoverShown() && !popover_) {
        auto* view = new MetaPopoverView(
            model_, scheduler_, true, [this] { model_.setMetaPopoverShown(false); }, localizer_);
        // Closed by a click outside: the window is going, whatever the model does next.
        popover_ = new MetaPopoverWindow(
            view,
            [this] {
                // Cleared before telling the model: the model's change re-enters refresh, and with
                // popover_ already null showOrHidePopover does not try to dismiss the window that
                // is closing.
                popover_.clear();
                model_.setMetaPopoverShown(false);
            },
            this, listPopover_);
        popover_->setAttribute(Qt::WA_DeleteOnClose);
        popover_->present(*this);
    } else if (!model_.isMetaPopoverShown() && popover_) {
        // The same order from the model's side: popover_ is cleared before the dismissal, so a
        // refresh re-entered during dismissByOwner finds no popover to dismiss again.
        MetaPopoverWindow* closing = popover_.data();
        popover_.clear();
        closing->dismissByOwner();
    }
}

void SessionSummaryLine::setHovered(bool hovered)
{
    // The hover change is stamped with the current time so the style can animate the label colour
    // from it; the text is laid out again because the hovered font is underlined.
    style_.setHovered(hovered, clock_.now());
    layOutText();
    frames_.start();
    update();
}

QSize SessionSummaryLine::sizeHint() const
{
    const QFontMetricsF metrics(lineFont(false));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_.whole()))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void SessionSummaryLine::layOutText()
{
    const QFont font = lineFont(style_.isHovered());
    const QFontMetricsF metrics(font);
    // Each piece is prepared into a QStaticText and its width cached only when the text or the
    // hover changes, so paintEvent just draws.
    const auto layOut = [&](TextLayout& piece, const QString& text) {
        piece.text.setText(text);
        piece.text.prepare(QTransform(), font);
        piece.width = metrics.horizontalAdvance(text);
    };
    layOut(leadingLayout_, text_.leading);
    layOut(goalLayout_, text_.goal);
    textFont_ = font;
}

void SessionSummaryLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont_);
    const QFontMetricsF metrics(textFont_);
    // Both pieces are centred together as one line; when they are wider than the widget, x is
    // clamped to 0, so the line starts at the left edge and is cut off on the right.
    double x = std::max(0.0, (width() - leadingLayout_.width - goalLayout_.width) / 2);
    const double top = (height() - metrics.height()) / 2;
    const QColor color = style_.labelColor(clock_.now(), theme_);
    painter.setPen(color);
    painter.drawStaticText(QPointF(x, top), leadingLayout_.text);
    x += leadingLayout_.width;
    // Only the "Ziel setzen" prompt takes the accent; a set goal is drawn in the same animated
    // colour as the leading piece.
    painter.setPen(text_.asksForGoal ? theme_.accent : color);
    painter.drawStaticText(QPointF(x, top), goalLayout_.text);
}

void SessionSummaryLine::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void SessionSummaryLine::leaveEvent(QEvent*)
{
    setHovered(false);
}

void SessionSummaryLine::mousePressEvent(QMouseEvent* event)
{
    // The press is the line's own: passed on, it would start a move of the window.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void SessionSummaryLine::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only on a left release inside the line, so a press dragged off it opens nothing; it
    // just sets the model's flag, and refresh then builds the window.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        model_.setMetaPopoverShown(true);
}

} // namespace vesk
