// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/MainWindowScreenID.h"

#include <algorithm>

namespace vesk {

std::optional<StageVeskScreenID> mainWindowScreenID(const std::vector<ApplicationWindowInfo>& windows)
{
    // Only the first non-panel window counts; later windows are not consulted, even when the first
    // has no screen.
    const auto main = std::find_if(windows.begin(), windows.end(),
                                   [](const ApplicationWindowInfo& window) { return !window.isPanel; });
    if (main == windows.end())
        return std::nullopt;
    // This can be none when the main window is on no screen.
    return main->screen;
}

} // namespace vesk
