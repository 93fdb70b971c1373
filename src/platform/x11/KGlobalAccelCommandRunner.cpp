/*
 * Answers the defaults commands for one domain and key by calling kglobalaccel's
 * blockGlobalShortcuts over D-Bus instead of running a tool. run checks the executable and the
 * pair, answers read with a fixed JSON text, and turns delete, a boolean write or a written backup
 * text into one call to block. block checks that the service is on the bus before it calls.
 * blockedIn is the one parser behind both run and isBackupText.
 */
#include "platform/x11/KGlobalAccelCommandRunner.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace vesk::platform {

namespace {

const QString defaultsPath = QStringLiteral("/usr/bin/defaults");
const QString dockDomain = QStringLiteral("com.apple.dock");
const QString exposeKey = QStringLiteral("mcx-expose-disabled");
const QString service = QStringLiteral("org.kde.kglobalaccel");
const QString backupMember = QStringLiteral("kglobalaccel");
const QString blockMember = QStringLiteral("blockGlobalShortcuts");

// A backup text counts only when it is a JSON object with exactly one member, whose "kglobalaccel"
// object holds a boolean "blockGlobalShortcuts". {"kglobalaccel":{"blockGlobalShortcuts":true}}
// gives true; a second top-level member or the string "true" gives no value.
std::optional<bool> blockedIn(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject() || document.object().size() != 1)
        return std::nullopt;
    const QJsonValue state = document.object().value(backupMember).toObject().value(blockMember);
    if (!state.isBool())
        return std::nullopt;
    return state.toBool();
}

} // namespace

KGlobalAccelCommandRunner::KGlobalAccelCommandRunner(const QDBusConnection& bus, int timeoutMilliseconds)
    : bus_(bus)
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

bool KGlobalAccelCommandRunner::handles(const QString& domain, const QString& key)
{
    return domain == dockDomain && key == exposeKey;
}

bool KGlobalAccelCommandRunner::isBackupText(const QString& text)
{
    return blockedIn(text).has_value();
}

CommandResult KGlobalAccelCommandRunner::run(const QString& executable, const QStringList& arguments)
{
    // QStringList::value gives an empty string past the end, so a short argument list reaches the
    // checks below instead of reading out of range.
    const QString verb = arguments.value(0);
    // Any other executable, domain or key is answered with missingPair for the domain and key that
    // were asked about.
    if (executable != defaultsPath || !handles(arguments.value(1), arguments.value(2)))
        return CommandResult::missingPair(arguments.value(1), arguments.value(2));
    if (verb == QLatin1String("read")) {
        const QJsonObject state{{blockMember, false}};
        // The read answer ends in a newline, the way a tool's printed output does.
        return CommandResult::success(
            QString::fromUtf8(QJsonDocument(QJsonObject{{backupMember, state}}).toJson(QJsonDocument::Compact))
            + QLatin1Char('\n'));
    }
    if (verb == QLatin1String("delete"))
        return block(false);
    if (verb != QLatin1String("write"))
        return CommandResult::failure(QStringLiteral("Unexpected argument %1; leaving defaults unchanged.").arg(verb));
    const QString type = arguments.value(3);
    // With a type flag the value follows it; without one the fourth argument is itself the value.
    // "write <domain> <key> -bool YES" gives "YES".
    const QString text = type.startsWith(QLatin1Char('-')) ? arguments.value(4) : type;
    // Only "true", "yes" and "1" (any case) block; every other boolean spelling unblocks.
    if (type == QLatin1String("-bool") || type == QLatin1String("-boolean")) {
        const QString lowered = text.toLower();
        return block(lowered == QLatin1String("true") || lowered == QLatin1String("yes")
                     || lowered == QLatin1String("1"));
    }
    // A backup of another desktop's settings (or none at all) means the
    // shortcuts were not blocked.
    return block(blockedIn(text).value_or(false));
}

bool KGlobalAccelCommandRunner::isRunning() const
{
    const QDBusConnectionInterface* names = bus_.interface();
    // An error reply from isServiceRegistered reads as false, so the service then counts as
    // absent.
    return names && names->isServiceRegistered(service).value();
}

CommandResult KGlobalAccelCommandRunner::block(bool blocked)
{
    // Not started for this: a kglobalaccel that starts later starts unblocked.
    if (!isRunning()) {
        if (!blocked)
            return CommandResult::success();
        // absenceLog_ writes this warning once, while every later block attempt without the
        // service still fails.
        absenceLog_.log(logger_, VeskLogLevel::warning,
                        QStringLiteral("kglobalaccel is not on the session bus: the desktop's global shortcuts "
                                       "cannot be blocked and pass"));
        return CommandResult::failure(QStringLiteral("kglobalaccel is not on the session bus"));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/kglobalaccel"),
                                                       QStringLiteral("org.kde.KGlobalAccel"), blockMember);
    call << blocked;
    // The call waits for kglobalaccel's reply up to the timeout; an error reply and a timeout both
    // end up as non-reply messages and fail the command.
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
