// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

using Desktop = DesktopSettingsCommandRunner::Desktop;

struct DesktopCase {
    const char* xdgCurrentDesktop;
    const char* windowManager;
    Desktop expected;
};

TEST(DesktopSettingsCommandRunnerTest, TheSessionsDesktopSaysFirstThenTheRunningWindowManager)
{
    // Each row is one call to desktopOf. A recognised name in the session's desktop string wins
    // over the window manager: "GNOME" with Xfwm4 gives gsettings. In a colon-separated string, a
    // later entry is still matched, so "X-Generic:XFCE" gives xfce. Only when the desktop string
    // is empty do Xfwm4 or KWin decide. Anything unrecognised, including two empty strings, falls
    // to gsettings.
    const DesktopCase cases[] = {
        {"XFCE", "", Desktop::xfce},
        {"KDE", "", Desktop::kde},
        {"", "Xfwm4", Desktop::xfce},
        {"", "KWin", Desktop::kde},
        {"GNOME", "Xfwm4", Desktop::gsettings},
        {"ubuntu:GNOME", "KWin", Desktop::gsettings},
        {"X-Generic:XFCE", "Openbox", Desktop::xfce},
        {"", "Openbox", Desktop::gsettings},
        {"", "", Desktop::gsettings},
    };
    for (const DesktopCase& c : cases) {
        // Printing both inputs on a failure names the row that failed, since one loop covers every
        // case.
        EXPECT_EQ(DesktopSettingsCommandRunner::desktopOf(QString::fromLatin1(c.xdgCurrentDesktop),
                                                          QString::fromLatin1(c.windowManager)),
                  c.expected)
            << c.xdgCurrentDesktop << " / " << c.windowManager;
    }
}

} // namespace
} // namespace vesk::platform::testing
