// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CommandRunning.h"
#include "platform/gnome/GnomeShellCompositorWindows.h"
#include "platform/gnome/GnomeShellExtension.h"
#include "platform/wayland/Compositor.h"

#include <QDBusConnection>

#include <memory>

namespace vesk::platform {

// GNOME Shell for a Wayland desktop, through Vesk's extension: Vesk holds
// org.vesk.Vesk for as long as this lives (the extension undoes everything
// when it goes, a crashed Vesk's session too), the windows are the
// extension's, and so are the black and Vesk's panels above it. The
// session's settings commands go through `desktopCommands` (GSettings of
// the shell's session). Main thread only.
class GnomeShellCompositor final : public Compositor {
public:
    // On GNOME Shell of that session bus; none when Vesk's extension cannot
    // serve Vesk there or another Vesk holds it.
    static std::unique_ptr<GnomeShellCompositor> connect(const QDBusConnection& bus,
                                                         std::unique_ptr<CommandRunning> desktopCommands);

    CompositorWindows& windows() override { return windows_; }
    CommandRunning& commandRunner() override { return *desktopCommands_; }
    // Asked only for layer surfaces, which are never made here: the extension stacks Vesk's panels.
    WaylandOwnWindows::StackingRules stackingRules() const override { return {}; }
    std::unique_ptr<OwnSurfaces> ownSurfaces(WaylandConnection& connection,
                                             const WaylandScreenProvider& screens) override;

private:
    GnomeShellCompositor(std::unique_ptr<GnomeShellExtension> extension,
                         std::unique_ptr<CommandRunning> desktopCommands);

    std::unique_ptr<GnomeShellExtension> extension_;
    GnomeShellCompositorWindows windows_;
    std::unique_ptr<CommandRunning> desktopCommands_;
};

} // namespace vesk::platform
