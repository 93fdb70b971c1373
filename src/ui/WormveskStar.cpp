// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WormveskStar.h"

#include "ui/Mulberry32.h"

#include <cmath>
#include <numbers>

namespace vesk {

std::vector<WormveskStar> makeWormveskStars(std::uint32_t seed, int attempts)
{
    Mulberry32 random(seed);
    std::vector<WormveskStar> stars;
    for (int i = 0; i < attempts; ++i) {
        // A uniform angle around the centre.
        const double theta = 2 * std::numbers::pi * random.next();
        // The square root spreads points evenly over the area rather than bunching them at the
        // centre. The factor 0.94 keeps them short of the rim.
        const double rho = 0.94 * std::sqrt(random.next());
        const double x = 208 * rho * std::cos(theta);
        const double y = 115 * rho * std::sin(theta);
        // Below 1 means inside the ellipse about the throat (offset 6, 4, semi-axes 60 and 34).
        // The point (6, 4) gives 0 and is skipped.
        const double nearThroat = std::pow((x - 6) / 60, 2) + std::pow((y - 4) / 34, 2);
        if (nearThroat < 1)
            continue;
        // The radius lies between 0.4 and 2.0, and the opacity between 0.45 and 0.95.
        const double radius = 0.4 + 1.6 * random.next();
        const double opacity = 0.45 + 0.5 * random.next();
        stars.push_back({QUuid::createUuid(), x, y, radius, opacity});
    }
    return stars;
}

} // namespace vesk
