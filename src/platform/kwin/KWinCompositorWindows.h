// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kwin/KWinSessionScript.h"
#include "platform/wayland/CompositorWindows.h"

#include <QDBusConnection>
#include <QObject>

namespace vesk::platform {

// The windows as KWin tells them through Vesk's session script (started
// before), popups included, front to back in KWin's own stacking; a hidden
// process is minimised. The emergency hotkey is a script of its own
// (`KWinSessionScript::registerEmergencyHotkey`): kglobalaccel's block of the
// global shortcuts, which the session's settings commands make
// ("mcx-expose-disabled", `KGlobalAccelCommandRunner`), holds back every
// shortcut registered before it, Vesk's too. So the session's settings
// commands run first and `setEmergencyHotkeyHandler` comes after them; a
// block made later needs the handler set again. Main thread only.
class KWinCompositorWindows final : public QObject, public CompositorWindows {
    Q_OBJECT
public:
    // `emergencyKeySequence` in KDE's notation ("Meta+Shift+Escape").
    KWinCompositorWindows(const QDBusConnection& bus, KWinSessionScript& script,
                          const QString& emergencyKeySequence = QStringLiteral("Meta+Shift+Escape"),
                          QObject* parent = nullptr);

    QString compositorName() const override;
    std::vector<CompositorWindow> windows() const override;
    QMetaObject::Connection observeChanges(QObject* receiver, std::function<void()> handler) const override;
    bool listsPopups() const override { return true; }

    void hideProcess(qint64 pid) override;
    void showProcess(qint64 pid) override;
    void place(const QString& id, const QRect& frame) override;
    void activate(const QString& id) override;
    void close(const QString& id) override;
    void holdWorkspace(bool held) override;
    void setEmergencyHotkeyHandler(std::function<void()> handler) override;
    // Registers the hotkey's script again, after a block of the global
    // shortcuts that holds back the one registered before; none without a handler.
    void renewEmergencyHotkey();

signals:
    void changed();

private:
    CompositorWindow compositorWindowOf(const KWinWindow& window) const;

    QDBusConnection bus_;
    KWinSessionScript& script_;
    QString emergencyKeySequence_;
    QMetaObject::Connection emergencyHotkey_;
};

} // namespace vesk::platform
