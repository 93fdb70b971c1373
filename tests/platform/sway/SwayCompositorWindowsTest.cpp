// SPDX-License-Identifier: GPL-3.0-or-later
// sway's windows through the compositor's windows interface, against the
// headless sway of each release.
#include "platform/sway/SwayCompositorWindows.h"
#include "CompositorWindowsContract.h"

using namespace vesk::platform;

namespace {

class SwayBed final : public CompositorWindowsBed {
public:
    explicit SwayBed()
    {
        QObject::connect(&guard_, &SwayWorkspaceGuard::switchTakenBack, [this] { ++takenBack_; });
    }

    bool open(const QString& socket) { return ipc_.open(socket) && list_.start(); }

    CompositorWindows& windows() override { return windows_; }
    bool blockShortcuts() override { return mode_.enter(); }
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

std::vector<CompositorWindowsCase> everySway()
{
    std::vector<CompositorWindowsCase> cases;
    for (WaylandCompositor compositor : WaylandTestCompositor::everyCompositor()) {
        if (!WaylandTestCompositor::isSway(compositor))
            continue;
        WaylandTestCompositor::Layout layout;
        layout.swayConfig = QStringLiteral("bindsym Mod4+1 workspace 1\nbindsym Mod4+2 workspace 2");
        cases.push_back({compositor, layout, [](WaylandTestCompositor& sway) -> std::unique_ptr<CompositorWindowsBed> {
                             auto bed = std::make_unique<SwayBed>();
                             return bed->open(sway.swaySocket()) ? std::move(bed) : nullptr;
                         }});
    }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EverySway, CompositorWindowsContract, ::testing::ValuesIn(everySway()),
                         compositorWindowsCaseName);
