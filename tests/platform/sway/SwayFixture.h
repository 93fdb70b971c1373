// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaylandTestCompositor.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayWindowList.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// A test against a headless sway of each release (the test bed's), with an
// IPC client and the window list on it. sway's first workspace is "1": its
// name comes from the first workspace binding.
class SwayFixture : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        WaylandTestCompositor::Layout layout;
        layout.swayConfig = QStringLiteral("bindsym Mod4+1 workspace 1\nbindsym Mod4+2 workspace 2");
        ASSERT_TRUE(sway_.start(GetParam(), layout)) << sway_.error().toStdString();
        ASSERT_TRUE(ipc_.open(sway_.swaySocket()));
        ASSERT_TRUE(windows_.start());
    }

    // Opens a window of the test client and waits until the list has it.
    const vesk::platform::SwayWindow* openWindow(const QString& appId)
    {
        const qint64 pid = sway_.startClient(
            {QStringLiteral("--app-id"), appId, QStringLiteral("--title"), appId + QStringLiteral(" title")});
        const bool listed = pid && QTest::qWaitFor([&] { return !windows_.windowsOf(pid).empty(); }, 20000);
        return listed ? windows_.window(windows_.windowsOf(pid).front().id) : nullptr;
    }

    // Waits (bounded) until the window is listed and the condition holds,
    // reading the tree anew each time (sway tells no move within a workspace).
    bool waitUntil(qint64 id, const std::function<bool(const vesk::platform::SwayWindow&)>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                windows_.refresh();
                const vesk::platform::SwayWindow* window = windows_.window(id);
                return window && condition(*window);
            },
            10000);
    }

    QString releaseName() const { return WaylandTestCompositor::name(GetParam()); }

    WaylandTestCompositor sway_;
    vesk::platform::SwayIpc ipc_;
    vesk::platform::SwayWindowList windows_{ipc_};
};

inline std::vector<WaylandCompositor> everySway()
{
    std::vector<WaylandCompositor> sways;
    for (WaylandCompositor compositor : WaylandTestCompositor::everyCompositor()) {
        if (WaylandTestCompositor::isSway(compositor))
            sways.push_back(compositor);
    }
    return sways;
}

inline void PrintTo(WaylandCompositor compositor, std::ostream* stream)
{
    *stream << WaylandTestCompositor::name(compositor).toStdString();
}

inline std::string swayName(const ::testing::TestParamInfo<WaylandCompositor>& sway)
{
    return WaylandTestCompositor::name(sway.param).toStdString();
}

#define INSTANTIATE_FOR_EVERY_SWAY(fixture)                                                                            \
    INSTANTIATE_TEST_SUITE_P(EverySway, fixture, ::testing::ValuesIn(everySway()), swayName)
