// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/gnome/GnomeShellExtension.h"
#include "platform/wayland/CompositorWindows.h"

#include <QObject>

namespace vesk::platform {

// The windows as Vesk's GNOME Shell extension tells them (popups included),
// front to back in mutter's stacking, and what it does with them; a hidden
// process is minimised, the held workspace is the extension's held desktop.
// Main thread only.
class GnomeShellCompositorWindows final : public QObject, public CompositorWindows {
    Q_OBJECT
public:
    // `extension` serves Vesk already (GnomeShellExtensionState::ready);
    // `emergencyAccelerator` as GTK writes it.
    explicit GnomeShellCompositorWindows(GnomeShellExtension& extension,
                                         const QString& emergencyAccelerator = QStringLiteral("<Super><Shift>Escape"),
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

signals:
    void changed();

private:
    void take(const std::vector<GnomeShellWindow>& windows);

    GnomeShellExtension& extension_;
    QString emergencyAccelerator_;
    QString shellVersion_;
    std::vector<CompositorWindow> windows_;
    QMetaObject::Connection emergencyHotkey_;
};

} // namespace vesk::platform
