// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

// The window managers a behaviour on a real X desktop is tried under: each
// runs on Xvfb, under a session bus of its own (dbus-run-session).
enum class X11WindowManager { none, openbox, xfwm4, i3, mutter, kwin };

// An X server of its own for one test: Xvfb on a display number it picks
// itself (so parallel runs never collide) with a window manager (openbox
// unless told otherwise) managing it, and the test client's processes the
// test starts on it. Everything ends with it.
class X11TestServer {
public:
    struct Layout {
        // One Xvfb screen per size. With `xinerama` they are heads side by
        // side, left to right, joined into one X screen, as a multi-head card
        // gives them: Xephyr (Xvfb alone puts every head at the origin) shows
        // each head in a window of a host Xvfb, at the head's place there.
        std::vector<QSize> screens{QSize(1280, 800)};
        bool xinerama = false;
    };

    X11TestServer() = default;
    ~X11TestServer();
    X11TestServer(const X11TestServer&) = delete;
    X11TestServer& operator=(const X11TestServer&) = delete;

    // What is missing to run the server with that manager (and Xephyr for
    // heads joined by Xinerama), empty when nothing is.
    static QString missingTools(X11WindowManager manager = X11WindowManager::openbox, bool xinerama = false);
    // Every manager a behaviour must hold under, and one's name ("openbox").
    static std::vector<X11WindowManager> everyWindowManager();
    static QString name(X11WindowManager manager);

    // Starts Xvfb with one screen of that size, then the window manager;
    // false (with the reason in `error()`) when either does not start.
    bool start(int width, int height, X11WindowManager manager = X11WindowManager::openbox);
    bool start(const Layout& layout, X11WindowManager manager = X11WindowManager::openbox);
    // Ends the window manager, as one that crashes goes.
    void killWindowManager();
    // Ends the X server, as one that crashes goes: its clients lose their connections.
    void killServer();
    // Starts the manager again (`--replace` where it has one), as a user
    // restarting it does; true once it manages windows.
    bool restartWindowManager();
    // Starts another instance of the manager with `--replace`, which takes
    // over from the one running, as a user replacing it does; true once it
    // manages windows. Once per server.
    bool replaceWindowManager();
    X11WindowManager windowManager() const { return manager_; }
    const QString& display() const { return display_; }
    const QString& error() const { return error_; }
    // What screen `screen` (a head, under Xinerama) shows now, read from
    // Xvfb's framebuffer (composited output included); null when it cannot be read.
    QImage framebuffer(int screen = 0) const;
    // The folder Xvfb keeps its framebuffers in, for a child process to read them.
    QString framebufferFolder() const { return framebuffer_.path(); }
    // The environment of a process on this server: its display, a home of
    // the server's own, Qt on xcb.
    QProcessEnvironment environment() const;
    // A value of that environment instead of the scene's own
    // (GSETTINGS_BACKEND=keyfile), from the next process started on.
    void setEnvironmentValue(const QString& name, const QString& value) { environmentValues_[name] = value; }
    // Writes a file under the server's home (its configuration is in
    // "config"), before the server starts or after.
    bool writeHomeFile(const QString& relativePath, const QByteArray& contents) const;

    // Starts the test client with the arguments and waits (bounded) until
    // it has mapped its windows; their ids, none when it fails.
    std::vector<quint32> startClient(const QStringList& arguments, int windowCount = 1);
    // The process of the client started last; 0 before the first.
    qint64 lastClientProcessID() const { return clients_.empty() ? 0 : clients_.back()->processId(); }
    // Runs a tool of the X server (xdotool) against it.
    bool runTool(const QString& program, const QStringList& arguments) const;
    // openbox's configuration (rc.xml) from the next start or reconfiguration
    // on; the system's until one is given. The other managers start with a
    // quiet configuration of the test's own (no bar, no key bindings that
    // would take the tests' chords). Every manager starts with four desktops.
    bool setWindowManagerConfig(const QString& rcXml);
    // openbox reads its configuration again (it has, once it acts on it).
    bool reconfigureWindowManager() const;

private:
    bool startServer(QProcess& server, const QString& program);
    bool startNestedServer(const Layout& layout);
    bool startSessionBus();
    bool startWindowManager();
    bool writeWindowManagerDefaults() const;
    bool provideDesktops() const;

    QProcess xvfb_;
    // Xephyr on Xvfb, for heads joined by Xinerama; `headRects_` are their places on Xvfb's screen.
    QProcess nested_;
    std::vector<QRect> headRects_;
    QProcess windowManager_;
    QProcess replacement_;
    QProcess bus_;
    // "NAME=value" in the environment of the bus and of every service it starts.
    QByteArray busMarker_;
    QString busAddress_;
    X11WindowManager manager_ = X11WindowManager::none;
    QTemporaryDir home_;
    std::map<QString, QString> environmentValues_;
    QTemporaryDir framebuffer_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    QString display_;
    QString error_;
};
