// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QString>

namespace vesk::platform {

// A window as the accessibility API shows it, read from its desktop. The
// frame is in the top-left system of the platform interfaces.
struct AccessibleWindow {
    QString title;
    QRectF frame;
    bool hasTitleBar = false;
    bool minimized = false;
    bool fullScreen = false;
    // False for a window that refuses every change through the API.
    bool writable = true;
};

} // namespace vesk::platform
