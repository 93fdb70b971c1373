// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vesk::platform {

// A window as KWin's session script reports it. `id` is KWin's internal id
// (stable for the window's life); `frame` is the frame geometry in KWin's
// logical pixels; `desktops` are the ids of the virtual desktops it is on
// (KWin 6: the desktops' own ids, KWin 5: their numbers), none when it is on
// all of them. A popup is a menu, tooltip or other short-lived window of a
// program, reported with its own geometry.
struct KWinWindow {
    QString id;
    qint64 pid = 0;
    QString resourceClass;
    QString desktopFileName;
    QString caption;
    QRect frame;
    bool minimized = false;
    QStringList desktops;
    bool popup = false;
    bool normal = false;
    bool dialog = false;

    static KWinWindow fromJson(const QJsonObject& object);

    bool operator==(const KWinWindow&) const = default;
};

} // namespace vesk::platform
