// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/CompositorWindows.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace vesk::platform::testing {

// A compositor's window list that the test sets. It carries out the requests
// at once, as a compositor that answers quickly does (a placement only
// while `placesAtOnce`), and notes each one ("hide 42", "place w1
// 10,20 300x200", ...) in `requests`.
class FixtureCompositorWindows final : public CompositorWindows {
public:
    QString compositorName() const override { return QStringLiteral("fixture"); }
    std::vector<CompositorWindow> windows() const override { return list; }
    // The returned connection is empty, so disconnecting through it does nothing. An observer is
    // only skipped once its receiver is destroyed.
    QMetaObject::Connection observeChanges(QObject* receiver, std::function<void()> handler) const override
    {
        observers.emplace_back(receiver, std::move(handler));
        return {};
    }
    bool listsPopups() const override { return true; }

    // Hiding and showing apply to every window of that pid. Observers are told even when the pid
    // matches none.
    void hideProcess(qint64 pid) override { setHidden(pid, true, QStringLiteral("hide %1").arg(pid)); }
    void showProcess(qint64 pid) override { setHidden(pid, false, QStringLiteral("show %1").arg(pid)); }
    void place(const QString& id, const QRect& frame) override
    {
        requests << QStringLiteral("place %1 %2,%3 %4x%5")
                        .arg(id)
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height());
        // With placesAtOnce false, only the request is noted and the frame is left as it was. This
        // stands for a compositor that has not placed the window yet.
        if (placesAtOnce)
            change(id, [&frame](CompositorWindow& window) { window.frame = frame; });
    }
    void activate(const QString& id) override
    {
        requests << QStringLiteral("activate %1").arg(id);
        // Every window whose id differs loses the focus. For an unknown id, no window ends up
        // focused.
        for (CompositorWindow& window : list)
            window.focused = window.id == id;
        changed();
    }
    void close(const QString& id) override
    {
        requests << QStringLiteral("close %1").arg(id);
        // Every window with that id is removed. Observers are told even when nothing was removed.
        std::erase_if(list, [&id](const CompositorWindow& window) { return window.id == id; });
        changed();
    }
    void holdWorkspace(bool held) override { requests << QStringLiteral("hold %1").arg(held); }
    void setEmergencyHotkeyHandler(std::function<void()>) override { }

    // Sets the list as the compositor reports it now.
    void set(std::vector<CompositorWindow> windows)
    {
        list = std::move(windows);
        changed();
    }
    // The edit is applied to each window with that id. Observers are then told once, whether or
    // not any window matched.
    void change(const QString& id, const std::function<void(CompositorWindow&)>& edit)
    {
        for (CompositorWindow& window : list) {
            if (window.id == id)
                edit(window);
        }
        changed();
    }

    std::vector<CompositorWindow> list;
    QStringList requests;
    bool placesAtOnce = true;

private:
    void setHidden(qint64 pid, bool hidden, const QString& request)
    {
        requests << request;
        for (CompositorWindow& window : list) {
            if (window.pid == pid)
                window.hidden = hidden;
        }
        changed();
    }
    // A handler whose receiver has been destroyed is skipped but stays in the list.
    void changed() const
    {
        for (const auto& [receiver, handler] : observers) {
            if (receiver)
                handler();
        }
    }

    // This is mutable because observeChanges(), which adds to it, is const.
    mutable std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};

// A window of `pid` on the shown workspace.
inline CompositorWindow shownWindow(const QString& id, qint64 pid, const QString& appId, QRect frame = {0, 0, 400, 300})
{
    // Fields not set here (hidden, focused and the rest) keep CompositorWindow's defaults.
    CompositorWindow window;
    window.id = id;
    window.pid = pid;
    window.appId = appId;
    window.title = appId + QStringLiteral(" window");
    window.frame = frame;
    window.onShownWorkspace = true;
    return window;
}

} // namespace vesk::platform::testing
