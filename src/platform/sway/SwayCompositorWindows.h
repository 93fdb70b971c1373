// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwaySessionMode.h"
#include "platform/sway/SwayWindowControl.h"
#include "platform/sway/SwayWindowList.h"
#include "platform/sway/SwayWorkspaceGuard.h"
#include "platform/wayland/CompositorWindows.h"

#include <QObject>
#include <QTimer>

namespace vesk::platform {

// The windows as sway tells them and does with them. Front to back: the
// floating windows above the tiled ones (sway always draws them so), the
// focused window first among its kind, then the others in tree order (sway's
// IPC tells no stacking among floating windows); the scratchpad's windows
// last, hidden. sway sends no event for a window moved or resized within its
// workspace, so the tree is read again after each `place` and, while a
// floating window is shown (the user may drag it, a client may resize it),
// every `floatingReadMilliseconds`. The emergency hotkey is heard while sway
// is in the session's binding mode (`SwaySessionMode::enter`). sway lists no
// popups. Main thread only.
class SwayCompositorWindows final : public QObject, public CompositorWindows {
    Q_OBJECT
public:
    SwayCompositorWindows(SwayIpc& ipc, SwayWindowList& list, SwayWindowControl& control, SwayWorkspaceGuard& guard,
                          SwaySessionMode& mode, int floatingReadMilliseconds = 500, QObject* parent = nullptr);

    QString compositorName() const override;
    std::vector<CompositorWindow> windows() const override;
    QMetaObject::Connection observeChanges(QObject* receiver, std::function<void()> handler) const override;
    bool listsPopups() const override { return false; }

    void hideProcess(qint64 pid) override;
    void showProcess(qint64 pid) override;
    void place(const QString& id, const QRect& frame) override;
    void activate(const QString& id) override;
    void close(const QString& id) override;
    void holdWorkspace(bool held) override;
    void setEmergencyHotkeyHandler(std::function<void()> handler) override;

    static CompositorWindow compositorWindowOf(const SwayWindow& window, const QStringList& visibleWorkspaces);
    // sway's windows front to back, as above.
    static std::vector<SwayWindow> frontToBack(std::vector<SwayWindow> windows);

private:
    void followFloatingWindows();

    SwayIpc& ipc_;
    SwayWindowList& list_;
    SwayWindowControl& control_;
    SwayWorkspaceGuard& guard_;
    SwaySessionMode& mode_;
    QTimer floatingRead_;
    QMetaObject::Connection emergencyHotkey_;
};

} // namespace vesk::platform
