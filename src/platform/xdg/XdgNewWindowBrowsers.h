// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/xdg/XdgApplication.h"

namespace vesk::platform {

// The browsers that, started again with "--new-window" and a page, open a
// new window in the instance that runs (the Chromium family and Firefox):
// known by their desktop file id or by the program their entry runs, as the
// distributions install them. A sandboxed one (flatpak) runs another program
// first, which would take the arguments as its own: not one of them.
class XdgNewWindowBrowsers {
public:
    static bool contains(const XdgApplication& application);
};

} // namespace vesk::platform
