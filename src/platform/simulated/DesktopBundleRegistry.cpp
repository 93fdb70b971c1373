// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopBundleRegistry.h"

#include "platform/simulated/ApplicationBundle.h"

#include <QDir>

#include <algorithm>

namespace vesk::platform {

DesktopBundleRegistry::DesktopBundleRegistry(QString desktopRoot) : desktopRoot_(std::move(desktopRoot))
{
}

QString DesktopBundleRegistry::filesystemPath(const QString& platformPath) const
{
    // Example: with root "/tmp/d", "/Applications/X.app" maps to "/tmp/d/Applications/X.app", and
    // "X.app" maps to "/tmp/d/X.app".
    if (platformPath.startsWith(QLatin1Char('/')))
        return desktopRoot_ + platformPath;
    return desktopRoot_ + QLatin1Char('/') + platformPath;
}

bool DesktopBundleRegistry::installBundle(const BundleSpec& spec, QString* error)
{
    // The folder must stay under the desktop root: no "..", no "." components.
    const bool clean = QDir::cleanPath(spec.path) == spec.path && !spec.path.contains(QLatin1String("/../"))
                       && !spec.path.contains(QLatin1String("/./"));
    if (!spec.path.startsWith(QLatin1Char('/')) || !spec.path.endsWith(QLatin1String(".app")) || !clean) {
        if (error)
            *error = QStringLiteral("bundle path must be absolute, plain and end in .app: ") + spec.path;
        return false;
    }
    // The files are written before the list changes, so a failed write leaves the registry as it
    // was.
    if (!ApplicationBundle::write(spec, filesystemPath(spec.path), error))
        return false;
    // A spec at the same path replaces the earlier one in place, keeping its position in the list.
    const auto existing =
        std::find_if(bundles_.begin(), bundles_.end(), [&](const BundleSpec& b) { return b.path == spec.path; });
    if (existing != bundles_.end())
        *existing = spec;
    else
        bundles_.push_back(spec);
    return true;
}

const BundleSpec* DesktopBundleRegistry::bundleAtPath(const QString& platformPath) const
{
    QString path = platformPath;
    // Trailing slashes are dropped, but a lone "/" is kept. So "/Applications/X.app/" finds
    // "/Applications/X.app".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const BundleSpec& bundle : bundles_) {
        if (bundle.path == path)
            return &bundle;
    }
    return nullptr;
}

const BundleSpec* DesktopBundleRegistry::bundleForIdentifier(const QString& bundleIdentifier) const
{
    // The workspace prefers "/Applications" over the system folders.
    const BundleSpec* found = nullptr;
    for (const BundleSpec& bundle : bundles_) {
        // A bundle without an identifier never matches.
        if (bundle.bundleIdentifier != bundleIdentifier)
            continue;
        // Example: with the same identifier at "/System/Applications/X.app" and
        // "/Applications/X.app", the second one wins in either order. With neither under
        // "/Applications", the first registered wins.
        if (bundle.path.startsWith(QLatin1String("/Applications/")))
            return &bundle;
        if (!found)
            found = &bundle;
    }
    return found;
}

std::optional<QString> DesktopBundleRegistry::platformPathForURL(const QUrl& url) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The path must lie strictly inside the root, so the root itself gives none. Example:
    // "/tmp/d/Applications/X.app/" gives "/Applications/X.app".
    if (!path.startsWith(desktopRoot_ + QLatin1Char('/')))
        return std::nullopt;
    return path.mid(desktopRoot_.size());
}

QUrl DesktopBundleRegistry::urlForPlatformPath(const QString& platformPath) const
{
    // No check is made that a bundle is installed there.
    return QUrl::fromLocalFile(filesystemPath(platformPath));
}

} // namespace vesk::platform
