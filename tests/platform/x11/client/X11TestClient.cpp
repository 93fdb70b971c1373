// SPDX-License-Identifier: GPL-3.0-or-later
// A small X client for the X11 desktop's tests: it opens windows with the
// class, title, geometry, type, states and process number it is given, prints
// each window's id on standard output once the window manager has taken it
// in, and logs the clicks and keys its windows receive to a file
// ("button 1 10 20", "key 38", "release 38", "close <id>"). A window closes on WM_DELETE_WINDOW, unless told
// to refuse, as a program whose user cancels "save changes?" does; the client ends with its last window.
//
//   vesk_x11_test_client [--class instance,Class] [--title T] [--geometry WxH+X+Y]
//                        [--pid N] [--machine NAME] [--type dock|desktop|utility|dialog|notification]
//                        [--state above|below|sticky|fullscreen ...] [--desktop N] [--count N] [--log FILE]
//                        [--background RRGGBB]   (the windows' solid colour on a true-colour screen; white by default)
//                        [--churn 1]   (once its windows are in, retitles the first without pause)
//                        [--override-redirect 1]   (no window manager takes the windows: a popup, a notification)
//                        [--input-only 1]   (the windows take input and draw nothing, as a manager's screen edges)
//                        [--refuse-close 1]   (a close request is logged, the window stays)
//                        [--gtk-frame-extents L,R,T,B]   (as a GTK program with client-side decorations: no frame
//                                             of the manager's, and an invisible shadow that wide inside the window)
//                        [--no-delete-window 1]   (WM_PROTOCOLS without WM_DELETE_WINDOW: it cannot be asked to close)
//                        [--popup WxH+X+Y]   (once the first window is in, maps an override-redirect popup there,
//                                           as a menu does: no _NET_WM_PID, no WM_TRANSIENT_FOR; its id is printed
//                                           after the windows')
//                        [--popup-background RRGGBB]
//                        [--transient-for WINDOW]   (WM_TRANSIENT_FOR on the windows)
//                        [--raise-every MS]   (the windows raise themselves to the top that often, as a
//                                           program fighting for the top does)
//                        A client message _VESK_TEST_POPUP to one of its windows (data: x, y, width, height,
//                        colour) maps an override-redirect popup of this client there, as a menu that opens
//                        does; one with width 0 unmaps it.
//                        [--stdin-opens 1]   (each line on standard input opens one more window like the first,
//                                             as a program that opens new windows in its running instance does;
//                                             with --count 0 it starts without one, as a background instance)

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string instanceName = "vesk-test-client";
    std::string className = "VeskTestClient";
    std::string title = "Test window";
    int width = 300, height = 200, x = 100, y = 100;
    long pid = getpid();
    std::string machine;
    std::string type;
    std::vector<std::string> states;
    long desktop = -1;
    int count = 1;
    bool churn = false;
    bool overrideRedirect = false;
    bool inputOnly = false;
    bool refuseClose = false;
    bool stdinOpens = false;
    std::vector<uint32_t> gtkFrameExtents;
    bool noDeleteWindow = false;
    std::string logPath;
    long background = -1;
    bool popup = false;
    int popupWidth = 0, popupHeight = 0, popupX = 0, popupY = 0;
    long popupBackground = -1;
    long transientFor = 0;
    int raiseEveryMs = 0;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--class") {
            const auto comma = value.find(',');
            options.instanceName = value.substr(0, comma);
            options.className = comma == std::string::npos ? value : value.substr(comma + 1);
        } else if (key == "--title") {
            options.title = value;
        } else if (key == "--geometry") {
            if (std::sscanf(value.c_str(), "%dx%d+%d+%d", &options.width, &options.height, &options.x, &options.y) != 4)
                return false;
        } else if (key == "--pid") {
            options.pid = std::atol(value.c_str());
        } else if (key == "--machine") {
            options.machine = value;
        } else if (key == "--type") {
            options.type = value;
        } else if (key == "--state") {
            options.states.push_back(value);
        } else if (key == "--desktop") {
            options.desktop = std::atol(value.c_str());
        } else if (key == "--count") {
            options.count = std::atoi(value.c_str());
        } else if (key == "--churn") {
            options.churn = value == "1";
        } else if (key == "--override-redirect") {
            options.overrideRedirect = value == "1";
        } else if (key == "--input-only") {
            options.inputOnly = value == "1";
        } else if (key == "--refuse-close") {
            options.refuseClose = value == "1";
        } else if (key == "--stdin-opens") {
            options.stdinOpens = value == "1";
        } else if (key == "--gtk-frame-extents") {
            uint32_t left = 0, right = 0, top = 0, bottom = 0;
            if (std::sscanf(value.c_str(), "%u,%u,%u,%u", &left, &right, &top, &bottom) != 4)
                return false;
            options.gtkFrameExtents = {left, right, top, bottom};
        } else if (key == "--no-delete-window") {
            options.noDeleteWindow = value == "1";
        } else if (key == "--log") {
            options.logPath = value;
        } else if (key == "--background") {
            options.background = std::strtol(value.c_str(), nullptr, 16);
        } else if (key == "--popup") {
            options.popup = std::sscanf(value.c_str(), "%dx%d+%d+%d", &options.popupWidth, &options.popupHeight,
                                        &options.popupX, &options.popupY) == 4;
            if (!options.popup)
                return false;
        } else if (key == "--transient-for") {
            options.transientFor = std::atol(value.c_str());
        } else if (key == "--raise-every") {
            options.raiseEveryMs = std::atoi(value.c_str());
        } else if (key == "--popup-background") {
            options.popupBackground = std::strtol(value.c_str(), nullptr, 16);
        } else {
            return false;
        }
    }
    return (argc % 2) == 1;
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(text.size()), text.data());
}

void setCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<uint32_t>& values)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, uint32_t(values.size()), values.data());
}

void logLine(FILE* log, const char* format, auto... values)
{
    if (!log)
        return;
    std::fprintf(log, format, values...);
    std::fflush(log);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "vesk_x11_test_client: bad arguments\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "vesk_x11_test_client: no X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;
    FILE* log = options.logPath.empty() ? nullptr : std::fopen(options.logPath.c_str(), "a");

    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDelete = atom(c, "WM_DELETE_WINDOW");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string machine = options.machine.empty() ? std::string(host) : options.machine;

    std::set<xcb_window_t> windows;
    int opened = 0;
    const auto openWindow = [&] {
        const int n = opened++;
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t background = options.background >= 0 ? uint32_t(options.background) : screen->white_pixel;
        const uint32_t values[] = {background, options.overrideRedirect ? 1u : 0u,
                                   XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE
                                       | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        if (options.inputOnly)
            xcb_create_window(c, 0, w, screen->root, int16_t(options.x), int16_t(options.y), uint16_t(options.width),
                              uint16_t(options.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                              XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values + 1);
        else
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(options.x), int16_t(options.y),
                              uint16_t(options.width), uint16_t(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                              values);
        const std::string title =
            options.count > 1 || n > 0 ? options.title + " " + std::to_string(n + 1) : options.title;
        const std::string wmClass = options.instanceName + '\0' + options.className + '\0';
        setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        setText(c, w, atom(c, "_NET_WM_NAME"), utf8, title);
        setText(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, machine);
        if (options.pid > 0)
            setCardinals(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, {uint32_t(options.pid)});
        setCardinals(c, w, wmProtocols, XCB_ATOM_ATOM,
                     options.noDeleteWindow ? std::vector<uint32_t>{} : std::vector<uint32_t>{wmDelete});
        if (!options.gtkFrameExtents.empty()) {
            const xcb_atom_t motifHints = atom(c, "_MOTIF_WM_HINTS");
            const uint32_t decorationsFlag = 2;
            setCardinals(c, w, motifHints, motifHints, {decorationsFlag, 0, 0, 0, 0});
            setCardinals(c, w, atom(c, "_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, options.gtkFrameExtents);
        }
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, options.x, options.y);
        xcb_icccm_size_hints_set_size(&hints, 1, options.width, options.height);
        xcb_icccm_set_wm_normal_hints(c, w, &hints);
        if (!options.type.empty()) {
            std::string name = options.type;
            for (char& ch : name)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            setCardinals(c, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {atom(c, "_NET_WM_WINDOW_TYPE_" + name)});
        }
        std::vector<uint32_t> states;
        for (std::string state : options.states) {
            for (char& ch : state)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            states.push_back(atom(c, "_NET_WM_STATE_" + state));
        }
        if (!states.empty())
            setCardinals(c, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, states);
        if (options.desktop >= 0)
            setCardinals(c, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, {uint32_t(options.desktop)});
        if (options.transientFor)
            setCardinals(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {uint32_t(options.transientFor)});
        xcb_map_window(c, w);
        windows.insert(w);
    };
    for (int n = 0; n < options.count; ++n)
        openWindow();
    xcb_flush(c);

    xcb_window_t popup = XCB_WINDOW_NONE;
    const auto openPopup = [&] {
        popup = xcb_generate_id(c);
        const uint32_t background =
            options.popupBackground >= 0 ? uint32_t(options.popupBackground) : screen->white_pixel;
        const uint32_t values[] = {background, 1u, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, popup, screen->root, int16_t(options.popupX),
                          int16_t(options.popupY), uint16_t(options.popupWidth), uint16_t(options.popupHeight), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, popup);
        xcb_flush(c);
    };

    // A popup on request, as a menu that opens and closes.
    const xcb_atom_t popupRequest = atom(c, "_VESK_TEST_POPUP");
    xcb_window_t requestedPopup = XCB_WINDOW_NONE;
    const auto placeRequestedPopup = [&](const uint32_t* data) {
        if (requestedPopup != XCB_WINDOW_NONE) {
            xcb_destroy_window(c, requestedPopup);
            requestedPopup = XCB_WINDOW_NONE;
        }
        if (data[2] > 0 && data[3] > 0) {
            requestedPopup = xcb_generate_id(c);
            const uint32_t values[] = {data[4], 1u};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, requestedPopup, screen->root, int16_t(data[0]), int16_t(data[1]),
                              uint16_t(data[2]), uint16_t(data[3]), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(c, requestedPopup);
        }
        xcb_flush(c);
    };

    using Clock = std::chrono::steady_clock;
    Clock::time_point nextRaise = Clock::now();
    const auto raiseWhenDue = [&] {
        if (options.raiseEveryMs <= 0 || Clock::now() < nextRaise)
            return;
        const uint32_t top = XCB_STACK_MODE_ABOVE;
        for (const xcb_window_t w : windows)
            xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        xcb_flush(c);
        nextRaise = Clock::now() + std::chrono::milliseconds(options.raiseEveryMs);
    };

    std::set<xcb_window_t> announced;
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    unsigned long retitles = 0;
    bool watchInput = options.stdinOpens;
    while (!windows.empty() || (watchInput && opened == 0)) {
        raiseWhenDue();
        const bool churning = options.churn && announced.size() == windows.size();
        if (churning) {
            setText(c, *windows.begin(), netWmName, utf8, "churn " + std::to_string(++retitles));
            xcb_flush(c);
        }
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event && churning)
            continue;
        if (!event && watchInput && !xcb_connection_has_error(c)) {
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (poll(fds, 2, -1) > 0 && fds[1].revents) {
                char buffer[256];
                const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
                if (length <= 0)
                    watchInput = false;
                for (ssize_t i = 0; i < length; ++i) {
                    if (buffer[i] == '\n')
                        openWindow();
                }
                xcb_flush(c);
            }
            continue;
        }
        if (!event && options.raiseEveryMs > 0 && !xcb_connection_has_error(c)) {
            raiseWhenDue();
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextRaise - Clock::now());
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, int(std::max<long>(0, long(wait.count()))));
            continue;
        }
        if (!event)
            event = xcb_wait_for_event(c);
        if (!event)
            break;
        switch (event->response_type & 0x7f) {
        // A window is announced once the window manager has taken it in: it
        // reparents it, and maps it unless it is on a desktop not shown.
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY: {
            const xcb_window_t w = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                                       ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
                                       : reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window;
            if (windows.contains(w) && announced.insert(w).second) {
                std::printf("%u\n", w);
                std::fflush(stdout);
                if (options.popup && popup == XCB_WINDOW_NONE && announced.size() == windows.size())
                    openPopup();
            } else if (w == popup && announced.insert(w).second) {
                std::printf("%u\n", w);
                std::fflush(stdout);
            }
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            logLine(log, "button %u %d %d\n", unsigned(press->detail), int(press->event_x), int(press->event_y));
            break;
        }
        case XCB_KEY_PRESS:
            logLine(log, "key %u\n", unsigned(reinterpret_cast<xcb_key_press_event_t*>(event)->detail));
            break;
        case XCB_KEY_RELEASE:
            logLine(log, "release %u\n", unsigned(reinterpret_cast<xcb_key_release_event_t*>(event)->detail));
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == popupRequest) {
                placeRequestedPopup(message->data.data32);
            } else if (message->type == wmProtocols && message->data.data32[0] == wmDelete) {
                logLine(log, "close %u\n", message->window);
                if (options.refuseClose)
                    break;
                xcb_destroy_window(c, message->window);
                windows.erase(message->window);
                xcb_flush(c);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    if (log)
        std::fclose(log);
    xcb_disconnect(c);
    return 0;
}
