// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/UserDesktopDirectoryProvider.h"

#include <QStandardPaths>

namespace vesk {

UserDesktopDirectoryProvider::UserDesktopDirectoryProvider(QString folder) : folder_(std::move(folder))
{
}

// A given folder wins. Otherwise Qt's writable Desktop location is used, which is empty when it
// cannot be determined, and then the result is none.
std::optional<QString> UserDesktopDirectoryProvider::desktopDirectory() const
{
    const QString folder =
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : folder_;
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace vesk
