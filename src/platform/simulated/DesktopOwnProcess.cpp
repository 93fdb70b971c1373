// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopOwnProcess.h"

#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopOwnWindows.h"
#include "platform/simulated/DesktopProcesses.h"
#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

DesktopOwnProcess::DesktopOwnProcess(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

void DesktopOwnProcess::setOwnApplication(const OwnApplicationSpec& spec)
{
    // The old pid is kept so the process list can move its entry, its windows and the frontmost
    // mark from the old identity to the new one.
    const ProcessID previous = own_.pid;
    own_ = spec;
    desktop_.processes().adoptOwnProcess(previous, spec);
}

void DesktopOwnProcess::installOwnBundleUpdate(const QString& version, const QString& build)
{
    // Only the recorded version and build change; the process keeps running under the same
    // identity.
    own_.version = version;
    own_.build = build;
}

void DesktopOwnProcess::setTerminationHandlers(std::function<TerminateReply()> shouldTerminate,
                                               std::function<void()> willTerminate)
{
    shouldTerminate_ = std::move(shouldTerminate);
    willTerminate_ = std::move(willTerminate);
}

bool DesktopOwnProcess::requestOwnTermination()
{
    // Asking again after the process ended reports success without running any handler.
    if (terminated_)
        return true;
    // A deferred reply is still awaited, so a second request neither asks the delegate again nor
    // ends anything.
    if (terminationPending_)
        return false;
    // With no should-terminate handler the process ends at once.
    const TerminateReply reply = shouldTerminate_ ? shouldTerminate_() : TerminateReply::now;
    switch (reply) {
    case TerminateReply::now:
        endOwnProcess();
        return true;
    case TerminateReply::cancel:
        return false;
    case TerminateReply::later:
        terminationPending_ = true;
        return false;
    }
    // Reached only for a reply value outside the three handled.
    return false;
}

void DesktopOwnProcess::replyToOwnTerminationRequest(bool shouldTerminate)
{
    // A reply with no deferred request waiting is ignored, so it cannot end the process by itself.
    if (!terminationPending_)
        return;
    terminationPending_ = false;
    if (shouldTerminate)
        endOwnProcess();
}

QMetaObject::Connection DesktopOwnProcess::observeOwnTermination(QObject* receiver, std::function<void()> handler) const
{
    return QObject::connect(&desktop_, &SimulatedDesktop::ownApplicationWillTerminate, receiver, std::move(handler));
}

void DesktopOwnProcess::endOwnProcess()
{
    if (terminated_)
        return;
    // Order: the will-terminate handler, then the signal to observers, then the flag, then the
    // process list marks the pid terminated.
    if (willTerminate_)
        willTerminate_();
    emit desktop_.ownApplicationWillTerminate();
    terminated_ = true;
    desktop_.processes().finishTermination(own_.pid);
}

void DesktopOwnProcess::crashOwnProcess()
{
    if (crashed_)
        return;
    // The taps, monitors and windows go first, while the process still counts as running.
    desktop_.events().removeAllTapsAndMonitors();
    desktop_.ownWindowRegistry().dropAll();
    // This runs before crashed_ is set because setPresentationOptions ignores every change once
    // crashed_ is true; here it signals the drop to 0 if options were set.
    setPresentationOptions(0);
    crashed_ = true;
    // A new frontmost application is chosen only when Vesk was in front; the choice skips Vesk's
    // pid.
    if (isInFront())
        desktop_.processes().chooseNewFrontmost(own_.pid);
}

void DesktopOwnProcess::setPresentationOptions(int options)
{
    // An unchanged value emits no signal, and a crashed process changes nothing until relaunched.
    if (presentationOptions_ == options || crashed_)
        return;
    presentationOptions_ = options;
    emit desktop_.presentationOptionsChanged(options);
}

bool DesktopOwnProcess::isInFront() const
{
    return desktop_.frontmostPID() == own_.pid;
}

bool DesktopOwnProcess::isDockShown() const
{
    // The presentation options count only while Vesk is frontmost: with another application in
    // front, a hide-Dock option leaves the Dock shown.
    return desktop_.runningApplication(kDockBundleIdentifier)
           && !desktop_.appliedDockPreferences().value(QStringLiteral("autohide")).toBool()
           && !(isInFront() && (presentationOptions_ & (PresentationHideDock | PresentationAutoHideDock)));
}

bool DesktopOwnProcess::isMenuBarShown() const
{
    return !(isInFront() && (presentationOptions_ & (PresentationHideMenuBar | PresentationAutoHideMenuBar)));
}

} // namespace vesk::platform
