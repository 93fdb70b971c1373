// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/PresentationOptionsControlling.h"

namespace vesk::platform {

// The kiosk options the application asks for (hide the panels and menus,
// block switching), kept as set but not applied: an X11 desktop has no such
// switches, which the first change that asks for anything says once in the log.
class X11UnappliedKioskOptions final : public PresentationOptionsControlling {
public:
    int presentationOptions() const override { return options_; }
    void setPresentationOptions(int options) override;

private:
    int options_ = 0;
    VeskLogOnce notAppliedLog_;
    VeskLogger logger_{QStringLiteral("X11UnappliedKioskOptions")};
};

} // namespace vesk::platform
