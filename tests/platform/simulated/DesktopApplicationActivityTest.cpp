// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopTestScene.h"

#include "platform/ApplicationActivity.h"
#include "platform/PlatformInterfaces.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vesk::platform;
using vesk::platform::testing::DesktopTestScene;

namespace {

// Tests that ApplicationActivity reports only Vesk's own moves to and from the front, and that
// willTerminate is emitted once, whether Qt's aboutToQuit or the desktop's termination request
// comes first.
class DesktopApplicationActivityTest : public DesktopTestScene { };

TEST_F(DesktopApplicationActivityTest, FollowsVeskComingToTheFrontAndLeavingIt)
{
    ApplicationActivity& activity = desktop->interfaces().applicationActivity;
    QStringList events;
    QObject receiver;
    QObject::connect(&activity, &ApplicationActivity::didBecomeActive, &receiver, [&] { events << "active"; });
    QObject::connect(&activity, &ApplicationActivity::didResignActive, &receiver, [&] { events << "resigned"; });
    QObject::connect(&activity, &ApplicationActivity::willTerminate, &receiver, [&] { events << "terminate"; });

    EXPECT_FALSE(activity.isActive());
    desktop->activate(pidOf("com.example.editor"), 0); // another application: nothing for Vesk
    desktop->activate(desktop->ownPID(), 0);
    EXPECT_TRUE(activity.isActive());
    desktop->activate(pidOf("com.example.browser"), 0);
    EXPECT_FALSE(activity.isActive());
    desktop->activate(desktop->ownPID(), 0);
    // The editor's activation at the start added nothing, because only Vesk's own changes count.
    EXPECT_EQ(events, (QStringList{"active", "resigned", "active"}));

    events.clear();
    desktop->requestOwnTermination();
    // Termination is signalled before anything else is recorded, and only once.
    EXPECT_EQ(events.value(0), "terminate");
    EXPECT_EQ(events.count("terminate"), 1);
}

TEST_F(DesktopApplicationActivityTest, TheProcessEndsOnceWhicheverSideTellsFirst)
{
    ApplicationActivity& activity = desktop->interfaces().applicationActivity;
    int terminations = 0;
    QObject::connect(&activity, &ApplicationActivity::willTerminate, [&] { ++terminations; });
    // Qt about to quit, then the desktop's termination of Vesk.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_EQ(terminations, 1);
    desktop->requestOwnTermination();
    // The desktop's request, coming after Qt's, is not signalled a second time.
    EXPECT_EQ(terminations, 1);
}

} // namespace
