// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdatePanelText.h"

#include <cmath>

namespace vesk {

namespace {

const QString fallbackNotesLine = QStringLiteral("Diese Version enthält Verbesserungen und Fehlerbehebungen.");

} // namespace

QStringList releaseNotesLines(const std::optional<QString>& html)
{
    if (!html || html->isEmpty())
        return {fallbackNotesLine};
    QString text = *html;
    // "</li>" ends a line while "<li>" is later dropped as a tag, so
    // "<ul><li>A</li><li>B</li></ul>" gives the lines "A" and "B".
    for (const char* lineEnd : {"</li>", "<br>", "<br/>", "<br />"})
        text.replace(QString::fromLatin1(lineEnd), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const QString line = stripHTMLTags(piece).trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    // Notes made only of tags or whitespace, such as "<p> </p>", end up here and get the fallback
    // line.
    if (lines.isEmpty())
        return {fallbackNotesLine};
    return lines;
}

QString stripHTMLTags(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    bool inTag = false;
    for (const QChar character : text) {
        if (character == QLatin1Char('<'))
            inTag = true;
        else if (character == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            kept.append(character);
    }
    return kept;
}

QString megabyteText(std::uint64_t bytes, const QLocale& locale)
{
    const double megabytes = static_cast<double>(bytes) / 1'000'000.0;
    // For example, 12'345'678 bytes gives 12.3 in the locale's decimal style, while 123'456'789
    // bytes gives 123 MB.
    const int decimals = megabytes < 100 ? 1 : 0;
    return locale.toString(megabytes, 'f', decimals) + QStringLiteral(" MB");
}

long long roundedPercent(double progress)
{
    if (!std::isfinite(progress))
        return 0;
    // For example, a progress of 0.125 becomes 12.5, which rounds to 13.
    return std::llround(progress * 100);
}

} // namespace vesk
