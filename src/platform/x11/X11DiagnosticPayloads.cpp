// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11DiagnosticPayloads.h"

namespace vesk::platform {

void X11DiagnosticPayloads::subscribeToDiagnosticPayloads(DiagnosticSubscriber subscriber)
{
    // A null subscriber returns before the log, so it does not use up the one-time message.
    if (!subscriber)
        return;
    // The subscriber is neither stored nor called. Only the first non-null subscription on this
    // object writes the message.
    noPayloadsLog_.log(logger_, VeskLogLevel::info,
                       QStringLiteral("No diagnostic payloads on X11 — the subscriber receives none"));
}

} // namespace vesk::platform
