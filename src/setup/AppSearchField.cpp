// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AppSearchField.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vesk {

namespace {

// A line edit's own margin on each side of its text line.
constexpr int horizontalMargin = 2;

} // namespace

// QStaticText defaults to guessing whether its text is rich text, so the prompt is fixed to plain
// text and any markup-like characters in it are shown as typed.
AppSearchField::AppSearchField(QWidget* parent) : QLineEdit(parent)
{
    promptLayout_.setTextFormat(Qt::PlainText);
}

void AppSearchField::setPrompt(const QString& prompt)
{
    prompt_ = prompt;
    // The prompt doubles as the accessible name, so screen readers have a name for the field even
    // after text hides the prompt.
    setAccessibleName(prompt);
    layOutPrompt();
    update();
}

// Takes the style's contents rectangle minus the text margins, then centres a line as tall as the
// taller of the prompt's bounding box and the font height. The +1 puts an odd leftover pixel
// above: with 20 pixels of contents and a 15-pixel line, the line starts (20 - 15 + 1) / 2 = 3
// pixels down.
QRectF AppSearchField::promptLine() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.boundingRect(prompt_).height(), metrics.height());
    const int top = contents.y() + (contents.height() - height + 1) / 2;
    return QRectF(contents.x() + horizontalMargin, top, contents.width() - 2 * horizontalMargin, height);
}

void AppSearchField::layOutPrompt()
{
    const QRectF line = promptLine();
    const QFontMetricsF metrics(font());
    // Elision and shaping happen only here, not in paintEvent, so a field narrower than the prompt
    // shows it cut off with an ellipsis.
    promptLayout_.setText(metrics.elidedText(prompt_, Qt::ElideRight, line.width()));
    promptLayout_.prepare(QTransform(), font());
    promptOrigin_ = QPointF(line.left(), line.top() + (line.height() - metrics.height()) / 2);
}

void AppSearchField::paintEvent(QPaintEvent* event)
{
    // Under the cursor, as a line edit draws its placeholder.
    if (!prompt_.isEmpty() && text().isEmpty() && !composing_) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawStaticText(promptOrigin_, promptLayout_);
    }
    QLineEdit::paintEvent(event);
}

void AppSearchField::inputMethodEvent(QInputMethodEvent* event)
{
    // Set while a preedit string is shown; cleared once it is committed or cancelled and the
    // preedit becomes empty.
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void AppSearchField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A new font or style changes the metrics and the contents rectangle, and a resize changes the
    // width the prompt is elided to, so each of these lays the prompt out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layOutPrompt();
}

void AppSearchField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layOutPrompt();
}

} // namespace vesk
