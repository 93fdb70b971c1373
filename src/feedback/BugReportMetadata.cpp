// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReportMetadata.h"

#include "core/AppVersion.h"
#include "core/Clock.h"
#include "platform/ScreenProviding.h"

#include <QSysInfo>

namespace vesk {

BugReportMetadata BugReportMetadata::current(const platform::ScreenProviding& screens, const Clock& clock)
{
    // Uses the running bundle's information entries; the three-argument form accepts any map
    // instead.
    return current(screens, clock, mainBundleInfoDictionary());
}

BugReportMetadata BugReportMetadata::current(const platform::ScreenProviding& screens, const Clock& clock,
                                             const QVariantMap& bundleInfo)
{
    // The monitor count is the number of screens listed at this call, and the time comes from the
    // given clock, not the system clock directly.
    return BugReportMetadata{
        appVersionString(bundleInfo),
        appBuildString(bundleInfo),
        QSysInfo::prettyProductName(),
        static_cast<int>(screens.screens().size()),
        clock.now(),
    };
}

} // namespace vesk
