// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PendingFrames.h"

namespace vesk::platform {

QRect PendingFrames::base(WindowNumber window, const QRect& current) const
{
    const auto it = pending_.find(window);
    // Counts only while the window keeps the frame it had when asked; any change of frame makes
    // the current one the base again.
    return it != pending_.end() && it->second.frameWhenRequested == current ? it->second.requested : current;
}

void PendingFrames::request(WindowNumber window, const QRect& requested, const QRect& current,
                            const std::function<bool(WindowNumber)>& exists)
{
    // Each request drops the entries of windows that are gone, and it replaces any earlier entry
    // for this window.
    std::erase_if(pending_, [&exists](const auto& entry) { return !exists(entry.first); });
    pending_[window] = Pending{requested, current};
}

} // namespace vesk::platform
