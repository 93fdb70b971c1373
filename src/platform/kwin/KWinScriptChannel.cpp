// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinScriptChannel.h"

#include <QDBusConnectionInterface>
#include <QJsonDocument>

namespace vesk::platform {

// Exposes a D-Bus object through which a script inside KWin reports JSON events and long-polls for
// queued commands. `send` appends to `commands_`. `takeCommands` either returns the whole queue as
// a compact JSON array at once or defers its reply, keeping the call in `waitingCall_`. The
// deferred call is answered by `answerWaitingCall` when `send` queues something or the single-shot
// `quietAnswer_` timer fires. Each scriptable slot first checks with `isFromKWin` that the caller
// owns KWin's bus name, and `close` drops the queue and any deferred call without replying.
KWinScriptChannel::KWinScriptChannel(const QDBusConnection& bus, int quietAnswerMilliseconds, QObject* parent)
    : QObject(parent)
    , bus_(bus)
{
    quietAnswer_.setSingleShot(true);
    quietAnswer_.setInterval(quietAnswerMilliseconds);
    connect(&quietAnswer_, &QTimer::timeout, this, &KWinScriptChannel::answerWaitingCall);
}

KWinScriptChannel::~KWinScriptChannel()
{
    close();
}

QString KWinScriptChannel::interfaceName()
{
    return QStringLiteral("org.vesk.Vesk.KWinScript");
}

bool KWinScriptChannel::open(const QString& service, const QString& path)
{
    // Closing first makes a second `open` drop the earlier names, queue and deferred call before
    // taking the new ones.
    close();
    if (!bus_.registerService(service)) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("The name %1 is taken on the session bus: %2")
                                               .arg(service, bus_.lastError().message()));
        return false;
    }
    service_ = service;
    if (!bus_.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("The object %1 could not be registered on the session bus").arg(path));
        // `service_` is already set, so `close` also releases the name just taken and nothing
        // stays half registered.
        close();
        return false;
    }
    path_ = path;
    return true;
}

void KWinScriptChannel::close()
{
    quietAnswer_.stop();
    waitingCall_.reset();
    commands_ = {};
    if (!path_.isEmpty())
        bus_.unregisterObject(path_);
    if (!service_.isEmpty())
        bus_.unregisterService(service_);
    path_.clear();
    service_.clear();
}

void KWinScriptChannel::send(const QJsonObject& command)
{
    commands_.append(command);
    // A deferred call is answered at once, so a command reaches the script without waiting for the
    // quiet timer.
    if (waitingCall_)
        answerWaitingCall();
}

bool KWinScriptChannel::isFromKWin()
{
    // `message()` is the D-Bus call being handled; this holds because only the scriptable slots
    // call this method.
    const QString sender = message().service();
    if (sender == kwinConnection_)
        return true;
    // KWin's connection is asked again only when a call comes from another one.
    kwinConnection_ = bus_.interface()->serviceOwner(QStringLiteral("org.kde.KWin")).value();
    // Compares against the freshly looked-up owner, so after KWin restarts under a new connection
    // its calls are accepted again.
    if (sender == kwinConnection_)
        return true;
    logger_.log(VeskLogLevel::warning, QStringLiteral("A call of %1 from %2, not from KWin, was left unanswered")
                                           .arg(message().member(), sender));
    return false;
}

void KWinScriptChannel::report(const QString& text)
{
    if (!isFromKWin())
        return;
    // Invalid text gives a null document, which `isObject` rejects together with arrays and
    // scalars.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("KWin's script reported what is no JSON object"));
        return;
    }
    emit reported(document.object());
}

QString KWinScriptChannel::takeCommands()
{
    if (!isFromKWin())
        return {};
    if (!commands_.isEmpty()) {
        const QString text = QString::fromUtf8(QJsonDocument(commands_).toJson(QJsonDocument::Compact));
        commands_ = {};
        return text;
    }
    // At most one call waits: a script that calls again has given up the last.
    if (waitingCall_)
        answerWaitingCall();
    // With a delayed reply Qt discards the empty string returned below; the real reply is built
    // later from the saved message.
    setDelayedReply(true);
    waitingCall_ = message();
    // Each deferred call gets a full interval; any earlier waiting call was answered above, which
    // stopped the timer.
    quietAnswer_.start();
    return {};
}

void KWinScriptChannel::emergencyHotkey()
{
    if (isFromKWin())
        emit emergencyHotkeyPressed();
}

void KWinScriptChannel::answerWaitingCall()
{
    // Stopped even when nothing waits, so a timer left running cannot fire for a call already
    // answered.
    quietAnswer_.stop();
    if (!waitingCall_)
        return;
    // With nothing queued, as when the timer fires, this is "[]", so the script just calls again.
    const QString text = QString::fromUtf8(QJsonDocument(commands_).toJson(QJsonDocument::Compact));
    commands_ = {};
    bus_.send(waitingCall_->createReply(text));
    waitingCall_.reset();
}

} // namespace vesk::platform
