// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/DiagnosticPayloadProviding.h"

namespace vesk::platform {

// A Linux desktop (X11, a Wayland compositor) keeps no diagnostic reports of
// earlier runs for an application to collect: a subscriber never receives a
// payload. Said once.
class UnkeptDiagnosticPayloads final : public DiagnosticPayloadProviding {
public:
    // `desktop` names it in the log ("X11", "Wayland").
    explicit UnkeptDiagnosticPayloads(QString desktop) : desktop_(std::move(desktop)) { }

    void subscribeToDiagnosticPayloads(DiagnosticSubscriber subscriber) override;

private:
    QString desktop_;
    VeskLogOnce noPayloadsLog_;
    VeskLogger logger_{QStringLiteral("UnkeptDiagnosticPayloads")};
};

} // namespace vesk::platform
