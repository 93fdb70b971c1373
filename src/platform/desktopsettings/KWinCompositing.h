// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>

#include <optional>

namespace vesk::platform {

// KWin's compositing on X11, over D-Bus ("org.kde.KWin", "/Compositor"):
// whether it runs, and its suspension, which lasts until it is resumed,
// whoever asked for it and whether that process still runs. Main thread only.
class KWinCompositing {
public:
    KWinCompositing(const QDBusConnection& bus, int timeoutMilliseconds);

    // None when KWin's compositor does not answer (no KWin, or one that
    // cannot be asked).
    std::optional<bool> isActive() const;
    // Empty when KWin did as asked; else why not.
    QString suspend();
    QString resume();

private:
    QString call(const QString& method);

    QDBusConnection bus_;
    int timeoutMilliseconds_;
};

} // namespace vesk::platform
