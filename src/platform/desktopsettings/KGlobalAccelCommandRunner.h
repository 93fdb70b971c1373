// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/KWinCompositing.h"

#include <QDBusConnection>

namespace vesk::platform {

// Carries out the session's "/usr/bin/defaults" commands on KDE Plasma, whose
// global shortcuts (KWin's switchers, desktops and overview among them) are
// held by kglobalaccel ("org.kde.kglobalaccel" on the session bus). It can
// block them all at once (`blockGlobalShortcuts`), which "mcx-expose-disabled"
// stands for: the session's boolean blocks them, the other boolean, "delete"
// and a backup text unblock them. The same key suspends KWin's compositing
// for the session: KWin shows a restack only at its next composited frame,
// so another program's window that raises itself over the allowed one again
// and again would show for part of each raise. Neither the block nor the
// suspension ends with the process that asked for it, so a backup must be
// put back after a crash too.
//
// kglobalaccel cannot tell whether shortcuts are blocked; nothing but a
// session blocks them, so a read gives the unblocked state as JSON,
// {"kglobalaccel": {"blockGlobalShortcuts": false}}, with KWin's compositing
// as it is beside it where KWin answers ({"kwin": {"compositing": true}}).
// Putting back resumes compositing that ran; a backup without it leaves
// compositing as it is, the other boolean and "delete" resume it. A block
// counts once kglobalaccel has answered it. Without kglobalaccel on the bus,
// blocking fails (logged once) and unblocking has nothing to do; a KWin that
// cannot suspend its compositing is said once. Main thread only.
class KGlobalAccelCommandRunner final {
public:
    explicit KGlobalAccelCommandRunner(const QDBusConnection& bus, int timeoutMilliseconds = 5000);

    CommandResult run(const DefaultsCommand& command);

    static bool handles(const DefaultsCommand& command);
    static bool isBackupText(const QString& text);

private:
    CommandResult read();
    CommandResult block();
    // `compositingBefore`: whether KWin composited before the session; none
    // when not known.
    CommandResult unblock(std::optional<bool> compositingBefore);
    CommandResult blockShortcuts(bool blocked);
    bool isRunning() const;

    QDBusConnection bus_;
    int timeoutMilliseconds_;
    KWinCompositing compositing_;
    VeskLogOnce absenceLog_;
    VeskLogOnce compositingLog_;
    VeskLogger logger_{QStringLiteral("KGlobalAccelCommandRunner")};
};

} // namespace vesk::platform
