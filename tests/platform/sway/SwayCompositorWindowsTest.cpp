// SPDX-License-Identifier: GPL-3.0-or-later
// sway's windows through the compositor's windows interface, against the
// headless sway of each release.
#include "platform/sway/SwayCompositorWindows.h"
#include "CompositorWindowsContract.h"

using namespace vesk::platform;

namespace {

// Every part shares one sway connection. Members are built in declaration order, so each one given
// to a later constructor must be declared above it.
class SwayBed final : public CompositorWindowsBed {
public:
    explicit SwayBed()
    {
        // Counts the guard's switchTakenBack signals, which switchesTakenBack reports.
        QObject::connect(&guard_, &SwayWorkspaceGuard::switchTakenBack, [this] { ++takenBack_; });
    }

    // The list starts only once the connection has opened.
    bool open(const QString& socket) { return ipc_.open(socket) && list_.start(); }
    SwayCompositorWindows& swayWindows() { return windows_; }

    CompositorWindows& windows() override { return windows_; }
    bool blockShortcuts() override { return mode_.enter(); }
    // Matches the Mod4+2 binding set in each case's sway config.
    QString switchKey() const override { return QStringLiteral("super+2"); }
    int switchesTakenBack() const override { return takenBack_; }

private:
    SwayIpc ipc_;
    SwayWindowList list_{ipc_};
    SwayWindowControl control_{ipc_};
    SwayWorkspaceGuard guard_{ipc_, list_, control_};
    SwaySessionMode mode_{ipc_};
    SwayCompositorWindows windows_{ipc_, list_, control_, guard_, mode_};
    int takenBack_ = 0;
};

// Builds one contract case for each sway release the test compositor offers. Its factory yields
// null when the bed cannot open the socket.
std::vector<CompositorWindowsCase> everySway()
{
    std::vector<CompositorWindowsCase> cases;
    for (WaylandCompositor compositor : WaylandTestCompositor::everyCompositor()) {
        if (!WaylandTestCompositor::isSway(compositor))
            continue;
        WaylandTestCompositor::Layout layout;
        // The first binding names the first workspace "1"; the second gives super+2 a workspace to
        // switch to.
        layout.swayConfig = QStringLiteral("bindsym Mod4+1 workspace 1\nbindsym Mod4+2 workspace 2");
        cases.push_back({compositor, layout, [](WaylandTestCompositor& sway) -> std::unique_ptr<CompositorWindowsBed> {
                             auto bed = std::make_unique<SwayBed>();
                             return bed->open(sway.swaySocket()) ? std::move(bed) : nullptr;
                         }});
    }
    return cases;
}

} // namespace

using SwayCompositorWindowsTest = CompositorWindowsContract;

// A floating window stays in front of the tiled ones, and its frame follows a
// move that sway tells nobody of (here another client's command).
TEST_P(SwayCompositorWindowsTest, KeepsAFloatingWindowInFrontAndFollowsItsMoves)
{
    const qint64 tiled = startClient(QStringLiteral("vesk-green"), green);
    const qint64 floating = startClient(QStringLiteral("vesk-red"), red);
    ASSERT_TRUE(tiled > 0 && floating > 0);
    ASSERT_FALSE(waitUntilShownInItsFrame(floating, red).isEmpty());
    const QString id = windowOf(floating)->id;
    windows().place(id, QRect(100, 100, 400, 300));
    ASSERT_TRUE(waitUntil([&] { return windowOf(floating)->frame == QRect(100, 100, 400, 300); }));
    windows().activate(windowOf(tiled)->id);
    ASSERT_TRUE(waitUntil([&] { return windowOf(tiled)->focused; }));
    // The floating window stays in front even with the tiled one focused.
    EXPECT_EQ(frontWindow()->pid, floating);

    // Counts change notifications, so the wait below also proves observers heard of a move made by
    // another client.
    int changes = 0;
    QObject observer;
    windows().observeChanges(&observer, [&changes] { ++changes; });
    ASSERT_TRUE(compositor_.runTool(QStringLiteral("swaymsg"),
                                    {QStringLiteral("[con_id=%1] move absolute position 320 240").arg(id)}));
    EXPECT_TRUE(waitUntil([&] { return windowOf(floating)->frame.topLeft() == QPoint(320, 240) && changes > 0; }));
    EXPECT_FALSE(waitUntilShownInItsFrame(floating, red).isEmpty());
}

// The sway-only test and the shared contract both run on the same cases.
INSTANTIATE_TEST_SUITE_P(EverySway, SwayCompositorWindowsTest, ::testing::ValuesIn(everySway()),
                         compositorWindowsCaseName);

INSTANTIATE_TEST_SUITE_P(EverySway, CompositorWindowsContract, ::testing::ValuesIn(everySway()),
                         compositorWindowsCaseName);
