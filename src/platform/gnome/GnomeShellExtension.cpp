// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellExtension.h"

#include "logging/VeskLogger.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>

namespace vesk::platform {

namespace {

// Where Vesk's extension serves its interface on the shell's bus; veskName is the separate name
// Vesk itself holds while it runs.
const QString extensionService = QStringLiteral("org.vesk.Vesk.Shell");
const QString extensionPath = QStringLiteral("/org/vesk/Vesk/Shell");
const QString extensionInterface = QStringLiteral("org.vesk.Vesk.Shell1");
const QString veskName = QStringLiteral("org.vesk.Vesk");
const QString shellService = QStringLiteral("org.gnome.Shell");
// GNOME Shell's state of an extension that runs (its ExtensionState's ACTIVE, ENABLED before 46).
constexpr int extensionActive = 1;
// The states GNOME Shell gives an extension that could not run; state() counts any state other
// than these and extensionActive as disabled.
constexpr int extensionError = 3;
constexpr int extensionOutOfDate = 4;

// A frame arrives as a D-Bus struct of four ints in the order x, y, width, height.
QRect rectOf(const QVariant& value)
{
    const QDBusArgument argument = value.value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}

// Entries missing from the map, frame aside, come out empty, zero or false through QVariant's
// conversions of an invalid value.
GnomeShellWindow windowOf(const QVariantMap& entry)
{
    GnomeShellWindow window;
    window.id = entry.value(QStringLiteral("id")).toString();
    window.pid = entry.value(QStringLiteral("pid")).toLongLong();
    window.title = entry.value(QStringLiteral("title")).toString();
    window.appId = entry.value(QStringLiteral("appId")).toString();
    window.frame = rectOf(entry.value(QStringLiteral("frame")));
    window.minimized = entry.value(QStringLiteral("minimized")).toBool();
    window.workspace = entry.value(QStringLiteral("workspace")).toInt();
    window.onShownWorkspace = entry.value(QStringLiteral("shownWorkspace")).toBool();
    window.focused = entry.value(QStringLiteral("focused")).toBool();
    window.popup = entry.value(QStringLiteral("popup")).toBool();
    window.transientFor = entry.value(QStringLiteral("transientFor")).toString();
    window.own = entry.value(QStringLiteral("own")).toBool();
    return window;
}

// The list is an array of string-to-variant maps, one per window, kept in the order the extension
// sends them.
std::vector<GnomeShellWindow> windowsOf(const QVariant& list)
{
    std::vector<GnomeShellWindow> windows;
    const QDBusArgument argument = list.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QVariantMap entry;
        argument >> entry;
        windows.push_back(windowOf(entry));
    }
    argument.endArray();
    return windows;
}

// Hole and OwnWindow exist to give the D-Bus marshalling struct types, (iiii) and (siiii), for the
// lists setOverlay and setOwnWindows send.
struct Hole {
    QRect rect;
};

struct OwnWindow {
    QString title;
    QRect frame;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Hole& hole)
{
    argument.beginStructure();
    argument << hole.rect.x() << hole.rect.y() << hole.rect.width() << hole.rect.height();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Hole& hole)
{
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    hole.rect = QRect(x, y, width, height);
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const OwnWindow& window)
{
    argument.beginStructure();
    argument << window.title << window.frame.x() << window.frame.y() << window.frame.width() << window.frame.height();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, OwnWindow& window)
{
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> window.title >> x >> y >> width >> height;
    argument.endStructure();
    window.frame = QRect(x, y, width, height);
    return argument;
}

} // namespace

} // namespace vesk::platform

// Q_DECLARE_METATYPE has to be used outside any namespace, so the types are named in full; the
// anonymous namespace needs no name of its own here.
Q_DECLARE_METATYPE(vesk::platform::Hole)
Q_DECLARE_METATYPE(vesk::platform::OwnWindow)

namespace vesk::platform {

const QString GnomeShellExtension::uuid = QStringLiteral("vesk@vesk.org");

quint32 GnomeShellExtension::builtVersion()
{
    // VESK_GNOME_EXTENSION_VERSION comes from the build; state() compares it with the running
    // extension's Version property.
    return VESK_GNOME_EXTENSION_VERSION;
}

QString GnomeShellExtension::describe(GnomeShellExtensionState state)
{
    switch (state) {
    case GnomeShellExtensionState::ready:
        // ready has nothing to report, so it gives an empty text; the return after the switch
        // covers values outside the enum.
        return {};
    case GnomeShellExtensionState::shellAbsent:
        return QStringLiteral("GNOME Shell is not running");
    case GnomeShellExtensionState::notInstalled:
        return QStringLiteral("Vesk's GNOME Shell extension (%1) is not installed").arg(uuid);
    case GnomeShellExtensionState::disabled:
        return QStringLiteral("Vesk's GNOME Shell extension (%1) is disabled").arg(uuid);
    case GnomeShellExtensionState::failed:
        return QStringLiteral("GNOME Shell could not run Vesk's extension (%1)").arg(uuid);
    case GnomeShellExtensionState::otherVersion:
        return QStringLiteral("Vesk's GNOME Shell extension (%1) is another version than Vesk's (%2)")
            .arg(uuid)
            .arg(builtVersion());
    }
    return {};
}

GnomeShellExtension::GnomeShellExtension(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    // The struct lists' marshalling is registered before anything can be sent, since setOverlay
    // and setOwnWindows depend on it.
    qDBusRegisterMetaType<Hole>();
    qDBusRegisterMetaType<QList<Hole>>();
    qDBusRegisterMetaType<OwnWindow>();
    qDBusRegisterMetaType<QList<OwnWindow>>();
    // Signals are subscribed by name whether or not the extension runs yet; WindowsChanged and
    // OverlayPressed pass through slots that convert their arguments, while the other two are
    // relayed straight as this object's own signals.
    bus_.connect(extensionService, extensionPath, extensionInterface, QStringLiteral("WindowsChanged"), this,
                 SLOT(takeWindowsChanged(QDBusMessage)));
    bus_.connect(extensionService, extensionPath, extensionInterface, QStringLiteral("OverlayPressed"), this,
                 SLOT(takeOverlayPressed(int, int, uint)));
    bus_.connect(extensionService, extensionPath, extensionInterface, QStringLiteral("PointerButtonsChanged"), this,
                 SIGNAL(pointerButtonsChanged(uint)));
    bus_.connect(extensionService, extensionPath, extensionInterface, QStringLiteral("EmergencyHotkeyPressed"), this,
                 SIGNAL(emergencyHotkeyPressed()));
}

GnomeShellExtension::~GnomeShellExtension()
{
    // Only a name this object registered is given back, so an object whose registerVesk failed
    // leaves another Vesk's name alone.
    if (registered_)
        bus_.unregisterService(veskName);
}

bool GnomeShellExtension::registerVesk()
{
    // Once held, the name is not asked for again; registerService fails while another connection
    // owns org.vesk.Vesk.
    registered_ = registered_ || bus_.registerService(veskName);
    return registered_;
}

GnomeShellExtensionState GnomeShellExtension::state() const
{
    // The checks go from coarse to fine: shell on the bus, the shell's record of the extension,
    // its run state, then the running extension's own version; each is a blocking call.
    if (!bus_.interface()->isServiceRegistered(shellService))
        return GnomeShellExtensionState::shellAbsent;
    const QDBusMessage info = bus_.call(QDBusMessage::createMethodCall(shellService, QStringLiteral("/org/gnome/Shell"),
                                                                       QStringLiteral("org.gnome.Shell.Extensions"),
                                                                       QStringLiteral("GetExtensionInfo"))
                                        << uuid);
    // A shell that is on the bus but answers the call with an error counts as absent too.
    if (info.type() != QDBusMessage::ReplyMessage)
        return GnomeShellExtensionState::shellAbsent;
    const QVariantMap fields = qdbus_cast<QVariantMap>(info.arguments().value(0));
    // A uuid the shell does not know comes back as an empty map.
    if (fields.isEmpty())
        return GnomeShellExtensionState::notInstalled;
    const int state = fields.value(QStringLiteral("state")).toInt();
    if (state == extensionError || state == extensionOutOfDate)
        return GnomeShellExtensionState::failed;
    if (state != extensionActive)
        return GnomeShellExtensionState::disabled;
    const QDBusMessage version = bus_.call(
        QDBusMessage::createMethodCall(extensionService, extensionPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << extensionInterface << QStringLiteral("Version"));
    // An extension the shell calls active but that does not answer on its own interface counts as
    // failed.
    if (version.type() != QDBusMessage::ReplyMessage)
        return GnomeShellExtensionState::failed;
    // Example: built version 7 against a Version of 7 gives ready, against 6 gives otherVersion; a
    // Version that is not a number converts to 0.
    return qdbus_cast<QDBusVariant>(version.arguments().value(0)).variant().toUInt() == builtVersion()
               ? GnomeShellExtensionState::ready
               : GnomeShellExtensionState::otherVersion;
}

QString GnomeShellExtension::shellVersion() const
{
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(shellService, QStringLiteral("/org/gnome/Shell"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion"));
    // The reply is not checked: an error reply has no arguments, and the empty variant gives an
    // empty text.
    return qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toString();
}

std::vector<GnomeShellWindow> GnomeShellExtension::windows() const
{
    // A failed call gives an empty list, the same as a desktop with no windows.
    const QDBusMessage reply = shellCall(QStringLiteral("GetWindows"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return windowsOf(reply.arguments().constFirst());
}

GnomeShellExtension::Pointer GnomeShellExtension::pointer() const
{
    const QDBusMessage reply = shellCall(QStringLiteral("GetPointer"));
    // GetPointer answers with three values, x, y and the buttons; a reply of any other shape gives
    // a default Pointer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 3)
        return {};
    const QVariantList values = reply.arguments();
    return {QPoint(values.at(0).toInt(), values.at(1).toInt()), values.at(2).toUInt()};
}

void GnomeShellExtension::hideProcess(qint64 pid)
{
    request(QStringLiteral("HideProcess"), {pid});
}

void GnomeShellExtension::showProcess(qint64 pid)
{
    request(QStringLiteral("ShowProcess"), {pid});
}

void GnomeShellExtension::place(const QString& id, const QRect& frame)
{
    // The frame goes as four separate arguments after the id, not as a struct.
    request(QStringLiteral("Place"), {id, frame.x(), frame.y(), frame.width(), frame.height()});
}

void GnomeShellExtension::activate(const QString& id)
{
    request(QStringLiteral("Activate"), {id});
}

void GnomeShellExtension::close(const QString& id)
{
    request(QStringLiteral("Close"), {id});
}

void GnomeShellExtension::holdDesktop(bool held)
{
    request(QStringLiteral("HoldDesktop"), {held});
}

void GnomeShellExtension::setOverlay(bool shown, const QList<QRect>& holes)
{
    QList<Hole> rects;
    // Each QRect is wrapped in a Hole so the list marshals as an array of structs, a(iiii).
    for (const QRect& hole : holes)
        rects.append({hole});
    request(QStringLiteral("SetOverlay"), {shown, QVariant::fromValue(rects)});
}

void GnomeShellExtension::setOwnWindows(const QList<QPair<QString, QRect>>& windows)
{
    QList<OwnWindow> placed;
    // Pairs become OwnWindow structs, a(siiii), in the order given.
    for (const auto& [title, frame] : windows)
        placed.append({title, frame});
    request(QStringLiteral("SetOwnWindows"), {QVariant::fromValue(placed)});
}

void GnomeShellExtension::setEmergencyHotkey(const QString& accelerator)
{
    request(QStringLiteral("SetEmergencyHotkey"), {accelerator});
}

void GnomeShellExtension::takeWindowsChanged(const QDBusMessage& message)
{
    // A signal without arguments is dropped rather than read as an empty window list.
    if (!message.arguments().isEmpty())
        emit windowsChanged(windowsOf(message.arguments().constFirst()));
}

void GnomeShellExtension::takeOverlayPressed(int x, int y, uint button)
{
    // The button arrives unsigned and is passed on as an int.
    emit overlayPressed(QPoint(x, y), int(button));
}

QDBusMessage GnomeShellExtension::shellCall(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(extensionService, extensionPath, extensionInterface, method);
    message.setArguments(arguments);
    // A blocking call with the bus's default timeout; it serves only the calls that need an
    // answer, GetWindows and GetPointer.
    return bus_.call(message);
}

// Its outcome shows in the windows, the screen or the keys; no answer is
// waited for, a refusal goes to the log.
void GnomeShellExtension::request(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(extensionService, extensionPath, extensionInterface, method);
    message.setArguments(arguments);
    // The watcher is parented to this object, so one still pending when this object is destroyed
    // goes with it and its lambda never runs; otherwise deleteLater frees it once it has finished.
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    // method is captured by value so the log can still name the call after request() has returned.
    connect(answer, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher* call) {
        if (call->isError()) {
            VeskLogger(QStringLiteral("GnomeShellExtension"))
                .log(VeskLogLevel::warning, QStringLiteral("Vesk's GNOME Shell extension did not take %1: %2")
                                                .arg(method, call->error().message()));
        }
        call->deleteLater();
    });
}

} // namespace vesk::platform
