// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandTestCompositor.h"

#include "EnvironmentMarkedProcesses.h"
#include "XvfbFramebuffer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Bounds, not waits: each ends as soon as what it waits for has happened.
constexpr int startTimeoutMs = 30000;
constexpr int commandTimeoutMs = 10000;

// Every process the bed starts carries this in its environment, so that what
// they start in turn (the services a session bus starts) can be found and ended.
const char* const markerVariable = "VESK_TEST_COMPOSITOR";

QString debian13Root()
{
    const QString root = qEnvironmentVariable("VESK_DEBIAN13_ROOT");
    return root.isEmpty() ? QStringLiteral("/var/cache/vesk/debian13") : root;
}

bool inDebian13(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::sway_1_10 || compositor == WaylandCompositor::kwin_6_3;
}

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
    const QString root = debian13Root();
    if (!QFileInfo::exists(root + QStringLiteral("/.vesk-root-complete")))
        return QStringLiteral("the Debian 13 root (scripts/debian13-root.sh --mount makes it)");
    if (!sameFile(root + QStringLiteral("/tmp"), QStringLiteral("/tmp"))
        || !QFileInfo::exists(root + QStringLiteral("/proc/self"))
        || !QFileInfo::exists(root + QStringLiteral("/dev/shm")))
        return QStringLiteral("the Debian 13 root's mounts (scripts/debian13-root.sh --mount)");
    return {};
}

bool readLine(QProcess& process, QByteArray& line, int timeoutMs = startTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    line = process.readLine().trimmed();
    return true;
}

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

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A Wayland socket answers once a client connected to it gets a roundtrip through.
bool answers(const QString& socket)
{
    wl_display* display = wl_display_connect(QFile::encodeName(socket).constData());
    if (!display)
        return false;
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
    QByteArray file;
    for (const std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            file += char((word >> shift) & 0xff);
    }
    if (!QDir().mkpath(folder))
        return false;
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
        if (!writeFile(folder + QLatin1Char('/') + QLatin1String(name), file))
            return false;
    }
    return true;
}

// A bus of the compositor's own user that root, the test, may use too.
QByteArray busConfig(const QString& socket)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> windows;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows.push_back(children[i]);
        std::free(attributes);
    }
    std::free(tree);
    std::sort(windows.begin(), windows.end());
    return windows;
}

// KWin shows each output in an X window of its own, all at the origin, made
// in the outputs' order, which it lays out side by side: the windows go to
// their outputs' places on Xvfb's screen, so that a point there is the same
// point in KWin.
bool placeOutputWindows(const QString& display, const std::vector<QRect>& outputs)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::vector<xcb_window_t> windows;
    const bool shown = !xcb_connection_has_error(c) && WaylandTestCompositor::waitUntil([&] {
        windows = mappedWindows(c);
        return windows.size() == outputs.size();
    });
    for (std::size_t i = 0; shown && i < windows.size(); ++i) {
        const std::uint32_t place[] = {std::uint32_t(outputs[i].x()), std::uint32_t(outputs[i].y())};
        xcb_configure_window(c, windows[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    // The reply comes once the server has handled the moves before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return shown;
}

} // namespace

WaylandTestCompositor::~WaylandTestCompositor()
{
    stopEverything();
}

void WaylandTestCompositor::stopEverything()
{
    for (auto& client : clients_)
        stop(*client);
    if (seat_.state() != QProcess::NotRunning) {
        seat_.closeWriteChannel();
        stop(seat_);
    }
    stop(compositorProcess_);
    stop(bus_);
    vesk::test::stopProcessesWith(QByteArray(markerVariable) + '=' + QFile::encodeName(folder_.path()));
    stop(xvfb_);
}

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

std::vector<WaylandCompositor> WaylandTestCompositor::everyCompositor()
{
    return {WaylandCompositor::sway_1_7, WaylandCompositor::sway_1_10, WaylandCompositor::kwin_5_27,
            WaylandCompositor::kwin_6_3};
}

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
    }
    return {};
}

bool WaylandTestCompositor::isSway(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::sway_1_7 || compositor == WaylandCompositor::sway_1_10;
}

QString WaylandTestCompositor::missingTools(WaylandCompositor compositor)
{
    if (::geteuid() != 0)
        return QStringLiteral("root's rights (the compositor runs as user nobody)");
    QStringList missing;
    QStringList hostTools{QStringLiteral("setpriv")};
    hostTools << (isSway(compositor)
                      ? QStringList{QStringLiteral("swaymsg"), QStringLiteral("grim"), QStringLiteral("wtype")}
                      : QStringList{QStringLiteral("Xvfb"), QStringLiteral("xdotool")});
    QString compositorProgram = isSway(compositor) ? QStringLiteral("sway") : QStringLiteral("kwin_wayland");
    QStringList compositorTools{compositorProgram};
    if (!isSway(compositor))
        compositorTools << QStringLiteral("dbus-daemon");
    if (inDebian13(compositor)) {
        const QString rootMissing = debian13RootMissing();
        if (!rootMissing.isEmpty())
            return rootMissing;
        for (const QString& tool : compositorTools + QStringList{QStringLiteral("setpriv")}) {
            if (!QFileInfo(debian13Root() + QStringLiteral("/usr/bin/") + tool).isExecutable())
                missing << tool + QStringLiteral(" in the Debian 13 root");
        }
    } else {
        hostTools << compositorTools;
    }
    for (const QString& tool : hostTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.join(QStringLiteral(", "));
}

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
    int x = 0;
    for (const QSize& size : layout.outputs) {
        outputs_.push_back(QRect(QPoint(x, 0), size));
        x += size.width();
    }
    if (inDebian13(compositor))
        root_ = debian13Root();
    if (!prepareFolders()) {
        error_ = QStringLiteral("the compositor's folders could not be made under /tmp");
        return false;
    }
    const bool started = isSway(compositor) ? startSway(layout) : startKWin(layout);
    // The compositor's log, which the error names, outlives a failed start.
    folder_.setAutoRemove(started);
    return started;
}

// The folder is root's and readable by all (the configuration, the copy of
// KWin, the cursor theme); the runtime folder and the home are nobody's own,
// mode 700, as a session's are. A client's runtime folder is root's own.
bool WaylandTestCompositor::prepareFolders()
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!folder_.isValid() || !nobody)
        return false;
    const QByteArray base = QFile::encodeName(folder_.path());
    if (::chmod(base.constData(), 0755) != 0)
        return false;
    for (const char* own : {"/run", "/home"}) {
        const QByteArray path = base + own;
        if (::mkdir(path.constData(), 0700) != 0 || ::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return false;
    }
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
    command << environment << program << arguments;
    if (root_.isEmpty()) {
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(command);
    } else {
        process.setProgram(QStringLiteral("/usr/sbin/chroot"));
        process.setArguments(QStringList{root_, QStringLiteral("setpriv")} + command);
    }
    process.setStandardErrorFile(folder_.filePath(QFileInfo(program).fileName() + QStringLiteral(".log")));
    process.start();
}

bool WaylandTestCompositor::startSway(const Layout& layout)
{
    QByteArray config;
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
    config += "seat * xcursor_theme vesk-hidden 24\n";
    config += layout.swayConfig.toUtf8() + '\n';
    const QString configPath = folder_.filePath(QStringLiteral("sway.config"));
    if (!writeFile(configPath, config)) {
        error_ = QStringLiteral("sway's configuration could not be written");
        return false;
    }
    swaySocket_ = folder_.filePath(QStringLiteral("run/sway-ipc.sock"));
    compositorProcess_.setStandardOutputFile(QProcess::nullDevice());
    launchAsNobody(compositorProcess_, QStringLiteral("sway"), {QStringLiteral("-c"), configPath},
                   {QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_RENDERER=pixman"),
                    QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                    QStringLiteral("WLR_HEADLESS_OUTPUTS=%1").arg(outputs_.size()),
                    QStringLiteral("XCURSOR_PATH=") + folder_.filePath(QStringLiteral("icons")),
                    QStringLiteral("SWAYSOCK=") + swaySocket_});
    const bool answered = waitUntil([&] {
        if (compositorProcess_.state() == QProcess::NotRunning)
            return true;
        return QFileInfo::exists(swaySocket_)
               && runTool(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_version")});
    });
    if (!answered || compositorProcess_.state() == QProcess::NotRunning) {
        error_ =
            name() + QStringLiteral(" did not answer on its IPC socket (log: %1)").arg(folder_.filePath("sway.log"));
        return false;
    }
    return findWaylandSocket() && startSeatDevices();
}

bool WaylandTestCompositor::findWaylandSocket()
{
    const bool found = waitUntil([&] {
        const QStringList sockets = QDir(folder_.filePath(QStringLiteral("run")))
                                        .entryList({QStringLiteral("wayland-*")}, QDir::System)
                                        .filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")));
        if (sockets.isEmpty())
            return false;
        waylandSocket_ = folder_.filePath(QStringLiteral("run/") + sockets.first());
        return answers(waylandSocket_);
    });
    if (!found)
        error_ = name() + QStringLiteral(" offered no Wayland socket that answers");
    return found;
}

// The headless seat has no pointer and no keyboard: the bed's virtual ones give it both, from
// the start on, so that every client has a pointer and a keyboard from its start.
bool WaylandTestCompositor::startSeatDevices()
{
    const QRect area = outputArea();
    seat_.setProcessEnvironment(environment());
    seat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seat_.start(QStringLiteral(VESK_WAYLAND_SEAT),
                {QStringLiteral("%1x%2").arg(area.right() + 1).arg(area.bottom() + 1)});
    QByteArray line;
    if (!seat_.waitForStarted(startTimeoutMs) || !readLine(seat_, line) || line != "ready") {
        error_ = name() + QStringLiteral(" gave the seat no virtual pointer and keyboard");
        return false;
    }
    return true;
}

bool WaylandTestCompositor::startKWin(const Layout& layout)
{
    const QSize size = layout.outputs.front();
    if (std::any_of(layout.outputs.begin(), layout.outputs.end(), [&](QSize output) { return output != size; })) {
        error_ = QStringLiteral("KWin's outputs in the bed all have one size");
        return false;
    }
    if (!startXvfb(outputArea().size()) || !startSessionBus())
        return false;
    // The installed binary carries a file capability, which nobody may not take up: a copy runs.
    const QString kwin = folder_.filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(root_ + QStringLiteral("/usr/bin/kwin_wayland"), kwin)) {
        error_ = QStringLiteral("KWin could not be copied");
        return false;
    }
    compositorProcess_.setStandardOutputFile(QProcess::nullDevice());
    launchAsNobody(compositorProcess_, kwin,
                   {QStringLiteral("--x11-display"), display_, QStringLiteral("--width"), QString::number(size.width()),
                    QStringLiteral("--height"), QString::number(size.height()), QStringLiteral("--output-count"),
                    QString::number(outputs_.size()), QStringLiteral("--socket"), QStringLiteral("wayland-0"),
                    QStringLiteral("--no-lockscreen")},
                   {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress_, QStringLiteral("DISPLAY=") + display_,
                    QStringLiteral("XDG_CONFIG_HOME=") + folder_.filePath(QStringLiteral("home/config"))});
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, folder_.path());
    const bool named = waitUntil([&] {
        return compositorProcess_.state() == QProcess::NotRunning
               || (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")));
    });
    QDBusConnection::disconnectFromBus(folder_.path());
    if (!named || compositorProcess_.state() == QProcess::NotRunning) {
        error_ = name()
                 + QStringLiteral(" did not take its name on the bus (log: %1)")
                       .arg(folder_.filePath(QStringLiteral("kwin_wayland.log")));
        return false;
    }
    if (!placeOutputWindows(display_, outputs_)) {
        error_ = name() + QStringLiteral(" did not show one X window per output");
        return false;
    }
    return findWaylandSocket();
}

// Xvfb picks a free display number itself and writes it out, so parallel runs never collide.
bool WaylandTestCompositor::startXvfb(const QSize& size)
{
    const QString framebuffer = folder_.filePath(QStringLiteral("framebuffer"));
    QDir().mkpath(framebuffer);
    // setpriv only makes it end with the test's process, as the compositor does.
    xvfb_.setProgram(QStringLiteral("setpriv"));
    xvfb_.setArguments({QStringLiteral("--pdeathsig=TERM"), QStringLiteral("Xvfb"), QStringLiteral("-fbdir"),
                        framebuffer, QStringLiteral("-nocursor"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-displayfd"),
                        QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    xvfb_.start();
    QByteArray line;
    if (!xvfb_.waitForStarted(startTimeoutMs) || !readLine(xvfb_, line)) {
        error_ = QStringLiteral("Xvfb named no display");
        return false;
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(line);
    return true;
}

bool WaylandTestCompositor::startSessionBus()
{
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    const QString socket = folder_.filePath(QStringLiteral("run/bus"));
    if (!writeFile(config, busConfig(socket))) {
        error_ = QStringLiteral("the session bus's configuration could not be written");
        return false;
    }
    launchAsNobody(bus_, QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")},
                   {});
    QByteArray line;
    if (!bus_.waitForStarted(startTimeoutMs) || !readLine(bus_, line)) {
        error_ = QStringLiteral("the session bus named no address");
        return false;
    }
    busAddress_ = QStringLiteral("unix:path=") + socket;
    return true;
}

QProcessEnvironment WaylandTestCompositor::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket_);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("client-run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XCURSOR_PATH"), folder_.filePath(QStringLiteral("icons")));
    environment.insert(QStringLiteral("XCURSOR_THEME"), QStringLiteral("vesk-hidden"));
    environment.insert(QStringLiteral("XCURSOR_SIZE"), QStringLiteral("24"));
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
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
    return environment;
}

QString WaylandTestCompositor::writeSharedFile(const QString& name, const QByteArray& contents) const
{
    const QString path = folder_.filePath(QStringLiteral("shared/") + name);
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeFile(path, contents))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

void WaylandTestCompositor::killCompositor()
{
    compositorProcess_.kill();
    compositorProcess_.waitForFinished(startTimeoutMs);
}

QImage WaylandTestCompositor::screenshot() const
{
    if (!isSway(compositor_)) {
        const QImage framebuffer = vesk::testing::readXvfbFramebuffer(folder_.filePath(QStringLiteral("framebuffer")));
        return framebuffer.isNull() ? framebuffer : framebuffer.copy(outputArea());
    }
    QByteArray png;
    if (!runTool(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-")}, &png))
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

bool WaylandTestCompositor::pointerCommand(const QString& command)
{
    seat_.write(command.toUtf8() + '\n');
    QByteArray line;
    return readLine(seat_, line, commandTimeoutMs) && line == "done";
}

bool WaylandTestCompositor::pointerMove(QPoint point)
{
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    return pointerCommand(QStringLiteral("move %1 %2").arg(point.x()).arg(point.y()));
}

bool WaylandTestCompositor::click(QPoint point, int button)
{
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QString::number(button)});
    return pointerMove(point) && pointerCommand(QStringLiteral("press %1").arg(button))
           && pointerCommand(QStringLiteral("release %1").arg(button));
}

bool WaylandTestCompositor::typeText(const QString& text)
{
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
    return runTool(QStringLiteral("wtype"), {QStringLiteral("--"), text});
}

// wtype names the modifiers as xdotool does, but for the logo key.
bool WaylandTestCompositor::key(const QString& chord)
{
    if (!isSway(compositor_))
        return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), chord});
    QStringList keys = chord.split(QLatin1Char('+'));
    const QString last = keys.takeLast();
    QStringList arguments;
    for (QString& modifier : keys) {
        modifier = modifier.toLower();
        if (modifier == QStringLiteral("super"))
            modifier = QStringLiteral("logo");
        arguments << QStringLiteral("-M") << modifier;
    }
    arguments << QStringLiteral("-k") << last;
    for (const QString& modifier : keys)
        arguments << QStringLiteral("-m") << modifier;
    return runTool(QStringLiteral("wtype"), arguments);
}

qint64 WaylandTestCompositor::startClient(const QStringList& arguments)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment());
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(VESK_WAYLAND_TEST_CLIENT), arguments);
    QByteArray line;
    const bool ready = client->waitForStarted(startTimeoutMs) && readLine(*client, line) && line.startsWith("ready ");
    const qint64 pid = ready ? client->processId() : 0;
    clients_.push_back(std::move(client));
    return pid;
}

bool WaylandTestCompositor::runTool(const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    if (!output)
        tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // The event loop goes on meanwhile: what the tool's input makes happen is
    // answered at once, not once the tool is done.
    const QDeadlineTimer deadline(commandTimeoutMs);
    while (!tool.waitForFinished(5) && tool.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
