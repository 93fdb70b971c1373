// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/CommandRunning.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/GSettingsCommandRunner.h"
#include "platform/desktopsettings/KGlobalAccelCommandRunner.h"
#include "platform/desktopsettings/XfconfCommandRunner.h"

#include <functional>

namespace vesk::platform {

// Carries out the session's system-settings commands with the running
// desktop's own switch for them, each command line taken apart once here
// (`DefaultsCommand`): xfconf on Xfce (`XfconfCommandRunner`),
// kglobalaccel's shortcut block on KDE Plasma (`KGlobalAccelCommandRunner`),
// GSettings elsewhere (`GSettingsCommandRunner`), for the defaults keys each
// has a counterpart of; every other command goes to GSettings. The desktop
// is the first of XDG_CURRENT_DESKTOP's names that says, else the window
// manager that runs (xfwm4, KWin), asked at each command: a manager replaced
// during a session is followed.
//
// A backup text goes back through the switch it was read from, whatever
// desktop runs now, so that one left by a crash on another desktop is put
// back too.
//
// "killall Dock" needs nothing: window managers follow their settings as
// they change.
//
// On openbox, whose key bindings live in its own configuration with nothing
// to switch them off for a while, that is said once. Main thread only.
class DesktopSettingsCommandRunner final : public CommandRunning {
public:
    enum class Desktop { gsettings, xfce, kde };

    // `windowManagerName` names the running window manager ("Xfwm4", "KWin",
    // "Openbox"), empty when it cannot be told.
    DesktopSettingsCommandRunner(std::unique_ptr<GSettingsCommandRunner> gsettings, const QDBusConnection& bus,
                                 const QString& xdgCurrentDesktop, std::function<QString()> windowManagerName);

    CommandResult run(const QString& executable, const QStringList& arguments) override;

    GSettingsCommandRunner& gsettings() { return *gsettings_; }

    static Desktop desktopOf(const QString& xdgCurrentDesktop, const QString& windowManagerName);

private:
    CommandResult restartDock(const QStringList& arguments);
    CommandResult runDefaults(const DefaultsCommand& command);
    void reportOpenbox(const QString& windowManagerName);

    std::unique_ptr<GSettingsCommandRunner> gsettings_;
    XfconfCommandRunner xfconf_;
    KGlobalAccelCommandRunner kglobalaccel_;
    QString xdgCurrentDesktop_;
    std::function<QString()> windowManagerName_;
    VeskLogOnce openboxLog_;
    VeskLogger logger_{QStringLiteral("DesktopSettingsCommandRunner")};
};

} // namespace vesk::platform
