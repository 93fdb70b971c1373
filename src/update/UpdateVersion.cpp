// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateVersion.h"

#include <QRegularExpression>

#include <algorithm>

namespace vesk {

namespace {

bool isDigits(const QString& text)
{
    // An empty string does not count as digits, so an empty piece compares as text.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QString withoutLeadingZeros(const QString& digits)
{
    qsizetype first = 0;
    // Stops one short of the end so that an all-zero input keeps a single zero: "000" becomes "0"
    // and "007" becomes "7".
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Numbers of any length: the longer is the larger, else the first differing digit decides.
std::strong_ordering compareNumbers(const QString& a, const QString& b)
{
    // Holds only for digit strings already stripped of leading zeros: "10" against "9" is decided
    // by length, 2 > 1.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    // Equal lengths compare code unit by code unit, which for ASCII digits is numeric order.
    const int order = a.compare(b);
    return order <=> 0;
}

std::strong_ordering comparePieces(const QString& a, const QString& b)
{
    const bool aIsNumber = isDigits(a);
    const bool bIsNumber = isDigits(b);
    if (aIsNumber && bIsNumber)
        return compareNumbers(a, b);
    // A number sorts before text, as in "rc.1" against "rc.beta".
    if (aIsNumber != bIsNumber)
        return aIsNumber ? std::strong_ordering::less : std::strong_ordering::greater;
    // Two text pieces compare case-sensitively by UTF-16 value, so "RC" sorts before "rc".
    return a.compare(b) <=> 0;
}

// "rc10.beta" → "rc", "10", ".beta"
QStringList labelPieces(const QString& label)
{
    // The alternating runs cover the whole label, so no character is lost; an empty label gives no
    // pieces.
    static const QRegularExpression piece(QStringLiteral("[0-9]+|[^0-9]+"));
    QStringList pieces;
    for (auto match = piece.globalMatch(label); match.hasNext();) {
        const QString text = match.next().captured();
        pieces << (isDigits(text) ? withoutLeadingZeros(text) : text);
    }
    return pieces;
}

} // namespace

std::optional<UpdateVersion> UpdateVersion::parse(const QString& text)
{
    // Every number part must be a non-empty run of digits, and the label after "-" takes only
    // letters, digits and dots, so "1..2" and "1.0-" do not parse.
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:\\.[0-9]+)*)(?:-([0-9A-Za-z.]+))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    UpdateVersion version;
    for (const QString& number : match.captured(1).split(QLatin1Char('.')))
        version.numbers_ << withoutLeadingZeros(number);
    // Trailing zeros go but one number stays, so "1.0.0" and "1" both store ["1"] and "0.0" keeps
    // ["0"].
    while (version.numbers_.size() > 1 && version.numbers_.last() == QLatin1String("0"))
        version.numbers_.removeLast();
    // An absent label captures an empty string, which gives an empty list, the mark of a final
    // release.
    version.preRelease_ = labelPieces(match.captured(2));
    return version;
}

std::strong_ordering UpdateVersion::operator<=>(const UpdateVersion& other) const
{
    // A missing part reads as "0", so ["1"] against ["1", "2"] compares 0 with 2 in the second
    // place.
    const qsizetype count = std::max(numbers_.size(), other.numbers_.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString a = numbers_.value(i, QStringLiteral("0"));
        const QString b = other.numbers_.value(i, QStringLiteral("0"));
        if (const auto order = compareNumbers(a, b); order != 0)
            return order;
    }
    // The release itself is newer than any of its pre-releases.
    if (preRelease_.isEmpty() != other.preRelease_.isEmpty())
        return preRelease_.isEmpty() ? std::strong_ordering::greater : std::strong_ordering::less;
    // Labels that agree up to the shorter one's length are ordered by their length, so ["rc"] <
    // ["rc", "1"].
    const qsizetype pieces = std::min(preRelease_.size(), other.preRelease_.size());
    for (qsizetype i = 0; i < pieces; ++i) {
        if (const auto order = comparePieces(preRelease_.at(i), other.preRelease_.at(i)); order != 0)
            return order;
    }
    return preRelease_.size() <=> other.preRelease_.size();
}

} // namespace vesk
