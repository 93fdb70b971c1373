// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskDrawing.h"

#include "ui/VeskFont.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace vesk {

// The monospaced flag picks one of the two VeskFont families; a tracking of 0 leaves the family's
// own letter spacing, and any other value is added as absolute spacing between letters.
QFont stageFont(double pointSize, QFont::Weight weight, bool monospaced, double tracking)
{
    QFont font = monospaced ? VeskFont::monospaced(pointSize, weight) : VeskFont::interface(pointSize, weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QLabel* stageLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text keeps a text such as "<b>" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    // Clicks pass through the label to the widget beneath it, so a label never takes a click meant
    // for the control it sits on.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLabelColor(*label, color);
    return label;
}

void setLabelColor(QLabel& label, const QColor& color)
{
    // The label's own palette is copied so that its other roles stay; only WindowText, in which a
    // QLabel draws its text, changes.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QString stageScrollAreaStyleSheet()
{
    // The second selector also clears the scroll area's viewport and the widget it scrolls, so the
    // card's fill shows through.
    return QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                          "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                          "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64); border-radius: 3px; "
                          "min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

void paintRoundedCard(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill, const QColor& outline)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(outline, 1));
    // The outline runs half a unit inside the bounds: a 1-wide pen is centred on its path, so on
    // the bounds themselves half the line would fall outside and be clipped.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace vesk
