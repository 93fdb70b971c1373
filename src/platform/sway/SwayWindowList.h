// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayWindow.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace vesk::platform {

// Every window sway manages, read from `get_tree` and read again after each
// window and workspace event (one read at a time: events that come during a
// read bring one more). sway's events carry the container as it was before
// the change took effect, and sway sends none for a window moved or resized
// within its workspace (a floating window dragged, a client's own resize,
// `move position`, `resize set`): `refresh` and `read` read the tree on
// demand for those. Popups (menus, tooltips) are not in the tree at all. Main thread only.
class SwayWindowList final : public QObject {
    Q_OBJECT
public:
    // What one read of the tree gives.
    struct Snapshot {
        std::vector<SwayWindow> windows;
        // The workspace each output shows.
        QStringList visibleWorkspaces;
        QString focusedWorkspace;
    };

    explicit SwayWindowList(SwayIpc& ipc, QObject* parent = nullptr);

    // Subscribes to the events and reads the tree; false when sway does not answer.
    bool start();
    // Reads the tree now, waiting for it; false when sway does not answer.
    bool refresh();
    // Reads the tree again without waiting for it.
    void read();

    const std::vector<SwayWindow>& windows() const { return current_.windows; }
    const SwayWindow* window(qint64 id) const;
    std::vector<SwayWindow> windowsOf(qint64 pid) const;
    const QStringList& visibleWorkspaces() const { return current_.visibleWorkspaces; }
    const QString& focusedWorkspace() const { return current_.focusedWorkspace; }

    static Snapshot snapshotOf(const QJsonObject& tree);

signals:
    // After a read that changed anything; `before` is what the list held.
    void changed(const vesk::platform::SwayWindowList::Snapshot& before);

private:
    void take(const QJsonDocument& tree);

    SwayIpc& ipc_;
    Snapshot current_;
    // The tree as sway last sent it to `read`: the same text again changes nothing.
    QByteArray lastRead_;
    bool reading_ = false;
    bool readAgain_ = false;
};

} // namespace vesk::platform
