// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinSessionScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vesk::platform {

namespace {

// Runs the session script's lifecycle and mirrors KWin's windows from its reports. `start` opens
// `channel_`, unloads leftovers, then writes, loads and runs the script through `scripting_`.
// `stop` unloads both plugins, closes the channel, deletes the written files and resets the
// mirror. Reports reach `received` through the channel's `reported` signal, update `windows_`, the
// active id, stacking and desktop, and are re-emitted as signals. Commands are JSON objects queued
// with `channel_.send`, and the desktop hold is shared between the script and `showingDesktop_`.
const QString service = QStringLiteral("org.vesk.Vesk.KWinScript");
const QString objectPath = QStringLiteral("/KWinScript");

QJsonObject frameJson(const QRect& frame)
{
    // For example, QRect(10, 20, 800, 600) becomes {"x":10,"y":20,"width":800,"height":600}.
    return {{QStringLiteral("x"), frame.x()},
            {QStringLiteral("y"), frame.y()},
            {QStringLiteral("width"), frame.width()},
            {QStringLiteral("height"), frame.height()}};
}

} // namespace

KWinSessionScript::KWinSessionScript(const QDBusConnection& bus, const QString& folder, int quietAnswerMilliseconds,
                                     QObject* parent)
    : QObject(parent)
    , folder_(folder)
    , scripting_(bus)
    , channel_(bus, quietAnswerMilliseconds)
    , showingDesktop_(bus)
{
    // Connected once; the channel lives as long as this object, so the connections survive its
    // opening and closing across start and stop.
    connect(&channel_, &KWinScriptChannel::reported, this, &KWinSessionScript::received);
    connect(&channel_, &KWinScriptChannel::emergencyHotkeyPressed, this, &KWinSessionScript::emergencyHotkeyPressed);
    connect(&showingDesktop_, &KWinShowingDesktop::takenBack, this, &KWinSessionScript::showingDesktopTakenBack);
}

KWinSessionScript::~KWinSessionScript()
{
    stop();
}

QString KWinSessionScript::pluginName()
{
    return QStringLiteral("vesk-session");
}

QString KWinSessionScript::emergencyHotkeyPluginName()
{
    return QStringLiteral("vesk-emergency-hotkey");
}

bool KWinSessionScript::unloadLeftover(const QDBusConnection& bus)
{
    // The static form uses a temporary KWinScripting with the default timeout, so it needs no
    // session object.
    KWinScripting scripting(bus);
    return unloadLeftover(scripting);
}

bool KWinSessionScript::unloadLeftover(KWinScripting& scripting)
{
    // Kept as two statements so both unloads always run; `||` on the calls themselves would skip
    // the second.
    const bool session = scripting.unload(pluginName());
    const bool emergencyHotkey = scripting.unload(emergencyHotkeyPluginName());
    return session || emergencyHotkey;
}

// The script's text from the resource of its plugin's name, after a line
// that gives it Vesk's D-Bus names and the settings; its path, empty when it
// could not be written.
QString KWinSessionScript::writeScript(const QString& plugin, QJsonObject settings) const
{
    // Inserted after the caller's settings, so these keys overwrite any of the same name; the
    // script reads them from `vesk`.
    settings.insert(QStringLiteral("service"), service);
    settings.insert(QStringLiteral("path"), objectPath);
    settings.insert(QStringLiteral("interface"), KWinScriptChannel::interfaceName());
    const QString path = QDir(folder_).filePath(plugin + QStringLiteral(".js"));
    QFile resource(QStringLiteral(":/kwin/%1.js").arg(plugin));
    QFile file(path);
    // `||` stops after a failed resource open, so the target file is not truncated in that case.
    if (!resource.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // For plugin "vesk-emergency-hotkey" this reads ":/kwin/vesk-emergency-hotkey.js" and writes
    // "<folder>/vesk-emergency-hotkey.js", starting with "var vesk = {...};".
    const QByteArray text =
        "var vesk = " + QJsonDocument(settings).toJson(QJsonDocument::Compact) + ";\n" + resource.readAll();
    // A short write counts as failure, so KWin is never given a truncated script.
    return file.write(text) == text.size() ? path : QString();
}

// Replaces a script of that name left loaded before.
bool KWinSessionScript::loadAndRun(const QString& plugin, const QJsonObject& settings)
{
    const QString path = writeScript(plugin, settings);
    if (path.isEmpty()) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("The KWin script %1 could not be written to %2")
                                               .arg(plugin, QDir(folder_).absolutePath()));
        return false;
    }
    // Unloading first matters because KWin refuses a second script under a plugin name that is
    // still loaded.
    scripting_.unload(plugin);
    const std::optional<int> id = scripting_.load(path, plugin);
    if (id && scripting_.run(*id))
        return true;
    // A script that loaded but did not run is unloaded, which frees its name for the next attempt.
    scripting_.unload(plugin);
    return false;
}

bool KWinSessionScript::start()
{
    // `stop` does nothing unless started, so a failed start can simply be retried.
    stop();
    if (!scripting_.isKWinRunning()) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("KWin is not on the session bus: no script of Vesk's runs"));
        return false;
    }
    // The channel opens before the script loads, so the script's first calls find Vesk's object.
    if (!channel_.open(service, objectPath))
        return false;
    // Every script a crashed Vesk left goes before the new one is loaded:
    // while its emergency hotkey's script was still loaded, KWin 5.27 and 6
    // took the new session script but never ran it.
    unloadLeftover(scripting_);
    // Empty settings: the session script's first line carries only the D-Bus names.
    if (!loadAndRun(pluginName(), {})) {
        // A failed start leaves no bus name registered, and `started_` stays false.
        channel_.close();
        return false;
    }
    started_ = true;
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Vesk's script runs in KWin %1")
                    .arg(api() == KWinScripting::Api::plasma6 ? QStringLiteral("6") : QStringLiteral("5")));
    return true;
}

void KWinSessionScript::stop()
{
    if (!started_)
        return;
    // Releases the show-desktop hold, which disconnects KWin's signal before the script goes.
    showingDesktop_.setHeld(false);
    // Unloading ends the script and whatever it held (its shortcut, the desktop).
    scripting_.unload(emergencyHotkeyPluginName());
    // Only the session script's unload is checked; the hotkey script may never have been loaded.
    if (!scripting_.unload(pluginName()))
        logger_.log(VeskLogLevel::warning, QStringLiteral("KWin did not unload Vesk's script"));
    // Queued commands and a call still waiting are dropped unanswered; the script is unloaded
    // already.
    channel_.close();
    for (const QString& plugin : {pluginName(), emergencyHotkeyPluginName()})
        QFile::remove(QDir(folder_).filePath(plugin + QStringLiteral(".js")));
    windows_.clear();
    activeWindowId_.clear();
    stackingOrder_.clear();
    currentDesktop_.clear();
    // `hasListed` reads false again until the next "windows" report.
    listed_ = false;
    started_ = false;
}

std::optional<KWinWindow> KWinSessionScript::window(const QString& id) const
{
    const auto found = windows_.constFind(id);
    // A copy is returned, so it stays as it was when later reports change the mirror.
    return found == windows_.constEnd() ? std::nullopt : std::optional<KWinWindow>(*found);
}

// The script tells the stacking after each batch of commands, a quiet answer's
// empty one too: only a change is news.
void KWinSessionScript::takeStacking(const QJsonObject& message)
{
    const QStringList order = message.value(QStringLiteral("order")).toVariant().toStringList();
    const QString desktop = message.value(QStringLiteral("desktop")).toString();
    // For example, order ["a","b"] and desktop "1" reported again after an empty batch match the
    // stored values, so nothing is emitted.
    if (order == stackingOrder_ && desktop == currentDesktop_)
        return;
    stackingOrder_ = order;
    currentDesktop_ = desktop;
    emit stackingChanged();
}

void KWinSessionScript::received(const QJsonObject& message)
{
    const QString event = message.value(QStringLiteral("event")).toString();
    if (event == QLatin1String("windows")) {
        list(message);
    } else if (event == QLatin1String("added") || event == QLatin1String("changed")) {
        const KWinWindow window = KWinWindow::fromJson(message.value(QStringLiteral("window")).toObject());
        // "added" and "changed" are handled alike; whether the id was already known picks the
        // signal, so a "changed" for an unseen id is emitted as added.
        const bool isNew = !windows_.contains(window.id);
        windows_.insert(window.id, window);
        emit isNew ? windowAdded(window) : windowChanged(window);
    } else if (event == QLatin1String("removed")) {
        const QString id = message.value(QStringLiteral("id")).toString();
        // Unknown ids are ignored silently, so `windowRemoved` is only emitted for a window that
        // was in the mirror.
        if (windows_.remove(id) > 0)
            emit windowRemoved(id);
    } else if (event == QLatin1String("activated")) {
        // A missing id becomes an empty string and is stored and emitted as is.
        activeWindowId_ = message.value(QStringLiteral("id")).toString();
        emit windowActivated(activeWindowId_);
    } else if (event == QLatin1String("stacking")) {
        takeStacking(message);
    } else if (event == QLatin1String("desktopTakenBack")) {
        emit desktopTakenBack();
    } else if (event == QLatin1String("emergencyHotkeyRegistered")) {
        emit emergencyHotkeyRegistered();
    } else if (event == QLatin1String("windowSentBack")) {
        emit windowSentBack(message.value(QStringLiteral("id")).toString());
    } else if (event == QLatin1String("pong")) {
        // Any other event name is ignored.
        emit pong(message.value(QStringLiteral("serial")).toInt());
    }
}

void KWinSessionScript::list(const QJsonObject& message)
{
    // Windows missing from the new list are dropped without `windowRemoved`; only `windowsListed`
    // tells of the change.
    windows_.clear();
    for (const QJsonValue& value : message.value(QStringLiteral("windows")).toArray()) {
        const KWinWindow window = KWinWindow::fromJson(value.toObject());
        windows_.insert(window.id, window);
    }
    activeWindowId_ = message.value(QStringLiteral("active")).toString();
    // The list sets the desktop but not the stacking, so the next "stacking" report with the same
    // desktop emits only if its order differs.
    currentDesktop_ = message.value(QStringLiteral("desktop")).toString();
    listed_ = true;
    emit windowsListed();
}

void KWinSessionScript::setProgramMinimized(qint64 pid, bool minimized)
{
    // Commands get no reply; their effect returns later as window reports.
    channel_.send({{QStringLiteral("do"), QStringLiteral("minimizeProgram")},
                   {QStringLiteral("pid"), pid},
                   {QStringLiteral("minimized"), minimized}});
}

void KWinSessionScript::place(const QString& id, const QRect& frame)
{
    channel_.send({{QStringLiteral("do"), QStringLiteral("place")},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("frame"), frameJson(frame)}});
}

void KWinSessionScript::activate(const QString& id)
{
    channel_.send({{QStringLiteral("do"), QStringLiteral("activate")}, {QStringLiteral("id"), id}});
}

void KWinSessionScript::close(const QString& id)
{
    channel_.send({{QStringLiteral("do"), QStringLiteral("close")}, {QStringLiteral("id"), id}});
}

void KWinSessionScript::holdDesktop(bool held)
{
    channel_.send({{QStringLiteral("do"), QStringLiteral("holdDesktop")}, {QStringLiteral("held"), held}});
    // `setHeld(true)` also hides a desktop already shown, through `showDesktop(false)`.
    showingDesktop_.setHeld(held);
}

bool KWinSessionScript::registerEmergencyHotkey(const QString& keySequence)
{
    // Returns false before start or after stop without calling KWin; otherwise `loadAndRun`
    // replaces any earlier hotkey script.
    return started_ && loadAndRun(emergencyHotkeyPluginName(), {{QStringLiteral("sequence"), keySequence}});
}

int KWinSessionScript::ping()
{
    // Pre-incremented, so the first ping sends serial 1. Commands are queued in order, so
    // `pong(n)` follows everything sent before ping n.
    channel_.send({{QStringLiteral("do"), QStringLiteral("ping")}, {QStringLiteral("serial"), ++pings_}});
    return pings_;
}

} // namespace vesk::platform
