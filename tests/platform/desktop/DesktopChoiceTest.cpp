// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopChoice.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

TEST(DesktopChoiceTest, TheRealDesktopOnX11WithAnEwmhWindowManagerOrOnWaylandWithSwayOrKWinUnlessSimulatedIsAsked)
{
    using Kind = DesktopChoice::Kind;
    struct Case {
        const char* name;
        bool scenario;
        bool simulatedAsked;
        QString platform;
        QString waylandDisplay;
        QString sessionType;
        bool ewmh;
        Kind kind;
        bool notice;
        bool asksWindowManager;
        QString swaySocket = {};
        bool kwin = false;
        bool asksKWin = false;
    };
    const Case cases[] = {
        {"X11 session with openbox", false, false, "xcb", "", "x11", true, Kind::x11, false, true},
        {"X11 without session type", false, false, "xcb", "", "", true, Kind::x11, false, true},
        {"Xvfb without window manager", false, false, "xcb", "", "", false, Kind::simulated, false, true},
        {"scenario on a real desktop", true, false, "xcb", "", "x11", true, Kind::simulated, false, false},
        {"--simulated on a real desktop", false, true, "xcb", "", "x11", true, Kind::simulated, false, false},
        {"offscreen", false, false, "offscreen", "", "", true, Kind::simulated, false, false},
        {"Wayland through XWayland", false, false, "xcb", "wayland-0", "wayland", true, Kind::simulated, true, false,
         "", false, true},
        {"Wayland session type only", false, false, "xcb", "", "Wayland", true, Kind::simulated, true, false, "",
         false, true},
        {"Wayland platform", false, false, "wayland", "wayland-0", "", false, Kind::simulated, true, false, "", false,
         true},
        {"sway", false, false, "wayland", "wayland-1", "wayland", false, Kind::sway, false, false, "/run/sway.sock"},
        {"sway through XWayland", false, false, "xcb", "wayland-1", "wayland", true, Kind::sway, false, false,
         "/run/sway.sock"},
        {"sway's socket without Wayland", false, false, "xcb", "", "x11", true, Kind::x11, false, true,
         "/run/sway.sock"},
        {"KWin", false, false, "wayland", "wayland-0", "wayland", false, Kind::kwin, false, false, "", true, true},
        {"KWin on X11", false, false, "xcb", "", "x11", true, Kind::x11, false, true, "", true, false},
        {"--simulated on Wayland", false, true, "xcb", "wayland-0", "wayland", true, Kind::simulated, false, false,
         "/run/sway.sock", true},
        {"scenario on Wayland", true, false, "wayland", "wayland-0", "wayland", false, Kind::simulated, false, false,
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        int askedKWin = 0;
        const DesktopChoice choice = DesktopChoice::choose({c.scenario, c.simulatedAsked, c.platform,
                                                            c.waylandDisplay, c.sessionType,
                                                            [&] {
                                                                ++asked;
                                                                return c.ewmh;
                                                            },
                                                            c.swaySocket, [&] {
                                                                ++askedKWin;
                                                                return c.kwin;
                                                            }});
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(!choice.notice.isEmpty(), c.notice);
        EXPECT_FALSE(choice.reason.isEmpty());
        EXPECT_EQ(asked, c.asksWindowManager ? 1 : 0);
        EXPECT_EQ(askedKWin, c.asksKWin ? 1 : 0);
    }
}

TEST(DesktopChoiceTest, QtDrawsOnWaylandInTheSessionsOfSwayAndKdePlasma)
{
    EXPECT_TRUE(DesktopChoice::drawsOnWayland("wayland-1", "/run/sway.sock", ""));
    EXPECT_TRUE(DesktopChoice::drawsOnWayland("wayland-0", "", "KDE"));
    EXPECT_TRUE(DesktopChoice::drawsOnWayland("wayland-0", "", "ubuntu:kde"));
    EXPECT_FALSE(DesktopChoice::drawsOnWayland("wayland-0", "", "GNOME"));
    EXPECT_FALSE(DesktopChoice::drawsOnWayland("", "/run/sway.sock", "KDE"));
}

} // namespace
} // namespace vesk::platform::testing
