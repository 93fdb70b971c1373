// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/VariantNumber.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Signed and unsigned integers of every listed width, including long and short wrapped with
// fromValue, count as numbers, and so do float and double. The type name is added to any failure
// message.
TEST(VariantNumber, EveryIntegerAndFloatingPointTypeIsANumber)
{
    const QVariant numbers[] = {QVariant(int(-1)),
                                QVariant(uint(1)),
                                QVariant(qlonglong(-2)),
                                QVariant(qulonglong(2)),
                                QVariant::fromValue(long(-3)),
                                QVariant::fromValue(ulong(3)),
                                QVariant::fromValue(short(-4)),
                                QVariant::fromValue(ushort(4)),
                                QVariant(0.5),
                                QVariant(1.5f)};
    for (const QVariant& value : numbers)
        EXPECT_TRUE(isNumber(value)) << value.typeName();
}

// A bool does not count as a number here, and neither does a string of digits, an invalid QVariant
// or a list that holds a number.
TEST(VariantNumber, FlagsTextsAndNothingAreNotNumbers)
{
    const QVariant others[] = {QVariant(true), QVariant(QStringLiteral("12")), QVariant(), QVariant(QVariantList{1})};
    for (const QVariant& value : others)
        EXPECT_FALSE(isNumber(value)) << value.typeName();
}

} // namespace
} // namespace vesk
