// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

// A session bus of its own (dbus-daemon) whose services keep their settings
// in a temporary home: xfconfd starts on it when first asked, with the
// system's defaults of each channel, over which a system folder of the
// bus's own may lay an administrator's (`start`). `xfconf-query` reads and
// writes it as the user's tool; this process talks to it through `bus()`.
class XfconfBus {
public:
    ~XfconfBus()
    {
        if (!connectionName_.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName_);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }

    static QString missingTools()
    {
        QStringList missing;
        for (const char* tool : {"dbus-daemon", "xfconf-query"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing << QString::fromLatin1(tool);
        }
        return missing.join(QStringLiteral(", "));
    }

    // `systemShortcuts`, when given, is the channel file of
    // "xfce4-keyboard-shortcuts" an administrator put in a system folder
    // ahead of the system's own: what the user's settings fall back to.
    bool start(const QByteArray& systemShortcuts = {})
    {
        if (!home_.isValid())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        if (!systemShortcuts.isEmpty()) {
            const QString system = home_.filePath(QStringLiteral("system"));
            const QString channels = system + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
            QFile file(channels + QStringLiteral("/xfce4-keyboard-shortcuts.xml"));
            if (!QDir().mkpath(channels) || !file.open(QIODevice::WriteOnly) || file.write(systemShortcuts) < 0)
                return false;
            environment.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                               system + QLatin1Char(':')
                                   + environment.value(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg")));
        }
        environment.remove(QStringLiteral("DISPLAY"));
        daemon_.setProcessEnvironment(environment);
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(30000))
            return false;
        while (!daemon_.canReadLine()) {
            if (!daemon_.waitForReadyRead(30000))
                return false;
        }
        address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
        return connect(address_);
    }

    // Talks to a bus another process started (the test X server's).
    bool connect(const QString& address)
    {
        address_ = address;
        connectionName_ = QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        return QDBusConnection::connectToBus(address_, connectionName_).isConnected();
    }

    QDBusConnection bus() const { return QDBusConnection(connectionName_); }
    const QString& address() const { return address_; }

    // Runs xfconf-query on the bus; its output, none when it failed.
    std::optional<QString> query(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xfconf-query"), arguments);
        const QDeadlineTimer deadline(30000);
        while (!tool.waitForFinished(5) && tool.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (tool.state() != QProcess::NotRunning || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Every xfwm4 shortcut the user has, "<property> <action>" a line, sorted.
    QStringList xfwm4Shortcuts() const
    {
        const std::optional<QString> listed =
            query({QStringLiteral("-c"), QStringLiteral("xfce4-keyboard-shortcuts"), QStringLiteral("-p"),
                   QStringLiteral("/xfwm4/custom"), QStringLiteral("-lv")});
        if (!listed)
            return {QStringLiteral("(xfconf-query failed)")};
        QStringList lines;
        for (const QString& line : listed->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.simplified();
        lines.sort();
        return lines;
    }

    bool setShortcut(const QString& chord, const QString& action) const
    {
        return query({QStringLiteral("-c"), QStringLiteral("xfce4-keyboard-shortcuts"), QStringLiteral("-p"),
                      QStringLiteral("/xfwm4/custom/") + chord, QStringLiteral("-n"), QStringLiteral("-t"),
                      QStringLiteral("string"), QStringLiteral("-s"), action})
            .has_value();
    }

    bool setOverride(bool value) const
    {
        return query({QStringLiteral("-c"), QStringLiteral("xfce4-keyboard-shortcuts"), QStringLiteral("-p"),
                      QStringLiteral("/xfwm4/custom/override"), QStringLiteral("-n"), QStringLiteral("-t"),
                      QStringLiteral("bool"), QStringLiteral("-s"), value ? QStringLiteral("true")
                                                                         : QStringLiteral("false")})
            .has_value();
    }

    // xfwm4's "/general/unredirect_overlays" as xfconf-query prints it;
    // none when it is not set.
    std::optional<QString> unredirect() const
    {
        const std::optional<QString> value = query({QStringLiteral("-c"), QStringLiteral("xfwm4"), QStringLiteral("-p"),
                                                    QStringLiteral("/general/unredirect_overlays")});
        return value ? std::optional<QString>(value->trimmed()) : std::nullopt;
    }

    // Sets it; none resets it.
    bool setUnredirect(std::optional<bool> value) const
    {
        QStringList arguments{QStringLiteral("-c"), QStringLiteral("xfwm4"), QStringLiteral("-p"),
                              QStringLiteral("/general/unredirect_overlays")};
        if (value) {
            arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("bool") << QStringLiteral("-s")
                      << (*value ? QStringLiteral("true") : QStringLiteral("false"));
        } else {
            arguments << QStringLiteral("-r");
        }
        return query(arguments).has_value();
    }

private:
    QTemporaryDir home_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
};
