#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/CommandRunning.h"

#include <QDBusConnection>
#include <QStringList>

namespace vesk::platform {

// Carries out the session's "/usr/bin/defaults" commands on KDE Plasma, whose
// global shortcuts (KWin's switchers, desktops and overview among them) are
// held by kglobalaccel ("org.kde.kglobalaccel" on the session bus). It can
// block them all at once (`blockGlobalShortcuts`), which "mcx-expose-disabled"
// stands for: the session's boolean blocks them, the other boolean, "delete"
// and a backup text unblock them. The block does not end with the process
// that asked for it, so a backup must be put back after a crash too.
//
// kglobalaccel cannot tell whether shortcuts are blocked; nothing but a
// session blocks them, so a read gives the unblocked state as JSON,
// {"kglobalaccel": {"blockGlobalShortcuts": false}}. A block counts once
// kglobalaccel has answered it. Without kglobalaccel on the bus, blocking
// fails (logged once) and unblocking has nothing to do. Main thread only.
class KGlobalAccelCommandRunner final : public CommandRunning {
public:
    explicit KGlobalAccelCommandRunner(const QDBusConnection& bus, int timeoutMilliseconds = 5000);

    CommandResult run(const QString& executable, const QStringList& arguments) override;

    static bool handles(const QString& domain, const QString& key);
    static bool isBackupText(const QString& text);

private:
    CommandResult block(bool blocked);
    bool isRunning() const;

    QDBusConnection bus_;
    int timeoutMilliseconds_;
    VeskLogOnce absenceLog_;
    VeskLogger logger_{QStringLiteral("KGlobalAccelCommandRunner")};
};

} // namespace vesk::platform
