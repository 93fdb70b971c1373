// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsDesktopFamily.h"

#include <QStringList>

#include <optional>

namespace vesk::platform {

namespace {

std::optional<GSettingsDesktopFamily> familyNamed(const QString& name)
{
    // Trimming and lowercasing make " X-Cinnamon" and "x-cinnamon" name the same family.
    const QString lowered = name.trimmed().toLower();
    if (lowered == QLatin1String("gnome") || lowered == QLatin1String("gnome-classic")
        || lowered == QLatin1String("gnome-flashback"))
        return GSettingsDesktopFamily::gnome;
    if (lowered == QLatin1String("budgie"))
        return GSettingsDesktopFamily::budgie;
    if (lowered == QLatin1String("x-cinnamon") || lowered == QLatin1String("cinnamon"))
        return GSettingsDesktopFamily::cinnamon;
    if (lowered == QLatin1String("mate"))
        return GSettingsDesktopFamily::mate;
    // A name such as "ubuntu" is no family, so the caller moves on to the next name.
    return std::nullopt;
}

} // namespace

GSettingsDesktopFamily gsettingsDesktopFamily(const QString& xdgCurrentDesktop)
{
    // Empty parts are skipped, so "ubuntu::GNOME" reads as "ubuntu" then "GNOME" and gives gnome;
    // an empty variable, or one with no known name, gives other.
    for (const QString& name : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto family = familyNamed(name))
            return *family;
    }
    return GSettingsDesktopFamily::other;
}

QString toRaw(GSettingsDesktopFamily family)
{
    switch (family) {
    case GSettingsDesktopFamily::gnome:
        return QStringLiteral("GNOME");
    case GSettingsDesktopFamily::budgie:
        return QStringLiteral("Budgie");
    case GSettingsDesktopFamily::cinnamon:
        return QStringLiteral("Cinnamon");
    case GSettingsDesktopFamily::mate:
        return QStringLiteral("MATE");
    // Breaking rather than returning lets other, and any value outside the enum, reach the single
    // "other" return below.
    case GSettingsDesktopFamily::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace vesk::platform
