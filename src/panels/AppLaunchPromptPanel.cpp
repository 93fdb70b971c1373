// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/AppLaunchPromptPanel.h"

#include "platform/WindowLevel.h"

namespace vesk {

AppLaunchPromptPanel::AppLaunchPromptPanel(const PanelEnvironment& environment)
    : InSessionPanel(Kind{QStringLiteral("AppLaunchPromptPanel"), QStringLiteral("App-launch prompt"), size,
                          windowLevel(), false, false, Placement::centredOnMainScreen},
                     environment)
{
}

int AppLaunchPromptPanel::windowLevel()
{
    // As a function-local static, the shielding level is read on the first call only, and later
    // calls reuse that value.
    static const int level = platform::shieldingWindowLevel() + 3;
    return level;
}

} // namespace vesk
