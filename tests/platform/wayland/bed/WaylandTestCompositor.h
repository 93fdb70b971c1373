// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// The Wayland compositors a behaviour is tried under: the ones this machine
// (Debian 12) brings, and the newer ones of a Debian 13 root
// (scripts/debian13-root.sh --mount), which run inside that root and share
// their sockets through /tmp.
enum class WaylandCompositor { sway_1_7, sway_1_10, kwin_5_27, kwin_6_3, gnome_shell_48 };

// A headless compositor of its own for one test, run as user nobody with a
// runtime folder of its own under /tmp; the test (root) connects to its
// sockets. sway runs on wlroots' headless backend; KWin draws into an Xvfb
// window of the compositor's own, under a session bus of its own, so that
// the pixels come from Xvfb's framebuffer and xdotool's input reaches it.
// GNOME Shell runs headless on a virtual monitor per output, under a session
// bus of its own (and a private stand-in for the system bus), in unsafe mode
// so that the bed takes its screenshots and gives it input through the
// shell's own D-Bus calls; Vesk's extension from the source tree is installed
// and enabled in it, the overview is shut.
// Everything it started ends with it.
class WaylandTestCompositor {
public:
    struct Layout {
        // One output per size, side by side from left to right, tops aligned
        // (KWin's all of one size).
        std::vector<QSize> outputs{QSize(1280, 720)};
        // Lines added to sway's configuration (the bed's own: no bar, no bindings).
        QString swayConfig;
    };

    WaylandTestCompositor() = default;
    ~WaylandTestCompositor();
    WaylandTestCompositor(const WaylandTestCompositor&) = delete;
    WaylandTestCompositor& operator=(const WaylandTestCompositor&) = delete;

    // The compositors with a layer shell (sway and KWin). GNOME Shell has
    // none: its tests name it alone.
    static std::vector<WaylandCompositor> everyCompositor();
    // Every compositor Vesk's Wayland desktop runs on: those and GNOME Shell.
    static std::vector<WaylandCompositor> everyDesktopCompositor();
    // The session's desktop as $XDG_CURRENT_DESKTOP names it ("sway", "KDE", "GNOME").
    static QString currentDesktop(WaylandCompositor compositor);
    // A test name's part: "sway_1_7", "sway_1_10", "kwin_5_27", "kwin_6_3", "gnome_shell_48".
    static QString name(WaylandCompositor compositor);
    static bool isSway(WaylandCompositor compositor);
    static bool isGnomeShell(WaylandCompositor compositor);
    // What is missing to run that compositor here (a tool, the Debian 13
    // root, root's rights), empty when nothing is: the reason to skip.
    static QString missingTools(WaylandCompositor compositor);
    // Waits (bounded) until `condition` holds, the event loop going on meanwhile.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);
    // The smallest rectangle holding every pixel of exactly that colour (a
    // screenshot's), alpha aside.
    static QRect rectOfColour(const QImage& image, QRgb colour);

    // Starts the compositor and waits until it answers (sway's IPC, KWin's
    // name on its bus, the Wayland socket); false with the reason in
    // `error()` when it does not.
    bool start(WaylandCompositor compositor, const Layout& layout);
    bool start(WaylandCompositor compositor) { return start(compositor, Layout{}); }
    // Before the start: the folder of Vesk's extension GNOME Shell gets (the source tree's unless set).
    void setGnomeExtension(const QString& folder) { gnomeExtension_ = folder; }
    WaylandCompositor compositor() const { return compositor_; }
    QString name() const { return name(compositor_); }
    const QString& error() const { return error_; }

    // The Wayland socket's absolute path.
    const QString& waylandSocket() const { return waylandSocket_; }
    // sway's IPC socket; empty under KWin.
    const QString& swaySocket() const { return swaySocket_; }
    // KWin's and GNOME Shell's session bus ("unix:path=..."); empty under sway.
    const QString& dbusAddress() const { return busAddress_; }
    // The Xvfb KWin draws into (":N"); empty under sway.
    const QString& x11Display() const { return display_; }
    // Every output together, in the compositor's global coordinates.
    QRect outputArea() const;

    // The environment of a client of this compositor: WAYLAND_DISPLAY (the
    // socket's path), an XDG_RUNTIME_DIR of root's own, SWAYSOCK under sway,
    // DBUS_SESSION_BUS_ADDRESS and DISPLAY (KWin's Xvfb, for xdotool) under
    // KWin, QT_QPA_PLATFORM=wayland, and a cursor theme whose pointers are
    // transparent (sway draws the pointer into the screenshot).
    QProcessEnvironment environment() const;

    // What the outputs show (the whole output area); null when it cannot be read.
    QImage screenshot() const;

    // Real input, as the seat's own: the pointer to a point of the output
    // area, a press and release of button 1 (left), 2 (middle) or 3 (right)
    // there, keys. A chord names keys as xdotool does ("ctrl+shift+Escape",
    // "super+Tab", "Return"). Each returns once the compositor has taken it.
    bool pointerMove(QPoint point);
    bool click(QPoint point, int button = 1);
    bool typeText(const QString& text);
    bool key(const QString& chord);

    // Starts the test client (vesk_wayland_test_client) with those arguments
    // and waits (bounded) until the compositor has called its first frame
    // done; its process id, 0 when it did not get there. It ends with the
    // compositor. The screen may trail that (sway maps a tiled window once
    // it has drawn itself at its tile's size; KWin's pixels reach Xvfb a
    // moment later): wait on the screenshot for what it must show.
    qint64 startClient(const QStringList& arguments);
    // Under GNOME Shell: runs JavaScript in the shell (org.gnome.Shell.Eval;
    // a promise is awaited) and gives its result as JSON; empty when it
    // threw or could not be run.
    QString shellEval(const QString& code) const;
    // The folder of Vesk's extension in the shell's data (its user's own).
    QString gnomeExtensionFolder() const;

    // Runs a tool (swaymsg, dbus-send, xdotool) in the clients' environment;
    // true when it exits with status 0. Its standard output in `output`.
    bool runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const;

    // Writes a file the compositor may read (a KWin script, a sway
    // configuration to include): under the bed's folder in /tmp, readable by
    // all, at a path that is the same inside the Debian 13 root. Its path,
    // empty when it could not be written.
    QString writeSharedFile(const QString& name, const QByteArray& contents) const;
    // Ends the compositor at once, as one that crashes goes: its clients lose their connections.
    void killCompositor();
    // Under GNOME Shell, after killCompositor(): the shell starts again on
    // the same user's home, settings and session bus, as at that user's next
    // login; false with the reason in `error()` when it does not start up.
    bool restartGnomeShell();
    qint64 compositorProcessId() const { return compositorProcess_.processId(); }

private:
    bool prepareFolders();
    void launchAsNobody(QProcess& process, const QString& program, const QStringList& arguments,
                        const QStringList& environment);
    bool startSway(const Layout& layout);
    bool startSeatDevices();
    bool startKWin(const Layout& layout);
    bool startXvfb(const QSize& size);
    bool startSessionBus();
    bool startBus(QProcess& bus, const QString& type, const QString& socket);
    bool startGnomeShell();
    bool launchGnomeShell();
    bool configureGnomeShell();
    bool installGnomeExtension(const QString& folder);
    bool readyGnomeShell();
    bool shellInput(const QString& code) const;
    bool findWaylandSocket();
    bool pointerCommand(const QString& command);
    void stopEverything();

    WaylandCompositor compositor_ = WaylandCompositor::sway_1_7;
    QTemporaryDir folder_{QStringLiteral("/tmp/vesk-wayland-XXXXXX")};
    QString root_;
    std::vector<QRect> outputs_;
    QProcess compositorProcess_;
    QProcess bus_;
    QProcess systemBus_;
    QProcess xvfb_;
    QProcess seat_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    QString waylandSocket_;
    QString swaySocket_;
    QString busAddress_;
    QString display_;
    QString gnomeExtension_ = QStringLiteral(VESK_GNOME_EXTENSION_SOURCE);
    // The bed's own connection to GNOME Shell's session bus.
    QString busConnection_;
    QString error_;
};
