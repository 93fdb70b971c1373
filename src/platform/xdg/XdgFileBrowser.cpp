// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgFileBrowser.h"

#include "platform/xdg/XdgApplicationsFolder.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vesk::platform {

namespace {

std::vector<QUrl> applicationBundles(const XdgApplicationCatalog& catalog)
{
    QStringList ids;
    // Ids starting with '.' are left out of the listing.
    for (const XdgApplication* application : catalog.shownApplications()) {
        if (!application->id.startsWith(QLatin1Char('.')))
            ids.append(application->id);
    }
    // Sorting by id gives the folder a stable order whatever order the scan found entries in.
    ids.sort();
    std::vector<QUrl> bundles;
    for (const QString& id : ids)
        bundles.push_back(XdgApplicationsFolder::bundleURL(id));
    return bundles;
}

} // namespace

QUrl XdgFileBrowser::fileURL(const QString& systemPath) const
{
    return QUrl::fromLocalFile(QDir::cleanPath(systemPath));
}

std::optional<std::vector<QUrl>> XdgFileBrowser::madeUpFolderContents(const QUrl& folder) const
{
    // Listing the applications folder rescans, which also replaces the shared icon lookup, so
    // newly installed applications and icons appear.
    if (XdgApplicationsFolder::isApplicationsFolder(folder))
        return applicationBundles(*applications_.rescan());
    return std::nullopt;
}

bool XdgFileBrowser::isBundle(const QUrl& url) const
{
    return XdgApplicationsFolder::applicationID(url).has_value();
}

std::optional<QString> XdgFileBrowser::displayName(const QUrl& url) const
{
    if (const auto application = applications_.application(url))
        return application->entry.name;
    // A URL without a file name, such as a folder URL ending in '/', is shown by its path; other
    // files get no name here.
    if (url.fileName().isEmpty())
        return url.path();
    return std::nullopt;
}

QImage XdgFileBrowser::icon(const QUrl& url, int size) const
{
    const auto icons = applications_.icons();
    const auto application = applications_.application(url);
    QStringList names;
    // The entry's own icon is tried before the generic one for the URL's kind, and the first name
    // giving a non-null image wins.
    if (application && !application->entry.icon.isEmpty())
        names.append(application->entry.icon);
    // Bundle URLs are checked before asking the local file system, since a bundle's URL is not
    // classified by the file at its path.
    if (XdgApplicationsFolder::applicationID(url))
        names.append(QStringLiteral("application-x-executable"));
    else if (QFileInfo(url.toLocalFile()).isDir())
        names.append(QStringLiteral("folder"));
    else
        names.append(QStringLiteral("text-x-generic"));
    for (const QString& name : names) {
        QImage image = icons->image(name, size);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

} // namespace vesk::platform
