// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/ScreenCapturing.h"

namespace vesk::platform {

// A Wayland compositor shows no client what the outputs show without the
// user's consent through the desktop's own portal: every capture is a null
// image, which the first one says once in the log.
class WaylandScreenCapturer final : public ScreenCapturing {
public:
    QImage capture(int displayIndex) const override;
    std::vector<QImage> captureAll() const override;

private:
    void sayCapturesAreEmpty() const;

    mutable VeskLogOnce emptyLog_;
    VeskLogger logger_{QStringLiteral("WaylandScreenCapturer")};
};

} // namespace vesk::platform
