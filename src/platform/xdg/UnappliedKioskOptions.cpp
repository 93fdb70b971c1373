// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/UnappliedKioskOptions.h"

namespace vesk::platform {

void UnappliedKioskOptions::setPresentationOptions(int options)
{
    options_ = options;
    // Zero asks for nothing and is kept silently. Any other value is kept too, and notAppliedLog_
    // writes the warning.
    if (options == 0)
        return;
    notAppliedLog_.log(
        logger_, VeskLogLevel::warning,
        QStringLiteral("Presentation options are kept but not applied on %1 — options=%2").arg(desktop_).arg(options));
}

} // namespace vesk::platform
