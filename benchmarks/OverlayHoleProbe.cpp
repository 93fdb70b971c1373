// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring hand of overlay-session-benchmark.sh: an X client that looks
// at a running session from outside, on the display in $DISPLAY.
//
//   overlay_hole_probe monitors WxH+X+Y...       splits the screen into RandR monitors
//   overlay_hole_probe cpu PID... --seconds N    each process's share of one core over N s
//   overlay_hole_probe wait-overlay --pid P [--seconds N]   until process P shows its overlay
//   overlay_hole_probe latency --pid P --class C [--moves N]
//       moves the window of class C (as a pager does, _NET_MOVERESIZE_WINDOW)
//       N times and times each move until the overlay of process P (its large
//       shaped override-redirect windows) changes its shape: median and p90
//   overlay_hole_probe drag --pid P --class C --seconds N --cpu PID...
//       drags that window by its title bar (XTEST: the button held down and
//       the pointer moved at 60 moves a second for N s; the window manager
//       moves the window): the overlay's shape changes per move, and each
//       process's share of one core over the drag
//
// Every line it prints is "name value..." for the script to read.

#include "X11RandrMonitors.h"

#include <QCoreApplication>
#include <QRect>
#include <QRegularExpression>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

double cpuSeconds(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

class CpuWindow {
public:
    explicit CpuWindow(std::vector<int> pids)
        : pids_(std::move(pids))
    {
        for (int pid : pids_)
            before_.push_back(cpuSeconds(pid));
        start_ = Clock::now();
    }
    void print(const char* label) const
    {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        for (std::size_t i = 0; i < pids_.size(); ++i)
            std::printf("%s %d %.3f\n", label, pids_[i], 100.0 * (cpuSeconds(pids_[i]) - before_[i]) / elapsed);
    }

private:
    std::vector<int> pids_;
    std::vector<double> before_;
    Clock::time_point start_;
};

class Probe {
public:
    Probe()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) {
            std::fprintf(stderr, "overlay_hole_probe: no display\n");
            std::exit(1);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        shapeEvent_ = xcb_get_extension_data(c_, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    }
    ~Probe() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(name), type, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::string windowClass(xcb_window_t window)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!reply)
            return {};
        std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         std::size_t(xcb_get_property_value_length(reply.get())));
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }

    // The overlay's panels: large, shaped, override-redirect and viewable windows of the process.
    std::vector<xcb_window_t> overlays(std::uint32_t pid)
    {
        std::vector<xcb_window_t> found;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t window = children[i];
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
            if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const auto pids = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (pids.empty() || pids.front() != pid)
                continue;
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
            Reply<xcb_shape_query_extents_reply_t> shape(
                xcb_shape_query_extents_reply(c_, xcb_shape_query_extents(c_, window), nullptr));
            if (geometry && geometry->width >= 1000 && geometry->height >= 700 && shape && shape->bounding_shaped)
                found.push_back(window);
        }
        return found;
    }

    std::optional<xcb_window_t> clientOfClass(const std::string& name)
    {
        for (std::uint32_t window : cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (windowClass(window).find(name) != std::string::npos)
                return window;
        }
        return std::nullopt;
    }

    QRect rootGeometry(xcb_window_t window)
    {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
        if (!geometry || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    void watchShapes(const std::vector<xcb_window_t>& windows)
    {
        for (xcb_window_t window : windows)
            xcb_shape_select_input(c_, window, 1);
        xcb_flush(c_);
    }

    // Shape changes seen until `until`; the first one's time in `first`.
    int shapeChanges(Clock::time_point until, std::optional<Clock::time_point>* first = nullptr, bool stopAtFirst = false)
    {
        int count = 0;
        while (Clock::now() < until) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && configured_ && !*configured_)
                    *configured_ = Clock::now();
                if ((event->response_type & 0x7f) == shapeEvent_) {
                    if (first && !*first)
                        *first = Clock::now();
                    ++count;
                }
                std::free(event);
            }
            if (stopAtFirst && count > 0)
                return count;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return count;
    }

    // The root's children's configure events: when the window manager moved a frame.
    void watchRoot()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    void moveAsPager(xcb_window_t window, int x, int y)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_MOVERESIZE_WINDOW");
        // Position only, from a pager (source 2).
        message.data.data32[0] = (1u << 8) | (1u << 9) | (2u << 12);
        message.data.data32[1] = std::uint32_t(x);
        message.data.data32[2] = std::uint32_t(y);
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    void pointerTo(int x, int y)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(x), std::int16_t(y), 0);
        xcb_flush(c_);
    }
    void button(bool down)
    {
        xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(c_);
    }
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::uint8_t shapeEvent_ = 0;
    std::optional<Clock::time_point>* configured_ = nullptr;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

std::string option(const std::vector<std::string>& arguments, const std::string& name, const std::string& fallback)
{
    const auto it = std::find(arguments.begin(), arguments.end(), name);
    return it != arguments.end() && it + 1 != arguments.end() ? *(it + 1) : fallback;
}

std::vector<int> pidsAfter(const std::vector<std::string>& arguments, const std::string& name)
{
    std::vector<int> pids;
    auto it = std::find(arguments.begin(), arguments.end(), name);
    if (it == arguments.end())
        return pids;
    for (++it; it != arguments.end() && !it->starts_with("--"); ++it)
        pids.push_back(std::stoi(*it));
    return pids;
}

int latency(Probe& probe, std::uint32_t pid, const std::string& windowClass, int moves)
{
    const std::vector<xcb_window_t> overlays = probe.overlays(pid);
    const std::optional<xcb_window_t> client = probe.clientOfClass(windowClass);
    if (overlays.empty() || !client) {
        std::fprintf(stderr, "overlay_hole_probe: no overlay (%zu) or no window of class %s\n", overlays.size(),
                     windowClass.c_str());
        return 1;
    }
    probe.watchShapes(overlays);
    probe.watchRoot();
    const QRect start = probe.rootGeometry(*client);
    std::vector<double> latencies;
    std::vector<double> managerTimes;
    int missed = 0;
    for (int move = 0; move < moves; ++move) {
        // Back and forth, 40 pixels apart, each move a fresh hole.
        const int x = start.x() + (move % 2 == 0 ? 40 : 0);
        probe.shapeChanges(Clock::now() + std::chrono::milliseconds(150));
        const Clock::time_point sent = Clock::now();
        probe.moveAsPager(*client, x, start.y());
        std::optional<Clock::time_point> first;
        std::optional<Clock::time_point> configured;
        probe.configured_ = &configured;
        probe.shapeChanges(sent + std::chrono::milliseconds(1000), &first, true);
        probe.configured_ = nullptr;
        if (!first) {
            ++missed;
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*first - sent).count());
        if (configured)
            managerTimes.push_back(std::chrono::duration<double, std::milli>(*configured - sent).count());
    }
    if (latencies.empty()) {
        std::printf("latency_missed %d\n", missed);
        return 1;
    }
    std::printf("latency_median_ms %.2f\nlatency_p90_ms %.2f\nlatency_missed %d\n", percentile(latencies, 0.5),
                percentile(latencies, 0.9), missed);
    // How long the window manager took to move the window (its ConfigureNotify): part of every latency.
    if (!managerTimes.empty())
        std::printf("manager_median_ms %.2f\n", percentile(managerTimes, 0.5));
    return 0;
}

int drag(Probe& probe, std::uint32_t pid, const std::string& windowClass, double seconds, const std::vector<int>& cpu)
{
    const std::vector<xcb_window_t> overlays = probe.overlays(pid);
    const std::optional<xcb_window_t> client = probe.clientOfClass(windowClass);
    if (overlays.empty() || !client) {
        std::fprintf(stderr, "overlay_hole_probe: no overlay or no window of class %s\n", windowClass.c_str());
        return 1;
    }
    probe.watchShapes(overlays);
    const QRect window = probe.rootGeometry(*client);
    // The button pressed on the title bar (a press Vesk lets through to the
    // window manager) and the pointer moved a frame at a time: the manager
    // moves the window as it follows the pointer, as when a user drags it.
    const std::vector<std::uint32_t> extents = probe.cardinals(*client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    const int titleBar = extents.size() == 4 ? int(extents[2]) : 0;
    if (titleBar < 4) {
        std::fprintf(stderr, "overlay_hole_probe: the window of class %s has no title bar\n", windowClass.c_str());
        return 1;
    }
    // Left of the middle, clear of a centred title's text and of the buttons at the ends.
    int x = window.x() + window.width() / 3;
    const int y = window.y() - titleBar / 2;
    probe.pointerTo(x, y);
    probe.shapeChanges(Clock::now() + std::chrono::milliseconds(200));
    probe.button(true);
    probe.shapeChanges(Clock::now() + std::chrono::milliseconds(200));
    const CpuWindow cpuWindow(cpu);
    const Clock::time_point start = Clock::now();
    const auto frame = std::chrono::microseconds(16667);
    int moves = 0;
    int shapes = 0;
    // Where the window is at the end of the first leg, when the pointer is farthest away.
    QRect farthest = window;
    for (Clock::time_point next = start; Clock::now() - start < std::chrono::duration<double>(seconds);) {
        // Two seconds one way, two seconds back.
        x += (moves / 120) % 2 == 0 ? 3 : -3;
        probe.pointerTo(x, y);
        ++moves;
        next += frame;
        shapes += probe.shapeChanges(next);
        if (moves == 120)
            farthest = probe.rootGeometry(*client);
    }
    cpuWindow.print("drag_cpu");
    probe.button(false);
    probe.sync();
    std::printf("drag_moves %d\ndrag_shape_changes %d\ndrag_window_moved %d\n", moves, shapes,
                farthest.topLeft() != window.topLeft() ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::fprintf(stderr, "usage: see the top of OverlayHoleProbe.cpp\n");
        return 2;
    }
    const std::string& command = arguments.front();
    if (command == "monitors") {
        std::vector<QRect> rects;
        const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const auto match = form.match(QString::fromStdString(arguments[i]));
            if (!match.hasMatch())
                return 2;
            rects.emplace_back(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                               match.captured(2).toInt());
        }
        const auto connection = vesk::platform::X11Connection::open();
        return connection && vesk::platform::testing::setRandrMonitors(*connection, rects) ? 0 : 1;
    }
    if (command == "cpu") {
        const CpuWindow window(pidsAfter(arguments, "cpu"));
        std::this_thread::sleep_for(std::chrono::duration<double>(std::stod(option(arguments, "--seconds", "30"))));
        window.print("cpu");
        return 0;
    }
    Probe probe;
    const auto pid = std::uint32_t(std::stoul(option(arguments, "--pid", "0")));
    const std::string windowClass = option(arguments, "--class", "XLogo");
    if (command == "wait-overlay") {
        const auto until = Clock::now() + std::chrono::duration<double>(std::stod(option(arguments, "--seconds", "60")));
        while (probe.overlays(pid).empty()) {
            if (Clock::now() > until)
                return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
    if (command == "latency")
        return latency(probe, pid, windowClass, std::stoi(option(arguments, "--moves", "50")));
    if (command == "drag")
        return drag(probe, pid, windowClass, std::stod(option(arguments, "--seconds", "10")),
                    pidsAfter(arguments, "--cpu"));
    return 2;
}
