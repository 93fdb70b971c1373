// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandScreenCapturer.h"

namespace vesk::platform {

QImage WaylandScreenCapturer::capture(int) const
{
    // The display index is not used. Every index gets the same null image.
    sayCapturesAreEmpty();
    return {};
}

std::vector<QImage> WaylandScreenCapturer::captureAll() const
{
    sayCapturesAreEmpty();
    return {};
}

void WaylandScreenCapturer::sayCapturesAreEmpty() const
{
    // emptyLog_ is mutable so that the const capture methods can log through it.
    emptyLog_.log(logger_, VeskLogLevel::info,
                  QStringLiteral("Screen captures are empty on Wayland: the compositor shows no client what the "
                                 "outputs show"));
}

} // namespace vesk::platform
