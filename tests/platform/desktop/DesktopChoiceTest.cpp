// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopChoice.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// Each case gives choose its inputs and the answers of three probes. The test counts the calls to
// each probe, so a probe must be asked exactly when the decision needs it.
TEST(DesktopChoiceTest,
     TheRealDesktopOnX11WithAnEwmhWindowManagerOrOnWaylandWithSwayKWinOrGnomeShellUnlessSimulatedIsAsked)
{
    using Kind = DesktopChoice::Kind;
    using State = GnomeShellExtensionState;
    // One environment and the choice it should lead to. The fields after asksWindowManager have
    // defaults, so cases that involve no sway, KWin or GNOME Shell can stop early.
    struct Case {
        const char* name;
        bool scenario;
        bool simulatedAsked;
        QString platform;
        QString waylandDisplay;
        QString sessionType;
        bool ewmh;
        Kind kind;
        // A part of the notice, which says what stands in the way; empty: no notice.
        QString notice;
        // Whether the window-manager probe must be called, exactly once.
        bool asksWindowManager;
        QString swaySocket = {};
        bool kwin = false;
        bool asksKWin = false;
        // The GNOME Shell probe's answer; by default, that no shell is there.
        State gnomeShell = State::shellAbsent;
        bool asksGnomeShell = false;
    };
    // A part of the notice given when Wayland runs under a compositor that no probe recognises.
    const QString otherCompositor = "Wayland-Sitzung";
    // A scenario, --simulated or the offscreen platform gives the simulated desktop without asking
    // any probe. X11 needs the window-manager probe to answer true. Wayland is recognised by
    // display name, by the session type in any letter case, or by the platform; it then tries the
    // sway socket, then KWin, then GNOME Shell, stopping at the first that answers. A sway socket
    // without Wayland is ignored, and a GNOME Shell whose extension is not ready gives the
    // simulated desktop with a notice naming the remedy.
    const Case cases[] = {
        {"X11 session with openbox", false, false, "xcb", "", "x11", true, Kind::x11, "", true},
        {"X11 without session type", false, false, "xcb", "", "", true, Kind::x11, "", true},
        {"Xvfb without window manager", false, false, "xcb", "", "", false, Kind::simulated, "", true},
        {"scenario on a real desktop", true, false, "xcb", "", "x11", true, Kind::simulated, "", false},
        {"--simulated on a real desktop", false, true, "xcb", "", "x11", true, Kind::simulated, "", false},
        {"offscreen", false, false, "offscreen", "", "", true, Kind::simulated, "", false},
        {"Wayland through XWayland", false, false, "xcb", "wayland-0", "wayland", true, Kind::simulated,
         otherCompositor, false, "", false, true, State::shellAbsent, true},
        {"Wayland session type only", false, false, "xcb", "", "Wayland", true, Kind::simulated, otherCompositor, false,
         "", false, true, State::shellAbsent, true},
        {"Wayland platform", false, false, "wayland", "wayland-0", "", false, Kind::simulated, otherCompositor, false,
         "", false, true, State::shellAbsent, true},
        {"sway", false, false, "wayland", "wayland-1", "wayland", false, Kind::sway, "", false, "/run/sway.sock"},
        {"sway through XWayland", false, false, "xcb", "wayland-1", "wayland", true, Kind::sway, "", false,
         "/run/sway.sock"},
        {"sway's socket without Wayland", false, false, "xcb", "", "x11", true, Kind::x11, "", true, "/run/sway.sock"},
        {"KWin", false, false, "wayland", "wayland-0", "wayland", false, Kind::kwin, "", false, "", true, true},
        {"KWin on X11", false, false, "xcb", "", "x11", true, Kind::x11, "", true, "", true, false},
        {"--simulated on Wayland", false, true, "xcb", "wayland-0", "wayland", true, Kind::simulated, "", false,
         "/run/sway.sock", true},
        {"scenario on Wayland", true, false, "wayland", "wayland-0", "wayland", false, Kind::simulated, "", false, "",
         true},
        {"GNOME Shell with Vesk's extension", false, false, "wayland", "wayland-0", "wayland", false, Kind::gnomeShell,
         "", false, "", false, true, State::ready, true},
        {"GNOME Shell through XWayland", false, false, "xcb", "wayland-0", "wayland", true, Kind::gnomeShell, "", false,
         "", false, true, State::ready, true},
        {"GNOME Shell without the extension", false, false, "wayland", "wayland-0", "wayland", false, Kind::simulated,
         "cmake --install", false, "", false, true, State::notInstalled, true},
        {"GNOME Shell with the extension off", false, false, "wayland", "wayland-0", "wayland", false, Kind::simulated,
         "gnome-extensions enable vesk@vesk.org", false, "", false, true, State::disabled, true},
        {"GNOME Shell that could not run the extension", false, false, "wayland", "wayland-0", "wayland", false,
         Kind::simulated, "gnome-extensions info vesk@vesk.org", false, "", false, true, State::failed, true},
        {"GNOME Shell with another version of the extension", false, false, "wayland", "wayland-0", "wayland", false,
         Kind::simulated, "ab- und wieder anmelden", false, "", false, true, State::otherVersion, true},
        {"GNOME Shell on X11", false, false, "xcb", "", "x11", true, Kind::x11, "", true, "", false, false,
         State::ready, false},
        {"--simulated in GNOME Shell", false, true, "wayland", "wayland-0", "wayland", false, Kind::simulated, "",
         false, "", false, false, State::ready, false},
    };
    // The probe counters are reset for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        int askedKWin = 0;
        int askedGnomeShell = 0;
        // The inputs go in as positional fields, in this order: scenario, simulated asked,
        // platform, Wayland display, session type, window-manager probe, sway socket, KWin probe
        // and GNOME Shell probe.
        const DesktopChoice choice =
            DesktopChoice::choose({c.scenario, c.simulatedAsked, c.platform, c.waylandDisplay, c.sessionType,
                                   [&] {
                                       ++asked;
                                       return c.ewmh;
                                   },
                                   c.swaySocket,
                                   [&] {
                                       ++askedKWin;
                                       return c.kwin;
                                   },
                                   [&] {
                                       ++askedGnomeShell;
                                       return c.gnomeShell;
                                   }});
        EXPECT_EQ(choice.kind, c.kind);
        // An empty expected part means choose must give no notice at all. The contains check alone
        // could not catch that, since every string contains "".
        EXPECT_EQ(choice.notice.isEmpty(), c.notice.isEmpty()) << choice.notice.toStdString();
        EXPECT_TRUE(choice.notice.contains(c.notice)) << choice.notice.toStdString();
        // Every choice must carry a reason, whether or not it has a notice.
        EXPECT_FALSE(choice.reason.isEmpty());
        EXPECT_EQ(asked, c.asksWindowManager ? 1 : 0);
        EXPECT_EQ(askedKWin, c.asksKWin ? 1 : 0);
        EXPECT_EQ(askedGnomeShell, c.asksGnomeShell ? 1 : 0);
    }
}

// GNOME's session draws on Wayland only where Vesk's extension serves; the
// extension is asked in no other session.
TEST(DesktopChoiceTest, QtDrawsOnWaylandInTheSessionsOfSwayKdePlasmaAndGnomeWithVesksExtension)
{
    // One session: its Wayland display, sway socket and desktop name, the extension probe's
    // answer, and whether Qt should draw on Wayland and ask the probe.
    struct Case {
        const char* waylandDisplay;
        const char* swaySocket;
        const char* desktop;
        bool extensionServes;
        bool drawsOnWayland;
        bool asksTheExtension;
    };
    // Without a Wayland display nothing draws on Wayland, and a sway socket alone is enough.
    // Desktop names match as a part of a colon list such as "ubuntu:kde", in either case. GNOME
    // draws only when the probe says the extension serves, and XFCE never does, without the probe
    // being asked.
    const Case cases[] = {
        {"wayland-1", "/run/sway.sock", "", false, true, false},
        {"wayland-0", "", "KDE", false, true, false},
        {"wayland-0", "", "ubuntu:kde", false, true, false},
        {"wayland-0", "", "GNOME", true, true, true},
        {"wayland-0", "", "ubuntu:GNOME", true, true, true},
        {"wayland-0", "", "GNOME", false, false, true},
        {"wayland-0", "", "XFCE", true, false, false},
        {"", "/run/sway.sock", "KDE", true, false, false},
        {"", "", "GNOME", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " on \"" + c.waylandDisplay + "\"");
        int asked = 0;
        EXPECT_EQ(DesktopChoice::drawsOnWayland(c.waylandDisplay, c.swaySocket, c.desktop,
                                                [&] {
                                                    ++asked;
                                                    return c.extensionServes;
                                                }),
                  c.drawsOnWayland);
        // The probe is asked at most once, and only in a GNOME session that has a Wayland display.
        EXPECT_EQ(asked, c.asksTheExtension ? 1 : 0);
    }
}

} // namespace
} // namespace vesk::platform::testing
