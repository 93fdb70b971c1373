// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11PopupWindows.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The bits above this mask name the client: 0x0040002a and 0x00400003 both give 0x00400000, so
// they belong to one client.
constexpr quint32 mask = 0x001FFFFF;

// Only the id and pid are set; every other field keeps its default.
X11ManagedWindow managed(xcb_window_t id, std::optional<ProcessID> pid)
{
    X11ManagedWindow window;
    window.id = id;
    window.pid = pid;
    return window;
}

// Two programs: an editor (client 0x00400000, pid 100, a second window of
// client 0x00e00000) and a browser (client 0x00600000, pid 200). What a popup
// claims (`_NET_WM_PID`, WM_TRANSIENT_FOR) never makes it a program's.
TEST(X11PopupWindowsTest, APopupBelongsToAWindowOfItsClientOrElseOfItsClientsProcess)
{
    // Pid 100 has windows from two clients, which lets a transient-for choose between them.
    const std::vector<X11ManagedWindow> windows{managed(0x00400003, 100), managed(0x00600007, 200),
                                                managed(0x00e00005, 100)};
    // By the cases, a popup's third value is the pid it claims and its fourth is its process's
    // pid; `owner` is the expected window id, or none.
    struct Case {
        const char* name;
        X11PopupWindow popup;
        std::optional<xcb_window_t> owner;
    } const cases[] = {
        {"its client's", {0x0040002a, {}, std::nullopt, 100, XCB_WINDOW_NONE}, 0x00400003},
        {"its client's, whatever it claims", {0x0040002a, {}, 200, 100, 0x00600007}, 0x00400003},
        {"its client's, of another host", {0x0060002a, {}, std::nullopt, std::nullopt, XCB_WINDOW_NONE}, 0x00600007},
        {"its process's", {0x00800001, {}, std::nullopt, 200, XCB_WINDOW_NONE}, 0x00600007},
        {"its process's, the one it is transient for", {0x00800001, {}, std::nullopt, 100, 0x00e00005}, 0x00e00005},
        {"claiming a process it is not of", {0x00800001, {}, 100, 300, XCB_WINDOW_NONE}, std::nullopt},
        {"transient for another process's window", {0x00800001, {}, 100, 300, 0x00400003}, std::nullopt},
        {"claiming, of another host", {0x00a00001, {}, 100, std::nullopt, 0x00400003}, std::nullopt},
    };
    // Trace: 0x00800001's client has no window, its process 300 has none either, so even a
    // transient-for 0x00400003 yields no owner.
    for (const Case& c : cases) {
        // Any non-null result points into `windows`, so comparing its id checks which window was
        // picked.
        const X11ManagedWindow* owner = X11PopupWindows::ownerWindow(c.popup, windows, mask);
        EXPECT_EQ(owner ? std::optional<xcb_window_t>(owner->id) : std::nullopt, c.owner) << c.name;
    }
}

} // namespace
} // namespace vesk::platform::testing
