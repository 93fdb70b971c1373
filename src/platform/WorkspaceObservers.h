// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vesk::platform {

// The observers of a workspace's notifications. A notification posted
// reaches each observer of its name registered then, later, through the
// poster (as on the main queue), unless the observer has been removed by
// then. Something that happened before an observer was added (on the clock
// the workspace gives both times in) does not reach it.
class WorkspaceObservers {
public:
    // Runs a delivery later, on the observers' thread.
    using Poster = std::function<void(std::function<void()> delivery)>;

    explicit WorkspaceObservers(Poster poster);

    // `since`: when the observer is added.
    WorkspaceObserverToken add(WorkspaceNotification name, WorkspaceNotificationHandler handler, quint64 since = 0);
    void remove(WorkspaceObserverToken token);
    bool isObserved(WorkspaceNotification name) const;

    // `happenedAt`: when what the notification tells of happened, where known.
    void post(WorkspaceNotification name, const std::shared_ptr<RunningApplication>& application,
              std::optional<quint64> happenedAt = std::nullopt);

private:
    struct Observer {
        WorkspaceNotification name;
        WorkspaceNotificationHandler handler;
        quint64 since = 0;
    };
    using Observers = std::map<WorkspaceObserverToken, Observer>;

    Poster poster_;
    // Shared with the queued deliveries, which find it gone once the observers are.
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    WorkspaceObserverToken nextToken_ = 1;
};

} // namespace vesk::platform
