// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileBrowserBackend.h"

namespace vesk::platform {

class SimulatedDesktop;

// The simulated desktop's side of the file browser (`FileBrowser`): the
// folders under its root, which stands for the system's "/". Every file
// ending in ".app" is a bundle; no file has an icon of its own: a bundle's
// tile is in the colour the desktop gives the bundle's windows, any other
// file's grey.
class DesktopFileBrowser final : public FileBrowserBackend {
public:
    explicit DesktopFileBrowser(const SimulatedDesktop& desktop) : desktop_(desktop) { }

    QUrl fileURL(const QString& systemPath) const override;
    std::optional<std::vector<QUrl>> madeUpFolderContents(const QUrl&) const override { return std::nullopt; }
    bool isBundle(const QUrl& url) const override;
    std::optional<QString> displayName(const QUrl&) const override { return std::nullopt; }
    QImage icon(const QUrl&, int) const override { return QImage(); }
    QColor tileColour(const QUrl& url) const override;

private:
    const SimulatedDesktop& desktop_;
};

} // namespace vesk::platform
