// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/UnkeptDiagnosticPayloads.h"

namespace vesk::platform {

void UnkeptDiagnosticPayloads::subscribeToDiagnosticPayloads(DiagnosticSubscriber subscriber)
{
    if (!subscriber)
        return;
    // The subscriber is neither stored nor called; only this note is written, through the
    // once-only log the instance holds.
    noPayloadsLog_.log(logger_, VeskLogLevel::info,
                       QStringLiteral("No diagnostic payloads on %1 — the subscriber receives none").arg(desktop_));
}

} // namespace vesk::platform
