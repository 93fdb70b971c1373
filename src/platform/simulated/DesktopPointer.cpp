// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopPointer.h"

namespace vesk::platform {

bool DesktopPointer::isMouseButtonDown(int button) const
{
    // A button that was never set reads as up.
    const auto it = buttons_.find(button);
    return it != buttons_.end() && it->second;
}

} // namespace vesk::platform
