// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Localizer.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Qt resource prefix that holds the test translation tables; every Localizer under test loads from
// here, so only the languages present there get a table.
const QString testTables = QStringLiteral(":/test-translations");

TEST(Localizer, GermanShowsTheSourceTexts)
{
    // German is the source language, so no table loads and each source text comes back unchanged.
    const Localizer german(QLocale(QLocale::German), testTables);
    EXPECT_FALSE(german.hasTable());
    EXPECT_EQ(german.translate("LocalizerTest", "Sichtbar"), QStringLiteral("Sichtbar"));
    // A default-constructed Localizer also returns the source text, and the %1 placeholder
    // survives untouched so that arg() can fill it afterwards.
    EXPECT_EQ(Localizer().translate("LocalizerTest", "%1 öffnen").arg("Mail"), QStringLiteral("Mail öffnen"));
}

TEST(Localizer, ALocaleWithATableShowsItsTexts)
{
    const Localizer english(QLocale(QLocale::English, QLocale::UnitedKingdom), testTables);
    ASSERT_TRUE(english.hasTable());
    EXPECT_EQ(english.translate("LocalizerTest", "Sichtbar"), QStringLiteral("Visible"));
    EXPECT_EQ(english.translate("LocalizerTest", "%1 öffnen").arg("Mail"), QStringLiteral("Open Mail"));
    // A lookup that passes a third argument next to the context and source text still finds its
    // entry in the table.
    EXPECT_EQ(english.translate("LocalizerTest", "Schliessen", "button"), QStringLiteral("Close"));
}

TEST(Localizer, SwitchingTheLocaleSwitchesTheTexts)
{
    // A bare English locale and en_US reach the same English text as en_GB in the test above,
    // while German gets the source text; the streamed locale name labels any failing case.
    for (const auto& [locale, expected] :
         {std::pair{QLocale(QLocale::English), "Visible"}, std::pair{QLocale(QLocale::German), "Sichtbar"},
          std::pair{QLocale(QLocale::English, QLocale::UnitedStates), "Visible"}}) {
        EXPECT_EQ(Localizer(locale, testTables).translate("LocalizerTest", "Sichtbar"), QString::fromUtf8(expected))
            << locale.name().toStdString();
    }
}

TEST(Localizer, AMissingEntryShowsTheGermanText)
{
    const Localizer english(QLocale(QLocale::English), testTables);
    // A source text with no entry in the table falls back to itself rather than to an empty
    // string.
    EXPECT_EQ(english.translate("LocalizerTest", "Session beenden"), QStringLiteral("Session beenden"));
    // The entry exists under another context only.
    EXPECT_EQ(english.translate("OtherView", "Sichtbar"), QStringLiteral("Sichtbar"));
}

TEST(Localizer, ALanguageWithoutATableShowsGerman)
{
    const Localizer french(QLocale(QLocale::French), testTables);
    // The test resources hold no French table, so hasTable is false and every lookup returns the
    // German source text.
    EXPECT_FALSE(french.hasTable());
    EXPECT_EQ(french.translate("LocalizerTest", "Sichtbar"), QStringLiteral("Sichtbar"));
}

TEST(Localizer, PluralFormsFollowTheCount)
{
    const Localizer english(QLocale(QLocale::English), testTables);
    // With a count, the table's plural form is chosen by that number and %n becomes it: 1 gives
    // the singular, 3 the plural; without a table the count still fills %n in the German source.
    EXPECT_EQ(english.translate("LocalizerTest", "%n Apps im Vesk", nullptr, 1), QStringLiteral("1 app in the Vesk"));
    EXPECT_EQ(english.translate("LocalizerTest", "%n Apps im Vesk", nullptr, 3), QStringLiteral("3 apps in the Vesk"));
    EXPECT_EQ(Localizer().translate("LocalizerTest", "%n Apps im Vesk", nullptr, 3), QStringLiteral("3 Apps im Vesk"));
}

} // namespace
} // namespace vesk
