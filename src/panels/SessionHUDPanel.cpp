// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionHUDPanel.h"

#include "platform/WindowLevel.h"

namespace vesk {

// The panel's fixed 320 × 234 size, its window level and its top-right placement on the main
// screen are given to InSessionPanel through Kind.
SessionHUDPanel::SessionHUDPanel(const PanelEnvironment& environment)
    : InSessionPanel(Kind{QStringLiteral("SessionHUDPanel"), QStringLiteral("Session HUD"), size, windowLevel(), false,
                          true, Placement::topRightOfMainScreen, true},
                     environment)
{
}

int SessionHUDPanel::windowLevel()
{
    // Computed once, on the first call; it is one level below SessionTransitionPanel, which uses
    // +3.
    static const int level = platform::shieldingWindowLevel() + 2;
    return level;
}

} // namespace vesk
