// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/PresentationOptionsControlling.h"

namespace vesk::platform {

// The kiosk options the application asks for (hide the panels and menus,
// block switching), kept as set but not applied: the desktop (X11, a Wayland
// compositor) has no such switches for a client, which the first change that
// asks for anything says once in the log.
class UnappliedKioskOptions final : public PresentationOptionsControlling {
public:
    // `desktop` names it in the log ("X11", "Wayland").
    explicit UnappliedKioskOptions(QString desktop) : desktop_(std::move(desktop)) { }

    int presentationOptions() const override { return options_; }
    void setPresentationOptions(int options) override;

private:
    QString desktop_;
    int options_ = 0;
    VeskLogOnce notAppliedLog_;
    VeskLogger logger_{QStringLiteral("UnappliedKioskOptions")};
};

} // namespace vesk::platform
