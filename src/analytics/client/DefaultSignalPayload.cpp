// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/DefaultSignalPayload.h"

#include "core/TextFormat.h"

#include <QRegularExpression>

#include <cstdlib>

namespace vesk::telemetry {

namespace {

// The part before the first "-" or "_", or the whole text without one.
QString partBeforeSeparator(const QString& identifier)
{
    // The search stops at whichever separator comes first. So "en_US" gives "en" and "zh-Hant-TW"
    // gives "zh".
    const qsizetype separator = identifier.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return separator < 0 ? identifier : identifier.left(separator);
}

// The part after the first "-" or "_"; empty without one.
QString partAfterSeparator(const QString& identifier)
{
    // Everything after the first separator is kept. So "zh-Hant-TW" gives "Hant-TW", and "en"
    // gives an empty text.
    const qsizetype separator = identifier.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return separator < 0 ? QString() : identifier.mid(separator + 1);
}

QString region(const SystemFacts& facts)
{
    // An explicit region code wins. Without one it is taken from the locale, so "de_CH" gives
    // "CH".
    return facts.regionCode.isEmpty() ? partAfterSeparator(facts.localeIdentifier) : facts.regionCode;
}

QString languageCode(const SystemFacts& facts)
{
    // An explicit language code wins. Without one it is taken from the locale, so "de_CH" gives
    // "de".
    return facts.languageCode.isEmpty() ? partBeforeSeparator(facts.localeIdentifier) : facts.languageCode;
}

QString preferredLanguage(const SystemFacts& facts)
{
    // Only the first preferred language counts, so "fr-CA" gives "fr". An empty list yields "zz".
    return partBeforeSeparator(facts.preferredLanguages.isEmpty() ? QStringLiteral("zz-ZZ")
                                                                  : facts.preferredLanguages.first());
}

QString layoutDirectionText(const std::optional<SystemFacts::LayoutDirection>& direction)
{
    // No known direction gives "N/A". Any value other than rightToLeft reads as leftToRight.
    if (!direction)
        return QStringLiteral("N/A");
    return *direction == SystemFacts::LayoutDirection::rightToLeft ? QStringLiteral("rightToLeft")
                                                                   : QStringLiteral("leftToRight");
}

// The short key and the namespaced key always get the same value, and a later insert under either
// key replaces the earlier one.
void insertTwice(SignalParameters& entries, const char* shortKey, const char* longKey, const QString& value)
{
    entries[QString::fromLatin1(shortKey)] = value;
    entries[QString::fromLatin1(longKey)] = value;
}

SignalParameters accessibilityEntries(const QVariantMap& universalAccess)
{
    // Only a real Bool that is true counts as true. A missing key, or a number such as 1, gives
    // the false text.
    auto isTrue = [&](const char* key) {
        const QVariant value = universalAccess.value(QString::fromLatin1(key));
        return boolText(value.typeId() == QMetaType::Bool && value.toBool());
    };
    // The map keys are read exactly as written, including the capital in "InvertColors".
    return {{"Telemetry.Accessibility.isReduceMotionEnabled", isTrue("reduceMotion")},
            {"Telemetry.Accessibility.isInvertColorsEnabled", isTrue("InvertColors")}};
}

} // namespace

SignalParameters DefaultSignalPayload::parameters(const SystemFacts& facts, const QDateTime& now,
                                                  const SignalParameters& sessionStatistics)
{
    // Order matters: each later merge replaces keys from the groups before it.
    SignalParameters payload = fixedEntries(facts, now);
    // Without universal-access facts, the two accessibility keys are left out entirely rather than
    // reported as false.
    if (facts.universalAccess)
        mergeParameters(payload, accessibilityEntries(*facts.universalAccess));
    // Calendar fields use the facts' time zone, not now's own. So 23:30 UTC with a UTC+2 zone
    // gives hourOfDay 1, on the next day.
    mergeParameters(payload, calendarEntries(now.toTimeZone(facts.timeZone)));
    // The extension identifier is sent under two keys, and only when one is present.
    if (facts.extensionPointIdentifier) {
        mergeParameters(payload, {{"extensionIdentifier", *facts.extensionPointIdentifier},
                                  {"Telemetry.RunContext.extensionIdentifier", *facts.extensionPointIdentifier}});
    }
    // Session statistics go last, so they replace any earlier entry with the same key.
    mergeParameters(payload, sessionStatistics);
    return payload;
}

SignalParameters DefaultSignalPayload::fixedEntries(const SystemFacts& facts, const QDateTime& now)
{
    // With version parts 14, 5 and 1, these give "14", "14.5" and "14.5.1".
    const QString major = QString::number(facts.systemMajorVersion);
    const QString majorMinor = major + QLatin1Char('.') + QString::number(facts.systemMinorVersion);
    const QString full = majorMinor + QLatin1Char('.') + QString::number(facts.systemPatchVersion);
    // A missing version or build number is reported as "0".
    const QString appVersion = facts.appVersion.value_or(QStringLiteral("0"));
    const QString buildNumber = facts.buildNumber.value_or(QStringLiteral("0"));
    const bool testFlight = isTestFlight(facts.storeReceiptPath);
    // The pointer to member selects height, width or scale of the main screen. Every screen entry
    // is "N/A" when there is no main screen.
    auto screenValue = [&](double SystemFacts::Screen::*field) {
        return facts.mainScreen ? doubleText((*facts.mainScreen).*field) : QStringLiteral("N/A");
    };

    SignalParameters entries;
    insertTwice(entries, "platform", "Telemetry.Device.platform", platformName);
    insertTwice(entries, "operatingSystem", "Telemetry.Device.operatingSystem", platformName);
    // For example "macOS 14.5.1".
    insertTwice(entries, "systemVersion", "Telemetry.Device.systemVersion", platformName + QLatin1Char(' ') + full);
    insertTwice(entries, "majorSystemVersion", "Telemetry.Device.systemMajorVersion",
                platformName + QLatin1Char(' ') + major);
    insertTwice(entries, "majorMinorSystemVersion", "Telemetry.Device.systemMajorMinorVersion",
                platformName + QLatin1Char(' ') + majorMinor);
    insertTwice(entries, "appVersion", "Telemetry.AppInfo.version", appVersion);
    insertTwice(entries, "buildNumber", "Telemetry.AppInfo.buildNumber", buildNumber);
    // For example "1.2 (build 34)", or "0 (build 0)" when both are missing.
    entries["Telemetry.AppInfo.versionAndBuildNumber"] = appVersion + QStringLiteral(" (build ") + buildNumber + ')';
    // Simulator and debug are fixed to the false text here.
    insertTwice(entries, "isSimulator", "Telemetry.RunContext.isSimulator", boolText(false));
    insertTwice(entries, "isDebug", "Telemetry.RunContext.isDebug", boolText(false));
    insertTwice(entries, "isTestFlight", "Telemetry.RunContext.isTestFlight", boolText(testFlight));
    // App store is the exact opposite of the test channel, so a build with no receipt path counts
    // as an app store build.
    insertTwice(entries, "isAppStore", "Telemetry.RunContext.isAppStore", boolText(!testFlight));
    insertTwice(entries, "modelName", "Telemetry.Device.modelName", facts.modelName);
    insertTwice(entries, "architecture", "Telemetry.Device.architecture", facts.architecture);
    insertTwice(entries, "targetEnvironment", "Telemetry.RunContext.targetEnvironment", QStringLiteral("native"));
    insertTwice(entries, "locale", "Telemetry.RunContext.locale", facts.localeIdentifier);
    insertTwice(entries, "region", "Telemetry.UserPreference.region", region(facts));
    insertTwice(entries, "appLanguage", "Telemetry.RunContext.language", languageCode(facts));
    insertTwice(entries, "preferredLanguage", "Telemetry.UserPreference.language", preferredLanguage(facts));
    insertTwice(entries, "telemetryClientVersion", "Telemetry.SDK.version", clientVersion);
    entries["Telemetry.SDK.name"] = clientName;
    entries["Telemetry.SDK.nameAndVersion"] = clientName + QLatin1Char(' ') + clientVersion;
    entries["Telemetry.Device.orientation"] = QStringLiteral("Fixed");
    entries["Telemetry.Device.screenResolutionHeight"] = screenValue(&SystemFacts::Screen::height);
    entries["Telemetry.Device.screenResolutionWidth"] = screenValue(&SystemFacts::Screen::width);
    entries["Telemetry.Device.screenScaleFactor"] = screenValue(&SystemFacts::Screen::scale);
    // The offset is taken at now, so a daylight-saving shift in effect now shows in the text.
    entries["Telemetry.Device.timeZone"] = timeZoneText(facts.timeZone.offsetFromUtc(now));
    entries["Telemetry.UserPreference.colorScheme"] =
        facts.darkAppearance ? QStringLiteral("Dark") : QStringLiteral("Light");
    entries["Telemetry.UserPreference.layoutDirection"] = layoutDirectionText(facts.layoutDirection);
    return entries;
}

QString DefaultSignalPayload::timeZoneText(int offsetFromUtcSeconds)
{
    // Hours come from truncating division, with the sign added separately. So -12600 seconds gives
    // hours 3 and "UTC-3", and -1800 gives "UTC-0" before its minutes.
    QString text = QStringLiteral("UTC") + (offsetFromUtcSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                   + QString::number(std::abs(offsetFromUtcSeconds / 3600));
    // Minutes are taken from the absolute value: -12600 gives 210, and 210 % 60 is 30, so the
    // result becomes "UTC-3:30". Leftover seconds under a minute are dropped.
    const int minutes = std::abs(offsetFromUtcSeconds / 60) % 60;
    // Whole-hour offsets get no minutes part, so 3600 gives "UTC+1".
    if (minutes != 0)
        text += QStringLiteral(":%1").arg(minutes, 2, 10, QLatin1Char('0'));
    return text;
}

bool DefaultSignalPayload::isTestFlight(const std::optional<QString>& storeReceiptPath)
{
    // A receipt named "sandboxReceipt", or one anywhere below such a name.
    return storeReceiptPath && storeReceiptPath->contains(QLatin1String("sandboxReceipt"));
}

SignalParameters DefaultSignalPayload::calendarEntries(const QDateTime& localNow)
{
    // For an invalid time the date's fields are still computed, but the number lambda replaces
    // each one with -1.
    const QDate date = localNow.date();
    const bool valid = localNow.isValid();
    // An invalid time turns every entry into "-1", including isWeekend, which is handled
    // separately.
    auto number = [valid](int value) { return QString::number(valid ? value : -1); };
    // dayOfWeek runs from Monday = 1 to Sunday = 7, so days 6 and 7 count as the weekend. Quarter
    // for May: (5 − 1) / 3 + 1 = 2.
    return {
        {"Telemetry.Calendar.dayOfMonth", number(date.day())},
        {"Telemetry.Calendar.dayOfWeek", number(date.dayOfWeek())},
        {"Telemetry.Calendar.dayOfYear", number(date.dayOfYear())},
        {"Telemetry.Calendar.weekOfYear", number(date.weekNumber())},
        {"Telemetry.Calendar.isWeekend", valid ? boolText(date.dayOfWeek() >= 6) : QStringLiteral("-1")},
        {"Telemetry.Calendar.monthOfYear", number(date.month())},
        {"Telemetry.Calendar.quarterOfYear", number((date.month() - 1) / 3 + 1)},
        {"Telemetry.Calendar.hourOfDay", number(localNow.time().hour())},
    };
}

} // namespace vesk::telemetry
