// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/KWinCompositing.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace vesk::platform {

namespace {

// KWin's bus name, the object that carries compositing, and the interface whose properties,
// methods and compositingToggled signal are used.
const QString service = QStringLiteral("org.kde.KWin");
const QString path = QStringLiteral("/Compositor");
const QString interface = QStringLiteral("org.kde.kwin.Compositing");

} // namespace

KWinCompositing::KWinCompositing(const QDBusConnection& bus, int timeoutMilliseconds)
    : bus_(bus)
    , timeoutMilliseconds_(timeoutMilliseconds)
{
    // The watcher reports owner changes of KWin's name while the hold lasts. An empty new owner
    // means KWin left, so only a new owner is checked and, if it composites, suspended again.
    connect(&newKWin_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty())
                    suspendAgainIfActive();
            });
}

// KWin on Wayland is the compositor itself: its compositing cannot be
// suspended, and there is no state of it to keep.
std::optional<bool> KWinCompositing::isActive() const
{
    // A KWin whose platform requires compositing gives none even when active. A missing or
    // non-boolean property counts as not required, so the active property is read next.
    if (booleanProperty(QStringLiteral("platformRequiresCompositing")).value_or(false))
        return std::nullopt;
    return booleanProperty(QStringLiteral("active"));
}

std::optional<bool> KWinCompositing::booleanProperty(const QString& name) const
{
    // Reads one property through the standard Properties.Get, whose value comes wrapped in a
    // variant. An error reply, an empty reply or a value that is not a boolean all give none.
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus_.call(get, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

QString KWinCompositing::suspend()
{
    return call(QStringLiteral("suspend"));
}

QString KWinCompositing::resume()
{
    return call(QStringLiteral("resume"));
}

// Watched only while held: nothing is asked of the bus otherwise.
void KWinCompositing::holdSuspended(bool held)
{
    // A call with the value already held does nothing, so the signal connection is not made twice,
    // nor dropped when absent.
    if (held == held_)
        return;
    held_ = held;
    const QString toggled = QStringLiteral("compositingToggled");
    if (held) {
        // A replacing KWin may take the name before its compositor answers:
        // then its signal that compositing started does.
        newKWin_.setConnection(bus_);
        newKWin_.setWatchedServices({service});
        // QDBusConnection::connect takes the slot as a SLOT() string; disconnect must name the
        // same service, path, interface, signal and slot to undo it.
        bus_.connect(service, path, interface, toggled, this, SLOT(compositingToggled(bool)));
    } else {
        newKWin_.setWatchedServices({});
        bus_.disconnect(service, path, interface, toggled, this, SLOT(compositingToggled(bool)));
    }
}

void KWinCompositing::compositingToggled(bool active)
{
    // A toggle to off needs nothing; a toggle to on is checked again through isActive before
    // suspending.
    if (active)
        suspendAgainIfActive();
}

void KWinCompositing::suspendAgainIfActive()
{
    // held_ is checked here too, so a notice handled after the hold was released does nothing. The
    // signal is emitted only when a suspend was attempted, carrying its error or an empty text.
    if (held_ && isActive() == true)
        emit suspendedAgain(suspend());
}

QString KWinCompositing::call(const QString& method)
{
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(service, path, interface, method), QDBus::Block, timeoutMilliseconds_);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    // Falls back to the error's name when its message is empty, since callers read an empty result
    // as success.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace vesk::platform
