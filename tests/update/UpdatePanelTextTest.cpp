// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdatePanelText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace vesk {
namespace {

// Expected as the only line whenever the notes are missing, empty, or leave nothing but blanks
// once tags are stripped, as the last three cases show.
const QString fallback = QStringLiteral("Diese Version enthält Verbesserungen und Fehlerbehebungen.");

// The name becomes the test's suffix through the generator lambda at the end of the instantiation,
// and an empty optional stands for a feed item without notes.
struct NotesCase {
    const char* name;
    std::optional<QString> html;
    QStringList lines;
};

class ReleaseNotesLinesTest : public ::testing::TestWithParam<NotesCase> { };

TEST_P(ReleaseNotesLinesTest, GivesTheLinesThePanelLists)
{
    EXPECT_EQ(releaseNotesLines(GetParam().html), GetParam().lines);
}

// The cases pin these rules. Lower-case <br>, <br/>, <br /> and a newline each start a line, while
// "A<BR>B" only loses the tag and joins to "AB". A lone '<' drops the rest of the text, and
// entities stay undecoded. Each item is trimmed and blank ones are dropped.
INSTANTIATE_TEST_SUITE_P(
    Notes, ReleaseNotesLinesTest,
    ::testing::Values(
        NotesCase{"List", QStringLiteral("<ul><li>Schneller</li><li>Stabiler</li></ul>"), {"Schneller", "Stabiler"}},
        NotesCase{"SelfClosingBreak", QStringLiteral("A<br/>B"), {"A", "B"}},
        NotesCase{"EveryBreakForm", QStringLiteral("A<br>B<br />C\nD"), {"A", "B", "C", "D"}},
        NotesCase{"Paragraph", QStringLiteral("<p>Text</p>"), {"Text"}},
        NotesCase{"UpperCaseBreakIsOnlyATag", QStringLiteral("A<BR>B"), {"AB"}},
        NotesCase{"LoneClosingBracket", QStringLiteral("a > b"), {"a  b"}},
        NotesCase{"LoneOpeningBracket", QStringLiteral("a < b"), {"a"}},
        NotesCase{"EntitiesStay", QStringLiteral("<li>Fish &amp; Chips</li>"), {"Fish &amp; Chips"}},
        NotesCase{"BlankItemsDropped", QStringLiteral("<li>  Eins </li><li> </li>\n\n<li>Zwei</li>"), {"Eins", "Zwei"}},
        NotesCase{"OnlyTagsAndSpaces", QStringLiteral("<ul> <li> </li>\n <br/> </ul>"), {fallback}},
        NotesCase{"Empty", QString(), {fallback}}, NotesCase{"Missing", std::nullopt, {fallback}}),
    [](const ::testing::TestParamInfo<NotesCase>& testCase) { return std::string(testCase.param.name); });

// Both brackets go even when unpaired. "1 > 0" keeps the spaces on either side of the removed '>'
// and gives "1  0", and an unclosed '<' cuts off everything after it.
TEST(StripHTMLTagsTest, DropsTagsAndBothBrackets)
{
    EXPECT_EQ(stripHTMLTags(QStringLiteral("<b>fett</b> und <i>schräg</i>")), QStringLiteral("fett und schräg"));
    EXPECT_EQ(stripHTMLTags(QStringLiteral("1 > 0")), QStringLiteral("1  0"));
    EXPECT_EQ(stripHTMLTags(QStringLiteral("ende <offen")), QStringLiteral("ende "));
    EXPECT_EQ(stripHTMLTags(QStringLiteral("a <x> b > c")), QStringLiteral("a  b  c"));
}

struct PercentCase {
    double progress;
    long long percent;
};

class RoundedPercentTest : public ::testing::TestWithParam<PercentCase> { };

// The cases expect a progress fraction scaled to percent, with halves rounded up: 0.005 gives 1
// and 0.455 gives 46. NaN maps to 0, so a broken fraction never shows as a percentage.
TEST_P(RoundedPercentTest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(roundedPercent(GetParam().progress), GetParam().percent) << GetParam().progress;
}

INSTANTIATE_TEST_SUITE_P(Percent, RoundedPercentTest,
                         ::testing::Values(PercentCase{0, 0}, PercentCase{0.004, 0}, PercentCase{0.005, 1},
                                           PercentCase{0.454, 45}, PercentCase{0.455, 46}, PercentCase{0.995, 100},
                                           PercentCase{1.0, 100},
                                           PercentCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// Sizes are divided by 10^6, not 2^20. 18'350'080 bytes is 18.35 MB, shown as "18,4" in German and
// "18.4" in US English. The 123'456'789 case shows no decimal, and the int64 maximum only has to
// keep the " MB" suffix.
TEST(MegabyteTextTest, DecimalMegabytesInTheLocalesForm)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(megabyteText(18'350'080, german), QStringLiteral("18,4 MB"));
    EXPECT_EQ(megabyteText(0, german), QStringLiteral("0,0 MB"));
    EXPECT_EQ(megabyteText(200'000, german), QStringLiteral("0,2 MB"));
    EXPECT_EQ(megabyteText(123'456'789, german), QStringLiteral("123 MB"));
    EXPECT_EQ(megabyteText(1'234'567'890, german), QStringLiteral("1.235 MB")) << "megabytes only, never gigabytes";
    EXPECT_EQ(megabyteText(18'350'080, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("18.4 MB"));
    EXPECT_EQ(megabyteText(std::numeric_limits<std::int64_t>::max(), german).right(3), QStringLiteral(" MB"));
}

} // namespace
} // namespace vesk
