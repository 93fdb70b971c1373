// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkspaceObservers.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk::platform {
namespace {

// The deliveries the observers posted, run when the test says.
struct Deliveries {
    std::vector<std::function<void()>> queued;

    WorkspaceObservers::Poster poster()
    {
        return [this](std::function<void()> delivery) { queued.push_back(std::move(delivery)); };
    }
    void run()
    {
        for (const std::function<void()>& delivery : std::exchange(queued, {}))
            delivery();
    }
};

using Name = WorkspaceNotification;

// A notification reaches, later, the observers of its name registered when
// it was posted and not removed by then, unless what it tells of happened
// before the observer came.
TEST(WorkspaceObservers, ANotificationReachesLaterTheObserversOfItsNameThatAreStillThere)
{
    Deliveries deliveries;
    WorkspaceObservers observers(deliveries.poster());
    std::vector<WorkspaceObserverToken> heard;
    const auto listen = [&](Name name, quint64 since) {
        auto token = std::make_shared<WorkspaceObserverToken>();
        *token = observers.add(
            name, [&heard, token](const auto&) { heard.push_back(*token); }, since);
        return *token;
    };
    const WorkspaceObserverToken launches = listen(Name::didLaunchApplication, 10);
    const WorkspaceObserverToken lateLaunches = listen(Name::didLaunchApplication, 30);
    const WorkspaceObserverToken removed = listen(Name::didLaunchApplication, 0);
    listen(Name::activeSpaceDidChange, 0);
    EXPECT_TRUE(observers.isObserved(Name::didLaunchApplication));
    EXPECT_FALSE(observers.isObserved(Name::didActivateApplication));

    observers.post(Name::didLaunchApplication, nullptr, 20);
    EXPECT_TRUE(heard.empty());
    observers.remove(removed);
    deliveries.run();
    EXPECT_EQ(heard, (std::vector<WorkspaceObserverToken>{launches}));

    heard.clear();
    observers.post(Name::didLaunchApplication, nullptr);
    listen(Name::didLaunchApplication, 0); // after the post: not told
    deliveries.run();
    EXPECT_EQ(heard, (std::vector<WorkspaceObserverToken>{launches, lateLaunches}));
}

// A handler may remove its own observer; deliveries queued for observers
// that are gone with their registry do nothing.
TEST(WorkspaceObservers, AHandlerMayRemoveItselfAndDeliveriesOutliveTheRegistry)
{
    Deliveries deliveries;
    int heard = 0;
    {
        WorkspaceObservers observers(deliveries.poster());
        WorkspaceObserverToken token = 0;
        token = observers.add(Name::didActivateApplication, [&](const auto&) {
            ++heard;
            observers.remove(token);
        });
        observers.post(Name::didActivateApplication, nullptr);
        observers.post(Name::didActivateApplication, nullptr);
        deliveries.run();
        EXPECT_EQ(heard, 1);
        EXPECT_FALSE(observers.isObserved(Name::didActivateApplication));

        observers.add(Name::didActivateApplication, [&](const auto&) { ++heard; });
        observers.post(Name::didActivateApplication, nullptr);
    }
    deliveries.run();
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace vesk::platform
