/*
 * Answers defaults-style commands for two dock keys by reading and changing xfwm4's keyboard
 * shortcuts in the xfconf channel. run checks the executable and key, finds the key's Counterpart
 * (its blocking boolean and the xfwm4 actions it stands for), then dispatches. read encodes those
 * actions' custom chords as JSON backup text; writeBool either unbinds them or restores xfwm4's
 * defaults; writeBackup validates backup text before binding it. Each path first asks
 * usesCustomChords, because xfwm4 ignores the custom chords unless the override property is true.
 * Writes read the channel again afterwards and report any property that does not read back as
 * asked.
 */
#include "platform/x11/XfconfCommandRunner.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::platform {

namespace {

// Only commands naming this executable and this domain are answered; anything else reaches
// missingPair in run.
const QString defaultsPath = QStringLiteral("/usr/bin/defaults");
const QString dockDomain = QStringLiteral("com.apple.dock");
const QString channelName = QStringLiteral("xfce4-keyboard-shortcuts");
// A chord property is its base, a slash and the chord; chordOf depends on that layout to move a
// default chord under the custom base.
const QString customBase = QStringLiteral("/xfwm4/custom");
const QString defaultBase = QStringLiteral("/xfwm4/default");
// The override property lies under customBase itself, so writeBackup has to exclude it by name.
const QString overrideProperty = QStringLiteral("/xfwm4/custom/override");

CommandResult unreadable()
{
    return CommandResult::failure(QStringLiteral("The xfconf channel %1 could not be read").arg(channelName));
}

// "<prefix>1_key" .. "<prefix>12_key".
std::set<QString> numbered(const QString& prefix)
{
    // For example, the prefix "workspace_" gives "workspace_1_key" through "workspace_12_key",
    // twelve names.
    std::set<QString> actions;
    for (int number = 1; number <= 12; ++number)
        actions.insert(prefix + QString::number(number) + QStringLiteral("_key"));
    return actions;
}

std::set<QString> workspaceActions()
{
    // The two numbered sets and the twelve listed names never overlap, so the set ends with 36
    // actions.
    std::set<QString> actions = numbered(QStringLiteral("workspace_"));
    actions.merge(numbered(QStringLiteral("move_window_workspace_")));
    for (const char* action :
         {"up_workspace_key", "down_workspace_key", "left_workspace_key", "right_workspace_key", "next_workspace_key",
          "prev_workspace_key", "move_window_next_workspace_key", "move_window_prev_workspace_key",
          "move_window_up_key", "move_window_down_key", "move_window_left_key", "move_window_right_key"})
        actions.insert(QString::fromLatin1(action));
    return actions;
}

QString encode(const std::map<QString, QString>& chords)
{
    // Each entry maps a property path to its action; the result is one compact line, with the
    // whole map under the channel's name.
    QJsonObject properties;
    for (const auto& [property, action] : chords)
        properties.insert(property, action);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{channelName, properties}}).toJson(QJsonDocument::Compact));
}

std::optional<std::map<QString, QString>> decode(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Only an object with exactly one member, named after the channel and holding an object, is
    // backup text. A single non-string value rejects the whole text, so a partial map is never
    // returned. An empty inner object decodes to an empty map, which bind accepts as nothing to
    // do.
    if (!document.isObject() || document.object().size() != 1 || !document.object().value(channelName).isObject())
        return std::nullopt;
    std::map<QString, QString> chords;
    const QJsonObject properties = document.object().value(channelName).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        chords[it.key()] = it.value().toString();
    }
    return chords;
}

QString chordOf(const QString& property, const QString& base)
{
    // Assumes the property begins with base and a slash; for example, base "/xfwm4/default" and
    // property "/xfwm4/default/X" give "X".
    return property.mid(base.size() + 1);
}

} // namespace

XfconfCommandRunner::XfconfCommandRunner(const QDBusConnection& bus) : channel_(bus, channelName)
{
}

const std::vector<XfconfCommandRunner::Counterpart>& XfconfCommandRunner::counterparts()
{
    // Built once, on first call. counterpartOf hands out pointers into this static table, so those
    // pointers stay valid for the program's life. blockingBool is the value that means "unbind the
    // chords".
    static const std::vector<Counterpart> table{
        // Mission Control, App Exposé and Show Desktop by keyboard: the
        // window switchers and the desktop.
        {QStringLiteral("mcx-expose-disabled"),
         true,
         {QStringLiteral("cycle_windows_key"), QStringLiteral("cycle_reverse_windows_key"),
          QStringLiteral("switch_window_key"), QStringLiteral("switch_application_key"),
          QStringLiteral("show_desktop_key")}},
        // The switch to another Space.
        {QStringLiteral("workspaces-auto-swoosh"), false, workspaceActions()},
    };
    return table;
}

const XfconfCommandRunner::Counterpart* XfconfCommandRunner::counterpartOf(const QString& domain, const QString& key)
{
    if (domain != dockDomain)
        return nullptr;
    for (const Counterpart& counterpart : counterparts()) {
        if (counterpart.defaultsKey == key)
            return &counterpart;
    }
    return nullptr;
}

bool XfconfCommandRunner::handles(const QString& domain, const QString& key)
{
    return counterpartOf(domain, key) != nullptr;
}

bool XfconfCommandRunner::isBackupText(const QString& text)
{
    return decode(text).has_value();
}

CommandResult XfconfCommandRunner::run(const QString& executable, const QStringList& arguments)
{
    // QStringList::value gives an empty string past the end, so a short argument list fails the
    // checks below instead of indexing out of range.
    const QString verb = arguments.value(0);
    const QString domain = arguments.value(1);
    const QString key = arguments.value(2);
    const Counterpart* counterpart = counterpartOf(domain, key);
    if (executable != defaultsPath || !counterpart)
        return CommandResult::missingPair(domain, key);
    if (verb == QLatin1String("read"))
        return read(*counterpart);
    // Delete writes the opposite of the blocking value, which leads to bindDefaults. For example,
    // deleting mcx-expose-disabled writes false.
    if (verb == QLatin1String("delete"))
        return writeBool(*counterpart, !counterpart->blockingBool);
    if (verb != QLatin1String("write"))
        return CommandResult::failure(QStringLiteral("Unexpected argument %1; leaving defaults unchanged.").arg(verb));
    const QString type = arguments.value(3);
    if (type == QLatin1String("-bool") || type == QLatin1String("-boolean")) {
        // If the value does not parse, nothing in the channel is touched.
        const std::optional<bool> value = CommandResult::parseBool(arguments.value(4));
        if (!value)
            return CommandResult::failure(QStringLiteral("Value %1 is not a boolean").arg(arguments.value(4)));
        return writeBool(*counterpart, *value);
    }
    if (type == QLatin1String("-string"))
        return writeBackup(*counterpart, arguments.value(4));
    // A bare value in exactly four arguments (verb, domain, key, text) is treated as backup text.
    if (!type.startsWith(QLatin1Char('-')) && arguments.size() == 4)
        return writeBackup(*counterpart, type);
    return CommandResult::failure(
        QStringLiteral("A %1 value has no xfconf counterpart for (%2, %3)").arg(type, domain, key));
}

std::optional<bool> XfconfCommandRunner::usesCustomChords()
{
    // A missing value means the channel could not be read. Only a boolean true counts; a value of
    // any other type, or false, means xfwm4 uses its default chords.
    const std::optional<QVariant> override = channel_.property(overrideProperty);
    if (!override)
        return std::nullopt;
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
    // Keeps only the chords whose action this counterpart stands for. For example, a chord bound
    // to cycle_windows_key is dropped for workspaces-auto-swoosh.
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
    // Without custom chords there is nothing to back up, so the key is reported as having no
    // value.
    if (!*custom)
        return CommandResult::missingPair(dockDomain, counterpart.defaultsKey);
    const std::optional<std::map<QString, QString>> bound = boundChords(customBase, counterpart);
    if (!bound)
        return unreadable();
    return CommandResult::success(encode(*bound) + QLatin1Char('\n'));
}

CommandResult XfconfCommandRunner::writeBool(const Counterpart& counterpart, bool value)
{
    const std::optional<bool> custom = usesCustomChords();
    if (!custom)
        return unreadable();
    // xfwm4 ignores the custom chords here, so there is nothing to change and the write succeeds
    // without touching the channel.
    if (!*custom)
        return CommandResult::success();
    // For example, writing true to mcx-expose-disabled matches its blocking true and unbinds.
    // Writing true to workspaces-auto-swoosh differs from its false and binds the defaults.
    return value == counterpart.blockingBool ? unbind(counterpart) : bindDefaults(counterpart);
}

CommandResult XfconfCommandRunner::unbind(const Counterpart& counterpart)
{
    const std::optional<std::map<QString, QString>> bound = boundChords(customBase, counterpart);
    if (!bound)
        return unreadable();
    QStringList errors;
    // Errors are collected rather than returned early, so every bound property gets its reset.
    for (const auto& [property, action] : *bound) {
        if (const XfconfChannel::Result result = channel_.reset(property); !result.ok)
            errors << QStringLiteral("%1: %2").arg(property, result.error);
    }
    // Reading back confirms the reset. An unreadable channel also counts as a failure.
    const std::optional<std::map<QString, QString>> left = boundChords(customBase, counterpart);
    if (!left || !left->empty())
        errors << QStringLiteral("the chords still read as bound");
    return errors.isEmpty() ? CommandResult::success() : CommandResult::failure(errors.join(QStringLiteral("; ")));
}

// The actions without a chord get xfwm4's own, where nothing else has that chord.
CommandResult XfconfCommandRunner::bindDefaults(const Counterpart& counterpart)
{
    // The defaults are limited to this counterpart's actions, but custom covers every custom
    // chord. For example, default "/xfwm4/default/X" for show_desktop_key becomes
    // "/xfwm4/custom/X", and is bound only if show_desktop_key has no custom chord and
    // "/xfwm4/custom/X" is unused.
    const std::optional<std::map<QString, QString>> defaults = boundChords(defaultBase, counterpart);
    const std::optional<std::map<QString, QString>> custom = channel_.textProperties(customBase);
    if (!defaults || !custom)
        return unreadable();
    std::set<QString> boundActions;
    for (const auto& [property, action] : *custom)
        boundActions.insert(action);
    std::map<QString, QString> wanted;
    for (const auto& [property, action] : *defaults) {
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
    const std::optional<std::map<QString, QString>> chords = decode(text);
    if (!chords)
        return CommandResult::failure(
            QStringLiteral("Value %1 is no xfconf backup of (%2, %3)").arg(text, dockDomain, counterpart.defaultsKey));
    // Every entry is checked before anything is written, so one bad entry leaves the channel
    // unchanged.
    for (const auto& [property, action] : *chords) {
        if (!property.startsWith(customBase + QLatin1Char('/')) || property == overrideProperty
            || !counterpart.actions.contains(action)) {
            return CommandResult::failure(QStringLiteral("%1 %2 does not stand for (%3, %4); nothing was written")
                                              .arg(property, action, dockDomain, counterpart.defaultsKey));
        }
    }
    return bind(*chords);
}

CommandResult XfconfCommandRunner::bind(const std::map<QString, QString>& wanted)
{
    // An empty map succeeds without reading the channel.
    if (wanted.empty())
        return CommandResult::success();
    const std::optional<std::map<QString, QString>> current = channel_.textProperties(customBase);
    if (!current)
        return unreadable();
    QStringList errors;
    for (const auto& [property, action] : wanted) {
        const auto now = current->find(property);
        // A property already holding the action is not written again.
        if (now != current->end() && now->second == action)
            continue;
        if (const XfconfChannel::Result result = channel_.setText(property, action); !result.ok)
            errors << QStringLiteral("%1: %2").arg(property, result.error);
    }
    const std::optional<std::map<QString, QString>> after = channel_.textProperties(customBase);
    // One mismatch, or an unreadable channel, adds a single error and stops the check.
    for (const auto& [property, action] : wanted) {
        if (!after || !after->contains(property) || after->at(property) != action) {
            errors << QStringLiteral("%1 does not read back as %2").arg(property, action);
            break;
        }
    }
    return errors.isEmpty() ? CommandResult::success() : CommandResult::failure(errors.join(QStringLiteral("; ")));
}

} // namespace vesk::platform
