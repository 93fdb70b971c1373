// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayWindowControl.h"
#include "platform/sway/SwayWindowList.h"

#include <QObject>
#include <QStringList>

namespace vesk::platform {

// Holds a session on the workspaces each output showed when it began: a
// switch to any other workspace (another client's command, a pager) is taken
// back as soon as sway reports it, and a window that leaves a held workspace
// for another one is sent back to where it was. Hiding a window in the
// scratchpad is no such move. Main thread only.
class SwayWorkspaceGuard final : public QObject {
    Q_OBJECT
public:
    SwayWorkspaceGuard(SwayIpc& ipc, SwayWindowList& windows, SwayWindowControl& control, QObject* parent = nullptr);

    // Holds the workspaces the outputs show now.
    void hold();
    void release();
    const QStringList& heldWorkspaces() const { return held_; }

signals:
    void switchTakenBack(const QString& workspace);
    void windowSentBack(qint64 id, const QString& workspace);

private:
    void takeWorkspaceEvent(SwayIpc::Event type, const QJsonObject& payload);
    void sendBackMovedWindows(const SwayWindowList::Snapshot& before);

    SwayIpc& ipc_;
    SwayWindowList& windows_;
    SwayWindowControl& control_;
    QStringList held_;
    VeskLogOnce takeBackLog_;
    VeskLogger logger_{QStringLiteral("SwayWorkspaceGuard")};
};

} // namespace vesk::platform
