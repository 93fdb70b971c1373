// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationActivity.h"
#include "platform/Identifiers.h"

namespace vesk::platform {

class CompositorWindows;
class OwnWindowRegistering;

// Vesk's activity on a Wayland compositor: active while the compositor's
// focused window is one of Vesk's or one of Vesk's panels has the keyboard.
// The process ends when Qt is about to quit.
class WaylandApplicationActivity final : public ApplicationActivity {
    Q_OBJECT
public:
    WaylandApplicationActivity(const CompositorWindows& windows, const OwnWindowRegistering& ownWindows,
                               ProcessID ownPID, QObject* parent = nullptr);

    bool isActive() const override;
    // Asks again (a panel took or gave up the keyboard).
    void update();

private:
    const CompositorWindows& windows_;
    const OwnWindowRegistering& ownWindows_;
    const ProcessID ownPID_;
};

} // namespace vesk::platform
