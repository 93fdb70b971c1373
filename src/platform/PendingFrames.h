// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"

#include <QRect>

#include <functional>
#include <map>

namespace vesk::platform {

// Moves and resizes a window manager or compositor has not carried out yet:
// a second write (the size after the position) builds on the frame asked
// for, not on the one the window still has. A request counts as long as the
// window keeps the frame it had when it was made: answered in time or not, a
// manager that is late still goes there.
class PendingFrames {
public:
    // What a new write builds on.
    QRect base(WindowNumber window, const QRect& current) const;
    // Forgets the windows that are gone and notes the request.
    void request(WindowNumber window, const QRect& requested, const QRect& current,
                 const std::function<bool(WindowNumber)>& exists);

private:
    struct Pending {
        QRect requested;
        QRect frameWhenRequested;
    };

    std::map<WindowNumber, Pending> pending_;
};

} // namespace vesk::platform
