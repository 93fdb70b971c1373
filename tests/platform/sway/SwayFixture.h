// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayStarter.h"
#include "platform/sway/SwayWindowList.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A test against a headless sway of each release, with an IPC client and the
// window list on it.
class SwayFixture : public ::testing::TestWithParam<SwayRelease> {
protected:
    void SetUp() override
    {
        sway_ = std::make_unique<SwayStarter>(GetParam());
        if (!sway_->error().isEmpty())
            GTEST_SKIP() << sway_->error().toStdString();
        ASSERT_TRUE(ipc_.open(sway_->ipcSocket()));
        ASSERT_TRUE(windows_.start());
    }

    // Opens a terminal and waits until the list has its window.
    const vesk::platform::SwayWindow* openWindow(const QString& appId)
    {
        const qint64 pid = sway_->openTerminal(appId);
        const bool listed = QTest::qWaitFor([&] { return !windows_.windowsOf(pid).empty(); }, 20000);
        return listed && pid ? windows_.window(windows_.windowsOf(pid).front().id) : nullptr;
    }

    // Waits (bounded) until the window is listed and the condition holds, reading the tree anew each time.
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

    std::unique_ptr<SwayStarter> sway_;
    vesk::platform::SwayIpc ipc_;
    vesk::platform::SwayWindowList windows_{ipc_};
};

inline void PrintTo(SwayRelease release, std::ostream* stream)
{
    *stream << SwayStarter::name(release).toStdString();
}

inline std::string swayReleaseName(const ::testing::TestParamInfo<SwayRelease>& info)
{
    return SwayStarter::name(info.param).toStdString();
}

#define INSTANTIATE_FOR_EVERY_SWAY(fixture)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Releases, fixture, ::testing::Values(SwayRelease::debian12, SwayRelease::debian13),       \
                             swayReleaseName)
