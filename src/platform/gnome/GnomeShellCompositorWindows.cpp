// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellCompositorWindows.h"

namespace vesk::platform {

namespace {

// Copies only the fields CompositorWindows knows: workspace, transientFor and own are dropped, and
// minimized becomes hidden.
CompositorWindow compositorWindowOf(const GnomeShellWindow& window)
{
    CompositorWindow shown;
    shown.id = window.id;
    shown.pid = window.pid;
    shown.appId = window.appId;
    shown.title = window.title;
    shown.frame = window.frame;
    shown.hidden = window.minimized;
    shown.onShownWorkspace = window.onShownWorkspace;
    shown.focused = window.focused;
    shown.popup = window.popup;
    return shown;
}

} // namespace

GnomeShellCompositorWindows::GnomeShellCompositorWindows(GnomeShellExtension& extension,
                                                         const QString& emergencyAccelerator, QObject* parent)
    : QObject(parent)
    , extension_(extension)
    , emergencyAccelerator_(emergencyAccelerator)
    , shellVersion_(extension.shellVersion())
{
    // The subscription is made before the first fetch; take() replaces the whole list each time,
    // so the fetched snapshot and later signals never mix into one list.
    connect(&extension_, &GnomeShellExtension::windowsChanged, this, &GnomeShellCompositorWindows::take);
    take(extension_.windows());
}

QString GnomeShellCompositorWindows::compositorName() const
{
    // When the shell does not answer, shellVersion_ is empty and the name reads just "GNOME Shell
    // ".
    return QStringLiteral("GNOME Shell %1").arg(shellVersion_);
}

std::vector<CompositorWindow> GnomeShellCompositorWindows::windows() const
{
    // Returned by value, so a caller's list stays as it was when a later change replaces windows_.
    return windows_;
}

QMetaObject::Connection GnomeShellCompositorWindows::observeChanges(QObject* receiver,
                                                                    std::function<void()> handler) const
{
    // The handler runs in the receiver's context; the connection ends when either object is
    // destroyed or the returned connection is disconnected.
    return connect(this, &GnomeShellCompositorWindows::changed, receiver,
                   [handler = std::move(handler)] { handler(); });
}

void GnomeShellCompositorWindows::hideProcess(qint64 pid)
{
    // This and the calls below only send a request to the extension; their outcome shows up later
    // through windowsChanged, not in windows() at once.
    extension_.hideProcess(pid);
}

void GnomeShellCompositorWindows::showProcess(qint64 pid)
{
    extension_.showProcess(pid);
}

void GnomeShellCompositorWindows::place(const QString& id, const QRect& frame)
{
    extension_.place(id, frame);
}

void GnomeShellCompositorWindows::activate(const QString& id)
{
    extension_.activate(id);
}

void GnomeShellCompositorWindows::close(const QString& id)
{
    extension_.close(id);
}

void GnomeShellCompositorWindows::holdWorkspace(bool held)
{
    extension_.holdDesktop(held);
}

void GnomeShellCompositorWindows::setEmergencyHotkeyHandler(std::function<void()> handler)
{
    // Dropping the old connection first makes a second call replace the handler rather than run
    // both; the accelerator is sent to the extension again on each call.
    disconnect(emergencyHotkey_);
    emergencyHotkey_ = connect(&extension_, &GnomeShellExtension::emergencyHotkeyPressed, this,
                               [handler = std::move(handler)] { handler(); });
    extension_.setEmergencyHotkey(emergencyAccelerator_);
}

void GnomeShellCompositorWindows::take(const std::vector<GnomeShellWindow>& windows)
{
    // The list is rebuilt whole from the extension's snapshot in the order it was sent, and
    // observers are told even when nothing differs.
    windows_.clear();
    for (const GnomeShellWindow& window : windows)
        windows_.push_back(compositorWindowOf(window));
    emit changed();
}

} // namespace vesk::platform
