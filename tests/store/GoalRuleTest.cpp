// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/GoalRule.h"

#include <gtest/gtest.h>

using namespace vesk;

// goalRule trims whitespace and maps empty input to no value. It keeps at most 80 user-perceived
// characters, never cuts inside one, and removes unpaired surrogates. noteRule applies the same
// rules with a limit of 280. userCharacterCount and prefixOfUserCharacters count and cut by the
// same unit, so a count taken after the cut agrees with the limit.
TEST(GoalRule, TrimsAndDropsEmptyGoals)
{
    EXPECT_EQ(goalRule(std::nullopt), std::nullopt);
    EXPECT_EQ(goalRule(QString()), std::nullopt);
    EXPECT_EQ(goalRule(QString("  \n\t \r\n ")), std::nullopt);
    EXPECT_EQ(goalRule(QString("  Write  ")), QString("Write"));
    EXPECT_EQ(goalRule(QString("\nRead the paper\n")), QString("Read the paper"));
}

TEST(GoalRule, KeepsAtMostEightyCharacters)
{
    const QString eighty(80, 'a');
    EXPECT_EQ(goalRule(eighty), eighty);
    EXPECT_EQ(goalRule(eighty + "b"), eighty);
    // Trimming comes before the cut, so the trailing "b" is dropped as the 81st character and not
    // as whitespace.
    EXPECT_EQ(goalRule("  " + eighty + "b  "), eighty);
}

TEST(GoalRule, CountsWhatTheUserSeesAsOneCharacter)
{
    const QString family = QString::fromUtf8(
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // man ZWJ woman ZWJ girl
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");      // DE flag
    const QString eWithAccent = QString::fromUtf8("e\xCC\x81");                      // e + combining acute

    // 79 letters and an emoji sequence are 80 characters: all kept.
    EXPECT_EQ(goalRule(QString(79, 'a') + family), QString(79, 'a') + family);
    // An emoji sequence as the 81st character is dropped whole, never cut.
    EXPECT_EQ(goalRule(QString(80, 'a') + family), QString(80, 'a'));
    // This two-code-point sequence counts as one character, so it is kept whole as the 80th and
    // the "x" is dropped.
    EXPECT_EQ(goalRule(QString(79, 'a') + flag + "x"), QString(79, 'a') + flag);
    EXPECT_EQ(goalRule(QString(79, 'a') + eWithAccent + "x"), QString(79, 'a') + eWithAccent);

    QString eightyFamilies;
    for (int i = 0; i < 81; ++i)
        eightyFamilies += family;
    // 81 sequences are cut to 80. The expected length is measured in UTF-16 units, which is why it
    // is 80 × family.size().
    EXPECT_EQ(goalRule(eightyFamilies), eightyFamilies.left(80 * family.size()));
}

TEST(GoalRule, NoteKeepsAtMostTwoHundredEightyCharacters)
{
    EXPECT_EQ(noteRule(QString(300, 'n')), QString(280, 'n'));
    EXPECT_EQ(noteRule(QString(" ")), std::nullopt);
}

TEST(GoalRule, DropsSurrogatesThatEncodeNoCharacter)
{
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QString smiley = QString(high) + low;
    // A lone high surrogate is removed, and the letters around it close up.
    EXPECT_EQ(goalRule("a" + QString(high) + "b"), QString("ab"));
    // A lone low surrogate at the start and a lone high surrogate at the end are removed, while
    // the valid pair between them stays.
    EXPECT_EQ(goalRule(QString(low) + "a" + smiley + QString(high)), "a" + smiley);
    // Removal happens before the empty check: a string that is only a lone surrogate yields no
    // value.
    EXPECT_EQ(goalRule(QString(high)), std::nullopt);
    // noteRule removes unpaired surrogates before it decides whether anything is left.
    EXPECT_EQ(noteRule(" " + QString(low) + " "), std::nullopt);
}

TEST(GoalRule, CountsUserCharactersAsTheCutDoes)
{
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString eWithAccent = QString::fromUtf8("e\xCC\x81");
    EXPECT_EQ(userCharacterCount(QString()), 0);
    EXPECT_EQ(userCharacterCount("abc"), 3);
    // One emoji sequence, one letter with a combining accent and one plain letter count as 3.
    EXPECT_EQ(userCharacterCount(family + eWithAccent + "x"), 3);
    // Cutting 90 letters plus a sequence to 80 gives a string whose count is exactly 80.
    EXPECT_EQ(userCharacterCount(prefixOfUserCharacters(QString(90, 'a') + family, 80)), 80);
}
