// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WormveskSymbolMotion.h"

#include <cmath>
#include <numbers>

namespace vesk {

// Periods in seconds: tilt 22 (−30 to −14 degrees), breathe 27 (0.92 to 1.08), pulse 5 and glow
// 3.6 (each 0 to 1).
WormveskSymbolMotion WormveskSymbolMotion::at(double t)
{
    const double w = 2 * std::numbers::pi * t;
    return {
        -22 + 8 * std::sin(w / 22),
        1 + 0.08 * std::sin(w / 27),
        0.5 + 0.5 * std::sin(w / 5),
        0.5 + 0.5 * std::sin(w / 3.6),
    };
}

} // namespace vesk
