// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/KGlobalAccelCommandRunner.h"

#include "platform/desktopsettings/SettingsCounterparts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace vesk::platform {

namespace {

// The bus name of kglobalaccel, used both to ask whether it is registered and as the destination
// of the block call.
const QString service = QStringLiteral("org.kde.kglobalaccel");
// The backup's outer member and, inside it, the blocked flag; blockMember is also the name of the
// D-Bus method called in blockShortcuts.
const QString backupMember = QStringLiteral("kglobalaccel");
const QString blockMember = QStringLiteral("blockGlobalShortcuts");

// The optional second member of a backup, holding KWin's compositing state as read() writes it.
const QString kwinMember = QStringLiteral("kwin");
const QString compositingMember = QStringLiteral("compositing");

// What a backup text holds: whether shortcuts were blocked, and whether KWin
// composited (none when the backup does not say).
struct BackupState {
    bool blocked = false;
    std::optional<bool> compositing;
};

// Parses a backup text as read() writes it, and gives none for anything else. Every flag must be a
// JSON boolean. For example
// {"kglobalaccel":{"blockGlobalShortcuts":false},"kwin":{"compositing":true}} gives blocked false
// and compositing true. An extra member, or the string "false" in place of false, gives none.
std::optional<BackupState> stateIn(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    // The allowed size depends on whether kwin is present: 1 member without it, 2 with it. Any
    // other member makes the text no backup; with kwin and one other member, a missing
    // kglobalaccel fails the flag test below.
    const bool withKWin = object.contains(kwinMember);
    if (!document.isObject() || object.size() != (withKWin ? 2 : 1))
        return std::nullopt;
    // A missing kglobalaccel member reads as an empty object, so its flag is undefined and fails
    // the isBool test.
    const QJsonValue blocked = object.value(backupMember).toObject().value(blockMember);
    if (!blocked.isBool())
        return std::nullopt;
    BackupState state{blocked.toBool(), std::nullopt};
    if (withKWin) {
        const QJsonValue compositing = object.value(kwinMember).toObject().value(compositingMember);
        if (!compositing.isBool())
            return std::nullopt;
        state.compositing = compositing.toBool();
    }
    return state;
}

} // namespace

// The compositing helper gets the same bus and timeout, so each of its blocking D-Bus calls is
// bounded like the runner's own.
KGlobalAccelCommandRunner::KGlobalAccelCommandRunner(const QDBusConnection& bus, int timeoutMilliseconds)
    : bus_(bus)
    , timeoutMilliseconds_(timeoutMilliseconds)
    , compositing_(bus, timeoutMilliseconds)
{
    // Reports each suspension asked of a KWin that composited again while the hold lasts. Failures
    // go through the once-only log, so a KWin that keeps refusing is warned about once, while each
    // success is logged.
    QObject::connect(&compositing_, &KWinCompositing::suspendedAgain, &compositing_, [this](const QString& error) {
        if (!error.isEmpty())
            compositingLog_.log(logger_, VeskLogLevel::warning,
                                QStringLiteral("KWin's compositing could not be suspended again (%1)").arg(error));
        else
            logger_.log(VeskLogLevel::info, QStringLiteral("KWin composited again: its compositing suspended again"));
    });
}

// True only for pairs listed in the kglobalaccel table, matching both domain and key; the verb and
// the value play no part.
bool KGlobalAccelCommandRunner::handles(const DefaultsCommand& command)
{
    const auto& table = SettingsCounterparts::kglobalaccel();
    return std::any_of(table.begin(), table.end(), [&command](const auto& counterpart) {
        return counterpart.domain == command.domain && counterpart.defaultsKey == command.key;
    });
}

// A text counts as a backup exactly when stateIn parses it, so read()'s output, with or without
// the kwin member, qualifies.
bool KGlobalAccelCommandRunner::isBackupText(const QString& text)
{
    return stateIn(text).has_value();
}

// The cases are checked in this order: unknown pairs fail, a read reports the state, delete
// unblocks and resumes compositing, and a boolean blocks on true and otherwise unblocks and
// resumes. Any other value is taken as a backup text.
CommandResult KGlobalAccelCommandRunner::run(const DefaultsCommand& command)
{
    if (!handles(command))
        return CommandResult::missingPair(command.domain, command.key);
    if (command.verb == DefaultsCommand::Verb::read)
        return read();
    if (command.verb == DefaultsCommand::Verb::remove)
        return unblock(true);
    // A boolean whose value cannot be had counts as false, so it unblocks.
    if (command.valueType == DefaultsCommand::ValueType::boolean)
        return command.boolean().value_or(false) ? block() : unblock(true);
    // A backup of another desktop's settings (or none at all) means the
    // shortcuts were not blocked, and says nothing of KWin's compositing.
    const BackupState state = stateIn(command.text).value_or(BackupState{});
    // For example, a backup with blocked false and kwin compositing true unblocks and resumes
    // compositing. One without the kwin member passes none, leaving compositing as it is.
    return state.blocked ? block() : unblock(state.compositing);
}

CommandResult KGlobalAccelCommandRunner::read()
{
    // Blocked is always written as false. The kwin member is added only when isActive gives a
    // value, so without an answering X11 KWin the backup has one member.
    QJsonObject backup{{backupMember, QJsonObject{{blockMember, false}}}};
    if (const std::optional<bool> active = compositing_.isActive())
        backup.insert(kwinMember, QJsonObject{{compositingMember, *active}});
    return CommandResult::success(QString::fromUtf8(QJsonDocument(backup).toJson(QJsonDocument::Compact))
                                  + QLatin1Char('\n'));
}

bool KGlobalAccelCommandRunner::isRunning() const
{
    const QDBusConnectionInterface* names = bus_.interface();
    // A missing bus interface or a failed query both count as not running.
    return names && names->isServiceRegistered(service).value();
}

// The hold starts watching for a KWin that composites again before the current one is suspended. A
// failed suspension is only logged: the block's result is that of the shortcuts alone.
CommandResult KGlobalAccelCommandRunner::block()
{
    compositing_.holdSuspended(true);
    // Only a KWin known to composite is asked to suspend; none (Wayland or no answer) and false
    // both skip it.
    if (compositing_.isActive() == true) {
        if (const QString error = compositing_.suspend(); !error.isEmpty())
            compositingLog_.log(logger_, VeskLogLevel::warning,
                                QStringLiteral("KWin's compositing could not be suspended (%1): another program's "
                                               "window that raises itself again and again shows for part of each raise")
                                    .arg(error));
        else
            logger_.log(VeskLogLevel::info, QStringLiteral("KWin's compositing suspended for the session"));
    }
    return blockShortcuts(true);
}

// The hold is released before any resume, so the watcher does not suspend again the compositing
// being resumed. A failed resume replaces the shortcuts' result; a failed unblock is returned only
// when the resume succeeds or is not needed.
CommandResult KGlobalAccelCommandRunner::unblock(std::optional<bool> compositingBefore)
{
    const CommandResult shortcuts = blockShortcuts(false);
    compositing_.holdSuspended(false);
    // Resumes only when compositing ran before and KWin now reports it stopped; a KWin that gives
    // none now is left alone.
    if (compositingBefore == true && compositing_.isActive() == false) {
        if (const QString error = compositing_.resume(); !error.isEmpty())
            return CommandResult::failure(QStringLiteral("KWin did not resume its compositing: %1").arg(error));
        logger_.log(VeskLogLevel::info, QStringLiteral("KWin's compositing resumed"));
    }
    return shortcuts;
}

CommandResult KGlobalAccelCommandRunner::blockShortcuts(bool blocked)
{
    // Not started for this: a kglobalaccel that starts later starts unblocked.
    if (!isRunning()) {
        // Unblocking with no kglobalaccel succeeds, as there is nothing to undo; only blocking
        // fails.
        if (!blocked)
            return CommandResult::success();
        absenceLog_.log(logger_, VeskLogLevel::warning,
                        QStringLiteral("kglobalaccel is not on the session bus: the desktop's global shortcuts "
                                       "cannot be blocked and pass"));
        return CommandResult::failure(QStringLiteral("kglobalaccel is not on the session bus"));
    }
    // Calls blockGlobalShortcuts(bool) on /kglobalaccel and waits up to the timeout. Any reply
    // other than a method return, a timeout error included, fails with the bus's message.
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/kglobalaccel"),
                                                       QStringLiteral("org.kde.KGlobalAccel"), blockMember);
    call << blocked;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return CommandResult::failure(
            QStringLiteral("kglobalaccel did not %1 the global shortcuts: %2")
                .arg(blocked ? QStringLiteral("block") : QStringLiteral("unblock"), reply.errorMessage()));
    logger_.log(VeskLogLevel::info, blocked ? QStringLiteral("Global shortcuts blocked in kglobalaccel")
                                            : QStringLiteral("Global shortcuts unblocked in kglobalaccel"));
    return CommandResult::success();
}

} // namespace vesk::platform
