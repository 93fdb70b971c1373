// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/LiveSystemFacts.h"

#include "platform/DefaultsDomainsProviding.h"
#include "platform/ScreenProviding.h"
#include "platform/SystemInfoProviding.h"

#include <QGuiApplication>
#include <QLocale>
#include <QSysInfo>
#include <QVersionNumber>

#include <sys/utsname.h>

namespace vesk::telemetry {

namespace {

// Gives the entry only when its stored value is a string: a missing key yields an invalid
// QVariant, so both missing and non-text entries (a number, say) give none rather than a converted
// value.
std::optional<QString> textEntry(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString unameMachine()
{
    // Value-initialised so the fields are zeroed before uname fills them.
    utsname name{};
    // Empty text when uname fails, which leaves the model name empty.
    if (uname(&name) != 0)
        return {};
    return QString::fromUtf8(name.machine);
}

} // namespace

LiveSystemFacts::LiveSystemFacts(const platform::SystemInfoProviding& systemInfo,
                                 const platform::ScreenProviding& screens,
                                 const platform::DefaultsDomainsProviding& defaultsDomains, QVariantMap mainBundleInfo)
    : systemInfo_(systemInfo)
    , screens_(screens)
    , defaultsDomains_(defaultsDomains)
    , mainBundleInfo_(std::move(mainBundleInfo))
{
}

QTimeZone LiveSystemFacts::timeZone() const
{
    return QTimeZone::systemTimeZone();
}

SystemFacts LiveSystemFacts::currentFacts() const
{
    SystemFacts facts;
    // A part the version text lacks comes out as 0: "14" gives 14, 0, 0, and unparsable text gives
    // 0, 0, 0.
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    facts.systemMajorVersion = version.majorVersion();
    facts.systemMinorVersion = version.minorVersion();
    facts.systemPatchVersion = version.microVersion();
    facts.appVersion = textEntry(mainBundleInfo_, QStringLiteral("CFBundleShortVersionString"));
    facts.buildNumber = textEntry(mainBundleInfo_, QStringLiteral("CFBundleVersion"));
    // Without an "NSExtension" entry, toMap gives an empty map, so the identifier is none.
    facts.extensionPointIdentifier = textEntry(mainBundleInfo_.value(QStringLiteral("NSExtension")).toMap(),
                                               QStringLiteral("NSExtensionPointIdentifier"));
    facts.modelName = systemInfo_.hardwareModel();
    // The platform's hardware model comes first; the uname machine name is used only when that is
    // empty.
    if (facts.modelName.isEmpty())
        facts.modelName = unameMachine();
    facts.architecture = QSysInfo::currentCpuArchitecture();

    const QLocale locale = QLocale::system();
    facts.localeIdentifier = locale.name();
    // Region and language stay unset when Qt reports only the any-territory, any-language or C
    // value.
    if (locale.territory() != QLocale::AnyTerritory)
        facts.regionCode = QLocale::territoryToCode(locale.territory());
    if (locale.language() != QLocale::AnyLanguage && locale.language() != QLocale::C)
        facts.languageCode = QLocale::languageToCode(locale.language());
    facts.preferredLanguages = locale.uiLanguages();
    facts.timeZone = timeZone();

    facts.darkAppearance = systemInfo_.isDarkAppearance();
    // The layout direction is read only when a QGuiApplication exists; under a plain
    // QCoreApplication, or with none, it keeps its default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        facts.layoutDirection = QGuiApplication::layoutDirection() == Qt::RightToLeft
                                    ? SystemFacts::LayoutDirection::rightToLeft
                                    : SystemFacts::LayoutDirection::leftToRight;
    }
    // The screen entry is set only when the platform reports a main screen, from its frame size
    // and scale.
    if (const std::optional<platform::ScreenInfo> screen = screens_.mainScreen())
        facts.mainScreen = SystemFacts::Screen{screen->frame.width(), screen->frame.height(), screen->scale};
    const QString universalAccess = QStringLiteral("com.apple.universalaccess");
    // The domain is read only when it is listed among the domain names; otherwise universalAccess
    // keeps its default.
    if (defaultsDomains_.domainNames().contains(universalAccess))
        facts.universalAccess = defaultsDomains_.domain(universalAccess);
    return facts;
}

} // namespace vesk::telemetry
