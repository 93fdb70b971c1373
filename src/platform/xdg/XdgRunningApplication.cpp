// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgRunningApplication.h"

#include "platform/xdg/XdgApplicationProcesses.h"
#include "platform/xdg/XdgApplicationsFolder.h"

namespace vesk::platform {

// Reads the bundle identifier once, here, and keeps it, so bundleIdentifier(), bundleURL() and the
// fallback name still answer after the process or the registry is gone; the registry itself is
// kept only as a weak pointer.
XdgRunningApplication::XdgRunningApplication(const std::shared_ptr<XdgApplicationProcesses>& registry, ProcessID pid)
    : registry_(registry)
    , pid_(pid)
    , bundleIdentifier_(registry->applicationID(pid))
{
}

std::shared_ptr<XdgApplicationProcesses> XdgRunningApplication::running() const
{
    // Locking gives null once the registry is destroyed; even a live registry is returned only
    // while it still reports pid_ running, so every method below treats null as terminated.
    std::shared_ptr<XdgApplicationProcesses> registry = registry_.lock();
    return registry && registry->isRunning(pid_) ? registry : nullptr;
}

bool XdgRunningApplication::isTerminated() const
{
    return !running();
}

ActivationPolicy XdgRunningApplication::activationPolicy() const
{
    const auto registry = running();
    // A handle whose process has ended reports prohibited instead of asking the registry.
    return registry ? registry->activationPolicy(pid_) : ActivationPolicy::prohibited;
}

bool XdgRunningApplication::isHidden() const
{
    const auto registry = running();
    return registry && registry->isHidden(pid_);
}

bool XdgRunningApplication::isActive() const
{
    const auto registry = running();
    return registry && registry->activeProcess() == pid_;
}

QString XdgRunningApplication::localizedName() const
{
    const auto registry = running();
    // Without a running process the stored identifier stands in for the name, and an empty string
    // when the registry had none for this pid.
    return registry ? registry->localizedName(pid_) : bundleIdentifier_.value_or(QString());
}

std::optional<QUrl> XdgRunningApplication::bundleURL() const
{
    // Needs no registry, so it still answers for a terminated process; no identifier means no URL.
    if (!bundleIdentifier_)
        return std::nullopt;
    return XdgApplicationsFolder::bundleURL(*bundleIdentifier_);
}

bool XdgRunningApplication::activate(int activationOptions) const
{
    const auto registry = running();
    // Like each action below, returns false without calling the registry once the process is not
    // running.
    return registry && registry->activate(pid_, activationOptions);
}

bool XdgRunningApplication::hide() const
{
    const auto registry = running();
    return registry && registry->hide(pid_);
}

bool XdgRunningApplication::unhide() const
{
    const auto registry = running();
    return registry && registry->unhide(pid_);
}

bool XdgRunningApplication::terminate() const
{
    const auto registry = running();
    return registry && registry->terminate(pid_);
}

bool XdgRunningApplication::forceTerminate() const
{
    const auto registry = running();
    return registry && registry->forceTerminate(pid_);
}

} // namespace vesk::platform
