// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReportEndpoint.h"

#include <QtGlobal>

namespace vesk {

QString bugReportEndpointText()
{
    // A variable that is set but empty returns empty text rather than the built-in address; the
    // form model treats that as not configured.
    if (qEnvironmentVariableIsSet(bugReportEndpointVariable))
        return qEnvironmentVariable(bugReportEndpointVariable);
    return QString::fromUtf8(bugReportEndpoint);
}

} // namespace vesk
