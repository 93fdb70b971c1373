// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CommandRunning.h"
#include "platform/kwin/KWinCompositorWindows.h"
#include "platform/kwin/KWinSessionScript.h"
#include "platform/wayland/Compositor.h"

#include <QDBusConnection>

#include <memory>

namespace vesk::platform {

// KWin for a Wayland desktop: its windows through Vesk's session script,
// loaded for as long as this lives (one a crashed Vesk left is replaced),
// and the session's settings commands through `desktopCommands` (on KDE
// Plasma the global shortcuts' block is kglobalaccel's); after each command
// that blocks or frees the shortcuts the emergency hotkey is registered
// again, so that the block never holds it back. Main thread only.
class KWinCompositor final : public Compositor, public CommandRunning {
public:
    // On KWin of that session bus; the script's file is written into
    // `folder`, which KWin must be able to read. None when KWin does not
    // answer or does not take the script.
    static std::unique_ptr<KWinCompositor> connect(const QDBusConnection& bus, const QString& folder,
                                                   std::unique_ptr<CommandRunning> desktopCommands);
    ~KWinCompositor() override;

    CompositorWindows& windows() override { return windows_; }
    CommandRunning& commandRunner() override { return *this; }
    WaylandOwnWindows::StackingRules stackingRules() const override;

    CommandResult run(const QString& executable, const QStringList& arguments) override;

private:
    KWinCompositor(const QDBusConnection& bus, const QString& folder, std::unique_ptr<CommandRunning> desktopCommands);

    KWinSessionScript script_;
    KWinCompositorWindows windows_;
    std::unique_ptr<CommandRunning> desktopCommands_;
};

} // namespace vesk::platform
