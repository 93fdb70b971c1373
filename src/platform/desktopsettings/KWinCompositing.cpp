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
    , newKWin_(service, bus, QDBusServiceWatcher::WatchForRegistration)
{
    // A replacing KWin may take the name before its compositor answers:
    // then its signal that compositing started does.
    connect(&newKWin_, &QDBusServiceWatcher::serviceRegistered, this, [this] { suspendAgainIfActive(); });
    bus_.connect(service, path, interface, QStringLiteral("compositingToggled"), this,
                 SLOT(compositingToggled(bool)));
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

void KWinCompositing::holdSuspended(bool held)
{
    held_ = held;
}

void KWinCompositing::compositingToggled(bool active)
{
    if (active)
        suspendAgainIfActive();
}

void KWinCompositing::suspendAgainIfActive()
{
    if (held_ && isActive() == true)
        emit suspendedAgain(suspend());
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
