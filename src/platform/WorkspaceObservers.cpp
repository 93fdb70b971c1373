// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkspaceObservers.h"

#include <algorithm>
#include <utility>

namespace vesk::platform {

WorkspaceObservers::WorkspaceObservers(Poster poster) : poster_(std::move(poster))
{
}

WorkspaceObserverToken WorkspaceObservers::add(WorkspaceNotification name, WorkspaceNotificationHandler handler,
                                               quint64 since)
{
    // Tokens start at 1 and only count up, so 0 never names an observer and a removed observer's
    // token is not handed out again.
    const WorkspaceObserverToken token = nextToken_++;
    observers_->emplace(token, Observer{name, std::move(handler), since});
    return token;
}

void WorkspaceObservers::remove(WorkspaceObserverToken token)
{
    // Erasing a token that is unknown or already removed does nothing.
    observers_->erase(token);
}

bool WorkspaceObservers::isObserved(WorkspaceNotification name) const
{
    // Ignores `since`: any registered observer of the name counts, however late it was added.
    return std::any_of(observers_->begin(), observers_->end(),
                       [name](const auto& entry) { return entry.second.name == name; });
}

void WorkspaceObservers::post(WorkspaceNotification name, const std::shared_ptr<RunningApplication>& application,
                              std::optional<quint64> happenedAt)
{
    for (const auto& [token, observer] : *observers_) {
        // When `happenedAt` is none, every observer of the name is reached. Otherwise, an observer
        // added at 50 gets a notification that happened at 50 or later, but not one that happened
        // at 40.
        if (observer.name != name || (happenedAt && *happenedAt < observer.since))
            continue;
        // The delivery holds a weak pointer and the token, not the handler. A delivery queued
        // before `remove` or before the observers are destroyed therefore finds nothing and calls
        // nothing. The application is kept alive until the delivery runs.
        poster_([observers = std::weak_ptr<Observers>(observers_), token, application] {
            const std::shared_ptr<Observers> current = observers.lock();
            if (!current)
                return;
            const auto it = current->find(token);
            if (it == current->end())
                return;
            // A copy: the handler may remove its own observer.
            const WorkspaceNotificationHandler handler = it->second.handler;
            handler(application);
        });
    }
}

} // namespace vesk::platform
