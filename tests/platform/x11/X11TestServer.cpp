// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11TestServer.h"

#include "EnvironmentMarkedProcesses.h"
#include "XvfbFramebuffer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds, not waits: each ends as soon as what it waits for has happened; a
// loaded machine may take long to start a server or a window manager.
constexpr int startTimeoutMs = 30000;
// mutter and KWin bring up a compositor and a session bus's worth of services first.
constexpr int managerStartTimeoutMs = 30000;

struct ManagerCommand {
    QString program;
    QStringList arguments;
};

ManagerCommand commandOf(X11WindowManager manager, const QString& home)
{
    switch (manager) {
    case X11WindowManager::none:
        break;
    case X11WindowManager::openbox:
        return {QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}};
    case X11WindowManager::xfwm4:
        // As Xfce ships it: the compositor on.
        return {QStringLiteral("xfwm4"), {QStringLiteral("--compositor=on"), QStringLiteral("--sm-client-disable")}};
    case X11WindowManager::i3:
        return {QStringLiteral("i3"), {QStringLiteral("-c"), home + QStringLiteral("/config/i3/config")}};
    case X11WindowManager::mutter:
        return {QStringLiteral("mutter"), {QStringLiteral("--x11"), QStringLiteral("--replace"),
                                            QStringLiteral("--sm-disable")}};
    case X11WindowManager::kwin:
        return {QStringLiteral("kwin_x11"), {QStringLiteral("--replace")}};
    }
    return {};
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

// Marks the session bus's environment, which every service it starts
// inherits, so that the services can be found once the bus has gone.
const char* const busMarkerVariable = "VESK_TEST_SESSION_BUS";

// The processes whose environment holds `marker` ("NAME=value").
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool isClient(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, xcb_window_t window)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(ids, ids + count, window) != ids + count;
    }
    std::free(reply);
    return found;
}

// A window manager names itself on the root window before it takes the
// first map requests, and one that comes in between is lost. A probe window
// is mapped (again after each quiet 100 ms) until the manager lists it as a
// client.
bool waitUntilWindowsAreManaged(const QString& display, int timeoutMs)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    QDeadlineTimer deadline(timeoutMs);
    bool managed = false;
    while (!managed && !deadline.hasExpired()) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&socket, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        managed = isClient(c, root, clientList, probe);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    xcb_disconnect(c);
    return managed;
}

} // namespace

X11TestServer::~X11TestServer()
{
    for (auto& client : clients_)
        stop(*client);
    stop(replacement_);
    stop(windowManager_);
    stop(bus_);
    if (!busMarker_.isEmpty())
        // The services a session bus started (KWin's kglobalaccel, say) outlive it.
        vesk::test::stopProcessesWith(busMarker_);
    stop(nested_);
    stop(xvfb_);
}

std::vector<X11WindowManager> X11TestServer::everyWindowManager()
{
    return {X11WindowManager::openbox, X11WindowManager::xfwm4, X11WindowManager::i3, X11WindowManager::mutter,
            X11WindowManager::kwin};
}

QString X11TestServer::name(X11WindowManager manager)
{
    switch (manager) {
    case X11WindowManager::none:
        return QStringLiteral("none");
    case X11WindowManager::openbox:
        return QStringLiteral("openbox");
    case X11WindowManager::xfwm4:
        return QStringLiteral("xfwm4");
    case X11WindowManager::i3:
        return QStringLiteral("i3");
    case X11WindowManager::mutter:
        return QStringLiteral("mutter");
    case X11WindowManager::kwin:
        return QStringLiteral("kwin");
    }
    return {};
}

QString X11TestServer::missingTools(X11WindowManager manager, bool xinerama)
{
    QStringList tools{QStringLiteral("Xvfb")};
    if (xinerama)
        tools << QStringLiteral("Xephyr");
    if (manager != X11WindowManager::none)
        tools << commandOf(manager, {}).program;
    if (manager != X11WindowManager::none && manager != X11WindowManager::openbox)
        tools << QStringLiteral("dbus-daemon");
    QStringList missing;
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.join(QStringLiteral(", "));
}

QProcessEnvironment X11TestServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The window manager reads the system's configuration or the test's, never the user's.
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
    // mutter's key bindings and settings: its defaults, written nowhere.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    if (!busAddress_.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    else
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    for (const auto& [name, value] : environmentValues_)
        environment.insert(name, value);
    return environment;
}

bool X11TestServer::writeHomeFile(const QString& relativePath, const QByteArray& contents) const
{
    const QString path = home_.filePath(relativePath);
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
           && file.write(contents) == contents.size();
}

bool X11TestServer::start(int width, int height, X11WindowManager manager)
{
    return start(Layout{{QSize(width, height)}, false}, manager);
}

bool X11TestServer::start(const Layout& layout, X11WindowManager manager)
{
    // No pointer in the framebuffer: what a test reads there is the windows'.
    QStringList arguments{QStringLiteral("-fbdir"), framebuffer_.path(), QStringLiteral("-nocursor")};
    if (layout.xinerama) {
        int width = 0;
        int height = 0;
        for (const QSize& size : layout.screens) {
            width += size.width();
            height = std::max(height, size.height());
        }
        arguments << QStringLiteral("-screen") << QStringLiteral("0")
                  << QStringLiteral("%1x%2x24").arg(width).arg(height);
    } else {
        for (int i = 0; i < int(layout.screens.size()); ++i) {
            arguments << QStringLiteral("-screen") << QString::number(i)
                      << QStringLiteral("%1x%2x24").arg(layout.screens[i].width()).arg(layout.screens[i].height());
        }
    }
    xvfb_.setProgram(QStringLiteral("Xvfb"));
    xvfb_.setArguments(arguments);
    if (!startServer(xvfb_, QStringLiteral("Xvfb")))
        return false;
    if (layout.xinerama && !startNestedServer(layout))
        return false;
    manager_ = manager;
    if (manager == X11WindowManager::none)
        return true;
    if (manager != X11WindowManager::openbox && !startSessionBus())
        return false;
    if (!writeWindowManagerDefaults()) {
        error_ = QStringLiteral("the window manager's configuration could not be written");
        return false;
    }
    return startWindowManager();
}

// Starts an X server that picks a free display number and writes it to
// standard output, and takes that display.
bool X11TestServer::startServer(QProcess& server, const QString& program)
{
    server.setArguments(server.arguments()
                        << QStringLiteral("-displayfd") << QStringLiteral("1") << QStringLiteral("-nolisten")
                        << QStringLiteral("tcp") << QStringLiteral("-br"));
    // Nothing reads its messages while a test waits elsewhere: a full pipe would stop the server.
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    if (!server.waitForStarted(startTimeoutMs)) {
        error_ = program + QStringLiteral(" did not start");
        return false;
    }
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(startTimeoutMs)) {
            error_ = program + QStringLiteral(" named no display");
            return false;
        }
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    return true;
}

// Xephyr on Xvfb: each head in a window of its own at its place on Xvfb's screen.
bool X11TestServer::startNestedServer(const Layout& layout)
{
    QStringList arguments{QStringLiteral("+xinerama")};
    int x = 0;
    for (const QSize& size : layout.screens) {
        headRects_.push_back(QRect(QPoint(x, 0), size));
        arguments << QStringLiteral("-screen")
                  << QStringLiteral("%1x%2+%3+0").arg(size.width()).arg(size.height()).arg(x);
        x += size.width();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    nested_.setProcessEnvironment(environment);
    nested_.setProgram(QStringLiteral("Xephyr"));
    nested_.setArguments(arguments);
    return startServer(nested_, QStringLiteral("Xephyr"));
}

bool X11TestServer::startSessionBus()
{
    // The services it starts (xfconfd, kglobalaccel) keep their settings in
    // the server's home, never the user's; without the display, as before.
    // The marker tells them apart from every other process when the server goes.
    busMarker_ = QByteArray(busMarkerVariable) + '=' + QFile::encodeName(home_.path());
    QProcessEnvironment busEnvironment = environment();
    busEnvironment.remove(QStringLiteral("DISPLAY"));
    busEnvironment.insert(QString::fromLatin1(busMarkerVariable), home_.path());
    bus_.setProcessEnvironment(busEnvironment);
    bus_.setProgram(QStringLiteral("dbus-daemon"));
    bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    bus_.setStandardErrorFile(QProcess::nullDevice());
    bus_.start();
    if (!bus_.waitForStarted(startTimeoutMs)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    while (!bus_.canReadLine()) {
        if (!bus_.waitForReadyRead(startTimeoutMs)) {
            error_ = QStringLiteral("dbus-daemon named no address");
            return false;
        }
    }
    busAddress_ = QString::fromLatin1(bus_.readLine()).trimmed();
    return true;
}

bool X11TestServer::startWindowManager()
{
    const ManagerCommand command = commandOf(manager_, home_.path());
    windowManager_.setProcessEnvironment(environment());
    windowManager_.setProgram(command.program);
    windowManager_.setArguments(command.arguments);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.setStandardErrorFile(QProcess::nullDevice());
    windowManager_.start();
    const int timeoutMs = manager_ == X11WindowManager::openbox ? startTimeoutMs : managerStartTimeoutMs;
    if (!windowManager_.waitForStarted(startTimeoutMs) || !waitUntilWindowsAreManaged(display_, timeoutMs)) {
        error_ = name(manager_) + QStringLiteral(" did not start managing windows");
        return false;
    }
    if (!provideDesktops()) {
        error_ = name(manager_) + QStringLiteral(" did not make its desktops");
        return false;
    }
    return true;
}

namespace {

bool writeFile(const QString& folder, const QString& name, const QByteArray& contents)
{
    QFile file(folder + QLatin1Char('/') + name);
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(contents) == contents.size();
}

} // namespace

bool X11TestServer::writeWindowManagerDefaults() const
{
    const QString config = home_.path() + QStringLiteral("/config");
    switch (manager_) {
    case X11WindowManager::i3:
        // No bar, no key bindings: the tests' chords reach the clients or Vesk.
        return writeFile(config + QStringLiteral("/i3"), QStringLiteral("config"),
                         "# i3 config file (v4)\nfont pango:monospace 8\nfocus_follows_mouse no\n");
    case X11WindowManager::kwin:
        // Four desktops, as the other managers have (KWin's own default is one).
        return writeFile(config, QStringLiteral("kwinrc"), "[Desktops]\nNumber=4\nRows=1\n");
    default:
        return true;
    }
}

// i3 keeps a workspace only while it holds something or is shown, and
// numbers the desktops by the workspaces it keeps: an empty container on
// workspaces 2 to 4 keeps four desktops, as the other managers have.
bool X11TestServer::provideDesktops() const
{
    if (manager_ != X11WindowManager::i3)
        return true;
    return runTool(QStringLiteral("i3-msg"),
                   {QStringLiteral("workspace 2; open; workspace 3; open; workspace 4; open; workspace 1")});
}

void X11TestServer::killWindowManager()
{
    windowManager_.kill();
    windowManager_.waitForFinished(startTimeoutMs);
}

void X11TestServer::killServer()
{
    xvfb_.kill();
    xvfb_.waitForFinished(startTimeoutMs);
}

bool X11TestServer::restartWindowManager()
{
    killWindowManager();
    return startWindowManager();
}

bool X11TestServer::replaceWindowManager()
{
    ManagerCommand command = commandOf(manager_, home_.path());
    if (!command.arguments.contains(QStringLiteral("--replace")))
        command.arguments << QStringLiteral("--replace");
    replacement_.setProcessEnvironment(environment());
    replacement_.setStandardOutputFile(QProcess::nullDevice());
    replacement_.setStandardErrorFile(QProcess::nullDevice());
    replacement_.start(command.program, command.arguments);
    // The manager that is replaced goes by itself.
    if (!replacement_.waitForStarted(startTimeoutMs) || !windowManager_.waitForFinished(managerStartTimeoutMs)
        || !waitUntilWindowsAreManaged(display_, managerStartTimeoutMs)) {
        error_ = name(manager_) + QStringLiteral(" was not replaced by a new one");
        return false;
    }
    return true;
}

QImage X11TestServer::framebuffer(int screen) const
{
    if (headRects_.empty())
        return vesk::testing::readXvfbFramebuffer(framebuffer_.path(), screen);
    if (screen < 0 || screen >= int(headRects_.size()))
        return {};
    const QImage host = vesk::testing::readXvfbFramebuffer(framebuffer_.path(), 0);
    return host.isNull() ? host : host.copy(headRects_[std::size_t(screen)]);
}

std::vector<quint32> X11TestServer::startClient(const QStringList& arguments, int windowCount)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment());
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(VESK_X11_TEST_CLIENT), arguments);
    std::vector<quint32> windows;
    if (!client->waitForStarted(startTimeoutMs))
        return windows;
    while (int(windows.size()) < windowCount) {
        if (!client->canReadLine() && !client->waitForReadyRead(startTimeoutMs))
            break;
        while (client->canReadLine())
            windows.push_back(client->readLine().trimmed().toUInt());
    }
    clients_.push_back(std::move(client));
    return windows;
}

bool X11TestServer::runTool(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // The event loop goes on meanwhile, as the application's does: a click or
    // a chord the tool makes is answered at once, not once the tool is done.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!tool.waitForFinished(5) && tool.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool X11TestServer::setWindowManagerConfig(const QString& rcXml)
{
    const QString folder = home_.path() + QStringLiteral("/config/openbox");
    QFile file(folder + QStringLiteral("/rc.xml"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(rcXml.toUtf8()) == rcXml.toUtf8().size();
}

bool X11TestServer::reconfigureWindowManager() const
{
    return runTool(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")});
}
