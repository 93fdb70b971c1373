// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/XfconfChannel.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace vesk::platform {

namespace {

const QString service = QStringLiteral("org.xfce.Xfconf");
const QString path = QStringLiteral("/org/xfce/Xfconf");
const QString interface = QStringLiteral("org.xfce.Xfconf");

// a{sv} arrives as a map, or still marshalled when the reply was not typed.
QVariantMap mapOf(const QVariant& value)
{
    // A reply read without a declared type leaves the a{sv} as a QDBusArgument, which has to be
    // demarshalled by hand. Otherwise it is already a map.
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

QVariant unwrapped(const QVariant& value)
{
    // Values in an a{sv}, and single variant replies, come wrapped in QDBusVariant. Unwrapping
    // exposes the value's own type for the type checks.
    if (value.canConvert<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

XfconfChannel::XfconfChannel(QDBusConnection bus, QString channel, int timeoutMilliseconds)
    : bus_(std::move(bus))
    , channel_(std::move(channel))
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

std::optional<std::map<QString, QString>> XfconfChannel::textProperties(const QString& base) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetAllProperties"));
    call << channel_ << base;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    // PropertyNotFound and ChannelNotFound mean nothing is stored under the base, so they give an
    // empty map. Every other error gives none.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // xfconfd answers a base with nothing under it with an error of its own.
        if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")
            || reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound"))
            return std::map<QString, QString>();
        return std::nullopt;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    std::map<QString, QString> texts;
    const QVariantMap all = mapOf(reply.arguments().constFirst());
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QVariant value = unwrapped(it.value());
        // Only values that are strings are kept, so booleans, numbers and arrays under the base
        // are left out of the map.
        if (value.typeId() == QMetaType::QString)
            texts[it.key()] = value.toString();
    }
    return texts;
}

std::optional<QVariant> XfconfChannel::property(const QString& property) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetProperty"));
    call << channel_ << property;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    // Only PropertyNotFound counts as "not set" and gives an invalid QVariant. Any other error,
    // including a missing channel, gives none.
    if (reply.type() == QDBusMessage::ErrorMessage
        && reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound"))
        return QVariant();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().constFirst());
}

XfconfChannel::Result XfconfChannel::setText(const QString& property, const QString& value)
{
    return setValue(property, value);
}

XfconfChannel::Result XfconfChannel::setValue(const QString& property, const QVariant& value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("SetProperty"));
    // Wrapping the value in QDBusVariant sends it as a D-Bus variant carrying its own type, so a
    // bool is stored as a boolean and a string as text.
    call << channel_ << property << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
    return {true, {}};
}

XfconfChannel::Result XfconfChannel::reset(const QString& property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ResetProperty"));
    // false asks xfconfd to reset only this property, not the properties beneath it.
    call << channel_ << property << false;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
    return {true, {}};
}

} // namespace vesk::platform
