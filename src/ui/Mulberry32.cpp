// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Mulberry32.h"

namespace vesk {

double Mulberry32::next()
{
    // Wrapping addition: after n calls the state is start + n × increment, which drawAt(start, n)
    // reproduces without stepping.
    state_ += increment;
    return drawOfState(state_);
}

double Mulberry32::drawOfState(std::uint32_t state)
{
    std::uint32_t t = (state ^ (state >> 15)) * (state | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    // Dividing by 2^32 keeps every draw below 1.
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

double Mulberry32::drawAt(std::uint32_t base, std::uint32_t steps)
{
    return drawOfState(base + steps * increment);
}

} // namespace vesk
