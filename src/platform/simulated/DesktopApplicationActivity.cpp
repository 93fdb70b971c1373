// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopApplicationActivity.h"

#include "platform/simulated/SimulatedDesktop.h"

#include <QCoreApplication>

namespace vesk::platform {

DesktopApplicationActivity::DesktopApplicationActivity(const SimulatedDesktop& desktop, QObject* parent)
    : ApplicationActivity(parent)
    , desktop_(desktop)
{
    // The desktop signals activation for every application. Only a signal for Vesk's own pid
    // becomes `didBecomeActive`.
    connect(&desktop, &SimulatedDesktop::applicationActivated, this, [this](ProcessID pid) {
        if (pid == desktop_.ownPID())
            emit didBecomeActive();
    });
    // Likewise, only a signal for Vesk's own pid becomes `didResignActive`.
    connect(&desktop, &SimulatedDesktop::applicationDeactivated, this, [this](ProcessID pid) {
        if (pid == desktop_.ownPID())
            emit didResignActive();
    });
    connect(&desktop, &SimulatedDesktop::ownApplicationWillTerminate, this, &DesktopApplicationActivity::terminate);
    // Together with the connection above, the activity ends on the desktop's termination of Vesk
    // or on Qt's quit, whichever comes first.
    endWithQt();
}

bool DesktopApplicationActivity::isActive() const
{
    // Derived anew on each call from the desktop's frontmost pid; no state is kept here.
    return desktop_.frontmostPID() == desktop_.ownPID();
}


} // namespace vesk::platform
