// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandTestCompositor.h"

#include "EnvironmentMarkedProcesses.h"
#include "XvfbFramebuffer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Bounds, not waits: each ends as soon as what it waits for has happened.
constexpr int startTimeoutMs = 30000;
// Bounds one tool run, one D-Bus call to the shell, or one seat command's answer. startTimeoutMs
// bounds process starts and is also readLine's default.
constexpr int commandTimeoutMs = 10000;

// Every process the bed starts carries this in its environment, so that what
// they start in turn (the services a session bus starts) can be found and ended.
const char* const markerVariable = "VESK_TEST_COMPOSITOR";

// VESK_DEBIAN13_ROOT overrides the root's folder. When it is unset or empty, the fixed path under
// /var/cache is used.
QString debian13Root()
{
    const QString root = qEnvironmentVariable("VESK_DEBIAN13_ROOT");
    return root.isEmpty() ? QStringLiteral("/var/cache/vesk/debian13") : root;
}

// Only these three compositors run from the chroot. For sway_1_7 and kwin_5_27, root_ stays empty,
// so launchAsNobody runs setpriv on the host and startKWin copies the host's
// /usr/bin/kwin_wayland.
bool inDebian13(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::sway_1_10 || compositor == WaylandCompositor::kwin_6_3
           || compositor == WaylandCompositor::gnome_shell_48;
}

// The same string names the extension's folder under home/data and its entry in
// enabled-extensions. The shell loads the extension only when both match.
const char* const gnomeExtensionUuid = "vesk@vesk.org";

// Compares device and inode rather than paths, so a bind mount of /tmp into the root counts as the
// same folder. False when either stat fails.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// Why the Debian 13 root cannot run a compositor, empty when it can.
QString debian13RootMissing()
{
    // Checks run in order, and the first problem found is the whole answer.
    const QString root = debian13Root();
    // The marker file tells a fully built root from a half-made one.
    if (!QFileInfo::exists(root + QStringLiteral("/.vesk-root-complete")))
        return QStringLiteral("the Debian 13 root (scripts/debian13-root.sh --mount makes it)");
    // The bed's folder lives under /tmp and its host paths are handed as they are to chrooted
    // processes. So the root's /tmp must be the host's own, and its /proc and /dev/shm must be
    // mounted.
    if (!sameFile(root + QStringLiteral("/tmp"), QStringLiteral("/tmp"))
        || !QFileInfo::exists(root + QStringLiteral("/proc/self"))
        || !QFileInfo::exists(root + QStringLiteral("/dev/shm")))
        return QStringLiteral("the Debian 13 root's mounts (scripts/debian13-root.sh --mount)");
    return {};
}

// Returns one whole line with surrounding whitespace trimmed, so "ready\n" compares equal to
// "ready". Returns false as soon as the process has ended or no data arrives before the deadline;
// an already buffered line returns at once.
bool readLine(QProcess& process, QByteArray& line, int timeoutMs = startTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    // readLine consumes the line, so the next call sees the next one. pointerCommand relies on
    // this to pair each command with its own answer.
    line = process.readLine().trimmed();
    return true;
}

// A process that never started or has already ended is left alone, so stopEverything may call this
// on every member. Otherwise it sends a terminate, gives five seconds of grace, then kills.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Truncates any earlier contents. True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A Wayland socket answers once a client connected to it gets a roundtrip through.
bool answers(const QString& socket)
{
    // Connects to the socket by the path given.
    wl_display* display = wl_display_connect(QFile::encodeName(socket).constData());
    if (!display)
        return false;
    // A roundtrip reaches the compositor and back, so a socket file left by a dead compositor or
    // one not yet serving reads as not answering. wl_display_roundtrip gives -1 on failure.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

// wlroots draws the pointer into the output's pixels, where a screenshot
// would see it over what a test looks at: sway's pointer, and the clients'
// own (which they load from the theme their environment names), show one
// transparent pixel instead, for every name asked for.
bool writeHiddenCursorTheme(const QString& folder)
{
    // An X cursor file (little-endian): its header, one table entry, one
    // 1x1 image chunk (header, then the pixel, 0: transparent).
    const std::uint32_t imageType = 0xfffd0002;
    const std::uint32_t size = 24;
    const std::uint32_t words[] = {
        0x72756358 /* "Xcur" */, 16, 0x10000, 1, imageType, size, 28, 36, imageType, size, 1, 1, 1, 0, 0, 0, 0};
    // Each 32-bit word goes out low byte first, so 0x11223344 becomes the bytes 44 33 22 11.
    QByteArray file;
    for (const std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            file += char((word >> shift) & 0xff);
    }
    // Makes the whole chain icons/vesk-hidden/cursors. XCURSOR_PATH, set for sway and for clients,
    // points at icons.
    if (!QDir().mkpath(folder))
        return false;
    // Every listed name gets an identical copy of the same one-image file.
    for (const char* name : {"default",
                             "left_ptr",
                             "text",
                             "xterm",
                             "pointer",
                             "hand2",
                             "grab",
                             "grabbing",
                             "move",
                             "crosshair",
                             "not-allowed",
                             "wait",
                             "progress",
                             "col-resize",
                             "row-resize",
                             "n-resize",
                             "s-resize",
                             "e-resize",
                             "w-resize",
                             "ne-resize",
                             "nw-resize",
                             "se-resize",
                             "sw-resize",
                             "top_side",
                             "bottom_side",
                             "left_side",
                             "right_side",
                             "top_left_corner",
                             "top_right_corner",
                             "bottom_left_corner",
                             "bottom_right_corner"}) {
        // One failed write fails the whole theme, and with it prepareFolders and start.
        if (!writeFile(folder + QLatin1Char('/') + QLatin1String(name), file))
            return false;
    }
    return true;
}

// A bus of the compositor's own user that root, the test, may use too.
QByteArray busConfig(const QString& type, const QString& socket)
{
    // The policy lets any user connect, own any name and send to any destination. That lets the
    // test, running as root, use a bus that nobody runs, and lets nobody's services register.
    // Authentication is EXTERNAL, by the connecting process's uid.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>"
           + type.toUtf8()
           + "</type>\n"
             "  <listen>unix:path="
           + QFile::encodeName(socket)
           + "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow user=\"*\"/>\n"
             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
             "    <allow eavesdrop=\"true\"/>\n"
             "    <allow own=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n";
}

// The mapped top-level windows of the X server, by id (in the order they were made).
std::vector<xcb_window_t> mappedWindows(xcb_connection_t* c)
{
    // Only the first screen's root is looked at; Xvfb is started with screen 0 alone.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> windows;
    // A failed query yields no windows, which placeOutputWindows keeps waiting on until its bound.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // Unmapped and unviewable children are skipped. Each xcb reply is malloc'd and freed here,
        // including a null one, which free accepts.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows.push_back(children[i]);
        std::free(attributes);
    }
    std::free(tree);
    // Sorted ascending by id, so the i-th entry pairs with the i-th output in placeOutputWindows.
    std::sort(windows.begin(), windows.end());
    return windows;
}

// KWin shows each output in an X window of its own, all at the origin, made
// in the outputs' order, which it lays out side by side: the windows go to
// their outputs' places on Xvfb's screen, so that a point there is the same
// point in KWin.
bool placeOutputWindows(const QString& display, const std::vector<QRect>& outputs)
{
    // xcb_connect returns a connection object even when it fails. That is why the error is tested
    // and xcb_disconnect runs on every path.
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::vector<xcb_window_t> windows;
    // The wait succeeds only when the count of viewable top-level windows equals the count of
    // outputs. An extra or missing window keeps it waiting until it gives up.
    const bool shown = !xcb_connection_has_error(c) && WaylandTestCompositor::waitUntil([&] {
        windows = mappedWindows(c);
        return windows.size() == outputs.size();
    });
    // Each window moves to its output's top-left corner. With two 800x600 outputs, the second
    // window goes to 800,0, where start laid that output.
    for (std::size_t i = 0; shown && i < windows.size(); ++i) {
        const std::uint32_t place[] = {std::uint32_t(outputs[i].x()), std::uint32_t(outputs[i].y())};
        xcb_configure_window(c, windows[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    // The reply comes once the server has handled the moves before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Runs whether or not the windows were placed, so the connection never outlives the call.
    xcb_disconnect(c);
    return shown;
}

} // namespace

// Ends every process the bed started before its temporary folder goes away.
WaylandTestCompositor::~WaylandTestCompositor()
{
    stopEverything();
}

// Clients end first, while their compositor still runs, and Xvfb ends last, after KWin that draws
// into it.
void WaylandTestCompositor::stopEverything()
{
    // Every client started is stopped here, including one that never reported ready, because
    // startClient keeps each.
    for (auto& client : clients_)
        stop(*client);
    // The seat takes its commands on its input channel; that channel is closed before the process
    // is stopped.
    if (seat_.state() != QProcess::NotRunning) {
        seat_.closeWriteChannel();
        stop(seat_);
    }
    // The bed's named D-Bus connection is dropped before the bus daemon it talks to is stopped.
    if (!busConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(busConnection_);
    // The compositor goes before the buses it is connected to.
    stop(compositorProcess_);
    stop(bus_);
    stop(systemBus_);
    // Ends whatever still carries this bed's marker, such as services a bus started on demand,
    // which are no children of the test. The value holds the folder's path, so a bed running in
    // parallel is not touched.
    vesk::test::stopProcessesWith(QByteArray(markerVariable) + '=' + QFile::encodeName(folder_.path()));
    // Xvfb was started directly as root rather than through launchAsNobody, so it carries no
    // marker and is stopped by itself.
    stop(xvfb_);
}

// The condition is checked before the deadline, so a condition already true returns at once even
// with a zero bound. Each round handles events for up to 5 ms and then sleeps 5 ms.
bool WaylandTestCompositor::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

// Builds the bounding box of every pixel whose RGB equals the colour, with alpha masked off.
// Pixels at 3,4 and 10,2 give QRect(3,2,8,3). No match leaves a null QRect. Each scan line is read
// as 32-bit pixels, so the image must be of a 32-bit format.
QRect WaylandTestCompositor::rectOfColour(const QImage& image, QRgb colour)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == (colour & 0xffffff))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

namespace {

// The JavaScript that gives the bed a virtual pointer and keyboard of the
// seat's own in the shell (globalThis.veskBed), and bounded waits on the
// seat's state and on the shell's handling: the shell takes virtual input on
// a thread of its own, which sets the seat's state at once, and handles each
// event a while later on its main thread.
const char* const gnomeSeatDevices = R"js((async () => {
    const Clutter = (await import('gi://Clutter')).default;
    const seat = global.stage.context.get_backend().get_default_seat();
    globalThis.veskBed = {
        Clutter,
        pointer: seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE),
        keyboard: seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE),
        until(condition) {
            const deadline = GLib.get_monotonic_time() + 5000000;
            return new Promise(resolve => {
                GLib.timeout_add(GLib.PRIORITY_DEFAULT, 2, () => {
                    const held = condition();
                    if (!held && GLib.get_monotonic_time() < deadline)
                        return GLib.SOURCE_CONTINUE;
                    resolve(held);
                    return GLib.SOURCE_REMOVE;
                });
            });
        },
        // Whether the shell has handled the seat's event of that type and time
        // (µs): mutter routes each event, key bindings and all, as its idle
        // monitor hears of it; false after five seconds.
        handled(type, timeUs) {
            const monitor = global.backend.get_core_idle_monitor();
            return new Promise(resolve => {
                let watch = 0;
                const timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 5000, () => {
                    monitor.remove_watch(watch);
                    resolve(false);
                    return GLib.SOURCE_REMOVE;
                });
                // A watch fires once, at the next event.
                const listen = () => {
                    watch = monitor.add_user_active_watch(() => {
                        const event = Clutter.get_current_event();
                        if (event?.type() === type && event.get_time_us() === timeUs) {
                            GLib.source_remove(timeout);
                            resolve(true);
                        } else {
                            listen();
                        }
                    });
                };
                listen();
            });
        },
        moveTo(x, y) {
            this.pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
            return this.until(() => {
                const [atX, atY] = global.get_pointer();
                return atX === x && atY === y;
            });
        },
        // The seat's mask does not tell which button is down the way X does
        // (the right one is BUTTON2_MASK); done once the shell has handled the release.
        async click(x, y, button) {
            const buttons = Clutter.ModifierType.BUTTON1_MASK | Clutter.ModifierType.BUTTON2_MASK |
                Clutter.ModifierType.BUTTON3_MASK | Clutter.ModifierType.BUTTON4_MASK |
                Clutter.ModifierType.BUTTON5_MASK;
            const held = () => (global.get_pointer()[2] & buttons) !== 0;
            if (!await this.moveTo(x, y))
                return false;
            this.pointer.notify_button(GLib.get_monotonic_time(), button, Clutter.ButtonState.PRESSED);
            if (!await this.until(held))
                return false;
            const released = GLib.get_monotonic_time();
            const handled = this.handled(Clutter.EventType.BUTTON_RELEASE, released);
            this.pointer.notify_button(released, button, Clutter.ButtonState.RELEASED);
            return handled;
        },
        // Each key down in order, then up in reverse; done once the shell has
        // handled the last, and with it the chord's key binding, if any.
        chord(keyvals) {
            for (const keyval of keyvals)
                this.keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.PRESSED);
            const releases = [...keyvals].reverse();
            const last = releases.pop();
            for (const keyval of releases)
                this.keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.RELEASED);
            const released = GLib.get_monotonic_time();
            const handled = this.handled(Clutter.EventType.KEY_RELEASE, released);
            this.keyboard.notify_keyval(released, last, Clutter.KeyState.RELEASED);
            return handled;
        },
        async type(keyvals) {
            for (const keyval of keyvals) {
                if (!await this.chord([keyval]))
                    return false;
            }
            return true;
        },
    };
    return true;
})())js";

// The X keysym of a key's name as xdotool writes it ("ctrl", "Return", "x"); 0 when it names none.
std::uint32_t keysymOf(const QString& name)
{
    // Only the four modifier words are mapped, and case is ignored for them: "Super" and "super"
    // both give Super_L.
    static const std::map<QString, QString> modifiers{{QStringLiteral("ctrl"), QStringLiteral("Control_L")},
                                                      {QStringLiteral("shift"), QStringLiteral("Shift_L")},
                                                      {QStringLiteral("alt"), QStringLiteral("Alt_L")},
                                                      {QStringLiteral("super"), QStringLiteral("Super_L")}};
    // Other names pass through unchanged. Keysym names are case-sensitive without flags, so
    // "Return" and "Escape" must be written as X writes them. An unknown name gives 0 (no symbol).
    const auto modifier = modifiers.find(name.toLower());
    const QString key = modifier == modifiers.end() ? name : modifier->second;
    return xkb_keysym_from_name(key.toUtf8().constData(), XKB_KEYSYM_NO_FLAGS);
}

} // namespace

// GNOME Shell is not in this list; everyDesktopCompositor adds it.
std::vector<WaylandCompositor> WaylandTestCompositor::everyCompositor()
{
    return {WaylandCompositor::sway_1_7, WaylandCompositor::sway_1_10, WaylandCompositor::kwin_5_27,
            WaylandCompositor::kwin_6_3};
}

std::vector<WaylandCompositor> WaylandTestCompositor::everyDesktopCompositor()
{
    std::vector<WaylandCompositor> compositors = everyCompositor();
    compositors.push_back(WaylandCompositor::gnome_shell_48);
    return compositors;
}

// Sway gives "sway", GNOME Shell gives "GNOME", and every other value, both KWin ones, gives
// "KDE".
QString WaylandTestCompositor::currentDesktop(WaylandCompositor compositor)
{
    if (isSway(compositor))
        return QStringLiteral("sway");
    return isGnomeShell(compositor) ? QStringLiteral("GNOME") : QStringLiteral("KDE");
}

// These strings are what test names, error messages and the contract's release check are built
// from. A value outside the enum yields an empty string.
QString WaylandTestCompositor::name(WaylandCompositor compositor)
{
    switch (compositor) {
    case WaylandCompositor::sway_1_7:
        return QStringLiteral("sway_1_7");
    case WaylandCompositor::sway_1_10:
        return QStringLiteral("sway_1_10");
    case WaylandCompositor::kwin_5_27:
        return QStringLiteral("kwin_5_27");
    case WaylandCompositor::kwin_6_3:
        return QStringLiteral("kwin_6_3");
    case WaylandCompositor::gnome_shell_48:
        return QStringLiteral("gnome_shell_48");
    }
    return {};
}

bool WaylandTestCompositor::isSway(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::sway_1_7 || compositor == WaylandCompositor::sway_1_10;
}

bool WaylandTestCompositor::isGnomeShell(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::gnome_shell_48;
}

// The reasons come back as one readable string, empty when the compositor can run. SetUp skips the
// test on a non-empty answer.
QString WaylandTestCompositor::missingTools(WaylandCompositor compositor)
{
    // Without root, nothing else is checked. The bed must chown folders to nobody and run setpriv
    // and chroot.
    if (::geteuid() != 0)
        return QStringLiteral("root's rights (the compositor runs as user nobody)");
    QStringList missing;
    // setpriv is always needed on the host; Xvfb is also started through it.
    QStringList hostTools{QStringLiteral("setpriv")};
    QStringList compositorTools;
    // swaymsg, grim and wtype run through runTool in the test's own process, so they come from the
    // host even when sway comes from the root.
    if (isSway(compositor)) {
        hostTools << QStringLiteral("swaymsg") << QStringLiteral("grim") << QStringLiteral("wtype");
        compositorTools << QStringLiteral("sway");
    } else if (isGnomeShell(compositor)) {
        compositorTools << QStringLiteral("gnome-shell") << QStringLiteral("gsettings")
                        << QStringLiteral("dbus-daemon");
    } else {
        // For KWin, Xvfb and xdotool run on the host, as the bed's display and input.
        hostTools << QStringLiteral("Xvfb") << QStringLiteral("xdotool");
        compositorTools << QStringLiteral("kwin_wayland") << QStringLiteral("dbus-daemon");
    }
    // A problem with the root itself is returned alone, since the tools inside it cannot be judged
    // then. Otherwise, the compositor's tools and setpriv must be executable under the root's
    // /usr/bin, which is what chroot will find.
    if (inDebian13(compositor)) {
        const QString rootMissing = debian13RootMissing();
        if (!rootMissing.isEmpty())
            return rootMissing;
        for (const QString& tool : compositorTools + QStringList{QStringLiteral("setpriv")}) {
            if (!QFileInfo(debian13Root() + QStringLiteral("/usr/bin/") + tool).isExecutable())
                missing << tool + QStringLiteral(" in the Debian 13 root");
        }
    } else {
        // Without a root, the compositor's own programs must be on the host's PATH as well.
        hostTools << compositorTools;
    }
    for (const QString& tool : hostTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    // The missing tools are joined with ", ", for example "grim, wtype".
    return missing.join(QStringLiteral(", "));
}

// The union of the outputs. A 1280x720 output followed by a 1024x768 one gives 0,0 2304x768.
QRect WaylandTestCompositor::outputArea() const
{
    QRect area;
    for (const QRect& output : outputs_)
        area |= output;
    return area;
}

bool WaylandTestCompositor::start(WaylandCompositor compositor, const Layout& layout)
{
    compositor_ = compositor;
    // Outputs are laid left to right at y 0 in the layout's order. In the example above, the
    // second output starts at x 1280. outputs_ is appended to and never cleared.
    int x = 0;
    for (const QSize& size : layout.outputs) {
        outputs_.push_back(QRect(QPoint(x, 0), size));
        x += size.width();
    }
    // An empty root_ means everything runs from the host. launchAsNobody and startKWin both build
    // on root_.
    if (inDebian13(compositor))
        root_ = debian13Root();
    // Folders and the cursor theme must exist before any compositor starts, since each reads them.
    if (!prepareFolders()) {
        error_ = QStringLiteral("the compositor's folders could not be made under /tmp");
        return false;
    }
    // Exactly one starter runs. Each sets error_ when it fails.
    bool started = false;
    if (isSway(compositor))
        started = startSway(layout);
    else if (isGnomeShell(compositor))
        started = startGnomeShell();
    else
        started = startKWin(layout);
    // The compositor's log, which the error names, outlives a failed start.
    folder_.setAutoRemove(started);
    // On failure the folder, with its logs, stays on disk for error_ to point at.
    return started;
}

// The folder is root's and readable by all (the configuration, the copy of
// KWin, the cursor theme); the runtime folder and the home are nobody's own,
// mode 700, as a session's are. A client's runtime folder is root's own.
bool WaylandTestCompositor::prepareFolders()
{
    // The user nobody must exist, and the temporary folder must have been made.
    const passwd* nobody = ::getpwnam("nobody");
    if (!folder_.isValid() || !nobody)
        return false;
    const QByteArray base = QFile::encodeName(folder_.path());
    // The temporary folder opens as 0700 for root alone. At 0755, nobody can reach the
    // configuration, the KWin copy and the cursor theme in it.
    if (::chmod(base.constData(), 0755) != 0)
        return false;
    // run and home are made 0700 and handed to nobody. XDG_RUNTIME_DIR and HOME in launchAsNobody
    // point here.
    for (const char* own : {"/run", "/home"}) {
        const QByteArray path = base + own;
        if (::mkdir(path.constData(), 0700) != 0 || ::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
    }
    // client-run stays root's, at 0700: clients run as the test's own user with it as
    // XDG_RUNTIME_DIR, as environment() sets.
    return ::mkdir((base + "/client-run").constData(), 0700) == 0
           && writeHiddenCursorTheme(folder_.filePath(QStringLiteral("icons/vesk-hidden/cursors")));
}

// Runs `program` as nobody with only `environment` (and the bed's marker),
// inside the Debian 13 root for its compositors. setpriv, env and chroot
// each replace themselves by what they run: the process is the program's.
void WaylandTestCompositor::launchAsNobody(QProcess& process, const QString& program, const QStringList& arguments,
                                           const QStringList& environment)
{
    // It ends with the test's process, even one that crashes or is killed.
    QStringList command{QStringLiteral("--pdeathsig=TERM"),
                        QStringLiteral("--reuid=nobody"),
                        QStringLiteral("--regid=nogroup"),
                        QStringLiteral("--clear-groups"),
                        QStringLiteral("env"),
                        QStringLiteral("-i"),
                        QStringLiteral("PATH=/usr/bin:/bin"),
                        QStringLiteral("HOME=") + folder_.filePath("home"),
                        QStringLiteral("XDG_RUNTIME_DIR=") + folder_.filePath("run"),
                        QString::fromLatin1(markerVariable) + QLatin1Char('=') + folder_.path()};
    // The caller's variables come after the defaults, and env applies them in order, so a caller's
    // entry for the same name wins. The program and its arguments follow the last NAME=value,
    // which is where env stops reading variables.
    command << environment << program << arguments;
    // On the host, setpriv starts straight from the test.
    if (root_.isEmpty()) {
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(command);
    } else {
        // Inside the root, chroot runs the root's own setpriv. Paths under the bed's folder still
        // resolve because the root's /tmp is the host's.
        process.setProgram(QStringLiteral("/usr/sbin/chroot"));
        process.setArguments(QStringList{root_, QStringLiteral("setpriv")} + command);
    }
    // The log takes the program's file name, for example sway.log, kwin_wayland.log or sh.log,
    // which is what error messages point at. Standard output is left to the caller: it is
    // discarded for compositors and read for dbus-daemon's address.
    process.setStandardErrorFile(folder_.filePath(QFileInfo(program).fileName() + QStringLiteral(".log")));
    // Not waited on here; each caller decides what counts as started.
    process.start();
}

bool WaylandTestCompositor::startSway(const Layout& layout)
{
    QByteArray config;
    // One line per output, numbered from 1. A second output 1024x768 placed after a 1280-wide one
    // gives "output HEADLESS-2 resolution 1024x768 position 1280 0".
    for (int i = 0; i < int(outputs_.size()); ++i) {
        const QRect& output = outputs_[std::size_t(i)];
        config += QStringLiteral("output HEADLESS-%1 resolution %2x%3 position %4 %5\n")
                      .arg(i + 1)
                      .arg(output.width())
                      .arg(output.height())
                      .arg(output.x())
                      .arg(output.y())
                      .toUtf8();
    }
    // Sway's own pointer uses the hidden theme at size 24, the same size environment() gives
    // clients.
    config += "seat * xcursor_theme vesk-hidden 24\n";
    // The layout's extra configuration comes after the bed's lines.
    config += layout.swayConfig.toUtf8() + '\n';
    const QString configPath = folder_.filePath(QStringLiteral("sway.config"));
    if (!writeFile(configPath, config)) {
        error_ = QStringLiteral("sway's configuration could not be written");
        return false;
    }
    // The IPC socket lives in nobody's run folder. environment() passes it as SWAYSOCK to swaymsg
    // and the other tools.
    swaySocket_ = folder_.filePath(QStringLiteral("run/sway-ipc.sock"));
    compositorProcess_.setStandardOutputFile(QProcess::nullDevice());
    // Headless backend, pixman rendering and no input devices. WLR_HEADLESS_OUTPUTS must match the
    // count of output lines written above.
    launchAsNobody(compositorProcess_, QStringLiteral("sway"), {QStringLiteral("-c"), configPath},
                   {QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_RENDERER=pixman"),
                    QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                    QStringLiteral("WLR_HEADLESS_OUTPUTS=%1").arg(outputs_.size()),
                    QStringLiteral("XCURSOR_PATH=") + folder_.filePath(QStringLiteral("icons")),
                    QStringLiteral("SWAYSOCK=") + swaySocket_});
    // An exited sway also ends the wait, so a crash fails at once instead of after the whole
    // bound. A running sway counts as up once swaymsg get_version succeeds.
    const bool answered = waitUntil([&] {
        if (compositorProcess_.state() == QProcess::NotRunning)
            return true;
        return QFileInfo::exists(swaySocket_)
               && runTool(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_version")});
    });
    // The state check tells an exit from a success, since both end the wait.
    if (!answered || compositorProcess_.state() == QProcess::NotRunning) {
        error_ =
            name() + QStringLiteral(" did not answer on its IPC socket (log: %1)").arg(folder_.filePath("sway.log"));
        return false;
    }
    // Sway's Wayland socket and the seat's devices come after IPC answers, and both are required.
    return findWaylandSocket() && startSeatDevices();
}

bool WaylandTestCompositor::findWaylandSocket()
{
    const bool found = waitUntil([&] {
        // QDir::System is needed for sockets to be listed at all. The pattern keeps only names
        // like wayland-0 and drops files like wayland-0.lock.
        const QStringList sockets = QDir(folder_.filePath(QStringLiteral("run")))
                                        .entryList({QStringLiteral("wayland-*")}, QDir::System)
                                        .filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")));
        if (sockets.isEmpty())
            return false;
        // The first match is kept as a full path. environment() hands it to clients as
        // WAYLAND_DISPLAY.
        waylandSocket_ = folder_.filePath(QStringLiteral("run/") + sockets.first());
        return answers(waylandSocket_);
    });
    // Only a socket that completed a roundtrip counts as found.
    if (!found)
        error_ = name() + QStringLiteral(" offered no Wayland socket that answers");
    return found;
}

// The headless seat has no pointer and no keyboard: the bed's virtual ones give it both, from
// the start on, so that every client has a pointer and a keyboard from its start.
bool WaylandTestCompositor::startSeatDevices()
{
    // The seat helper gets the size of the whole area, right+1 by bottom+1. An area of 0,0
    // 2304x768 gives "2304x768".
    const QRect area = outputArea();
    // The seat connects like any client, through environment(), so it reaches the compositor's
    // Wayland socket.
    seat_.setProcessEnvironment(environment());
    // Errors go to the test's own stderr. Standard output carries "ready" now and one "done" per
    // pointerCommand later.
    seat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seat_.start(QStringLiteral(VESK_WAYLAND_SEAT),
                {QStringLiteral("%1x%2").arg(area.right() + 1).arg(area.bottom() + 1)});
    QByteArray line;
    // Anything other than the exact line "ready" fails the start.
    if (!seat_.waitForStarted(startTimeoutMs) || !readLine(seat_, line) || line != "ready") {
        error_ = name() + QStringLiteral(" gave the seat no virtual pointer and keyboard");
        return false;
    }
    return true;
}

bool WaylandTestCompositor::startKWin(const Layout& layout)
{
    // KWin takes one --width and --height for every output, so the bed refuses a layout with mixed
    // sizes.
    const QSize size = layout.outputs.front();
    if (std::any_of(layout.outputs.begin(), layout.outputs.end(), [&](QSize output) { return output != size; })) {
        error_ = QStringLiteral("KWin's outputs in the bed all have one size");
        return false;
    }
    // Xvfb's screen must cover every output side by side, and the session bus must run before
    // KWin, which claims its name there.
    if (!startXvfb(outputArea().size()) || !startSessionBus())
        return false;
    // The installed binary carries a file capability, which nobody may not take up: a copy runs.
    const QString kwin = folder_.filePath(QStringLiteral("kwin_wayland"));
    // With an empty root_, the source is the host's /usr/bin.
    if (!QFile::copy(root_ + QStringLiteral("/usr/bin/kwin_wayland"), kwin)) {
        error_ = QStringLiteral("KWin could not be copied");
        return false;
    }
    compositorProcess_.setStandardOutputFile(QProcess::nullDevice());
    // The socket name is fixed to wayland-0 in nobody's run folder, and there is no lock screen.
    // KWin's configuration goes under nobody's home/config.
    launchAsNobody(compositorProcess_, kwin,
                   {QStringLiteral("--x11-display"), display_, QStringLiteral("--width"), QString::number(size.width()),
                    QStringLiteral("--height"), QString::number(size.height()), QStringLiteral("--output-count"),
                    QString::number(outputs_.size()), QStringLiteral("--socket"), QStringLiteral("wayland-0"),
                    QStringLiteral("--no-lockscreen")},
                   {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress_, QStringLiteral("DISPLAY=") + display_,
                    QStringLiteral("XDG_CONFIG_HOME=") + folder_.filePath(QStringLiteral("home/config"))});
    // The connection is named after the bed's folder so it can be dropped by that name right after
    // the wait.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, folder_.path());
    // The wait ends when KWin owns org.kde.KWin on the bus or when its process has exited.
    const bool named = waitUntil([&] {
        return compositorProcess_.state() == QProcess::NotRunning
               || (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")));
    });
    QDBusConnection::disconnectFromBus(folder_.path());
    // An exit is told from success by the process state, since both end the wait.
    if (!named || compositorProcess_.state() == QProcess::NotRunning) {
        error_ = name()
                 + QStringLiteral(" did not take its name on the bus (log: %1)")
                       .arg(folder_.filePath(QStringLiteral("kwin_wayland.log")));
        return false;
    }
    // The output windows are placed only after KWin is up, since they do not exist before. Only
    // then do xdotool's points on the Xvfb screen match KWin's.
    if (!placeOutputWindows(display_, outputs_)) {
        error_ = name() + QStringLiteral(" did not show one X window per output");
        return false;
    }
    return findWaylandSocket();
}

// Xvfb picks a free display number itself and writes it out, so parallel runs never collide.
bool WaylandTestCompositor::startXvfb(const QSize& size)
{
    // Xvfb writes its screen into a file in this folder, which screenshot reads for KWin.
    const QString framebuffer = folder_.filePath(QStringLiteral("framebuffer"));
    QDir().mkpath(framebuffer);
    // setpriv only makes it end with the test's process, as the compositor does.
    xvfb_.setProgram(QStringLiteral("setpriv"));
    // The display is 24 bits deep and sized to the output area, with no pointer drawn into it. The
    // display number is written to standard output, and TCP is off.
    xvfb_.setArguments({QStringLiteral("--pdeathsig=TERM"), QStringLiteral("Xvfb"), QStringLiteral("-fbdir"),
                        framebuffer, QStringLiteral("-nocursor"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-displayfd"),
                        QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    xvfb_.start();
    QByteArray line;
    // The first line of standard output is the display number.
    if (!xvfb_.waitForStarted(startTimeoutMs) || !readLine(xvfb_, line)) {
        error_ = QStringLiteral("Xvfb named no display");
        return false;
    }
    // A line "99" becomes ":99". It is handed to KWin, xcb and, through environment(), to xdotool.
    display_ = QStringLiteral(":") + QString::fromLatin1(line);
    return true;
}

bool WaylandTestCompositor::startSessionBus()
{
    // The socket lives in nobody's run folder. busAddress_ built from it reaches KWin or the
    // shell, the bed's own connections, and every client and tool through environment().
    const QString socket = folder_.filePath(QStringLiteral("run/bus"));
    if (!startBus(bus_, QStringLiteral("session"), socket))
        return false;
    busAddress_ = QStringLiteral("unix:path=") + socket;
    return true;
}

bool WaylandTestCompositor::startBus(QProcess& bus, const QString& type, const QString& socket)
{
    // The configuration file is named by the bus type, so the session bus and the system bus each
    // get their own.
    const QString config = folder_.filePath(type + QStringLiteral("-bus.conf"));
    if (!writeFile(config, busConfig(type, socket))) {
        error_ = QStringLiteral("the %1 bus's configuration could not be written").arg(type);
        return false;
    }
    // --nofork keeps dbus-daemon itself as the child, so stop() ends it. --print-address=1 writes
    // its address to standard output.
    launchAsNobody(bus, QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")},
                   {});
    QByteArray line;
    // The printed address is read only to prove the daemon is listening; callers build the address
    // from the socket path they passed.
    if (!bus.waitForStarted(startTimeoutMs) || !readLine(bus, line)) {
        error_ = QStringLiteral("the %1 bus named no address").arg(type);
        return false;
    }
    return true;
}

namespace {

// The shell's environment: its settings in a key file of the bed's own
// (no settings daemon), its extensions in the bed's data folder, no
// accessibility bus.
QStringList gnomeShellEnvironment(const QTemporaryDir& folder, const QString& busAddress)
{
    // The system bus path must match the socket startGnomeShell gives startBus. The keyfile
    // backend keeps settings under XDG_CONFIG_HOME, so configureGnomeShell's gsettings and the
    // shell, both given this environment, share one file.
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress,
            QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=unix:path=") + folder.filePath(QStringLiteral("run/system-bus")),
            QStringLiteral("GSETTINGS_BACKEND=keyfile"),
            QStringLiteral("XDG_CONFIG_HOME=") + folder.filePath(QStringLiteral("home/config")),
            QStringLiteral("XDG_DATA_HOME=") + folder.filePath(QStringLiteral("home/data")),
            QStringLiteral("NO_AT_BRIDGE=1")};
}

} // namespace

bool WaylandTestCompositor::startGnomeShell()
{
    // Both buses must run before the shell. The extension and the settings come before the launch
    // because the shell reads them at its start.
    if (!startSessionBus()
        || !startBus(systemBus_, QStringLiteral("system"), folder_.filePath(QStringLiteral("run/system-bus"))))
        return false;
    if (!installGnomeExtension(gnomeExtension_) || !configureGnomeShell())
        return false;
    // A named connection that stays open. shellEval, screenshot, restartGnomeShell and
    // launchGnomeShell reach it by this name, and stopEverything drops it.
    busConnection_ = folder_.path() + QStringLiteral("/bed");
    QDBusConnection::connectToBus(busAddress_, busConnection_);
    return launchGnomeShell();
}

// Meant to follow killCompositor.
bool WaylandTestCompositor::restartGnomeShell()
{
    // The bus lets go of the killed shell's name once it has seen its connection close.
    QDBusConnection bus(busConnection_);
    // If the old name were still held, launchGnomeShell's wait would pass at once on the dead
    // shell's name.
    if (!waitUntil([&] { return !bus.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")); })) {
        error_ = name() + QStringLiteral(" still holds its name on the bus");
        return false;
    }
    return launchGnomeShell();
}

bool WaylandTestCompositor::launchGnomeShell()
{
    // Headless Wayland with no X. Unsafe mode is needed for org.gnome.Shell.Eval, which shellEval
    // calls, to run code.
    QStringList arguments{QStringLiteral("--headless"),        QStringLiteral("--wayland"),
                          QStringLiteral("--no-x11"),          QStringLiteral("--unsafe-mode"),
                          QStringLiteral("--wayland-display"), QStringLiteral("wayland-0")};
    // One virtual monitor per output, given by size alone; the x offsets of outputs_ are not
    // passed.
    for (const QRect& output : outputs_)
        arguments << QStringLiteral("--virtual-monitor")
                  << QStringLiteral("%1x%2").arg(output.width()).arg(output.height());
    compositorProcess_.setStandardOutputFile(QProcess::nullDevice());
    launchAsNobody(compositorProcess_, QStringLiteral("gnome-shell"), arguments,
                   gnomeShellEnvironment(folder_, busAddress_));
    // The wait ends when the shell owns org.gnome.Shell or when its process has exited, and the
    // state check tells which.
    QDBusConnection bus(busConnection_);
    const bool named = waitUntil([&] {
        return compositorProcess_.state() == QProcess::NotRunning
               || (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")));
    });
    if (!named || compositorProcess_.state() == QProcess::NotRunning) {
        error_ = name()
                 + QStringLiteral(" did not take its name on the bus (log: %1)")
                       .arg(folder_.filePath(QStringLiteral("gnome-shell.log")));
        return false;
    }
    // The Wayland socket is found before the shell is readied, and both are required.
    return findWaylandSocket() && readyGnomeShell();
}

// Vesk's extension, as the folder holds it, in the shell's user's own data.
bool WaylandTestCompositor::installGnomeExtension(const QString& folder)
{
    // The target sits under home/data, which XDG_DATA_HOME points to, so the shell finds the
    // extension among the user's own.
    const QString target = gnomeExtensionFolder();
    const QDir source(folder);
    // Only plain files are copied, so subfolders of the source are not installed. installed
    // short-circuits, so after the first failure nothing more is tried.
    bool installed = QDir().mkpath(target);
    for (const QString& file : source.entryList(QDir::Files))
        installed = installed && QFile::copy(source.filePath(file), target + QLatin1Char('/') + file);
    const passwd* nobody = ::getpwnam("nobody");
    // Walks up from the extension's folder, changing owner up to but not including the bed's
    // folder, which stays root's. That covers the extension folder, extensions, gnome-shell, data
    // and home.
    for (QString path = target; installed && path != folder_.path(); path = QFileInfo(path).path())
        installed = ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    // The copied files are then given to nobody one by one.
    for (const QString& file : QDir(target).entryList(QDir::Files)) {
        installed =
            installed
            && ::chown(QFile::encodeName(target + QLatin1Char('/') + file).constData(), nobody->pw_uid, nobody->pw_gid)
                   == 0;
    }
    if (!installed)
        error_ = QStringLiteral("Vesk's extension could not be installed into the bed");
    return installed;
}

QString WaylandTestCompositor::gnomeExtensionFolder() const
{
    // Built from the same string as the enabled-extensions setting.
    return folder_.filePath(QStringLiteral("home/data/gnome-shell/extensions/")
                            + QString::fromLatin1(gnomeExtensionUuid));
}

// What the shell reads at its start: Vesk's extension enabled, no
// animations (what a test waits on settles at once), a plain background
// (no colour of a test's window by chance in a picture).
bool WaylandTestCompositor::configureGnomeShell()
{
    // Values are in GVariant text form, quoted for the shell that runs them. The empty picture
    // URIs and the solid colour leave no image behind windows.
    const QStringList settings{
        QStringLiteral("org.gnome.shell enabled-extensions \"['%1']\"").arg(QString::fromLatin1(gnomeExtensionUuid)),
        QStringLiteral("org.gnome.shell disable-user-extensions false"),
        QStringLiteral("org.gnome.desktop.interface enable-animations false"),
        QStringLiteral("org.gnome.desktop.background picture-uri \"''\""),
        QStringLiteral("org.gnome.desktop.background picture-uri-dark \"''\""),
        QStringLiteral("org.gnome.desktop.background color-shading-type solid"),
        QStringLiteral("org.gnome.desktop.background primary-color \"'#404850'\"")};
    // The commands are joined with "; " under sh -e, so the first failing gsettings ends the
    // script with a non-zero code.
    QStringList commands;
    for (const QString& setting : settings)
        commands << QStringLiteral("gsettings set ") + setting;
    QProcess gsettings;
    // Run as nobody with the shell's own environment, so the keyfile lands where the shell will
    // read it.
    launchAsNobody(gsettings, QStringLiteral("sh"), {QStringLiteral("-ec"), commands.join(QStringLiteral("; "))},
                   gnomeShellEnvironment(folder_, busAddress_));
    // Success only when the script finished within the bound, exited normally and returned 0.
    const bool configured = gsettings.waitForFinished(startTimeoutMs) && gsettings.exitStatus() == QProcess::NormalExit
                            && gsettings.exitCode() == 0;
    if (!configured)
        error_ = QStringLiteral("GNOME Shell's settings could not be written (log: %1)")
                     .arg(folder_.filePath(QStringLiteral("sh.log")));
    return configured;
}

// Once the shell has started up: the overview (which it starts in) shut,
// the notices of its start gone, and the bed's input devices made.
bool WaylandTestCompositor::readyGnomeShell()
{
    // shellEval returns an empty string while Eval fails, so the poll keeps going until the shell
    // reports "false".
    const bool startedUp = waitUntil(
        [&] { return shellEval(QStringLiteral("Main.layoutManager._startingUp")) == QStringLiteral("false"); });
    // Notification sources are destroyed and the overview is asked to hide in one call. The call
    // must answer "true" before the wait for the overview to settle runs.
    const bool shut =
        startedUp
        && shellEval(QStringLiteral("(() => {"
                                    "  Main.messageTray.getSources().forEach(source => source.destroy());"
                                    "  Main.overview.hide();"
                                    "  return true;"
                                    "})()"))
               == QStringLiteral("true")
        && waitUntil([&] {
               // The overview counts as shut only when it is neither visible nor animating.
               return shellEval(QStringLiteral("Main.overview.visible || Main.overview.animationInProgress"))
                      == QStringLiteral("false");
           });
    if (!shut) {
        error_ = name() + QStringLiteral(" did not start up with its overview shut");
        return false;
    }
    // globalThis.veskBed must exist before pointerMove, click, typeText or key call it on GNOME
    // Shell.
    if (shellEval(QString::fromLatin1(gnomeSeatDevices)) != QStringLiteral("true")) {
        error_ = name() + QStringLiteral(" gave the bed no virtual pointer and keyboard");
        return false;
    }
    return true;
}

QString WaylandTestCompositor::shellEval(const QString& code) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                       QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
    call << code;
    // Blocks for up to commandTimeoutMs.
    const QDBusMessage answer = QDBusConnection(busConnection_).call(call, QDBus::Block, commandTimeoutMs);
    // Eval answers with two values: whether the code ran, and its result as text. A non-reply, a
    // different arity or a false first value all yield an empty string.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 2
        || !answer.arguments().at(0).toBool())
        return {};
    return answer.arguments().at(1).toString();
}

bool WaylandTestCompositor::shellInput(const QString& code) const
{
    // True only for the exact text "true", which the veskBed helpers resolve to once the shell has
    // handled their input.
    return shellEval(code) == QStringLiteral("true");
}

QProcessEnvironment WaylandTestCompositor::environment() const
{
    // Starts from the test's own environment: clients and tools run as the test's user, not as
    // nobody.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket_);
    // Clients get the root-owned client-run folder, not nobody's run folder.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("client-run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XCURSOR_PATH"), folder_.filePath(QStringLiteral("icons")));
    environment.insert(QStringLiteral("XCURSOR_THEME"), QStringLiteral("vesk-hidden"));
    environment.insert(QStringLiteral("XCURSOR_SIZE"), QStringLiteral("24"));
    // A variable whose value is empty for this compositor is removed rather than set. That keeps
    // the test's own environment from leaking in: a sway bed has no busAddress_, so an inherited
    // DBUS_SESSION_BUS_ADDRESS is dropped.
    const auto setOrRemove = [&](const char* variable, const QString& value) {
        if (value.isEmpty())
            environment.remove(QString::fromLatin1(variable));
        else
            environment.insert(QString::fromLatin1(variable), value);
    };
    setOrRemove("SWAYSOCK", swaySocket_);
    setOrRemove("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    setOrRemove("DISPLAY", display_);
    // Qt's Wayland platform keeps its protocol objects until the process
    // ends; libwayland-client, which allocates them, has no frame pointers,
    // so only the slow unwinder names Qt's frames for the leak suppressions.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS"))
                                                               + QStringLiteral(":fast_unwind_on_malloc=0"));
    return environment;
}

QString WaylandTestCompositor::writeSharedFile(const QString& name, const QByteArray& contents) const
{
    // Files go under shared/ in the bed's folder, with any subfolders in the name made first. An
    // empty path means failure.
    const QString path = folder_.filePath(QStringLiteral("shared/") + name);
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeFile(path, contents))
        return {};
    // Readable by all, so the compositor running as nobody can read what root wrote.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

void WaylandTestCompositor::killCompositor()
{
    // Sends SIGKILL with no grace period, then waits. restartGnomeShell waits for the bus to drop
    // the name the killed shell held.
    compositorProcess_.kill();
    compositorProcess_.waitForFinished(startTimeoutMs);
}

QImage WaylandTestCompositor::screenshot() const
{
    if (isGnomeShell(compositor_)) {
        // The shell writes the file as its user, into a folder of that user's own.
        const QString path = folder_.filePath(QStringLiteral("run/screenshot.png"));
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                           QStringLiteral("/org/gnome/Shell/Screenshot"),
                                           QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
        // The arguments are include-cursor false, flash false, and the file to write.
        call << false << false << path;
        const QDBusMessage answer = QDBusConnection(busConnection_).call(call, QDBus::Block, commandTimeoutMs);
        // Nothing is returned unless the call answers with a true first value.
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()
            || !answer.arguments().constFirst().toBool())
            return {};
        // Converted to RGB32 so that 32-bit pixel reads of the image hold, and the file is removed
        // once loaded.
        const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
        QFile::remove(path);
        return shot;
    }
    if (!isSway(compositor_)) {
        const QImage framebuffer = vesk::testing::readXvfbFramebuffer(folder_.filePath(QStringLiteral("framebuffer")));
        // The Xvfb screen was sized to the output area. A null read stays null, since copy of a
        // null image is null.
        return framebuffer.isNull() ? framebuffer : framebuffer.copy(outputArea());
    }
    QByteArray png;
    // grim writes a PNG to standard output, which runTool captures; a failed run gives a null
    // image.
    if (!runTool(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-")}, &png))
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

bool WaylandTestCompositor::pointerCommand(const QString& command)
{
    // Sway only: one command per line, answered by one "done" line within commandTimeoutMs.
    // Anything else, or silence, is a failure.
    seat_.write(command.toUtf8() + '\n');
    QByteArray line;
    return readLine(seat_, line, commandTimeoutMs) && line == "done";
}

bool WaylandTestCompositor::pointerMove(QPoint point)
{
    // GNOME Shell moves its own virtual pointer. KWin uses xdotool on the Xvfb display from
    // environment(), whose points match KWin's after placeOutputWindows. Sway uses the seat
    // helper.
    if (isGnomeShell(compositor_))
        return shellInput(QStringLiteral("veskBed.moveTo(%1, %2)").arg(point.x()).arg(point.y()));
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    return pointerCommand(QStringLiteral("move %1 %2").arg(point.x()).arg(point.y()));
}

bool WaylandTestCompositor::click(QPoint point, int button)
{
    if (isGnomeShell(compositor_))
        return shellInput(QStringLiteral("veskBed.click(%1, %2, %3)").arg(point.x()).arg(point.y()).arg(button));
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QString::number(button)});
    // Move, press and release each wait for their own "done", and the first failure stops the
    // rest.
    return pointerMove(point) && pointerCommand(QStringLiteral("press %1").arg(button))
           && pointerCommand(QStringLiteral("release %1").arg(button));
}

bool WaylandTestCompositor::typeText(const QString& text)
{
    if (isGnomeShell(compositor_)) {
        QStringList keysyms;
        // Each code point becomes a keysym typed as its own chord: "ab" gives
        // veskBed.type([97,98]).
        for (const char32_t character : text.toUcs4())
            keysyms << QString::number(xkb_utf32_to_keysym(character));
        return shellInput(QStringLiteral("veskBed.type([%1])").arg(keysyms.join(QLatin1Char(','))));
    }
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
    // "--" ends wtype's options, so text that starts with "-" is typed, not parsed.
    return runTool(QStringLiteral("wtype"), {QStringLiteral("--"), text});
}

// wtype names the modifiers as xdotool does, but for the logo key.
bool WaylandTestCompositor::key(const QString& chord)
{
    if (isGnomeShell(compositor_)) {
        QStringList keysyms;
        // The chord splits on '+', and each part becomes a keysym. "super+shift+Escape" gives
        // Super_L, Shift_L and Escape, pressed in that order and released in reverse.
        for (const QString& key : chord.split(QLatin1Char('+'))) {
            const std::uint32_t keysym = keysymOf(key);
            // A part with no keysym fails the whole chord before any key is sent.
            if (keysym == 0)
                return false;
            keysyms << QString::number(keysym);
        }
        return shellInput(QStringLiteral("veskBed.chord([%1])").arg(keysyms.join(QLatin1Char(','))));
    }
    // xdotool takes the chord as written.
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), chord});
    // The last part is the key, and all before it are modifiers. A chord without '+' is a bare -k.
    QStringList keys = chord.split(QLatin1Char('+'));
    const QString last = keys.takeLast();
    QStringList arguments;
    for (QString& modifier : keys) {
        modifier = modifier.toLower();
        if (modifier == QStringLiteral("super"))
            modifier = QStringLiteral("logo");
        arguments << QStringLiteral("-M") << modifier;
    }
    // "super+shift+Escape" becomes -M logo -M shift -k Escape -m logo -m shift: modifiers held,
    // key tapped, then modifiers released in the order they were pressed.
    arguments << QStringLiteral("-k") << last;
    for (const QString& modifier : keys)
        arguments << QStringLiteral("-m") << modifier;
    return runTool(QStringLiteral("wtype"), arguments);
}

qint64 WaylandTestCompositor::startClient(const QStringList& arguments)
{
    auto client = std::make_unique<QProcess>();
    // The client gets the compositor's socket, the hidden cursor theme and Qt's Wayland platform
    // through environment().
    client->setProcessEnvironment(environment());
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(VESK_WAYLAND_TEST_CLIENT), arguments);
    QByteArray line;
    // The client must start and print a line beginning with "ready " within the start bound.
    const bool ready = client->waitForStarted(startTimeoutMs) && readLine(*client, line) && line.startsWith("ready ");
    // The pid is the client process's own, and a failure gives 0.
    const qint64 pid = ready ? client->processId() : 0;
    // Kept even when it failed to get ready, so stopEverything still ends it.
    clients_.push_back(std::move(client));
    return pid;
}

bool WaylandTestCompositor::runTool(const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    // Output that is not wanted is discarded.
    if (!output)
        tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // The event loop goes on meanwhile: what the tool's input makes happen is
    // answered at once, not once the tool is done.
    const QDeadlineTimer deadline(commandTimeoutMs);
    // Waits in 5 ms steps, handling events between them, up to commandTimeoutMs.
    while (!tool.waitForFinished(5) && tool.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A tool still running at the deadline is killed and counts as failed, with no output taken.
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    // Standard output is read only after the tool has ended.
    if (output)
        *output = tool.readAllStandardOutput();
    // Success only on a normal exit with code 0.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
