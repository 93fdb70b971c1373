// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11InputWatchdog.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RawEvents.h"
#include "platform/x11/X11Reply.h"

#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vesk::platform {

namespace {

bool serverTimeReached(xcb_timestamp_t reached, xcb_timestamp_t time)
{
    // Server times wrap after 49 days: compare their distance.
    return std::int32_t(reached - time) >= 0;
}

} // namespace

std::chrono::milliseconds X11InputWatchdog::longestFreeze()
{
    bool valid = false;
    const int configured = qEnvironmentVariableIntValue("VESK_INPUT_FAIL_OPEN_MS", &valid);
    return std::chrono::milliseconds(valid && configured >= 100 && configured <= 10000 ? configured : 500);
}

X11InputWatchdog::X11InputWatchdog(X11Connection& connection) : connection_(connection)
{
    const QByteArray display = connection.displayName().toLocal8Bit();
    own_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(own_)) {
        sayCannotStart(QStringLiteral("no connection of its own to the X server"));
        return;
    }
    const X11Extensions::Extension xinput = X11Extensions::probeXInput(own_);
    if (!sendsRawEvents(xinput)) {
        sayCannotStart(QStringLiteral("the X server sends no raw input events (XInput 2.1)"));
        return;
    }
    stopSignal_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopSignal_ < 0) {
        sayCannotStart(QStringLiteral("no event descriptor to stop its thread"));
        return;
    }
    xinputOpcode_ = xinput.majorOpcode;
    handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { noteHandled(event); });
    thread_ = std::thread([this] { run(); });
}

void X11InputWatchdog::sayCannotStart(const QString& reason) const
{
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("The input watchdog cannot start: %1 — input held for Vesk's main thread is not let "
                               "go (fail-open) if that thread stalls")
                    .arg(reason));
}

X11InputWatchdog::~X11InputWatchdog()
{
    stopping_ = true;
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopSignal_, &one, sizeof one);
        thread_.join();
    }
    if (stopSignal_ >= 0)
        ::close(stopSignal_);
    if (handler_)
        connection_.removeEventHandler(handler_);
    xcb_disconnect(own_);
}

void X11InputWatchdog::setWatching(bool watching)
{
    if (watching == watching_ || !xinputOpcode_)
        return;
    watching_ = watching;
    selectRawPresses(watching);
}

void X11InputWatchdog::selectRawPresses(bool select)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(own_)).data->root;
    const X11RawEventMask mask(
        XCB_INPUT_DEVICE_ALL_MASTER,
        select ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u);
    X11Connection::check(own_, xcb_input_xi_select_events_checked(own_, root, 1, &mask.head),
                         QStringLiteral("selecting the input watchdog's raw presses"));
}

// The main thread has answered every press up to this one's time.
void X11InputWatchdog::noteHandled(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
        noteHandled(pointer_, reinterpret_cast<const xcb_button_press_event_t&>(event).time);
        break;
    case XCB_KEY_PRESS:
        noteHandled(keyboard_, reinterpret_cast<const xcb_key_press_event_t&>(event).time);
        break;
    default:
        break;
    }
}

void X11InputWatchdog::noteHandled(Device& device, xcb_timestamp_t press)
{
    device.handled = press;
    if (press != letGo_)
        return;
    letGoLog_.log(logger_, VeskLogLevel::warning,
                  QStringLiteral("Input waited longer than %1 ms for Vesk's main thread — it went on to its window "
                                 "(fail-open)")
                      .arg(longestFreeze_.count()));
}

void X11InputWatchdog::run()
{
    pollfd waits[] = {{xcb_get_file_descriptor(own_), POLLIN, 0}, {stopSignal_, POLLIN, 0}};
    // Without a press waiting there is nothing to check until the server speaks.
    int timeout = -1;
    while (!stopping_ && !xcb_connection_has_error(own_)) {
        ::poll(waits, 2, timeout);
        while (const X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(own_)})
            hear(*event);
        const std::optional<std::chrono::milliseconds> pointer = check(pointer_, XCB_ALLOW_REPLAY_POINTER);
        const std::optional<std::chrono::milliseconds> keyboard = check(keyboard_, XCB_ALLOW_REPLAY_KEYBOARD);
        std::optional<std::chrono::milliseconds> next = pointer;
        if (keyboard && (!next || *keyboard < *next))
            next = keyboard;
        timeout = next ? int(next->count()) : -1;
    }
}

void X11InputWatchdog::hear(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode_)
        return;
    Device* device = nullptr;
    if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS)
        device = &pointer_;
    else if (generic.event_type == XCB_INPUT_RAW_KEY_PRESS)
        device = &keyboard_;
    if (!device)
        return;
    device->latestPress = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event).time;
    device->heardAt = std::chrono::steady_clock::now();
    device->pending = true;
}

std::optional<std::chrono::milliseconds> X11InputWatchdog::check(Device& device, std::uint8_t replayMode)
{
    if (!device.pending)
        return std::nullopt;
    if (serverTimeReached(device.handled, device.latestPress)) {
        device.pending = false;
        return std::nullopt;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - device.heardAt);
    if (waited < longestFreeze_)
        return longestFreeze_ - waited;
    device.pending = false;
    // A press no grab of Vesk's froze (a key no chord holds) is let go as
    // well: the server ignores the request then.
    xcb_allow_events(connection_.xcb(), replayMode, XCB_CURRENT_TIME);
    xcb_flush(connection_.xcb());
    letGo_ = device.latestPress;
    return std::nullopt;
}

} // namespace vesk::platform
