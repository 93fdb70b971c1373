// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinShowingDesktop.h"

#include <QDBusMessage>

namespace vesk::platform {

namespace {

// Keeps KWin's show-desktop mode off while held: it subscribes to KWin's `showingDesktopChanged`
// signal and answers each change to showing with a non-blocking `showDesktop(false)`. `setHeld`
// connects or disconnects only when the state really changes, and the destructor releases any
// hold.
const QString service = QStringLiteral("org.kde.KWin");
const QString path = QStringLiteral("/KWin");
const QString interface = QStringLiteral("org.kde.KWin");
const QString changedSignal = QStringLiteral("showingDesktopChanged");

} // namespace

KWinShowingDesktop::KWinShowingDesktop(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
}

KWinShowingDesktop::~KWinShowingDesktop()
{
    setHeld(false);
}

void KWinShowingDesktop::setHeld(bool held)
{
    // Repeating the current value does nothing, so the signal is never connected twice.
    if (held == held_)
        return;
    held_ = held;
    if (held) {
        bus_.connect(service, path, interface, changedSignal, this, SLOT(showingDesktopChanged(bool)));
        // Shown already before the hold: taken back as well.
        showDesktop(false);
    } else {
        bus_.disconnect(service, path, interface, changedSignal, this, SLOT(showingDesktopChanged(bool)));
    }
}

void KWinShowingDesktop::showDesktop(bool showing)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("showDesktop"));
    call << showing;
    // `NoBlock` returns at once, so `takenBack` is emitted before KWin has necessarily hidden the
    // desktop.
    bus_.call(call, QDBus::NoBlock);
}

void KWinShowingDesktop::showingDesktopChanged(bool showing)
{
    // Changes after release, and changes to "not showing" (including the one this class's own call
    // causes), are ignored, so the call cannot loop.
    if (!held_ || !showing)
        return;
    showDesktop(false);
    emit takenBack();
}

} // namespace vesk::platform
