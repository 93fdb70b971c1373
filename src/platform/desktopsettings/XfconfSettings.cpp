// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/XfconfSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>

namespace vesk::platform {

// An empty address leaves connectionName_ empty, which text() and the destructor read as: use the
// process's session bus and own no connection of its own.
XfconfSettings::XfconfSettings(QString busAddress, int timeoutMilliseconds)
    : timeoutMilliseconds_(timeoutMilliseconds)
{
    if (busAddress.isEmpty())
        return;
    // A fresh UUID per object keeps this named connection apart from any other Qt holds, so the
    // destructor's disconnect closes only the connection this object made.
    connectionName_ = QStringLiteral("vesk-xfconf-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection::connectToBus(busAddress, connectionName_);
}

XfconfSettings::~XfconfSettings()
{
    if (!connectionName_.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<QString> XfconfSettings::text(const QString& channel, const QString& property) const
{
    QDBusConnection bus =
        connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"),
        QStringLiteral("GetProperty"));
    call << channel << property;
    // Blocks the calling thread for up to timeoutMilliseconds_; an error reply, or a reply without
    // arguments, gives none.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The value comes wrapped as a D-Bus variant and is unwrapped first so its own type can be
    // checked; any type but a string, numbers and booleans included, gives none.
    QVariant value = reply.arguments().front();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace vesk::platform
