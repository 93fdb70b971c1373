// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinCompositorWindows.h"

#include <QDBusMessage>
#include <QRegularExpression>

#include <algorithm>

namespace vesk::platform {

KWinCompositorWindows::KWinCompositorWindows(const QDBusConnection& bus, KWinSessionScript& script,
                                             const QString& emergencyKeySequence, QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , script_(script)
    , emergencyKeySequence_(emergencyKeySequence)
{
    // Every script signal funnels into `changed`; observers then read windows() afresh.
    connect(&script_, &KWinSessionScript::windowsListed, this, &KWinCompositorWindows::changed);
    connect(&script_, &KWinSessionScript::windowAdded, this, &KWinCompositorWindows::changed);
    connect(&script_, &KWinSessionScript::windowChanged, this, &KWinCompositorWindows::changed);
    connect(&script_, &KWinSessionScript::windowRemoved, this, &KWinCompositorWindows::changed);
    connect(&script_, &KWinSessionScript::windowActivated, this, &KWinCompositorWindows::changed);
    connect(&script_, &KWinSessionScript::stackingChanged, this, &KWinCompositorWindows::changed);
}

// KWin's support information begins with its version ("KWin version: 6.3.6").
QString KWinCompositorWindows::compositorName() const
{
    // A blocking call on the main thread. Without an answer the reply carries no arguments,
    // value(0) is an empty string, and the name falls back to "KWin".
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                                 QStringLiteral("org.kde.KWin"), QStringLiteral("supportInformation")));
    // Built once. The capture takes the first run of non-space characters after the label.
    static const QRegularExpression version(QStringLiteral("KWin version: *(\\S+)"));
    const QRegularExpressionMatch match = version.match(reply.arguments().value(0).toString());
    return match.hasMatch() ? QStringLiteral("KWin %1").arg(match.captured(1)) : QStringLiteral("KWin");
}

CompositorWindow KWinCompositorWindows::compositorWindowOf(const KWinWindow& window) const
{
    CompositorWindow shown;
    shown.id = window.id;
    shown.pid = window.pid;
    shown.appId = window.resourceClass;
    shown.title = window.caption;
    shown.frame = window.frame;
    shown.hidden = window.minimized;
    // An empty desktop list means the window is on every desktop.
    shown.onShownWorkspace = window.desktops.isEmpty() || window.desktops.contains(script_.currentDesktop());
    shown.focused = window.id == script_.activeWindowId();
    shown.popup = window.popup;
    return shown;
}

// KWin's stacking from the top down; a window it does not stack yet goes in front.
std::vector<CompositorWindow> KWinCompositorWindows::windows() const
{
    const QStringList stacking = script_.stackingOrder();
    std::vector<CompositorWindow> shown;
    for (const KWinWindow& window : script_.windows())
        shown.push_back(compositorWindowOf(window));
    // The first id in the stacking list gets its size, the last gets 1, and ids not listed get -1.
    // For example, stacking [a, b, c] with x unlisted sorts to x, c, b, a.
    const auto depth = [&stacking](const CompositorWindow& window) {
        const qsizetype index = stacking.indexOf(window.id);
        return index < 0 ? -1 : stacking.size() - index;
    };
    // A stable sort keeps the script's listing order among equal depths, such as several unlisted
    // windows.
    std::stable_sort(shown.begin(), shown.end(),
                     [&depth](const CompositorWindow& a, const CompositorWindow& b) { return depth(a) < depth(b); });
    return shown;
}

QMetaObject::Connection KWinCompositorWindows::observeChanges(QObject* receiver, std::function<void()> handler) const
{
    // The returned connection lets the caller cut the link; it also ends with the receiver.
    return connect(this, &KWinCompositorWindows::changed, receiver, [handler = std::move(handler)] { handler(); });
}

void KWinCompositorWindows::hideProcess(qint64 pid)
{
    // The script is asked to minimise the process's windows by pid; the outcome shows in later
    // changes.
    script_.setProgramMinimized(pid, true);
}

void KWinCompositorWindows::showProcess(qint64 pid)
{
    script_.setProgramMinimized(pid, false);
}

void KWinCompositorWindows::place(const QString& id, const QRect& frame)
{
    script_.place(id, frame);
}

void KWinCompositorWindows::activate(const QString& id)
{
    script_.activate(id);
}

void KWinCompositorWindows::close(const QString& id)
{
    script_.close(id);
}

void KWinCompositorWindows::holdWorkspace(bool held)
{
    script_.holdDesktop(held);
}

void KWinCompositorWindows::setEmergencyHotkeyHandler(std::function<void()> handler)
{
    // Cutting the old connection makes only the latest handler run on a press.
    disconnect(emergencyHotkey_);
    emergencyHotkey_ = connect(&script_, &KWinSessionScript::emergencyHotkeyPressed, this,
                               [handler = std::move(handler)] { handler(); });
    // Registers again at each call, so setting the handler after the settings commands puts the
    // hotkey after their block.
    script_.registerEmergencyHotkey(emergencyKeySequence_);
}

void KWinCompositorWindows::renewEmergencyHotkey()
{
    // The connection is valid only once a handler has been set, so a renewal before that does
    // nothing.
    if (emergencyHotkey_)
        script_.registerEmergencyHotkey(emergencyKeySequence_);
}

} // namespace vesk::platform
