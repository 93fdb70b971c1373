// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <optional>

namespace vesk::platform {

// The D-Bus object of Vesk's that a KWin script calls (`callDBus`): the
// script reports with `report` (a JSON object as text) and takes Vesk's
// commands with `takeCommands`, which is answered as soon as there are any
// (a JSON array as text) and, with none, after `quietAnswerMilliseconds`
// with an empty array, so that the call stays within D-Bus's timeout and
// the script calls again. Only calls from KWin's own connection count.
// Main thread only.
class KWinScriptChannel : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vesk.Vesk.KWinScript")

public:
    explicit KWinScriptChannel(const QDBusConnection& bus, int quietAnswerMilliseconds = 10000,
                               QObject* parent = nullptr);
    ~KWinScriptChannel() override;

    // Registers the service name and the object; false when the bus refused either.
    bool open(const QString& service, const QString& path);
    void close();

    void send(const QJsonObject& command);

    // The interface the script calls.
    static QString interfaceName();

public slots:
    Q_SCRIPTABLE void report(const QString& message);
    Q_SCRIPTABLE QString takeCommands();
    Q_SCRIPTABLE void emergencyHotkey();

signals:
    void reported(const QJsonObject& message);
    void emergencyHotkeyPressed();

private:
    bool isFromKWin();
    void answerWaitingCall();

    QDBusConnection bus_;
    QString service_;
    QString path_;
    QString kwinConnection_;
    QJsonArray commands_;
    std::optional<QDBusMessage> waitingCall_;
    QTimer quietAnswer_;
    VeskLogger logger_{QStringLiteral("KWinScriptChannel")};
};

} // namespace vesk::platform
