// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileBrowserBackend.h"

namespace vesk::platform {

class XdgInstalledApplications;

// The X11 desktop's side of the file browser (`FileBrowser`): the machine's
// own file system, with the applications folder (`XdgApplicationsFolder`) in it.
class XdgFileBrowser final : public FileBrowserBackend {
public:
    explicit XdgFileBrowser(const XdgInstalledApplications& applications) : applications_(applications) { }

    // The path itself, as a file URL.
    QUrl fileURL(const QString& systemPath) const override;
    // The applications folder: a fresh scan's applications shown in menus,
    // as bundles by file name.
    std::optional<std::vector<QUrl>> madeUpFolderContents(const QUrl& folder) const override;
    // A file of the applications folder named for a desktop file id.
    bool isBundle(const QUrl& url) const override;
    // A bundle's localised Name; the path for a URL without a file name.
    std::optional<QString> displayName(const QUrl& url) const override;
    // A bundle's icon, the theme's "application-x-executable" for one
    // without; the theme's "folder" or "text-x-generic" for other files.
    QImage icon(const QUrl& url, int size) const override;
    QColor tileColour(const QUrl&) const override { return QColor(150, 150, 160); }

private:
    const XdgInstalledApplications& applications_;
};

} // namespace vesk::platform
