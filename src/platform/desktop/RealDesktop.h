// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformInterfaces.h"
#include "platform/desktop/DesktopChoice.h"
#include "platform/wayland/WaylandDesktop.h"
#include "platform/x11/X11Desktop.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace vesk::platform {

// The real desktop Vesk runs on, opened as the choice of the desktop says:
// the X11 desktop, or the Wayland desktop over sway, KWin or GNOME Shell. Empty when the
// choice is the simulated desktop. Main thread only.
class RealDesktop {
public:
    // Opens the desktop `choice` names (`x11` is the X11 desktop the choice
    // opened to ask its window manager, if it did). A compositor Vesk cannot
    // work with turns the choice into the simulated desktop, with a notice.
    static RealDesktop open(DesktopChoice& choice, std::unique_ptr<X11Desktop> x11);

    // The Wayland desktop over sway (its IPC at `swaySocket`) or over KWin
    // (on `bus`, its script written into `scriptFolder`), on the compositor's
    // Wayland socket (empty: $WAYLAND_DISPLAY); none when it cannot be worked
    // with. The session's settings commands use `environment`'s desktop.
    static std::unique_ptr<WaylandDesktop> openSway(const QString& swaySocket, const QString& waylandSocket = {},
                                                    const QProcessEnvironment& environment =
                                                        QProcessEnvironment::systemEnvironment());
    static std::unique_ptr<WaylandDesktop> openKWin(const QDBusConnection& bus, const QString& scriptFolder,
                                                    const QString& waylandSocket = {},
                                                    const QProcessEnvironment& environment =
                                                        QProcessEnvironment::systemEnvironment());
    // The Wayland desktop over GNOME Shell of `bus`, through Vesk's extension.
    static std::unique_ptr<WaylandDesktop>
    openGnomeShell(const QDBusConnection& bus, const QString& waylandSocket = {},
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    explicit operator bool() const { return x11_ || wayland_; }
    X11Desktop* x11() const { return x11_.get(); }
    WaylandDesktop* wayland() const { return wayland_.get(); }

    PlatformInterfaces interfaces();
    // As the About window names it, before translation ("X11-Desktop").
    const char* desktopName() const;
    // The window manager or compositor that runs, as the About window names it.
    std::function<QString()> windowManagerName() const;
    // As the log names it ("X11", "Wayland (sway 1.10.1)").
    QString logName() const;

private:
    std::unique_ptr<X11Desktop> x11_;
    std::unique_ptr<WaylandDesktop> wayland_;
};

} // namespace vesk::platform
