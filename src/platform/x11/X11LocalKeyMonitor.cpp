// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11LocalKeyMonitor.h"

#include "platform/EventTapChain.h"
#include "platform/VirtualKeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace vesk::platform {

X11LocalKeyMonitor::X11LocalKeyMonitor(EventTapChain& chain) : chain_(chain)
{
}

X11LocalKeyMonitor::~X11LocalKeyMonitor()
{
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void X11LocalKeyMonitor::watch(bool watch)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (watch == filterInstalled_ || !application)
        return;
    filterInstalled_ = watch;
    if (watch)
        application->installEventFilter(this);
    else
        application->removeEventFilter(this);
}

// A key comes to Vesk through its window first, then to the focused item in
// it: looking at the windows' events sees each key once.
bool X11LocalKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const std::optional<std::int64_t> keyCode = virtualKeyCode(key->key());
    if (!keyCode)
        return false;
    const InputEvent keyDown = InputEvent::key(EventType::keyDown, *keyCode, EventFlag::fromQtModifiers(key->modifiers()));
    return !chain_.passLocalMonitors(keyDown);
}

} // namespace vesk::platform
