// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayStarter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

// The Debian 13 sway lives under this root. start() looks for its binary beneath it and also needs
// the test's /tmp folder to be visible there.
const QString debian13Root = QStringLiteral("/var/cache/vesk/debian13");

// Gives the path to the `nobody` user and its primary group, so that sway, running as nobody, can
// use its home, runtime folder and config. Returns false when there is no `nobody` entry or when
// chown fails.
bool giveToNobody(const QString& path)
{
    const passwd* nobody = getpwnam("nobody");
    return nobody && chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

} // namespace

// A failed start may still leave a sway process running, so it is killed here. error_ keeps the
// reason for error().
SwayStarter::SwayStarter(SwayRelease release)
{
    if (!start(release))
        kill();
}

// The terminals are clients of sway, so they are stopped first, each given up to 5 s to finish.
// sway itself goes last.
SwayStarter::~SwayStarter()
{
    for (auto& terminal : terminals_) {
        terminal->kill();
        terminal->waitForFinished(5000);
    }
    kill();
}

QString SwayStarter::name(SwayRelease release)
{
    // debian12 gives "Sway17"; any other release gives "Sway110".
    return release == SwayRelease::debian12 ? QStringLiteral("Sway17") : QStringLiteral("Sway110");
}

bool SwayStarter::start(SwayRelease release)
{
    // For debian13 this path is checked from outside the chroot. The `sway` in the arguments below
    // is then found inside it through PATH.
    const QString sway = release == SwayRelease::debian12 ? QStringLiteral("/usr/bin/sway")
                                                          : debian13Root + QStringLiteral("/usr/bin/sway");
    if (!QFile::exists(sway)) {
        error_ = sway + QStringLiteral(" is not installed");
        return false;
    }
    // sway inside the chroot is handed folder_.path() paths, so the same folder must exist under
    // debian13Root. Otherwise /tmp is not shared with the root.
    if (release == SwayRelease::debian13 && !QFile::exists(debian13Root + folder_.path())) {
        error_ = QStringLiteral("the Debian 13 root does not share /tmp (scripts/debian13-root.sh --mount)");
        return false;
    }
    const QString home = folder_.path();
    const QString run = home + QStringLiteral("/run");
    // The runtime folder is made owner-only. Once it is chowned, only nobody (sway's user) can
    // enter it.
    QDir().mkdir(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(home + QStringLiteral("/config"));
    config.open(QIODevice::WriteOnly);
    // The config fixes the one headless output at 1280x720 at the layout origin, and binds Mod4+1
    // and Mod4+2 to workspaces 1 and 2.
    config.write("output HEADLESS-1 resolution 1280x720 position 0 0\n"
                 "bindsym Mod4+1 workspace 1\n"
                 "bindsym Mod4+2 workspace 2\n");
    config.close();
    // The files are written as the test's own user first and handed to nobody only afterwards.
    // Reversing that order would leave the config unwritable.
    if (!giveToNobody(home) || !giveToNobody(run) || !giveToNobody(config.fileName())) {
        error_ = QStringLiteral("the runtime folder cannot be given to nobody");
        return false;
    }
    // setpriv drops to nobody/nogroup with no supplementary groups. `env -i` then starts sway with
    // only these variables: a headless wlroots backend with one output, no input devices and the
    // pixman renderer.
    QStringList arguments{QStringLiteral("--reuid=nobody"),
                          QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"),
                          QStringLiteral("env"),
                          QStringLiteral("-i"),
                          QStringLiteral("PATH=/usr/bin:/bin"),
                          QStringLiteral("HOME=") + home,
                          QStringLiteral("XDG_RUNTIME_DIR=") + run,
                          QStringLiteral("WLR_BACKENDS=headless"),
                          QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                          QStringLiteral("WLR_RENDERER=pixman"),
                          QStringLiteral("WLR_HEADLESS_OUTPUTS=1"),
                          QStringLiteral("sway"),
                          QStringLiteral("-c"),
                          config.fileName()};
    // The two prepends run in reverse, giving `chroot <root> setpriv ...`.
    if (release == SwayRelease::debian13) {
        arguments.prepend(QStringLiteral("setpriv"));
        arguments.prepend(debian13Root);
        sway_.setProgram(QStringLiteral("chroot"));
    } else {
        sway_.setProgram(QStringLiteral("setpriv"));
    }
    sway_.setArguments(arguments);
    sway_.setStandardOutputFile(QProcess::nullDevice());
    // sway's stderr is kept in sway.log in its home folder.
    sway_.setStandardErrorFile(home + QStringLiteral("/sway.log"));
    sway_.start();
    if (!sway_.waitForStarted(10000)) {
        error_ = QStringLiteral("sway did not start (%1)").arg(sway_.errorString());
        return false;
    }
    // Polls for up to 20 s and stops early if sway exits. It keeps the first socket matching
    // sway-ipc.*.sock (sockets are listed only with QDir::System) and also waits for wayland-1.
    const bool socketsThere = QTest::qWaitFor(
        [&] {
            const QStringList sockets = QDir(run).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (!sockets.isEmpty())
                ipcSocket_ = run + QLatin1Char('/') + sockets.first();
            return sway_.state() != QProcess::Running
                   || (!ipcSocket_.isEmpty() && QFile::exists(run + QStringLiteral("/wayland-1")));
        },
        20000);
    // Both a timeout and a sway that has already exited end here. The exit status says something
    // only in the second case.
    if (!socketsThere || sway_.state() != QProcess::Running) {
        error_ =
            QStringLiteral("sway did not start (%1, exit status %2)").arg(sway_.errorString()).arg(sway_.exitCode());
        return false;
    }
    return true;
}

QString SwayStarter::waylandDisplay() const
{
    // This is the same path start() waited on for the Wayland socket.
    return folder_.path() + QStringLiteral("/run/wayland-1");
}

qint64 SwayStarter::openTerminal(const QString& appId)
{
    // The foot config is written on the first call and reused by every later terminal in the same
    // folder.
    const QString footConfig = folder_.path() + QStringLiteral("/foot.ini");
    if (!QFile::exists(footConfig)) {
        QFile file(footConfig);
        file.open(QIODevice::WriteOnly);
        file.write("[main]\n");
    }
    auto terminal = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
    terminal->setProcessEnvironment(environment);
    terminal->setStandardOutputFile(QProcess::nullDevice());
    terminal->setStandardErrorFile(QProcess::nullDevice());
    // foot runs `sleep 1000`, so the window stays until the terminal is killed. Its title is the
    // app id plus " title".
    terminal->start(QStringLiteral("foot"),
                    {QStringLiteral("-c"), footConfig, QStringLiteral("--app-id"), appId, QStringLiteral("--title"),
                     appId + QStringLiteral(" title"), QStringLiteral("sleep"), QStringLiteral("1000")});
    // A terminal that did not start is dropped here. Only started ones are kept, and only those
    // are killed in the destructor.
    if (!terminal->waitForStarted(5000))
        return 0;
    const qint64 pid = terminal->processId();
    terminals_.push_back(std::move(terminal));
    return pid;
}

void SwayStarter::kill()
{
    // A repeated call, or a call after sway never ran, returns at once.
    if (sway_.state() == QProcess::NotRunning)
        return;
    sway_.kill();
    sway_.waitForFinished(5000);
}
