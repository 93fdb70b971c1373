// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/KWinCompositing.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace vesk::platform {

namespace {

const QString service = QStringLiteral("org.kde.KWin");
const QString path = QStringLiteral("/Compositor");
const QString interface = QStringLiteral("org.kde.kwin.Compositing");

} // namespace

KWinCompositing::KWinCompositing(const QDBusConnection& bus, int timeoutMilliseconds)
    : bus_(bus)
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

std::optional<bool> KWinCompositing::isActive() const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << QStringLiteral("active");
    const QDBusMessage reply = bus_.call(get, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant active = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (active.typeId() != QMetaType::Bool)
        return std::nullopt;
    return active.toBool();
}

QString KWinCompositing::suspend()
{
    return call(QStringLiteral("suspend"));
}

QString KWinCompositing::resume()
{
    return call(QStringLiteral("resume"));
}

QString KWinCompositing::call(const QString& method)
{
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(service, path, interface, method), QDBus::Block, timeoutMilliseconds_);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace vesk::platform
