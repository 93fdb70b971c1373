// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/InputMonitoringProbe.h"

#include "platform/EventTapping.h"
#include "platform/PermissionsProviding.h"
#include "platform/Workspace.h"

#include <QUrl>

namespace vesk {

bool isInputMonitoringGranted(platform::EventTapping& eventTaps)
{
    // A listen-only session tap whose callback returns each event unchanged; it only has to be
    // created, not run.
    const auto tap =
        eventTaps.createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                            platform::TapOptions::listenOnly, platform::eventMaskBit(platform::EventType::keyDown),
                            [](int, const platform::InputEvent& event) { return event; });
    // When the system refuses the tap, that refusal is read as a missing permission.
    if (!tap)
        return false;
    // The probe tap is invalidated at once, so a successful check leaves nothing installed.
    eventTaps.invalidateTap(*tap);
    return true;
}

bool isInputMonitoringAvailable(const platform::PermissionsProviding& permissions, platform::EventTapping& eventTaps)
{
    // The preflight answer is tried first and short-circuits; the probe creates a tap only when
    // the preflight says no.
    return permissions.isInputMonitoringGranted() || isInputMonitoringGranted(eventTaps);
}

void openInputMonitoringSettings(platform::Workspace& workspace)
{
    workspace.openURL(
        QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent")));
}

} // namespace vesk
