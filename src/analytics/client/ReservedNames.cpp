// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/ReservedNames.h"

#include <QSet>
#include <QStringList>

namespace vesk::telemetry {

namespace {

// Built once, on first use, as a function-local static. The names are stored in lower case so
// lookups ignore letter case.
const QSet<QString>& reservedNames()
{
    static const QSet<QString> names = [] {
        const QStringList list{"type",
                               "clientUser",
                               "appID",
                               "sessionID",
                               "floatValue",
                               "newSessionBegan",
                               "platform",
                               "systemVersion",
                               "majorSystemVersion",
                               "majorMinorSystemVersion",
                               "appVersion",
                               "buildNumber",
                               "isSimulator",
                               "isDebug",
                               "isTestFlight",
                               "isAppStore",
                               "modelName",
                               "architecture",
                               "operatingSystem",
                               "targetEnvironment",
                               "locale",
                               "region",
                               "appLanguage",
                               "preferredLanguage",
                               "telemetryClientVersion"};
        QSet<QString> lowered;
        // Each listed name is lowered once here; isReservedName lowers the query to match.
        for (const QString& name : list)
            lowered.insert(name.toLower());
        return lowered;
    }();
    return names;
}

} // namespace

bool ReservedNames::isReservedName(const QString& name)
{
    // "AppVersion" and "APPVERSION" both match the stored "appversion".
    return reservedNames().contains(name.toLower());
}

bool ReservedNames::hasReservedPrefix(const QString& name)
{
    // The dot is part of the prefix: "TELEMETRY.x" matches, while "telemetryClientVersion" does
    // not and is caught by the name list instead.
    return name.toLower().startsWith(QLatin1String("telemetry."));
}

QString ReservedNames::signalNameWarning(const QString& signalName)
{
    // The prefix is checked before the name list, so a name gets at most one warning.
    if (hasReservedPrefix(signalName))
        return QStringLiteral("Sending signal with reserved prefix 'Telemetry.' will cause unexpected behavior. "
                              "Please use another prefix instead.");
    if (isReservedName(signalName))
        return QStringLiteral("Sending signal with reserved name '%1' will cause unexpected behavior. "
                              "Please use another name instead.")
            .arg(signalName);
    // Empty text means the name is free, so callers can test the result with isEmpty.
    return QString();
}

QString ReservedNames::parameterKeyWarning(const QString& key)
{
    if (hasReservedPrefix(key))
        return QStringLiteral("Sending parameter with reserved key prefix 'Telemetry.' will cause unexpected "
                              "behavior. Please use another prefix instead.");
    // As for signal names: the prefix first, then the list, with the key inserted as given.
    if (isReservedName(key))
        return QStringLiteral("Sending parameter with reserved key '%1' will cause unexpected behavior. "
                              "Please use another key instead.")
            .arg(key);
    return QString();
}

} // namespace vesk::telemetry
