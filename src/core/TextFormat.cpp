// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vesk {

QString uuidText(const QUuid& uuid)
{
    // WithoutBraces drops the surrounding braces; the hex digits are then uppercased.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// Only quote, backslash, newline, carriage return, tab and NUL are escaped; every other character
// is copied unchanged.
QString quoted(const QString& text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            result += QStringLiteral("\\\"");
            break;
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        case '\0':
            result += QStringLiteral("\\0");
            break;
        default:
            result += c;
        }
    }
    return result + QLatin1Char('"');
}

// The shortest round-trip digits of a finite, non-zero magnitude, and the
// power of ten of the first digit (value = d.ddd × 10^exponent).
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits shortestDigits(double magnitude)
{
    char buffer[64];
    // Scientific form without a precision gives the shortest digits that read back as the same
    // double: 1.4 gives 1.4e+00, so digits 14 and exponent 0.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    Digits parsed;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            parsed.digits += text[i];
    }
    // stoi takes the sign of the exponent, so e-05 gives -5.
    parsed.exponent = std::stoi(text.substr(e + 1));
    return parsed;
}

std::string exponentForm(const Digits& d)
{
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1)
        text += '.' + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    text += d.exponent < 0 ? "e-" : "e+";
    // The exponent always has at least two digits: digits 125 with exponent -5 give 1.25e-05.
    if (magnitude < 10)
        text += '0';
    return text + std::to_string(magnitude);
}

std::string plainForm(const Digits& d)
{
    const int digitCount = static_cast<int>(d.digits.size());
    // Below one, (-exponent - 1) zeros follow the point: digits 25 at exponent -3 give 0.0025.
    if (d.exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    const int integerDigits = d.exponent + 1;
    // When every digit falls before the point, zeros pad up to the exponent and .0 is added: 12 at
    // exponent 3 gives 1200.0, and 4 at exponent 0 gives 4.0.
    if (integerDigits >= digitCount)
        return d.digits + std::string(static_cast<std::size_t>(integerDigits - digitCount), '0') + ".0";
    // Otherwise the point goes after exponent + 1 digits: 14 at exponent 0 gives 1.4.
    return d.digits.substr(0, integerDigits) + '.' + d.digits.substr(integerDigits);
}

} // namespace

QString arrayText(const QStringList& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts.append(quoted(item));
    // An empty list joins to nothing, which gives [].
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    // signbit, unlike a comparison with zero, keeps the sign of -0.0 and of -inf.
    const QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return sign + QStringLiteral("inf");
    if (magnitude == 0)
        return sign + QStringLiteral("0.0");
    const Digits digits = shortestDigits(magnitude);
    // 0.0001 has exponent -4 and stays plain, while 0.00001 becomes 1e-05; 2^53 itself stays
    // plain, and 1e16, above it, becomes 1e+16.
    const bool exponent = digits.exponent < -4 || magnitude > 9007199254740992.0; // 2^53
    return sign + QString::fromStdString(exponent ? exponentForm(digits) : plainForm(digits));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(doubleText(rect.x()), doubleText(rect.y()), doubleText(rect.width()), doubleText(rect.height()));
}

QString rectListText(const std::vector<QRectF>& rects)
{
    QStringList parts;
    for (const QRectF& rect : rects)
        parts.append(rectText(rect));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace vesk
