// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11UnappliedKioskOptions.h"

namespace vesk::platform {

void X11UnappliedKioskOptions::setPresentationOptions(int options)
{
    options_ = options;
    // Zero is stored without a warning; only a request for some option reaches the log.
    if (options == 0)
        return;
    notAppliedLog_.log(
        logger_, VeskLogLevel::warning,
        QStringLiteral("Presentation options are kept but not applied on X11 — options=%1").arg(options));
}

} // namespace vesk::platform
