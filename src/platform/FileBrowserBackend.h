// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace vesk::platform {

// What a desktop's file manager shows in its own way, for `FileBrowser`: the
// file URLs of the system's paths, the folders it makes up rather than reads
// from disk, the names it gives files and the icons it has for them.
class FileBrowserBackend {
public:
    virtual ~FileBrowserBackend() = default;

    // The file URL of a path of the system, such as "/Applications".
    virtual QUrl fileURL(const QString& systemPath) const = 0;
    // A made-up folder's contents; none for a folder of the disk.
    virtual std::optional<std::vector<QUrl>> madeUpFolderContents(const QUrl& folder) const = 0;
    // Whether the file is an application bundle, shown without its ".app".
    virtual bool isBundle(const QUrl& url) const = 0;
    // The name the desktop shows for the file; none: its file name.
    virtual std::optional<QString> displayName(const QUrl& url) const = 0;
    // The desktop's icon for the file at `size`; a null image when it has none.
    virtual QImage icon(const QUrl& url, int size) const = 0;
    // The colour of the tile drawn for a file without an icon.
    virtual QColor tileColour(const QUrl& url) const = 0;
};

} // namespace vesk::platform
