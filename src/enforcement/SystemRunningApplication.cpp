// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemRunningApplication.h"

namespace vesk {

// Shares ownership of the platform application. Every method dereferences it, so the pointer must
// not be null.
SystemRunningApplication::SystemRunningApplication(std::shared_ptr<platform::RunningApplication> application)
    : application_(std::move(application))
{
}

std::optional<QString> SystemRunningApplication::bundleIdentifier() const
{
    return application_->bundleIdentifier();
}

qint32 SystemRunningApplication::processIdentifier() const
{
    // Narrows the platform's process identifier to a 32-bit value.
    return static_cast<qint32>(application_->processIdentifier());
}

bool SystemRunningApplication::isTerminated() const
{
    return application_->isTerminated();
}

ApplicationActivationPolicy SystemRunningApplication::activationPolicy() const
{
    // Each platform policy maps to the policy of the same name.
    switch (application_->activationPolicy()) {
    case platform::ActivationPolicy::regular:
        return ApplicationActivationPolicy::regular;
    case platform::ActivationPolicy::accessory:
        return ApplicationActivationPolicy::accessory;
    case platform::ActivationPolicy::prohibited:
        return ApplicationActivationPolicy::prohibited;
    }
    // A value outside the three listed cases maps to prohibited.
    return ApplicationActivationPolicy::prohibited;
}

bool SystemRunningApplication::isHidden() const
{
    return application_->isHidden();
}

bool SystemRunningApplication::activate(ApplicationActivationOptions options)
{
    // Only the activate-all-windows option is carried over; when it is false, no option flags (0)
    // are passed.
    return application_->activate(options.activateAllWindows ? platform::ActivateAllWindows : 0);
}

bool SystemRunningApplication::hide()
{
    return application_->hide();
}

bool SystemRunningApplication::unhide()
{
    return application_->unhide();
}

bool SystemRunningApplication::terminate()
{
    return application_->terminate();
}

} // namespace vesk
