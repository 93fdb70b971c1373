// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace vesk::platform {

class X11Connection;

// Keeps a busy or stuck main thread from freezing the desktop's input. The
// taps' grabs that wait for an answer (every click, the chords the taps do
// not always swallow) are synchronous: at such a press the server freezes
// the pointer or the keyboard until Vesk answers, and the main thread answers
// only once it has read the event. A thread of this watchdog, on an X
// connection of its own, hears every press as the server takes it (XInput 2
// raw events, which no grab holds back). When the main thread has not handled
// the latest press of a device within `longestFreeze()`, the watchdog lets that
// device go on through Vesk's connection (the frozen press is replayed to its
// window, fail-open); a device that is not frozen ignores it. While
// `setWatching(false)` (no grabs held) it listens to nothing. With no press
// waiting its thread sleeps until the server or the watchdog's end wakes it.
class X11InputWatchdog {
public:
    // Half a second, or what VESK_INPUT_FAIL_OPEN_MS says (100 to 10000): a
    // machine as loaded as a test run under sanitizers may want longer.
    static std::chrono::milliseconds longestFreeze();

    explicit X11InputWatchdog(X11Connection& connection);
    ~X11InputWatchdog();
    X11InputWatchdog(const X11InputWatchdog&) = delete;
    X11InputWatchdog& operator=(const X11InputWatchdog&) = delete;

    // Main thread.
    void setWatching(bool watching);

private:
    // The latest press of one device: when the server took it, when the
    // watchdog heard of it, and the server time up to which the main thread
    // has handled presses of that device.
    struct Device {
        xcb_timestamp_t latestPress = 0;
        std::chrono::steady_clock::time_point heardAt;
        bool pending = false;
        std::atomic<xcb_timestamp_t> handled{0};
    };

    // A watchdog that cannot start leaves input held while the main thread
    // stalls: the log says so.
    void sayCannotStart(const QString& reason) const;
    void noteHandled(const xcb_generic_event_t& event);
    void noteHandled(Device& device, xcb_timestamp_t press);
    void selectRawPresses(bool select);
    void run();
    void hear(const xcb_generic_event_t& event);
    // Lets the device go when its latest press waited too long; the time
    // until the next check, none while no press waits.
    std::optional<std::chrono::milliseconds> check(Device& device, std::uint8_t replayMode);

    X11Connection& connection_;
    const std::chrono::milliseconds longestFreeze_ = longestFreeze();
    xcb_connection_t* own_ = nullptr;
    std::uint8_t xinputOpcode_ = 0;
    int handler_ = 0;
    bool watching_ = false;
    Device pointer_;
    Device keyboard_;
    // The latest press let go, for the main thread to say so once it reads it.
    std::atomic<xcb_timestamp_t> letGo_{0};
    VeskLogOnce letGoLog_;
    std::atomic<bool> stopping_{false};
    // Written once to wake the thread for its end.
    int stopSignal_ = -1;
    std::thread thread_;
    VeskLogger logger_{QStringLiteral("X11EventTaps")};
};

} // namespace vesk::platform
