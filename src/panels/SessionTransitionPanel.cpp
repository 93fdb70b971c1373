// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionTransitionPanel.h"

#include "platform/WindowLevel.h"


namespace vesk {

namespace {

// An opaque, non-activating panel window placed at this panel's own level.
PanelWindow::Configuration transitionPanelConfiguration()
{
    PanelWindow::Configuration configuration;
    configuration.title = QStringLiteral("Session Transition");
    configuration.level = SessionTransitionPanel::windowLevel();
    configuration.styleMask = PanelWindow::nonactivatingPanelMask;
    configuration.opaque = true;
    return configuration;
}

} // namespace

// The window takes the full frame of the given screen; `ownWindows` is passed through to
// PanelWindow unchanged.
SessionTransitionPanel::SessionTransitionPanel(const platform::ScreenInfo& screen,
                                               const platform::ScreenProviding& screens,
                                               platform::OwnWindowRegistering* ownWindows)
    : PanelWindow(transitionPanelConfiguration(), rectFromQRectF(screen.frame), screens, ownWindows)
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("Session transition panel created — screen=") + screen.name);
}

int SessionTransitionPanel::windowLevel()
{
    // Computed once, on the first call; three above the shielding level puts it one above the
    // session HUD panel (+2).
    static const int level = platform::shieldingWindowLevel() + 3;
    return level;
}

} // namespace vesk
