// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CommandRunning.h"
#include "platform/sway/SwayCommandRunner.h"
#include "platform/sway/SwayCompositorWindows.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwaySessionMode.h"
#include "platform/sway/SwayWindowControl.h"
#include "platform/sway/SwayWindowList.h"
#include "platform/sway/SwayWorkspaceGuard.h"
#include "platform/wayland/Compositor.h"

#include <memory>

namespace vesk::platform {

// sway (and the compositors that speak its IPC) for a Wayland desktop: its
// windows over the IPC socket, and the session's settings commands, of which
// the switches' block is sway's binding mode (SwayCommandRunner) and the rest
// goes to `others` (GSettings). Main thread only.
class SwayCompositor final : public Compositor, public CommandRunning {
public:
    // On the IPC socket at that path; none when sway does not answer there.
    static std::unique_ptr<SwayCompositor> connect(const QString& socketPath, std::unique_ptr<CommandRunning> others);

    CompositorWindows& windows() override { return windows_; }
    CommandRunning& commandRunner() override { return *this; }
    WaylandOwnWindows::StackingRules stackingRules() const override { return stackingRules_; }

    CommandResult run(const QString& executable, const QStringList& arguments) override;

    // How a release stacks the overlay layer, from its version ("1.7", "1.10.1").
    static WaylandOwnWindows::StackingRules stackingRulesOf(const QString& version);

private:
    explicit SwayCompositor(std::unique_ptr<CommandRunning> others);
    static bool isSessionCommand(const DefaultsCommand& command);

    SwayIpc ipc_;
    SwayWindowList list_{ipc_};
    SwayWindowControl control_{ipc_};
    SwayWorkspaceGuard guard_{ipc_, list_, control_};
    SwaySessionMode mode_{ipc_};
    SwayCompositorWindows windows_{ipc_, list_, control_, guard_, mode_};
    SwayCommandRunner sessionCommands_{mode_, list_, control_};
    std::unique_ptr<CommandRunning> others_;
    WaylandOwnWindows::StackingRules stackingRules_;
};

} // namespace vesk::platform
