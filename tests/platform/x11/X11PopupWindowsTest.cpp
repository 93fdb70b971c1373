#include "platform/x11/X11PopupWindows.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

constexpr quint32 mask = 0x001FFFFF;

X11ManagedWindow managed(xcb_window_t id, std::optional<ProcessID> pid)
{
    X11ManagedWindow window;
    window.id = id;
    window.pid = pid;
    return window;
}

// Two programs: an editor (client 0x00400000, pid 100) and a browser
// (client 0x00600000, pid 200).
TEST(X11PopupWindowsTest, APopupBelongsToTheWindowOfItsProcessItsParentOrElseItsClient)
{
    const std::vector<X11ManagedWindow> windows{managed(0x00400003, 100), managed(0x00600007, 200)};
    struct Case {
        const char* name;
        X11PopupWindow popup;
        std::optional<xcb_window_t> owner;
    } const cases[] = {
        {"its process's", {0x00800001, {}, 200, XCB_WINDOW_NONE}, 0x00600007},
        {"transient for a window", {0x00800001, {}, std::nullopt, 0x00400003}, 0x00400003},
        {"a process without windows, transient for one", {0x00800001, {}, 300, 0x00600007}, 0x00600007},
        {"neither named: its client's", {0x0040002a, {}, std::nullopt, XCB_WINDOW_NONE}, 0x00400003},
        {"neither named, a client without windows", {0x00a00001, {}, std::nullopt, XCB_WINDOW_NONE}, std::nullopt},
        // A process named is not guessed past: the client's windows may be another's.
        {"a process without windows", {0x00400009, {}, 300, XCB_WINDOW_NONE}, std::nullopt},
        {"transient for a window not managed", {0x00400009, {}, std::nullopt, 0x00c00001}, std::nullopt},
    };
    for (const Case& c : cases) {
        const X11ManagedWindow* owner = X11PopupWindows::ownerWindow(c.popup, windows, mask);
        EXPECT_EQ(owner ? std::optional<xcb_window_t>(owner->id) : std::nullopt, c.owner) << c.name;
    }
}

} // namespace
} // namespace vesk::platform::testing
