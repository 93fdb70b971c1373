// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A headless sway of Debian 12's (1.7) or of the Debian 13 root's (1.10) for
// one test, run as `nobody` with a runtime folder of its own under /tmp, and
// the foot terminals the test opens on it. Everything ends with it.
enum class SwayRelease { debian12, debian13 };

class SwayStarter {
public:
    explicit SwayStarter(SwayRelease release);
    ~SwayStarter();

    static QString name(SwayRelease release);
    // Empty when sway ran and its sockets are there; else why not.
    const QString& error() const { return error_; }
    QString ipcSocket() const { return ipcSocket_; }
    QString waylandDisplay() const;
    // Opens a foot window with that app id; its pid, 0 when it did not start.
    qint64 openTerminal(const QString& appId);
    void kill();

private:
    bool start(SwayRelease release);

    QTemporaryDir folder_{QStringLiteral("/tmp/vesk-sway-XXXXXX")};
    QProcess sway_;
    std::vector<std::unique_ptr<QProcess>> terminals_;
    QString ipcSocket_;
    QString error_;
};
