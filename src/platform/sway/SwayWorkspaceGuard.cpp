// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayWorkspaceGuard.h"

namespace vesk::platform {

SwayWorkspaceGuard::SwayWorkspaceGuard(SwayIpc& ipc, SwayWindowList& windows, SwayWindowControl& control,
                                       QObject* parent)
    : QObject(parent)
    , ipc_(ipc)
    , windows_(windows)
    , control_(control)
{
    // Workspace events give switches away; changed gives windows that moved, seen by comparing
    // snapshots.
    connect(&ipc_, &SwayIpc::event, this, &SwayWorkspaceGuard::takeWorkspaceEvent);
    connect(&windows_, &SwayWindowList::changed, this, &SwayWorkspaceGuard::sendBackMovedWindows);
}

void SwayWorkspaceGuard::hold()
{
    // An empty list means nothing is held. If the list has not read any visible workspace yet,
    // hold holds nothing.
    held_ = windows_.visibleWorkspaces();
}

void SwayWorkspaceGuard::release()
{
    held_.clear();
}

void SwayWorkspaceGuard::takeWorkspaceEvent(SwayIpc::Event type, const QJsonObject& payload)
{
    // Only focus changes while something is held are acted on.
    if (held_.isEmpty() || type != SwayIpc::Event::workspace
        || payload.value(QStringLiteral("change")).toString() != QLatin1String("focus"))
        return;
    const QString current =
        payload.value(QStringLiteral("current")).toObject().value(QStringLiteral("name")).toString();
    if (held_.contains(current))
        return;
    const QString old = payload.value(QStringLiteral("old")).toObject().value(QStringLiteral("name")).toString();
    // Goes back to the workspace left if it was held, otherwise to the first held one. Example:
    // held [1, 3], switch 2→5 goes back to 1.
    const QString back = held_.contains(old) ? old : held_.first();
    takeBackLog_.log(logger_, VeskLogLevel::info,
                     QStringLiteral("A switch to workspace %1 is taken back to %2").arg(current, back));
    if (control_.switchToWorkspace(back))
        emit switchTakenBack(current);
}

void SwayWorkspaceGuard::sendBackMovedWindows(const SwayWindowList::Snapshot& before)
{
    if (held_.isEmpty())
        return;
    for (const SwayWindow& was : before.windows) {
        const SwayWindow* now = windows_.window(was.id);
        // Skipped: windows now gone, now in the scratchpad (empty workspace), still on a held
        // workspace, or not on a held one before.
        if (!now || now->workspace.isEmpty() || held_.contains(now->workspace) || !held_.contains(was.workspace))
            continue;
        if (control_.moveToWorkspace(was.id, was.workspace))
            emit windowSentBack(was.id, was.workspace);
    }
}

} // namespace vesk::platform
