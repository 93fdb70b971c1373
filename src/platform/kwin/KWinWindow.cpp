// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinWindow.h"

#include <QJsonArray>

namespace vesk::platform {

// Builds a KWinWindow from one window object in the script's reports, reading each field by key.
// Missing keys take Qt's JSON defaults: empty strings, pid 0, false flags and no desktops, and a
// missing frame gives QRect(0, 0, 0, 0). Frame values are read as doubles and rounded with
// `qRound`, so x 10.5 becomes 11 and width 799.4 becomes 799. Desktop entries that are not strings
// become empty strings.
KWinWindow KWinWindow::fromJson(const QJsonObject& object)
{
    const QJsonObject frame = object.value(QStringLiteral("frame")).toObject();
    KWinWindow window;
    window.id = object.value(QStringLiteral("id")).toString();
    window.pid = object.value(QStringLiteral("pid")).toInteger();
    window.resourceClass = object.value(QStringLiteral("resourceClass")).toString();
    window.desktopFileName = object.value(QStringLiteral("desktopFileName")).toString();
    window.caption = object.value(QStringLiteral("caption")).toString();
    // KWin 6 keeps geometry in fractional logical pixels.
    const auto pixels = [&frame](const char* name) { return qRound(frame.value(QLatin1String(name)).toDouble()); };
    window.frame = QRect(pixels("x"), pixels("y"), pixels("width"), pixels("height"));
    window.minimized = object.value(QStringLiteral("minimized")).toBool();
    for (const QJsonValue& desktop : object.value(QStringLiteral("desktops")).toArray())
        window.desktops << desktop.toString();
    window.popup = object.value(QStringLiteral("popup")).toBool();
    window.normal = object.value(QStringLiteral("normal")).toBool();
    window.dialog = object.value(QStringLiteral("dialog")).toBool();
    return window;
}

} // namespace vesk::platform
