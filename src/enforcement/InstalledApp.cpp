// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/InstalledApp.h"

#include "platform/ApplicationBundleReading.h"
#include "platform/FileBrowsing.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vesk {

namespace {

const QString finderBundleID = QStringLiteral("com.apple.finder");
const QString finderPath = QStringLiteral("/System/Library/CoreServices/Finder.app");

// Returns nothing when the info dictionary cannot be read or the identifier is missing, empty or
// not a string. The icon is stretched to the square size, ignoring its aspect ratio.
std::optional<InstalledApp> installedApp(const QUrl& url, const platform::FileBrowsing& files,
                                         const platform::ApplicationBundleReading& bundles)
{
    const auto info = bundles.infoDictionary(url);
    const QVariant identifier = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QVariant();
    // An identifier of any other type, such as a number, becomes an empty string and so rejects
    // the bundle.
    const QString id = identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();
    if (id.isEmpty())
        return std::nullopt;
    const QImage icon = files.iconForFile(url).scaled(InstalledApp::iconSize, InstalledApp::iconSize,
                                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return InstalledApp{id, files.displayNameAtPath(url), icon, url};
}

} // namespace

std::vector<InstalledApp> InstalledApp::discoverAll(const platform::FileBrowsing& files,
                                                    const platform::ApplicationBundleReading& bundles)
{
    std::vector<InstalledApp> apps;
    // The folders are scanned in this order. With the stable sort, entries from /Applications come
    // before equally named ones from /System/Applications.
    for (const QString& folder : {QStringLiteral("/Applications"), QStringLiteral("/System/Applications")}) {
        const auto contents = files.contentsOfDirectory(files.fileURL(folder));
        // A folder that cannot be listed is skipped without error. If both fail, the list may hold
        // only the Finder.
        if (!contents)
            continue;
        for (const QUrl& entry : *contents) {
            // The suffix comparison is case-sensitive, so a bundle ending in ".APP" is skipped.
            if (QFileInfo(entry.path()).suffix() != QStringLiteral("app"))
                continue;
            if (auto app = installedApp(entry, files, bundles))
                apps.push_back(std::move(*app));
        }
    }
    // The Finder lies outside both scanned folders. It is added from its fixed path unless a
    // scanned bundle already has its identifier, and left out if that path yields no identifier.
    const bool hasFinder =
        std::any_of(apps.begin(), apps.end(), [](const InstalledApp& app) { return app.id == finderBundleID; });
    if (!hasFinder) {
        if (auto finder = installedApp(files.fileURL(finderPath), files, bundles))
            apps.push_back(std::move(*finder));
    }
    // A default QCollator follows the default locale's collation rules, not plain code-point
    // order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps scan order for names that compare equal, such as two bundles that show the
    // same name.
    std::stable_sort(apps.begin(), apps.end(), [&collator](const InstalledApp& a, const InstalledApp& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

} // namespace vesk
