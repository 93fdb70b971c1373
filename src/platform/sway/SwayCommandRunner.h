// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsCommand.h"
#include "platform/sway/SwaySessionMode.h"
#include "platform/sway/SwayWindowControl.h"
#include "platform/sway/SwayWindowList.h"

namespace vesk::platform {

// Carries out the session's "/usr/bin/defaults" commands on sway, as
// `KGlobalAccelCommandRunner` does on KDE Plasma: "mcx-expose-disabled"
// stands for the session's binding mode (`SwaySessionMode`). The session's
// boolean enters it; the other boolean, "delete" and a backup text leave it
// and put back every window a session hid (their marks say where), since
// both outlive the process and must be undone after a crash too. A read gives
// the mode sway is in as JSON, {"sway": {"mode": "default"}} (the session's
// own mode, left by a crash, reads as sway's default). Main thread only.
class SwayCommandRunner final {
public:
    SwayCommandRunner(SwaySessionMode& mode, SwayWindowList& windows, SwayWindowControl& control);

    CommandResult run(const DefaultsCommand& command);

    static bool handles(const DefaultsCommand& command);
    static bool isBackupText(const QString& text);

private:
    CommandResult read();
    CommandResult restore(const QString& mode);

    SwaySessionMode& mode_;
    SwayWindowList& windows_;
    SwayWindowControl& control_;
};

} // namespace vesk::platform
