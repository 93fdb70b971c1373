// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/GoalRule.h"

#include <QTextBoundaryFinder>

namespace vesk {

QString prefixOfUserCharacters(const QString& text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    qsizetype end = 0;
    // Each step moves one grapheme boundary forward. For "abcd" with limit 2 the boundaries are 1
    // and 2, giving "ab". A limit of 0 gives an empty string.
    while (characters < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the limit, so it is returned whole.
        if (next < 0)
            return text;
        end = next;
        ++characters;
    }
    return text.left(end);
}

int userCharacterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Counts boundaries after the start, so an empty text counts 0.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString withoutLoneSurrogates(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A high surrogate followed by a low one is one character and is copied as a pair. A
        // surrogate without its partner is dropped, e.g. "a" + U+D800 + "b" becomes "ab".
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(unit);
            kept.append(text.at(++i));
        } else if (!unit.isSurrogate()) {
            kept.append(unit);
        }
    }
    return kept;
}

std::optional<QString> trimmedText(const std::optional<QString>& text, int limit)
{
    if (!text)
        return std::nullopt;
    // Lone surrogates are removed before trimming, so whitespace they sat next to at an end is
    // trimmed too. The prefix is taken after trimming, so "ab cd" with limit 3 gives "ab " with
    // its trailing space.
    const QString trimmed = withoutLoneSurrogates(*text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return prefixOfUserCharacters(trimmed, limit);
}

} // namespace vesk
