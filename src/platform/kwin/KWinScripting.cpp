// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinScripting.h"

#include <QDBusConnectionInterface>

namespace vesk::platform {

namespace {

// Wraps KWin's scripting D-Bus interface in blocking calls bounded by `timeoutMilliseconds_`.
// `call` builds every method call to KWin's service: `load`, `unload` and `isLoaded` target the
// "/Scripting" object, while `runAt` targets a script's own object. `run` tries both path schemes
// and remembers the one that answered in `api_`, so later runs use only that one. An error reply
// counts as failure everywhere.
const QString service = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");

QString scriptPath(KWinScripting::Api api, int id)
{
    // For example, id 3 gives "/Scripting/Script3" for plasma6 and "/3" for plasma5.
    return api == KWinScripting::Api::plasma6 ? QStringLiteral("/Scripting/Script%1").arg(id)
                                              : QStringLiteral("/%1").arg(id);
}

} // namespace

KWinScripting::KWinScripting(const QDBusConnection& bus, int timeoutMilliseconds)
    : bus_(bus)
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

bool KWinScripting::isKWinRunning() const
{
    const QDBusConnectionInterface* names = bus_.interface();
    // The connection may have no bus interface; a failed name query yields false through
    // `value()`.
    return names && names->isServiceRegistered(service).value();
}

QDBusMessage KWinScripting::call(const QString& path, const QString& interface, const QString& method,
                                 const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // `QDBus::Block` waits without running the event loop, so each call can hold the main thread
    // for up to the timeout.
    return bus_.call(message, QDBus::Block, timeoutMilliseconds_);
}

std::optional<int> KWinScripting::load(const QString& path, const QString& pluginName)
{
    const QDBusMessage reply =
        call(scriptingPath, scriptingInterface, QStringLiteral("loadScript"), {path, pluginName});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("KWin did not load the script %1: %2").arg(pluginName, reply.errorMessage()));
        return std::nullopt;
    }
    const int id = reply.arguments().value(0).toInt();
    // KWin answers a refusal with a negative id rather than an error reply, hence this second
    // check.
    if (id < 0) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("KWin refused the script %1").arg(pluginName));
        return std::nullopt;
    }
    return id;
}

bool KWinScripting::runAt(const QString& path)
{
    // Only the reply type is checked; `run` returns nothing else to inspect.
    return call(path, scriptInterface, QStringLiteral("run"), {}).type() == QDBusMessage::ReplyMessage;
}

bool KWinScripting::run(int id)
{
    // Once a scheme is known, a failure on it is neither retried on the other path nor logged.
    if (api_)
        return runAt(scriptPath(*api_, id));
    // The script's object tells the release: only one of the two paths exists.
    for (const Api api : {Api::plasma6, Api::plasma5}) {
        // Plasma 6 is tried first, so the first run on KWin 5 costs one failed call before "/<id>"
        // answers.
        if (runAt(scriptPath(api, id))) {
            api_ = api;
            return true;
        }
    }
    logger_.log(VeskLogLevel::warning, QStringLiteral("KWin did not run the script %1").arg(id));
    return false;
}

bool KWinScripting::unload(const QString& pluginName)
{
    const QDBusMessage reply = call(scriptingPath, scriptingInterface, QStringLiteral("unloadScript"), {pluginName});
    // An error reply and KWin's own false answer (no script of that name loaded) both give false.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

std::optional<bool> KWinScripting::isLoaded(const QString& pluginName) const
{
    const QDBusMessage reply = call(scriptingPath, scriptingInterface, QStringLiteral("isScriptLoaded"), {pluginName});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    // False means KWin answered "not loaded"; no answer at all gives nullopt instead.
    return reply.arguments().value(0).toBool();
}

} // namespace vesk::platform
