// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/DefaultSignalPayload.h"
#include "FixedSystemFacts.h"

#include <gtest/gtest.h>

using namespace vesk::telemetry;
using vesk::telemetry::testing::FixedSystemFacts;

namespace {

// A fixed UTC instant, so every test here sees the same moment. Only the calendar entries depend
// on it.
const QDateTime kTuesdayAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);

// Removes every Telemetry.Calendar entry so the rest of a payload can be compared with a list that
// does not depend on the date.
SignalParameters withoutCalendar(SignalParameters payload)
{
    std::erase_if(payload, [](const auto& entry) { return entry.first.startsWith("Telemetry.Calendar."); });
    return payload;
}

// Compares every non-calendar entry built from the example facts with no statistics. Most facts
// appear twice, under a short key and under a Telemetry-prefixed key. Versions 14, 5 and 1 give
// "macOS 14.5.1", "macOS 14" and "macOS 14.5". The preferred "en-GB" becomes "en", the screen
// sizes gain ".0", and Berlin in March reads UTC+1.
TEST(DefaultSignalPayload, FixedEntriesCarryTheInjectedFacts)
{
    const SignalParameters payload =
        withoutCalendar(DefaultSignalPayload::parameters(FixedSystemFacts::example(), kTuesdayAfternoon, {}));
    const SignalParameters expected{
        {"platform", "macOS"},
        {"Telemetry.Device.platform", "macOS"},
        {"operatingSystem", "macOS"},
        {"Telemetry.Device.operatingSystem", "macOS"},
        {"systemVersion", "macOS 14.5.1"},
        {"Telemetry.Device.systemVersion", "macOS 14.5.1"},
        {"majorSystemVersion", "macOS 14"},
        {"Telemetry.Device.systemMajorVersion", "macOS 14"},
        {"majorMinorSystemVersion", "macOS 14.5"},
        {"Telemetry.Device.systemMajorMinorVersion", "macOS 14.5"},
        {"appVersion", "1.4.0"},
        {"Telemetry.AppInfo.version", "1.4.0"},
        {"buildNumber", "27"},
        {"Telemetry.AppInfo.buildNumber", "27"},
        {"Telemetry.AppInfo.versionAndBuildNumber", "1.4.0 (build 27)"},
        {"isSimulator", "false"},
        {"Telemetry.RunContext.isSimulator", "false"},
        {"isDebug", "false"},
        {"Telemetry.RunContext.isDebug", "false"},
        {"isTestFlight", "false"},
        {"Telemetry.RunContext.isTestFlight", "false"},
        {"isAppStore", "true"},
        {"Telemetry.RunContext.isAppStore", "true"},
        {"modelName", "Workstation1,1"},
        {"Telemetry.Device.modelName", "Workstation1,1"},
        {"architecture", "arm64"},
        {"Telemetry.Device.architecture", "arm64"},
        {"targetEnvironment", "native"},
        {"Telemetry.RunContext.targetEnvironment", "native"},
        {"locale", "de_DE"},
        {"Telemetry.RunContext.locale", "de_DE"},
        {"region", "DE"},
        {"Telemetry.UserPreference.region", "DE"},
        {"appLanguage", "de"},
        {"Telemetry.RunContext.language", "de"},
        {"preferredLanguage", "en"},
        {"Telemetry.UserPreference.language", "en"},
        {"telemetryClientVersion", "2.14.1"},
        {"Telemetry.SDK.version", "2.14.1"},
        {"Telemetry.SDK.name", "SwiftSDK"},
        {"Telemetry.SDK.nameAndVersion", "SwiftSDK 2.14.1"},
        {"Telemetry.Device.orientation", "Fixed"},
        {"Telemetry.Device.screenResolutionHeight", "1080.0"},
        {"Telemetry.Device.screenResolutionWidth", "1920.0"},
        {"Telemetry.Device.screenScaleFactor", "2.0"},
        {"Telemetry.Device.timeZone", "UTC+1"},
        {"Telemetry.UserPreference.colorScheme", "Dark"},
        {"Telemetry.UserPreference.layoutDirection", "leftToRight"},
    };
    // Pins the length of the expected list. The later size check builds on these 48 entries.
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_EQ(payload, expected);
}

// Missing facts take placeholders: "0" for version and build, "N/A" for the screen and layout
// direction, and "Light" when the appearance is not dark. With region and language empty they are
// cut from the locale, and with no preferred languages the preferred language is "zz".
TEST(DefaultSignalPayload, MissingFactsFallBack)
{
    SystemFacts facts = FixedSystemFacts::example();
    facts.appVersion.reset();
    facts.buildNumber.reset();
    facts.mainScreen.reset();
    facts.layoutDirection.reset();
    facts.darkAppearance = false;
    facts.regionCode.clear();
    facts.languageCode.clear();
    facts.localeIdentifier = "pt_BR";
    facts.preferredLanguages.clear();
    const SignalParameters payload = DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {});
    EXPECT_EQ(payload.at("appVersion"), "0");
    EXPECT_EQ(payload.at("buildNumber"), "0");
    EXPECT_EQ(payload.at("Telemetry.AppInfo.versionAndBuildNumber"), "0 (build 0)");
    EXPECT_EQ(payload.at("Telemetry.Device.screenResolutionHeight"), "N/A");
    EXPECT_EQ(payload.at("Telemetry.Device.screenResolutionWidth"), "N/A");
    EXPECT_EQ(payload.at("Telemetry.Device.screenScaleFactor"), "N/A");
    EXPECT_EQ(payload.at("Telemetry.UserPreference.layoutDirection"), "N/A");
    EXPECT_EQ(payload.at("Telemetry.UserPreference.colorScheme"), "Light");
    // With regionCode empty, the region is the part of "pt_BR" after the underscore and the app
    // language is the part before it.
    EXPECT_EQ(payload.at("region"), "BR");
    EXPECT_EQ(payload.at("appLanguage"), "pt");
    EXPECT_EQ(payload.at("preferredLanguage"), "zz");

    // The locale is split at its first hyphen or underscore, so "zh-Hant-TW" gives language "zh"
    // and region "Hant-TW". The preferred language "sr_Latn" likewise keeps only "sr".
    facts.localeIdentifier = "zh-Hant-TW";
    facts.preferredLanguages = {"sr_Latn"};
    facts.layoutDirection = SystemFacts::LayoutDirection::rightToLeft;
    const SignalParameters other = DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {});
    EXPECT_EQ(other.at("region"), "Hant-TW");
    EXPECT_EQ(other.at("appLanguage"), "zh");
    EXPECT_EQ(other.at("preferredLanguage"), "sr");
    EXPECT_EQ(other.at("Telemetry.UserPreference.layoutDirection"), "rightToLeft");
}

// An offset in seconds becomes "UTC", a sign, the hours, and the minutes only when they are not
// zero. For example, -12600 is 3 h 30 min behind, giving "UTC-3:30". -1800 keeps its minus sign
// even with zero hours.
TEST(DefaultSignalPayload, TimeZoneTexts)
{
    const std::vector<std::pair<int, QString>> cases{
        {0, "UTC+0"},       {-12600, "UTC-3:30"}, {19800, "UTC+5:30"}, {3600, "UTC+1"},
        {-36000, "UTC-10"}, {20700, "UTC+5:45"},  {-1800, "UTC-0:30"}, {50400, "UTC+14"},
    };
    for (const auto& [offset, text] : cases)
        EXPECT_EQ(DefaultSignalPayload::timeZoneText(offset), text) << offset;

    SystemFacts facts = FixedSystemFacts::example();
    // The zone's offset is taken at the payload's instant, which this test expects to be 3 h 30
    // min behind UTC.
    facts.timeZone = QTimeZone("America/St_Johns");
    EXPECT_EQ(DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {}).at("Telemetry.Device.timeZone"),
              "UTC-3:30");
}

// Calendar entries use the facts' time zone, so 22:30 UTC on Saturday 9 March is 11:30 on Sunday
// the 10th. That gives day of week 7 (Monday is 1), day 70 of the leap year (31 + 29 + 10) and ISO
// week 10.
TEST(DefaultSignalPayload, CalendarEntriesFollowTheLocalDay)
{
    SystemFacts facts = FixedSystemFacts::example();
    facts.timeZone = QTimeZone("Pacific/Auckland"); // +13 in March: already Sunday 2024-03-10
    const SignalParameters sunday =
        DefaultSignalPayload::parameters(facts, QDateTime(QDate(2024, 3, 9), QTime(22, 30), Qt::UTC), {});
    EXPECT_EQ(sunday.at("Telemetry.Calendar.dayOfMonth"), "10");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.dayOfWeek"), "7");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.isWeekend"), "true");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.dayOfYear"), "70");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.weekOfYear"), "10");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.monthOfYear"), "3");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.quarterOfYear"), "1");
    EXPECT_EQ(sunday.at("Telemetry.Calendar.hourOfDay"), "11");

    // calendarEntries uses the date-time's own zone. 23:59 in Berlin stays Monday at hour 23, and
    // November falls in quarter 4. The result holds exactly eight entries.
    const SignalParameters monday =
        DefaultSignalPayload::calendarEntries(QDateTime(QDate(2024, 11, 4), QTime(23, 59), QTimeZone("Europe/Berlin")));
    EXPECT_EQ(monday.at("Telemetry.Calendar.dayOfWeek"), "1");
    EXPECT_EQ(monday.at("Telemetry.Calendar.isWeekend"), "false");
    EXPECT_EQ(monday.at("Telemetry.Calendar.quarterOfYear"), "4");
    EXPECT_EQ(monday.at("Telemetry.Calendar.hourOfDay"), "23");
    EXPECT_EQ(monday.size(), 8u);

    // An invalid date-time gives "-1" for every calendar entry.
    for (const auto& [key, value] : DefaultSignalPayload::calendarEntries(QDateTime()))
        EXPECT_EQ(value, "-1") << key.toStdString();
}

// Walks one full week to check that only days 6 and 7 count as the weekend.
TEST(DefaultSignalPayload, SaturdayAndSundayAreTheWeekend)
{
    // Monday 2024-11-04 to Sunday 2024-11-10, at noon in Berlin.
    const std::vector<std::pair<QString, QString>> week{{"1", "false"}, {"2", "false"}, {"3", "false"}, {"4", "false"},
                                                        {"5", "false"}, {"6", "true"},  {"7", "true"}};
    for (int day = 0; day < 7; ++day) {
        const SignalParameters entries = DefaultSignalPayload::calendarEntries(
            QDateTime(QDate(2024, 11, 4 + day), QTime(12, 0), QTimeZone("Europe/Berlin")));
        EXPECT_EQ(entries.at("Telemetry.Calendar.dayOfWeek"), week[day].first);
        EXPECT_EQ(entries.at("Telemetry.Calendar.isWeekend"), week[day].second)
            << "day " << week[day].first.toStdString();
    }
}

// Accessibility keys appear only when the universal-access domain is present. Each key reads
// "true" only for a Boolean true, so the integer 1 gives "false". An empty domain still yields the
// keys, all "false".
TEST(DefaultSignalPayload, AccessibilityEntriesOnlyWithTheUniversalAccessDomain)
{
    SystemFacts facts = FixedSystemFacts::example();
    EXPECT_FALSE(DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {})
                     .contains("Telemetry.Accessibility.isReduceMotionEnabled"));

    // Only a Boolean true counts.
    facts.universalAccess = QVariantMap{{"reduceMotion", true}, {"InvertColors", 1}};
    const SignalParameters payload = DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {});
    EXPECT_EQ(payload.at("Telemetry.Accessibility.isReduceMotionEnabled"), "true");
    EXPECT_EQ(payload.at("Telemetry.Accessibility.isInvertColorsEnabled"), "false");

    facts.universalAccess = QVariantMap();
    EXPECT_EQ(DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {})
                  .at("Telemetry.Accessibility.isReduceMotionEnabled"),
              "false");
}

// Statistics are merged last, so a statistics key replaces the calendar entry of the same name.
// The expected size is 48 fixed entries, 8 calendar entries, 2 extension keys and 1 new retention
// key. The overriding hourOfDay adds nothing.
TEST(DefaultSignalPayload, ExtensionAndStatisticsEntriesComeLastAndWin)
{
    SystemFacts facts = FixedSystemFacts::example();
    facts.extensionPointIdentifier = "com.example.widget";
    const SignalParameters payload =
        DefaultSignalPayload::parameters(facts, kTuesdayAfternoon,
                                         {{"Telemetry.Retention.totalSessionsCount", "4"},
                                          {"Telemetry.Calendar.hourOfDay", "statistics win"}});
    EXPECT_EQ(payload.at("extensionIdentifier"), "com.example.widget");
    EXPECT_EQ(payload.at("Telemetry.RunContext.extensionIdentifier"), "com.example.widget");
    EXPECT_EQ(payload.at("Telemetry.Retention.totalSessionsCount"), "4");
    EXPECT_EQ(payload.at("Telemetry.Calendar.hourOfDay"), "statistics win");
    EXPECT_EQ(payload.size(), 48u + 8u + 2u + 1u);
}

// A receipt path with "sandboxReceipt" in a file or folder name marks the test channel. A store
// receipt or no receipt counts as the store. In every case isAppStore is the opposite of
// isTestFlight.
TEST(DefaultSignalPayload, StoreReceiptTellsTheTestChannelFromTheStore)
{
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {std::nullopt, false},
        {"/Applications/Vesk.app/Contents/_MASReceipt/receipt", false},
        {"/Applications/Vesk.app/Contents/_MASReceipt/sandboxReceipt", true},
        {"/tmp/sandboxReceipts/receipt", true},
    };
    for (const auto& [path, testFlight] : cases) {
        SystemFacts facts = FixedSystemFacts::example();
        facts.storeReceiptPath = path;
        const SignalParameters payload = DefaultSignalPayload::parameters(facts, kTuesdayAfternoon, {});
        EXPECT_EQ(payload.at("isTestFlight"), testFlight ? "true" : "false") << path.value_or("none").toStdString();
        EXPECT_EQ(payload.at("isAppStore"), testFlight ? "false" : "true");
    }
}

} // namespace
