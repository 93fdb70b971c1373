// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileBrowsing.h"

namespace vesk::platform {

class FileBrowserBackend;

// The file system as the file manager shows it, over a desktop's backend:
// the folders the backend makes up, any other folder from the disk; the
// backend's names and icons, else the file name and a drawn tile.
class FileBrowser final : public FileBrowsing {
public:
    explicit FileBrowser(const FileBrowserBackend& backend) : backend_(backend) { }

    QUrl fileURL(const QString& systemPath) const override;
    // A folder of the disk: its entries sorted by name, without hidden ones;
    // none for a missing folder or a file.
    std::optional<std::vector<QUrl>> contentsOfDirectory(const QUrl& folder) const override;
    // The backend's name, else the file name (without ".app" for a bundle).
    QString displayNameAtPath(const QUrl& url) const override;
    // iconSize × iconSize: the backend's icon, else a rounded tile in the
    // backend's colour with the name's initial.
    QImage iconForFile(const QUrl& url) const override;

    static constexpr int iconSize = 64;

private:
    const FileBrowserBackend& backend_;
};

} // namespace vesk::platform
