// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/CompositorWindow.h"

#include <QMetaObject>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace vesk::platform {

// What a Wayland compositor tells of the other programs' windows and does
// with them for a session: sway over its IPC, KWin through a script of
// Vesk's. A request returns at once; its outcome comes as a change of the
// list. Main thread only.
class CompositorWindows {
public:
    virtual ~CompositorWindows() = default;

    // The compositor as the About window and the log name it ("sway 1.10.1",
    // "KWin 6.3.6").
    virtual QString compositorName() const = 0;
    // Front to back, as far as the compositor tells the stacking.
    virtual std::vector<CompositorWindow> windows() const = 0;
    // Calls `handler` on the main thread after each change of the list, for as
    // long as `receiver` lives.
    virtual QMetaObject::Connection observeChanges(QObject* receiver, std::function<void()> handler) const = 0;
    // Whether the list holds the programs' popups (see CompositorWindow::popup).
    virtual bool listsPopups() const = 0;

    // Every window of the process put away, or brought back where it was.
    virtual void hideProcess(qint64 pid) = 0;
    virtual void showProcess(qint64 pid) = 0;
    // The window's frame, decorations included.
    virtual void place(const QString& id, const QRect& frame) = 0;
    virtual void activate(const QString& id) = 0;
    // Asks the window to close, as its close button does.
    virtual void close(const QString& id) = 0;
    // While held, a switch to another workspace or desktop is taken back, a
    // window sent to another one is sent back and showing the desktop is
    // taken back.
    virtual void holdWorkspace(bool held) = 0;
    // The session's emergency hotkey, heard through the compositor (no client
    // sees another's keys); `handler` runs on the main thread at each press.
    virtual void setEmergencyHotkeyHandler(std::function<void()> handler) = 0;
};

} // namespace vesk::platform
