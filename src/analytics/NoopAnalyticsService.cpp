// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/NoopAnalyticsService.h"

namespace vesk {

void NoopAnalyticsService::track(const AnalyticsEvent&)
{
}

} // namespace vesk
