// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerStateProviding.h"

#include <QObject>

#include <optional>

namespace vesk::platform {

class GnomeShellExtension;
class ScreenLayout;

// The pointer as GNOME Shell itself sees it, wherever it is, over any
// window: its place asked of Vesk's extension at each question, its buttons
// as the extension's last report of a press or release says them (asked
// once, before the first report). Main thread only.
class GnomeShellPointerState final : public QObject, public PointerStateProviding {
    Q_OBJECT
public:
    // `screens` are the shell's monitors: they place its points in the bottom-left system.
    GnomeShellPointerState(const GnomeShellExtension& extension, const ScreenLayout& screens);

    QPointF mouseLocation() const override;
    bool isMouseButtonDown(int button) const override;
    QMetaObject::Connection observeButtonChanges(QObject* receiver, std::function<void()> handler) const override;

signals:
    // A button went down or up, over the shell, the black or any window.
    void buttonsChanged();

private:
    void takeButtons(uint mask);

    const GnomeShellExtension& extension_;
    const ScreenLayout& screens_;
    // Clutter's mask of the buttons held; unknown until asked or told.
    mutable std::optional<quint32> buttons_;
};

} // namespace vesk::platform
