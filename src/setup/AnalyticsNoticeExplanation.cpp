// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AnalyticsNoticeExplanation.h"

#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>

#include <cmath>

namespace vesk {

AnalyticsNoticeExplanation::AnalyticsNoticeExplanation(const Localizer& localizer, QWidget* parent) : QWidget(parent)
{
    const VeskTheme& theme = VeskTheme::shared();
    // A margin of 0 lets the text start exactly at the widget's edges, which are set by the card's
    // padding.
    document_.setDocumentMargin(0);
    document_.setDefaultFont(VeskFont::interface(11));
    QTextCursor cursor(&document_);
    QTextBlockFormat block;
    block.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setForeground(theme.textSecondary);
    // strong starts as a copy of plain and changes only the colour, so both runs share the
    // document's default font.
    QTextCharFormat strong = plain;
    strong.setForeground(theme.textPrimary);
    // The text is built once, as five fragments that are each translated separately.
    cursor.insertText(localizer.translate("AnalyticsNotice", "VESK misst nur, "), plain);
    cursor.insertText(localizer.translate("AnalyticsNotice", "dass"), strong);
    cursor.insertText(localizer.translate("AnalyticsNotice", " du fokussierst — nie "), plain);
    cursor.insertText(localizer.translate("AnalyticsNotice", "woran"), strong);
    cursor.insertText(localizer.translate("AnalyticsNotice", ". Keine App-Namen, keine Ziele, keine Inhalte."), plain);
    // The accessible name is the plain text of all five runs joined together.
    setAccessibleName(document_.toPlainText());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize AnalyticsNoticeExplanation::sizeHint() const
{
    // A width of -1 turns wrapping off, so the natural width is that of the whole paragraph on a
    // single line.
    document_.setTextWidth(-1);
    const QSizeF natural = document_.size();
    // Both sides are rounded up, so that 312.4 becomes 313 and no fractional pixel is clipped.
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

int AnalyticsNoticeExplanation::heightForWidth(int width) const
{
    // sizeHint and heightForWidth both change the width of the shared document, which is why
    // paintEvent sets the widget's own width again before drawing.
    document_.setTextWidth(width);
    return static_cast<int>(std::ceil(document_.size().height()));
}

void AnalyticsNoticeExplanation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Setting the width lays the whole text out again, even the same width.
    if (document_.textWidth() != width())
        document_.setTextWidth(width());
    // The default context is sufficient here, because every run carries its own colour in its
    // character format.
    QAbstractTextDocumentLayout::PaintContext context;
    document_.documentLayout()->draw(&painter, context);
}

} // namespace vesk
