// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayCompositorWindows.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// Lower ranks are nearer the front.
int rankOf(const SwayWindow& window)
{
    // The scratchpad's windows rank 4, behind every window on a workspace, whatever their floating
    // or focus.
    if (window.inScratchpad)
        return 4;
    // Ranks 0 to 3: a focused floating window 0, another floating one 1, the focused tiled window
    // 2, another tiled one 3. So an unfocused floating window (1) still comes before the focused
    // tiled one (2).
    return (window.floating ? 0 : 2) + (window.focused ? 0 : 1);
}

} // namespace

SwayCompositorWindows::SwayCompositorWindows(SwayIpc& ipc, SwayWindowList& list, SwayWindowControl& control,
                                             SwayWorkspaceGuard& guard, SwaySessionMode& mode,
                                             int floatingReadMilliseconds, QObject* parent)
    : QObject(parent)
    , ipc_(ipc)
    , list_(list)
    , control_(control)
    , guard_(guard)
    , mode_(mode)
{
    // Only the interval is set here; followFloatingWindows starts and stops the timer.
    floatingRead_.setInterval(floatingReadMilliseconds);
    // Each timeout reads the tree again. When the list reports `changed`, followFloatingWindows
    // runs and decides whether the reads go on.
    connect(&floatingRead_, &QTimer::timeout, &list_, &SwayWindowList::read);
    connect(&list_, &SwayWindowList::changed, this, &SwayCompositorWindows::followFloatingWindows);
    // Decides from what the list already holds, so reading starts at once if a floating window is
    // shown now.
    followFloatingWindows();
}

QString SwayCompositorWindows::compositorName() const
{
    // A blocking call, waiting at most SwayIpc's default time.
    const std::optional<QJsonDocument> version = ipc_.call(SwayIpc::Message::getVersion);
    // Only the first space-separated word of `human_readable` is kept. For example, "1.10.1
    // (extra)" gives "sway 1.10.1". With no reply or an empty word, the name is plain "sway".
    const QString number =
        version ? version->object().value(QStringLiteral("human_readable")).toString().section(QLatin1Char(' '), 0, 0)
                : QString();
    return number.isEmpty() ? QStringLiteral("sway") : QStringLiteral("sway %1").arg(number);
}

std::vector<SwayWindow> SwayCompositorWindows::frontToBack(std::vector<SwayWindow> windows)
{
    // The sort is stable, so windows of equal rank keep the list's tree order. That is the only
    // order left among the floating windows.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const SwayWindow& a, const SwayWindow& b) { return rankOf(a) < rankOf(b); });
    return windows;
}

CompositorWindow SwayCompositorWindows::compositorWindowOf(const SwayWindow& window,
                                                           const QStringList& visibleWorkspaces)
{
    CompositorWindow shown;
    // The id is the container id as decimal text, which place, activate and close turn back into a
    // number with toLongLong.
    shown.id = QString::number(window.id);
    shown.pid = window.pid;
    shown.appId = window.appId;
    shown.title = window.title;
    shown.frame = window.frame;
    shown.hidden = window.inScratchpad;
    // A scratchpad window is never counted on a shown workspace, even if its workspace text
    // matched.
    shown.onShownWorkspace = !window.inScratchpad && visibleWorkspaces.contains(window.workspace);
    shown.focused = window.focused;
    return shown;
}

std::vector<CompositorWindow> SwayCompositorWindows::windows() const
{
    std::vector<CompositorWindow> shown;
    for (const SwayWindow& window : frontToBack(list_.windows()))
        shown.push_back(compositorWindowOf(window, list_.visibleWorkspaces()));
    return shown;
}

QMetaObject::Connection SwayCompositorWindows::observeChanges(QObject* receiver, std::function<void()> handler) const
{
    // The handler is moved into the lambda. The returned connection lets the caller disconnect,
    // and it also ends with the receiver.
    return connect(&list_, &SwayWindowList::changed, receiver, [handler = std::move(handler)] { handler(); });
}

void SwayCompositorWindows::hideProcess(qint64 pid)
{
    // Passes the windows as last read; SwayWindowControl hides every window of that pid.
    control_.hideProcess(pid, list_.windows());
}

void SwayCompositorWindows::showProcess(qint64 pid)
{
    control_.showProcess(pid, list_.windows());
}

// sway tells no move or resize within a workspace: the tree is read once
// sway has carried out the commands.
void SwayCompositorWindows::place(const QString& id, const QRect& frame)
{
    // The tree is read again only when sway accepted every command of the placement. After a
    // refused one, the list keeps its old frames.
    if (control_.place(id.toLongLong(), frame))
        list_.refresh();
}

void SwayCompositorWindows::activate(const QString& id)
{
    // A text that is not a number becomes 0 through toLongLong.
    control_.focus(id.toLongLong());
}

void SwayCompositorWindows::close(const QString& id)
{
    control_.close(id.toLongLong());
}

void SwayCompositorWindows::holdWorkspace(bool held)
{
    if (held)
        guard_.hold();
    else
        guard_.release();
}

void SwayCompositorWindows::setEmergencyHotkeyHandler(std::function<void()> handler)
{
    // The previous connection is dropped first, so a press runs only the latest handler.
    disconnect(emergencyHotkey_);
    emergencyHotkey_ =
        connect(&mode_, &SwaySessionMode::emergencyHotkeyPressed, this, [handler = std::move(handler)] { handler(); });
}

void SwayCompositorWindows::followFloatingWindows()
{
    const std::vector<SwayWindow>& windows = list_.windows();
    // Only a floating window that is visible and outside the scratchpad keeps the reads going.
    const bool floatingShown = std::any_of(windows.begin(), windows.end(), [](const SwayWindow& window) {
        return window.floating && !window.inScratchpad && window.visible;
    });
    // The isActive check keeps a running timer from being restarted, which would push its next
    // read back on each change.
    if (floatingShown && !floatingRead_.isActive())
        floatingRead_.start();
    else if (!floatingShown)
        floatingRead_.stop();
}

} // namespace vesk::platform
