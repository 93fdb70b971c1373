// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <optional>

namespace vesk::platform {

// KWin's compositing on X11, over D-Bus ("org.kde.KWin", "/Compositor"):
// whether it runs, and its suspension, which lasts until it is resumed,
// whoever asked for it and whether that process still runs. Main thread only.
class KWinCompositing : public QObject {
    Q_OBJECT

public:
    KWinCompositing(const QDBusConnection& bus, int timeoutMilliseconds);

    // None when KWin's compositor does not answer (no KWin, or one that
    // cannot be asked) or cannot be suspended (KWin on Wayland).
    std::optional<bool> isActive() const;
    // Empty when KWin did as asked; else why not.
    QString suspend();
    QString resume();

    // While held, a KWin that composites again (a new instance that
    // replaced the suspended one) is suspended as soon as it does.
    void holdSuspended(bool held);

signals:
    // A held suspension was asked of a KWin that composited again; empty
    // when it did as asked, else why not.
    void suspendedAgain(const QString& error);

private slots:
    void compositingToggled(bool active);

private:
    QString call(const QString& method);
    std::optional<bool> booleanProperty(const QString& name) const;
    void suspendAgainIfActive();

    QDBusConnection bus_;
    int timeoutMilliseconds_;
    bool held_ = false;
    QDBusServiceWatcher newKWin_{this};
};

} // namespace vesk::platform
