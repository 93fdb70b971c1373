// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/AllowedAppAppearance.h"

#include "ui/ApplicationIcon.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

AllowedAppAppearance AllowedAppAppearance::of(const QString& bundleID, const std::vector<InstalledApp>& installedApps,
                                              double genericIconSide)
{
    // This is a linear search, and the first installed application with a matching id wins.
    const auto installed = std::find_if(installedApps.begin(), installedApps.end(),
                                        [&](const InstalledApp& app) { return app.id == bundleID; });
    if (installed != installedApps.end())
        return {installed->name, installed->icon};
    // When no installed application matches, the fallback name is paired with the generic icon
    // drawn at the given side and converted to an image.
    return {fallbackName(bundleID), genericApplicationIcon(genericIconSide, 2.0).toImage()};
}

QString AllowedAppAppearance::fallbackName(const QString& bundleID)
{
    // Empty parts are skipped, so "com..editor" gives "editor", while "..." and an empty
    // identifier have no parts and come back unchanged.
    const QStringList components = bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return components.isEmpty() ? bundleID : components.last();
}

} // namespace vesk
