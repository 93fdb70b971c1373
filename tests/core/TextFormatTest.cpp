// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TextFormat.h"

#include <cmath>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

// The QUuid text form loses its braces and has its hex digits upper-cased, so mixed-case input
// such as "abcdef" comes out as "ABCDEF".
TEST(TextFormat, UuidIsUppercaseWithoutBraces)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("{0f8c3b9a-12ab-4cde-9f00-abcdef012345}"));
    EXPECT_EQ(uuidText(uuid), QStringLiteral("0F8C3B9A-12AB-4CDE-9F00-ABCDEF012345"));
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

// Items are quoted and escaped the way JSON strings are and joined by ", ". A quote, a backslash,
// a newline, a tab and a carriage return each become a two-character escape. Non-ASCII text such
// as "ü" and the empty item pass through unchanged.
TEST(TextFormat, ArrayText)
{
    const struct {
        QStringList items;
        const char* expected;
    } cases[] = {
        {{}, "[]"},
        {{"com.example.a"}, R"(["com.example.a"])"},
        {{"a", "b", "c"}, R"(["a", "b", "c"])"},
        {{"say \"hi\""}, R"(["say \"hi\""])"},
        {{"back\\slash", "two\nlines\ttab\r"}, R"(["back\\slash", "two\nlines\ttab\r"])"},
        {{"", "ü"}, R"(["", "ü"])"},
    };
    // The expected text is streamed into the failure message so that a failing row can be told
    // apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(arrayText(c.items), QString::fromUtf8(c.expected)) << c.expected;
}

// Whole values gain ".0" (4.0 gives "4.0"), and other values use the shortest digits that read
// back to the same double (0.1 + 0.2 gives "0.30000000000000004"). Exponent form, with at least
// two exponent digits, begins below 1e-4 and at 1e16, yet 2^53 = 9007199254740992 still prints in
// full. Non-finite values print as inf, -inf and nan.
TEST(TextFormat, DoubleTextIsShortestWithAFractionalDigit)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1.4, "1.4"},
        {4.0, "4.0"},
        {0.25, "0.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {1.0 / 60.0, "0.016666666666666666"},
        {100.0, "100.0"},
        {1234.5678, "1234.5678"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000015, "1.5e-05"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doubleText(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

// The same text as printf's "%.*f", rounding, signed zero and the values
// that are no numbers included.
TEST(TextFormat, FixedTextWritesWhatPrintfWrites)
{
    // Values such as 0.15, 0.35 and 0.0015 are stored just below the decimal half, so they check
    // rounding on the stored value. For example, 0.15 is 0.14999… and "%.1f" gives "0.1". 0.25 and
    // 2.5 are exact halves and check printf's tie rule.
    const double values[] = {0.0, -0.0, -0.04,   0.05,  0.15,       0.25, 0.35,    -0.45,        0.0005,   0.0015,
                             2.5, -2.5, 1234.45, 99.95, 1e9 + 0.05, 1e20, -1e-300, std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (int decimals : {1, 2, 3}) {
        for (double value : values)
            EXPECT_EQ(fixedText(value, decimals), QString::asprintf("%.*f", decimals, value)) << value;
    }
    // The sweep covers 4001 values from about -105.71 to 105.71, step * 0.37 / 7. ASSERT stops at
    // the first mismatch so that one bad rounding rule does not flood the output.
    for (int step = -2000; step <= 2000; ++step) {
        const double value = step * 0.37 / 7.0;
        ASSERT_EQ(fixedText(value, 1), QString::asprintf("%.1f", value)) << value;
    }
}

TEST(TextFormat, BoolText)
{
    EXPECT_EQ(boolText(true), QStringLiteral("true"));
    EXPECT_EQ(boolText(false), QStringLiteral("false"));
}

TEST(TextFormat, RectTextListsOriginAndSize)
{
    // Each coordinate is printed with ".0" on whole values. A negative width and a zero height are
    // printed as given, not normalized.
    EXPECT_EQ(rectText(QRectF(1100, 621, 320, 234)), QStringLiteral("(1100.0, 621.0, 320.0, 234.0)"));
    EXPECT_EQ(rectText(QRectF(560, 371.5, -0.25, 0)), QStringLiteral("(560.0, 371.5, -0.25, 0.0)"));
    EXPECT_EQ(rectListText({}), QStringLiteral("[]"));
    EXPECT_EQ(rectListText({QRectF(0, 0, 10, 10), QRectF(1, 2, 3, 4)}),
              QStringLiteral("[(0.0, 0.0, 10.0, 10.0), (1.0, 2.0, 3.0, 4.0)]"));
}
