// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemWorkspace.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk;

// Checks that SystemWorkspace exposes the desktop's running applications one for one and in the
// same order, keeps an application without a bundle identifier together with its accessory policy,
// and passes hide, unhide and terminate through to the application.
TEST(SystemWorkspaceTest, RunningApplicationsKeepTheWorkspaceOrderAndAct)
{
    QTemporaryDir root;
    ManualScheduler scheduler;
    platform::SimulatedDesktop desktop(scheduler, root.path());
    const QStringList ids = {"com.example.c", "com.example.a", "com.example.b"};
    for (const QString& id : ids) {
        platform::ApplicationSpec spec;
        spec.bundleIdentifier = id;
        spec.name = id;
        desktop.addRunningApplication(spec);
    }
    platform::ApplicationSpec helper;
    helper.name = "helper";
    helper.activationPolicy = platform::ActivationPolicy::accessory;
    // The helper has no bundle identifier and is added last, so apps.back() below is the entry
    // checked for a missing identifier and the accessory policy.
    desktop.addRunningApplication(helper);

    SystemWorkspace workspace(desktop.workspace());
    const auto apps = workspace.runningApplications();
    const auto desktopApps = desktop.workspace().runningApplications();
    ASSERT_EQ(apps.size(), desktopApps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(apps[i]->bundleIdentifier(), desktopApps[i]->bundleIdentifier());
        EXPECT_EQ(apps[i]->processIdentifier(), desktopApps[i]->processIdentifier());
    }
    EXPECT_FALSE(apps.back()->bundleIdentifier());
    EXPECT_EQ(apps.back()->activationPolicy(), ApplicationActivationPolicy::accessory);

    const auto& first = apps.front();
    EXPECT_TRUE(first->hide());
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(first->unhide());
    EXPECT_FALSE(first->isHidden());
    first->terminate();
    // Termination finishes only as the scheduler's virtual time moves on, so the clock is advanced
    // before isTerminated is checked.
    scheduler.advance(5);
    EXPECT_TRUE(first->isTerminated());
    // An identifier that no running application has gives no URL.
    EXPECT_FALSE(workspace.urlForApplication("com.example.none"));
}
