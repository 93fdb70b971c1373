// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ApplicationActivity.h"

#include <QCoreApplication>

#include <utility>

namespace vesk::platform {

void ApplicationActivity::follow(bool active)
{
    // std::exchange stores the new state and returns the old one. A repeat emits nothing, so a
    // first follow(false) stays silent because active_ starts false.
    if (std::exchange(active_, active) == active)
        return;
    if (active)
        emit didBecomeActive();
    else
        emit didResignActive();
}

void ApplicationActivity::terminate()
{
    // Only the first call finds the flag false.
    if (!std::exchange(terminated_, true))
        emit willTerminate();
}

void ApplicationActivity::endWithQt()
{
    // Without a QCoreApplication nothing is connected.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ApplicationActivity::terminate);
}

} // namespace vesk::platform
