// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopRunningApplication.h"

#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

// The handle keeps a guarded pointer to the desktop, so every query returns a fallback once the
// desktop is destroyed.
DesktopRunningApplication::DesktopRunningApplication(SimulatedDesktop& desktop, ProcessID pid)
    : desktop_(&desktop)
    , pid_(pid)
{
    // The bundle identifier is copied now, so it stays readable after the process ends or the
    // desktop goes; an unknown pid leaves it empty.
    if (const DesktopApplication* app = desktop.application(pid))
        bundleIdentifier_ = app->bundleIdentifier;
}

// Every query goes through here: null when the desktop is gone or has no entry for the pid.
const DesktopApplication* DesktopRunningApplication::state() const
{
    return desktop_ ? desktop_->application(pid_) : nullptr;
}

bool DesktopRunningApplication::isTerminated() const
{
    // An unknown pid reads as terminated, like one marked terminated.
    const DesktopApplication* app = state();
    return !app || app->terminated;
}

ActivationPolicy DesktopRunningApplication::activationPolicy() const
{
    const DesktopApplication* app = state();
    // With no state, the process cannot be activated, so it reports `prohibited`.
    return app ? app->activationPolicy : ActivationPolicy::prohibited;
}

bool DesktopRunningApplication::isHidden() const
{
    const DesktopApplication* app = state();
    return app && app->hidden;
}

bool DesktopRunningApplication::isActive() const
{
    // Compares the desktop's optional frontmost pid with this one; no frontmost process means
    // inactive.
    return desktop_ && desktop_->frontmostPID() == pid_;
}

QString DesktopRunningApplication::localizedName() const
{
    const DesktopApplication* app = state();
    return app ? app->name : QString();
}

std::optional<QUrl> DesktopRunningApplication::bundleURL() const
{
    const DesktopApplication* app = state();
    // An application without a bundle path has no URL; the path is turned into a URL by the
    // desktop.
    if (!app || !app->bundlePath)
        return std::nullopt;
    return desktop_->urlForPlatformPath(*app->bundlePath);
}

bool DesktopRunningApplication::activate(int activationOptions) const
{
    // The actions forward to the desktop by pid and report false once the desktop is gone.
    return desktop_ && desktop_->activate(pid_, activationOptions);
}

bool DesktopRunningApplication::hide() const
{
    return desktop_ && desktop_->hide(pid_);
}

bool DesktopRunningApplication::unhide() const
{
    return desktop_ && desktop_->unhide(pid_);
}

bool DesktopRunningApplication::terminate() const
{
    return desktop_ && desktop_->terminate(pid_);
}

bool DesktopRunningApplication::forceTerminate() const
{
    return desktop_ && desktop_->forceTerminate(pid_);
}

} // namespace vesk::platform
