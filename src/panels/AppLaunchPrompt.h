// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUuid>

namespace vesk {

// The allow-or-block question for an application launched during a session.
struct AppLaunchPrompt {
    // New for every prompt.
    QUuid id;
    QString bundleID;
    QString appName;
    // The launched process: a block quits it and nothing else.
    qint32 processID = 0;

    bool operator==(const AppLaunchPrompt&) const = default;
};

} // namespace vesk
