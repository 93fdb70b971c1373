// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerStateProviding.h"

namespace vesk::platform {

class GnomeShellExtension;
class ScreenLayout;

// The pointer as GNOME Shell itself sees it, asked of Vesk's extension at
// each question: wherever it is, over any window. The shell tells no
// button's change: no observer is called.
class GnomeShellPointerState final : public PointerStateProviding {
public:
    // `screens` are the shell's monitors: they place its points in the bottom-left system.
    GnomeShellPointerState(const GnomeShellExtension& extension, const ScreenLayout& screens);

    QPointF mouseLocation() const override;
    bool isMouseButtonDown(int button) const override;

private:
    const GnomeShellExtension& extension_;
    const ScreenLayout& screens_;
};

} // namespace vesk::platform
