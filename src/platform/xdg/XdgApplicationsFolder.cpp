// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgApplicationsFolder.h"

#include <QDir>

namespace vesk::platform {

namespace {

const QString bundleSuffix = QStringLiteral(".app");

// The URL's path when it is a plain local file URL, cleaned; empty otherwise.
QString localPath(const QUrl& url)
{
    // A URL with a query or fragment gives an empty path, so it never counts as the folder or as a
    // bundle.
    if (!url.isLocalFile() || url.hasQuery() || url.hasFragment())
        return {};
    // Cleaning lets "/Applications//x.app" and "/Applications/../Applications" compare equal to
    // their plain forms.
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

QUrl XdgApplicationsFolder::applicationsFolderURL()
{
    return QUrl::fromLocalFile(applicationsFolder());
}

bool XdgApplicationsFolder::isApplicationsFolder(const QUrl& url)
{
    return localPath(url) == applicationsFolder();
}

QUrl XdgApplicationsFolder::bundleURL(const QString& applicationID)
{
    // The id is not checked against the installed applications here.
    return QUrl::fromLocalFile(applicationsFolder() + QLatin1Char('/') + applicationID + bundleSuffix);
}

std::optional<QString> XdgApplicationsFolder::applicationID(const QUrl& url)
{
    const QString path = localPath(url);
    const QString folder = applicationsFolder() + QLatin1Char('/');
    if (!path.startsWith(folder) || !path.endsWith(bundleSuffix))
        return std::nullopt;
    // "/Applications/org.gnome.TextEditor.app" gives "org.gnome.TextEditor".
    const QString id = path.mid(folder.size(), path.size() - folder.size() - bundleSuffix.size());
    // "/Applications/.app" and nested paths such as "/Applications/a/b.app" are refused.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return std::nullopt;
    return id;
}

} // namespace vesk::platform
