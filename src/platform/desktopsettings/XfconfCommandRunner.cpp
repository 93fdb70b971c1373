// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/XfconfCommandRunner.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::platform {

namespace {

const QString channelName = QStringLiteral("xfce4-keyboard-shortcuts");
const QString customBase = QStringLiteral("/xfwm4/custom");
const QString defaultBase = QStringLiteral("/xfwm4/default");
const QString overrideProperty = QStringLiteral("/xfwm4/custom/override");

// By default names the keyboard-shortcuts channel. Unredirect failures pass "xfwm4".
CommandResult unreadable(const QString& channel = channelName)
{
    return CommandResult::failure(QStringLiteral("The xfconf channel %1 could not be read").arg(channel));
}

const QString windowManagerChannelName = QStringLiteral("xfwm4");
const QString unredirectProperty = QStringLiteral("/general/unredirect_overlays");

// What a backup holds: the chords, and for the key that holds the compositor
// the user's unredirect switch (invalid: not set).
struct Backup {
    // Keys are full property paths under /xfwm4/custom, and values are the xfwm4 action names.
    std::map<QString, QString> chords;
    // None when the key does not hold the compositor. An invalid QVariant when it does but the
    // user has no unredirect value set. Otherwise the user's boolean.
    std::optional<QVariant> unredirect;
};

// Produces compact JSON such as
// {"xfce4-keyboard-shortcuts":{"/xfwm4/custom/<chord>":"<action>"},"xfwm4":{"/general/unredirect_overlays":false}}.
// The "xfwm4" object is present only when `unredirect` is set.
QString encode(const Backup& backup)
{
    QJsonObject properties;
    for (const auto& [property, action] : backup.chords)
        properties.insert(property, action);
    QJsonObject object{{channelName, properties}};
    if (backup.unredirect) {
        // "Not set" is stored as JSON null, so decodeUnredirect can tell it apart from false.
        const QJsonValue value = backup.unredirect->isValid() ? QJsonValue(backup.unredirect->toBool()) : QJsonValue();
        object.insert(windowManagerChannelName, QJsonObject{{unredirectProperty, value}});
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Accepts only an object whose single key is the unredirect property. null gives an invalid
// QVariant ("not set"), a boolean gives that boolean, and anything else gives none.
std::optional<QVariant> decodeUnredirect(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    if (!json.isObject() || object.size() != 1 || !object.contains(unredirectProperty))
        return std::nullopt;
    const QJsonValue value = object.value(unredirectProperty);
    if (value.isNull())
        return QVariant();
    if (!value.isBool())
        return std::nullopt;
    return QVariant(value.toBool());
}

std::optional<Backup> decode(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const bool withUnredirect = object.contains(windowManagerChannelName);
    // The document must hold the shortcuts object, plus "xfwm4" and nothing else. Example:
    // {"xfce4-keyboard-shortcuts":{}} is a valid backup with no chords, while a third key, or
    // "xfwm4" alone, is rejected.
    if (!document.isObject() || object.size() != (withUnredirect ? 2 : 1) || !object.value(channelName).isObject())
        return std::nullopt;
    Backup backup;
    const QJsonObject properties = object.value(channelName).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        // One chord whose action is not a string rejects the whole backup.
        if (!it.value().isString())
            return std::nullopt;
        backup.chords[it.key()] = it.value().toString();
    }
    if (withUnredirect) {
        backup.unredirect = decodeUnredirect(object.value(windowManagerChannelName));
        if (!backup.unredirect)
            return std::nullopt;
    }
    return backup;
}

QString chordOf(const QString& property, const QString& base)
{
    // Strips the base and its slash. Example: "/xfwm4/default/<Alt>F4" with base "/xfwm4/default"
    // gives "<Alt>F4".
    return property.mid(base.size() + 1);
}

} // namespace

// Both channels use the same bus. `channel_` holds the chords, and `windowManagerChannel_` holds
// xfwm4's unredirect switch.
XfconfCommandRunner::XfconfCommandRunner(const QDBusConnection& bus)
    : channel_(bus, channelName)
    , windowManagerChannel_(bus, windowManagerChannelName)
{
}

const XfconfCommandRunner::Counterpart* XfconfCommandRunner::counterpartOf(const DefaultsCommand& command)
{
    // Returns a pointer into the static table from SettingsCounterparts::xfconf(), so the pointer
    // stays valid across calls. The first entry matching both domain and key wins.
    for (const Counterpart& counterpart : SettingsCounterparts::xfconf()) {
        if (counterpart.domain == command.domain && counterpart.defaultsKey == command.key)
            return &counterpart;
    }
    return nullptr;
}

bool XfconfCommandRunner::handles(const DefaultsCommand& command)
{
    return counterpartOf(command) != nullptr;
}

bool XfconfCommandRunner::isBackupText(const QString& text)
{
    return decode(text).has_value();
}

// A read gives the backup text. A remove writes the opposite of the blocking boolean, the same as
// writing the non-blocking value. A boolean is parsed and written. A text must be a backup. Any
// other value type fails.
CommandResult XfconfCommandRunner::run(const DefaultsCommand& command)
{
    const Counterpart* counterpart = counterpartOf(command);
    if (!counterpart)
        return CommandResult::missingPair(command.domain, command.key);
    if (command.verb == DefaultsCommand::Verb::read)
        return read(*counterpart);
    if (command.verb == DefaultsCommand::Verb::remove)
        return writeBool(*counterpart, !counterpart->blockingBool);
    if (command.valueType == DefaultsCommand::ValueType::boolean) {
        const std::optional<bool> value = command.boolean();
        if (!value)
            return CommandResult::failure(QStringLiteral("Value %1 is not a boolean").arg(command.text));
        return writeBool(*counterpart, *value);
    }
    if (command.valueType == DefaultsCommand::ValueType::text)
        return writeBackup(*counterpart, command.text);
    return CommandResult::failure(QStringLiteral("A %1 value has no xfconf counterpart for (%2, %3)")
                                      .arg(command.type, command.domain, command.key));
}

std::optional<bool> XfconfCommandRunner::usesCustomChords()
{
    const std::optional<QVariant> override = channel_.property(overrideProperty);
    if (!override)
        return std::nullopt;
    // Only a boolean true in the override property means xfwm4 uses the user's chords. An unset or
    // false override gives false and is logged. An unreachable daemon gives none.
    if (override->typeId() == QMetaType::Bool && override->toBool())
        return true;
    defaultsLog_.log(logger_, VeskLogLevel::info,
                     QStringLiteral("xfwm4 uses its default shortcuts, not the user's (%1 %2 is not true): its "
                                    "switching chords are left as they are")
                         .arg(channelName, overrideProperty));
    return false;
}

std::optional<std::map<QString, QString>> XfconfCommandRunner::boundChords(const QString& base,
                                                                           const Counterpart& counterpart)
{
    // Keeps only the properties whose action belongs to this key. Chords of other actions under
    // the same base are left out.
    const std::optional<std::map<QString, QString>> all = channel_.textProperties(base);
    if (!all)
        return std::nullopt;
    std::map<QString, QString> bound;
    for (const auto& [property, action] : *all) {
        if (counterpart.actions.contains(action))
            bound[property] = action;
    }
    return bound;
}

CommandResult XfconfCommandRunner::read(const Counterpart& counterpart)
{
    const std::optional<bool> custom = usesCustomChords();
    if (!custom)
        return unreadable();
    // With xfwm4 on its default chords, a key without a compositor part has nothing to back up and
    // reports a missing pair. A compositor key still gets a backup holding only the unredirect
    // switch.
    if (!*custom && !counterpart.holdsCompositing)
        return CommandResult::missingPair(counterpart.domain, counterpart.defaultsKey);
    Backup backup;
    if (*custom) {
        const std::optional<std::map<QString, QString>> bound = boundChords(customBase, counterpart);
        if (!bound)
            return unreadable();
        backup.chords = *bound;
    }
    if (counterpart.holdsCompositing) {
        backup.unredirect = windowManagerChannel_.property(unredirectProperty);
        if (!backup.unredirect)
            return unreadable(windowManagerChannelName);
    }
    // The backup ends with a newline.
    return CommandResult::success(encode(backup) + QLatin1Char('\n'));
}

CommandResult XfconfCommandRunner::writeBool(const Counterpart& counterpart, bool value)
{
    const std::optional<bool> custom = usesCustomChords();
    if (!custom)
        return unreadable();
    // The write blocks when it equals the key's blocking boolean. Example: with blockingBool true,
    // writing true removes the chords, and writing false binds xfwm4's defaults. Chords are
    // touched only while the user's custom shortcuts are in use.
    const bool blocking = value == counterpart.blockingBool;
    CommandResult result = CommandResult::success();
    if (*custom)
        result = blocking ? unbind(counterpart) : bindDefaults(counterpart);
    if (result.exitStatus != 0 || !counterpart.holdsCompositing)
        return result;
    // Reached only when the chord step succeeded and the key holds the compositor. Blocking forces
    // unredirect to false. Unblocking resets it, so the user's earlier value is not restored here;
    // writeBackup restores it.
    return setUnredirect(blocking ? QVariant(false) : QVariant());
}

CommandResult XfconfCommandRunner::unbind(const Counterpart& counterpart)
{
    const std::optional<std::map<QString, QString>> bound = boundChords(customBase, counterpart);
    if (!bound)
        return unreadable();
    QStringList errors;
    // Every bound chord is reset and failures are collected, so one failing chord does not stop
    // the others.
    for (const auto& [property, action] : *bound) {
        if (const XfconfChannel::Result result = channel_.reset(property); !result.ok)
            errors << QStringLiteral("%1: %2").arg(property, result.error);
    }
    // The channel is read again to confirm nothing of this key is bound. An unreadable channel
    // also counts as a failure.
    const std::optional<std::map<QString, QString>> left = boundChords(customBase, counterpart);
    if (!left || !left->empty())
        errors << QStringLiteral("the chords still read as bound");
    return errors.isEmpty() ? CommandResult::success() : CommandResult::failure(errors.join(QStringLiteral("; ")));
}

// The actions without a chord get xfwm4's own, where nothing else has that chord.
CommandResult XfconfCommandRunner::bindDefaults(const Counterpart& counterpart)
{
    const std::optional<std::map<QString, QString>> defaults = boundChords(defaultBase, counterpart);
    const std::optional<std::map<QString, QString>> custom = channel_.textProperties(customBase);
    if (!defaults || !custom)
        return unreadable();
    std::set<QString> boundActions;
    for (const auto& [property, action] : *custom)
        boundActions.insert(action);
    std::map<QString, QString> wanted;
    for (const auto& [property, action] : *defaults) {
        // Maps the default chord to its custom path. Example: "/xfwm4/default/<Alt>Tab" becomes
        // "/xfwm4/custom/<Alt>Tab". The default is skipped if its action already has some custom
        // chord, or if that custom path is already in use by anything.
        const QString customProperty = customBase + QLatin1Char('/') + chordOf(property, defaultBase);
        if (!boundActions.contains(action) && !custom->contains(customProperty))
            wanted[customProperty] = action;
    }
    return bind(wanted);
}

// Only chords of xfwm4's own and the actions this defaults key stands for:
// a backup text cannot bind anything else.
CommandResult XfconfCommandRunner::writeBackup(const Counterpart& counterpart, const QString& text)
{
    const std::optional<Backup> backup = decode(text);
    // A backup carrying an unredirect value fits only a key that holds the compositor.
    if (!backup || (backup->unredirect && !counterpart.holdsCompositing))
        return CommandResult::failure(QStringLiteral("Value %1 is no xfconf backup of (%2, %3)")
                                          .arg(text, counterpart.domain, counterpart.defaultsKey));
    // Every chord is checked before anything is written, so a backup with one foreign chord writes
    // nothing. Each chord must lie under /xfwm4/custom, must not be the override switch, and must
    // name one of this key's actions.
    for (const auto& [property, action] : backup->chords) {
        if (!property.startsWith(customBase + QLatin1Char('/')) || property == overrideProperty
            || !counterpart.actions.contains(action)) {
            return CommandResult::failure(QStringLiteral("%1 %2 does not stand for (%3, %4); nothing was written")
                                              .arg(property, action, counterpart.domain, counterpart.defaultsKey));
        }
    }
    const CommandResult result = bind(backup->chords);
    if (result.exitStatus != 0 || !backup->unredirect)
        return result;
    // Unredirect is restored only after all chords were written and read back.
    return setUnredirect(*backup->unredirect);
}

CommandResult XfconfCommandRunner::setUnredirect(const QVariant& value)
{
    // A valid value is written, and an invalid one resets the property to "not set".
    const XfconfChannel::Result result = value.isValid() ? windowManagerChannel_.setValue(unredirectProperty, value)
                                                         : windowManagerChannel_.reset(unredirectProperty);
    if (!result.ok)
        return CommandResult::failure(QStringLiteral("%1: %2").arg(unredirectProperty, result.error));
    // Reads the value back. An invalid QVariant matches the PropertyNotFound answer, and none,
    // from an unreachable daemon, never matches.
    if (windowManagerChannel_.property(unredirectProperty) != std::optional<QVariant>(value))
        return CommandResult::failure(
            QStringLiteral("%1 does not read back as %2")
                .arg(unredirectProperty, value.isValid() ? value.toString() : QStringLiteral("not set")));
    return CommandResult::success();
}

CommandResult XfconfCommandRunner::bind(const std::map<QString, QString>& wanted)
{
    // Nothing to bind succeeds without asking the daemon.
    if (wanted.empty())
        return CommandResult::success();
    const std::optional<std::map<QString, QString>> current = channel_.textProperties(customBase);
    if (!current)
        return unreadable();
    QStringList errors;
    for (const auto& [property, action] : wanted) {
        const auto now = current->find(property);
        // Chords already holding the wanted action are not written again.
        if (now != current->end() && now->second == action)
            continue;
        if (const XfconfChannel::Result result = channel_.setText(property, action); !result.ok)
            errors << QStringLiteral("%1: %2").arg(property, result.error);
    }
    const std::optional<std::map<QString, QString>> after = channel_.textProperties(customBase);
    // Every wanted chord must read back with its action. The first mismatch, or an unreadable
    // channel, adds one error and ends the check.
    for (const auto& [property, action] : wanted) {
        if (!after || !after->contains(property) || after->at(property) != action) {
            errors << QStringLiteral("%1 does not read back as %2").arg(property, action);
            break;
        }
    }
    return errors.isEmpty() ? CommandResult::success() : CommandResult::failure(errors.join(QStringLiteral("; ")));
}

} // namespace vesk::platform
