// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/SystemMouseInteractionDetector.h"

namespace vesk {

bool SystemMouseInteractionDetector::isMouseInteractionActive() const
{
    // Buttons 0, 1 and 2 are left, right and centre as passed to the pointer provider; any one of
    // them down counts as active.
    constexpr int kLeft = 0, kRight = 1, kCentre = 2;
    return pointer_.isMouseButtonDown(kLeft) || pointer_.isMouseButtonDown(kRight)
           || pointer_.isMouseButtonDown(kCentre);
}

} // namespace vesk
