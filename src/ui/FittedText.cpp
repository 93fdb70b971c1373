// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace vesk {

namespace {

QFont fontAtScale(const TextStyle& style, double scale)
{
    // The point size and any tracking scale by the same factor. For example, 20 points with 1
    // point of tracking at 0.75 gives 15 points and 0.75.
    QFont font = VeskFont::resized(style.font, VeskFont::pointSize(style.font) * scale);
    if (style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale);
    return font;
}

// A laid-out line as a span of the text plus its natural width.
struct Line {
    int start = 0;
    int length = 0;
    double width = 0;
};

// Breaks the text at word boundaries (anywhere inside a word longer than the
// width) into lines no wider than `width`; unlimited width keeps the text's
// own line breaks only.
std::vector<Line> breakLines(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    std::vector<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without a width each line gets a very large width, so only the text's own line
        // separators break it.
        line.setLineWidth(width > 0 ? width : std::numeric_limits<float>::max() / 4);
        // naturalTextWidth measures the glyphs actually on the line, so it can be less than the
        // width given.
        lines.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

QString lineText(const QString& text, const Line& line)
{
    QString result = text.mid(line.start, line.length);
    // Trailing spaces and separators that the break leaves at the end of a line are cut from the
    // shown text.
    while (!result.isEmpty() && (result.back().isSpace() || result.back() == QChar::LineSeparator))
        result.chop(1);
    return result;
}

bool fitsLineLimit(std::size_t lineCount, const TextStyle& style)
{
    // A lineLimit of zero or less means there is no limit.
    return style.lineLimit <= 0 || lineCount <= static_cast<std::size_t>(style.lineLimit);
}

FittedText makeFitted(const QString& text, const std::vector<Line>& lines, const QFont& font, double scale,
                      const TextStyle& style)
{
    FittedText fitted;
    fitted.font = font;
    fitted.scale = scale;
    fitted.alignment = style.alignment;
    fitted.lineHeight = QFontMetricsF(font).lineSpacing();
    double widest = 0;
    for (const Line& line : lines) {
        fitted.lines << lineText(text, line);
        widest = std::max(widest, line.width);
    }
    const auto count = static_cast<double>(fitted.lines.size());
    const double spacing = style.lineSpacing * scale;
    // For example, 3 lines of height 16 with lineSpacing 4 at scale 0.5 give 48 + 2 × 2 = 52.
    fitted.size = QSizeF(widest, count * fitted.lineHeight + std::max(0.0, count - 1) * spacing);
    return fitted;
}

} // namespace

// Sets the text: breaks it into lines, shrinks and cuts it as it must.
static FittedText fitAnew(const QString& text, const TextStyle& style, double width)
{
    // Uppercasing comes before the breaking so the measured widths are those of the shown glyphs.
    QString shown = style.uppercase ? text.toUpper() : text;
    // QTextLayout treats the Unicode line separator as a forced break inside one paragraph.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const auto linesAt = [&](double scale) { return breakLines(shown, fontAtScale(style, scale), width); };

    std::vector<Line> lines = linesAt(1.0);
    // The text is left whole and unscaled when it already fits, or when there is no width to fit
    // it to.
    if (fitsLineLimit(lines.size(), style) || width <= 0)
        return makeFitted(shown, lines, fontAtScale(style, 1.0), 1.0, style);

    // Shrink: the largest scale (to a hundredth) at which the text fits.
    const double minimum = std::clamp(style.minimumScaleFactor, 0.01, 1.0);
    // This bisects the scale between the minimum and 1, and `low` always fits. With a minimum of
    // 0.5, about seven halvings bring the gap under 0.005.
    if (minimum < 1.0 && fitsLineLimit(linesAt(minimum).size(), style)) {
        double low = minimum;
        double high = 1.0;
        while (high - low > 0.005) {
            const double middle = (low + high) / 2;
            (fitsLineLimit(linesAt(middle).size(), style) ? low : high) = middle;
        }
        return makeFitted(shown, linesAt(low), fontAtScale(style, low), low, style);
    }

    // Truncate: the lines before the last allowed one stay, the last one
    // takes the rest of the text and ends in "…".
    const QFont font = fontAtScale(style, minimum);
    // This step is reached only with a positive lineLimit that the text exceeds even at the
    // minimum scale. So `kept` is at least 1 and `lines` holds more than `kept` entries.
    lines = linesAt(minimum);
    const auto kept = static_cast<std::size_t>(style.lineLimit);
    Line& last = lines[kept - 1];
    // simplified turns runs of whitespace and line separators in the rest into single spaces, so
    // the rest elides as one line.
    const QString rest = shown.mid(last.start).simplified();
    const QFontMetricsF metrics(font);
    const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
    lines.resize(kept);
    FittedText fitted = makeFitted(shown, lines, font, minimum, style);
    fitted.lines.back() = elided;
    // The elided line can widen the size, but never beyond `width`.
    fitted.size.setWidth(std::max(fitted.size.width(), std::min(width, metrics.horizontalAdvance(elided))));
    fitted.truncated = true;
    return fitted;
}

void FittedText::paint(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // The spacing is recovered from the stored height, so painting needs no style. For example,
    // (52 − 3 × 16) / 2 = 2.
    const double spacing = lines.size() > 1 ? (size.height() - lines.size() * lineHeight) / (lines.size() - 1) : 0;
    // The block is centred vertically, and it spills equally above and below a rect that is too
    // short.
    double top = rect.top() + (rect.height() - size.height()) / 2;
    // Results from fit carry one prepared line per text line. Other FittedText values are measured
    // and drawn line by line instead.
    const bool laidOut = laidOutLines.size() == static_cast<std::size_t>(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        const double lineWidth = laidOut ? lineWidths[index] : metrics.horizontalAdvance(lines[i]);
        double left = rect.left();
        if (alignment & Qt::AlignHCenter)
            left += (rect.width() - lineWidth) / 2;
        else if (alignment & Qt::AlignRight)
            left += rect.width() - lineWidth;
        if (laidOut)
            painter.drawStaticText(QPointF(left, top), laidOutLines[index]); // placed by its top
        else
            painter.drawText(QPointF(left, top + metrics.ascent()), lines[i]);
        top += lineHeight + spacing;
    }
    painter.restore();
}

namespace {

void layOutLines(FittedText& fitted)
{
    const QFontMetricsF metrics(fitted.font);
    for (const QString& line : fitted.lines) {
        // Widths and prepared static texts are made once per fit, so repeated paints of a cached
        // result skip measuring.
        fitted.lineWidths.push_back(metrics.horizontalAdvance(line));
        QStaticText laidOut(line);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), fitted.font);
        fitted.laidOutLines.push_back(laidOut);
    }
}

bool sameStyle(const TextStyle& a, const TextStyle& b)
{
    // Styles equal in these fields count as the same cache key.
    return a.font == b.font && a.tracking == b.tracking && a.lineLimit == b.lineLimit
           && a.minimumScaleFactor == b.minimumScaleFactor && a.uppercase == b.uppercase && a.alignment == b.alignment
           && a.lineSpacing == b.lineSpacing;
}

} // namespace

// Views set the same texts at every repaint; measuring them is what costs.
// The last texts set are kept (on the main thread, where views paint).
FittedText FittedText::fit(const QString& text, const TextStyle& style, double width)
{
    struct Entry {
        QString text;
        TextStyle style;
        double width;
        FittedText fitted;
    };
    constexpr std::size_t kept = 256;
    static std::vector<Entry> entries;
    static std::size_t next = 0;
    for (const Entry& entry : entries) {
        // Width is compared exactly, so a width that differs by any fraction makes a new entry.
        if (entry.width == width && entry.text == text && sameStyle(entry.style, style))
            return entry.fitted;
    }
    // On a miss the text is fitted and its lines prepared before it enters the cache.
    Entry entry{text, style, width, fitAnew(text, style, width)};
    layOutLines(entry.fitted);
    if (entries.size() < kept) {
        entries.push_back(std::move(entry));
        return entries.back().fitted;
    }
    // Once 256 entries exist, slots are overwritten in turn: 0, 1, …, 255 and then 0 again. The
    // slot replaced is the one stored longest ago, even if it was just found.
    entries[next] = std::move(entry);
    const std::size_t stored = next;
    next = (next + 1) % kept;
    // The caller gets a copy of the stored result.
    return entries[stored].fitted;
}

} // namespace vesk
