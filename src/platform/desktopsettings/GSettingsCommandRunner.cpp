// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsCommandRunner.h"

#include "platform/desktopsettings/SettingsCounterparts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::platform {

namespace {

// A key at its schema's default is written as JSON null, which decodeValues turns back into
// nullopt. Compact output keeps the backup on one line.
QString encodeValues(const GSettingsCommandRunner::Backup& values)
{
    QJsonObject object;
    for (const auto& [key, value] : values)
        object.insert(key.text(), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Backups written before keys at their default were marked hold texts only.
std::optional<GSettingsCommandRunner::Backup> decodeValues(const QString& text)
{
    // Anything but a JSON object (plain "true", or not JSON at all) gives nullopt, which
    // writeBackup treats as no GSettings backup.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    GSettingsCommandRunner::Backup values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key splits at its first space, so "a.b c" gives schema "a.b" and key "c". A name
        // with no space or a leading space, or a value that is neither string nor null, rejects
        // the whole text.
        const qsizetype space = it.key().indexOf(QLatin1Char(' '));
        if (space <= 0 || !(it.value().isString() || it.value().isNull()))
            return std::nullopt;
        const GSettingsKey key{it.key().left(space), it.key().mid(space + 1)};
        values[key] = it.value().isNull() ? std::nullopt : std::optional<QString>(it.value().toString());
    }
    return values;
}

// Both outcomes in one: the errors of either.
CommandResult combined(const CommandResult& first, const CommandResult& second)
{
    // Only results with a non-zero exit status add their trimmed error. With one failure "x" and
    // one success, the result is failure "x"; with both failing, the errors are joined by "; ".
    QStringList errors;
    for (const CommandResult* result : {&first, &second}) {
        if (result->exitStatus != 0)
            errors << result->standardError.trimmed();
    }
    return errors.isEmpty() ? CommandResult::success() : CommandResult::failure(errors.join(QStringLiteral("; ")));
}

// Duplicate target keys collapse into one entry.
std::set<GSettingsKey> keysOf(const std::vector<GSettingsCounterpart::Target>& targets)
{
    std::set<GSettingsKey> keys;
    for (const auto& target : targets)
        keys.insert(target.key);
    return keys;
}

} // namespace

// The desktop family is fixed from XDG_CURRENT_DESKTOP at construction and not looked at again.
GSettingsCommandRunner::GSettingsCommandRunner(std::unique_ptr<GSettingsTool> tool, const QString& xdgCurrentDesktop)
    : tool_(std::move(tool))
    , family_(gsettingsDesktopFamily(xdgCurrentDesktop))
    , xdgCurrentDesktop_(xdgCurrentDesktop)
{
}

// Every verb other than read and remove goes to write.
CommandResult GSettingsCommandRunner::run(const DefaultsCommand& command)
{
    if (command.verb == DefaultsCommand::Verb::read)
        return read(command.domain, command.key);
    if (command.verb == DefaultsCommand::Verb::remove)
        return remove(command.domain, command.key);
    return write(command);
}

void GSettingsCommandRunner::forgetInstalledSchemas()
{
    // Resetting schemas_ to nullopt makes the next listInstalledSchemas ask the tool again. The
    // key and default caches depend on the same installation, so they go too.
    schemas_.reset();
    keysBySchema_.clear();
    defaultsBySchema_.clear();
}

CommandResult GSettingsCommandRunner::read(const QString& domain, const QString& key)
{
    // No counterpart reads as a missing pair, not as a failure.
    const std::optional<GSettingsCounterpart> counterpart = installedCounterpart(domain, key);
    if (!counterpart)
        return CommandResult::missingPair(domain, key);
    // Each target key must have come back with a value. Otherwise a backup would miss a key, and
    // restoring it would leave that key as the session set it.
    const std::optional<std::map<GSettingsKey, QString>> values = currentValues(keysOf(counterpart->targets));
    if (!values || values->size() != counterpart->targets.size())
        return CommandResult::failure(
            QStringLiteral("The GSettings values behind (%1, %2) could not be read").arg(domain, key));
    // Also a single switch reads as the keys it stands for: a backup written
    // back under another desktop family still knows where it came from.
    return CommandResult::success(encodeValues(backupOf(*values)) + QLatin1Char('\n'));
}

CommandResult GSettingsCommandRunner::write(const DefaultsCommand& command)
{
    const QString& domain = command.domain;
    const QString& key = command.key;
    // A boolean that does not parse fails, quoting the raw text.
    if (command.valueType == DefaultsCommand::ValueType::boolean) {
        const std::optional<bool> parsed = command.boolean();
        if (!parsed)
            return CommandResult::failure(QStringLiteral("Value %1 is not a boolean").arg(command.text));
        return writeBool(domain, key, *parsed);
    }
    // Text values are taken as backups, as produced by read.
    if (command.valueType == DefaultsCommand::ValueType::text)
        return writeBackup(domain, key, command.text);
    // Other value types succeed silently where there is nothing to write to, and fail only when a
    // counterpart exists.
    if (!installedCounterpart(domain, key))
        return CommandResult::success();
    return CommandResult::failure(
        QStringLiteral("A %1 value has no GSettings counterpart for (%2, %3)").arg(command.type, domain, key));
}

CommandResult GSettingsCommandRunner::writeBool(const QString& domain, const QString& key, bool value)
{
    const std::optional<GSettingsCounterpart> counterpart = installedCounterpart(domain, key);
    if (!counterpart)
        return CommandResult::success();
    // A toggle stands for one key, set to the GSettings value mapped from the boolean.
    if (counterpart->isToggle())
        return apply({{counterpart->targets.front().key, counterpart->toggleValue(value)}});
    // With several keys, only the session's value (blockingBool) sets the blocking values. For
    // example, if blockingBool is false, writing false applies them and writing true resets every
    // key to its default.
    if (value != counterpart->blockingBool)
        return resetKeys(keysOf(counterpart->targets));
    std::map<GSettingsKey, QString> blocking;
    for (const auto& target : counterpart->targets)
        blocking[target.key] = target.blockingValue;
    return apply(blocking);
}

// A backup text puts back the keys it names that stand for this defaults key
// on any desktop family (a session may have crashed under another one) and
// that this desktop has.
CommandResult GSettingsCommandRunner::writeBackup(const QString& domain, const QString& key, const QString& text)
{
    // A text that is not a backup succeeds where there is nothing to put it in, and fails only
    // when a counterpart exists.
    const std::optional<Backup> values = decodeValues(text);
    if (!values) {
        if (!installedCounterpart(domain, key))
            return CommandResult::success();
        return CommandResult::failure(
            QStringLiteral("Value %1 is no GSettings backup of (%2, %3)").arg(text, domain, key));
    }
    // Without the list of what is installed nothing can be put back: the
    // backup must stay for a later try rather than count as written.
    if (!listInstalledSchemas())
        return CommandResult::failure(
            QStringLiteral("The installed GSettings schemas could not be listed; (%1, %2) was not put back")
                .arg(domain, key));
    // This list covers the keys the defaults key stands for in any family, so a backup from
    // another desktop passes.
    const std::vector<GSettingsKey> known = GSettingsCounterpart::knownKeys(domain, key);
    std::map<GSettingsKey, QString> wanted;
    std::set<GSettingsKey> atDefault;
    for (const auto& [gsettingsKey, value] : *values) {
        // An unknown key fails the whole text before apply runs, so nothing at all is written.
        if (std::find(known.begin(), known.end(), gsettingsKey) == known.end()) {
            return CommandResult::failure(QStringLiteral("%1 does not stand for (%2, %3); nothing was written")
                                              .arg(gsettingsKey.text(), domain, key));
        }
        // Keys this desktop lacks are skipped without error.
        if (!isInstalled(gsettingsKey))
            continue;
        if (value)
            wanted[gsettingsKey] = *value;
        else
            atDefault.insert(gsettingsKey);
    }
    // Both steps run even if the first fails, and their errors are combined.
    return combined(apply(wanted), resetKeys(atDefault));
}

CommandResult GSettingsCommandRunner::remove(const QString& domain, const QString& key)
{
    const std::optional<GSettingsCounterpart> counterpart = installedCounterpart(domain, key);
    if (!counterpart)
        return CommandResult::success();
    return resetKeys(keysOf(counterpart->targets));
}

std::optional<GSettingsCounterpart> GSettingsCommandRunner::installedCounterpart(const QString& domain,
                                                                                 const QString& key)
{
    // The first table entry with this domain and key is used. The entry is copied so that the
    // shared table keeps all its targets.
    for (const GSettingsCounterpart& counterpart : SettingsCounterparts::gsettings(family_)) {
        if (counterpart.domain != domain || counterpart.defaultsKey != key)
            continue;
        GSettingsCounterpart installed = counterpart;
        QStringList missing;
        std::erase_if(installed.targets, [this, &missing](const auto& target) {
            if (isInstalled(target.key))
                return false;
            missing << target.key.text();
            return true;
        });
        // If none of its targets is installed, the loop breaks and the key is reported as having
        // no counterpart; later entries are not tried.
        if (installed.targets.empty())
            break;
        // Keyed by "<domain> <key>", so each defaults key reports its missing GSettings keys once.
        if (!missing.isEmpty())
            keyLog_.log(logger_, VeskLogLevel::info,
                        QStringLiteral("%1 lacks some GSettings keys that stand for (%2, %3); the others are used. "
                                       "Missing: %4")
                            .arg(toRaw(family_), domain, key, missing.join(QStringLiteral(", "))),
                        domain + QLatin1Char(' ') + key);
        return installed;
    }
    reportNoCounterpart(domain, key);
    return std::nullopt;
}

// Asked once a session: a tool that cannot answer counts as nothing installed.
bool GSettingsCommandRunner::listInstalledSchemas()
{
    // A failed listing still stores an empty set. isInstalled then finds nothing, and the tool is
    // not asked again until forgetInstalledSchemas.
    if (!schemas_) {
        const GSettingsTool::Result listed = tool_->run({QStringLiteral("list-schemas")});
        if (!listed.ok) {
            logger_.log(VeskLogLevel::error,
                        QStringLiteral("The installed GSettings schemas could not be listed: ") + listed.error);
        }
        schemasListed_ = listed.ok;
        const QStringList names =
            listed.ok ? listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
        schemas_ = std::set<QString>(names.begin(), names.end());
    }
    return schemasListed_;
}

bool GSettingsCommandRunner::isInstalled(const GSettingsKey& key)
{
    // This call makes sure schemas_ is set before it is dereferenced.
    listInstalledSchemas();
    if (!schemas_->contains(key.schema))
        return false;
    auto keys = keysBySchema_.find(key.schema);
    if (keys == keysBySchema_.end()) {
        // A failed list-keys is cached as an empty set, so that schema's keys count as missing
        // until forgotten.
        const QStringList listed = tool_->listKeys(key.schema).value_or(QStringList());
        keys = keysBySchema_.emplace(key.schema, std::set<QString>(listed.begin(), listed.end())).first;
    }
    return keys->second.contains(key.key);
}

bool GSettingsCommandRunner::familyHasAnyInstalled()
{
    // Stops at the first installed key. The cost is one list-keys call per schema at most, since
    // the results are cached.
    for (const GSettingsCounterpart& counterpart : SettingsCounterparts::gsettings(family_)) {
        for (const auto& target : counterpart.targets) {
            if (isInstalled(target.key))
                return true;
        }
    }
    return false;
}

void GSettingsCommandRunner::reportNoCounterpart(const QString& domain, const QString& key)
{
    // Once the desktop-wide row is logged, no further rows follow, whatever the key.
    if (desktopLog_.hasLogged())
        return;
    if (family_ == GSettingsDesktopFamily::other) {
        desktopLog_.log(logger_, VeskLogLevel::info,
                        QStringLiteral("The desktop \"%1\" keeps none of the settings a session changes in GSettings; "
                                       "they are left as they are")
                            .arg(xdgCurrentDesktop_));
        return;
    }
    // This runs only when the family is known, so the desktop row names the family rather than the
    // raw XDG value.
    if (!familyHasAnyInstalled()) {
        desktopLog_.log(logger_, VeskLogLevel::info,
                        QStringLiteral("None of the %1 GSettings schemas that a session changes is installed; the "
                                       "desktop's settings are left as they are")
                            .arg(toRaw(family_)));
        return;
    }
    // Otherwise the row is per defaults key, keyed like the missing-key row in
    // installedCounterpart.
    keyLog_.log(
        logger_, VeskLogLevel::info,
        QStringLiteral("%1 has no GSettings counterpart of (%2, %3); left as it is").arg(toRaw(family_), domain, key),
        domain + QLatin1Char(' ') + key);
}

// The tool is asked once per schema. Any schema it cannot read fails the whole read. Keys absent
// from its answer are left out, which read catches by comparing sizes.
std::optional<std::map<GSettingsKey, QString>> GSettingsCommandRunner::currentValues(const std::set<GSettingsKey>& keys)
{
    std::map<GSettingsKey, QString> values;
    std::map<QString, std::map<QString, QString>> bySchema;
    for (const GSettingsKey& key : keys) {
        auto schema = bySchema.find(key.schema);
        if (schema == bySchema.end()) {
            std::optional<std::map<QString, QString>> read = tool_->values(key.schema);
            if (!read)
                return std::nullopt;
            schema = bySchema.emplace(key.schema, std::move(*read)).first;
        }
        const auto value = schema->second.find(key.key);
        if (value != schema->second.end())
            values[key] = value->second;
    }
    return values;
}

GSettingsCommandRunner::Backup GSettingsCommandRunner::backupOf(const std::map<GSettingsKey, QString>& values)
{
    Backup backup;
    for (const auto& [key, value] : values) {
        // A value equal to its default becomes null, so a restore resets it. An unknown default
        // (nullopt) never equals a value, so that value is kept and written back.
        if (defaultValue(key) == value)
            backup[key] = std::nullopt;
        else
            backup[key] = value;
    }
    return backup;
}

// Kept for as long as the installed schemas are: defaults change with them.
// A tool that cannot tell counts as no default, so the value is written back.
std::optional<QString> GSettingsCommandRunner::defaultValue(const GSettingsKey& key)
{
    // Defaults are cached per schema; a tool failure caches an empty map.
    auto schema = defaultsBySchema_.find(key.schema);
    if (schema == defaultsBySchema_.end()) {
        schema = defaultsBySchema_
                     .emplace(key.schema, tool_->defaultValues(key.schema).value_or(std::map<QString, QString>()))
                     .first;
    }
    const auto found = schema->second.find(key.key);
    if (found == schema->second.end())
        return std::nullopt;
    return found->second;
}

CommandResult GSettingsCommandRunner::apply(const std::map<GSettingsKey, QString>& wanted)
{
    std::set<GSettingsKey> keys;
    for (const auto& [key, value] : wanted)
        keys.insert(key);
    // If current values cannot be read, the map is empty and every wanted key is set.
    const std::map<GSettingsKey, QString> current = currentValues(keys).value_or(std::map<GSettingsKey, QString>());
    QStringList errors;
    for (const auto& [key, value] : wanted) {
        const auto now = current.find(key);
        // Keys already at the wanted value are not set again, so the tool is called only for
        // changes.
        if (now != current.end() && now->second == value)
            continue;
        const GSettingsTool::Result result = tool_->set(key, value);
        if (!result.ok)
            errors << QStringLiteral("%1: %2").arg(key.text(), result.error);
    }
    if (!errors.isEmpty())
        return CommandResult::failure(errors.join(QStringLiteral("; ")));
    return CommandResult::success();
}

CommandResult GSettingsCommandRunner::resetKeys(const std::set<GSettingsKey>& keys)
{
    QStringList errors;
    for (const GSettingsKey& key : keys) {
        // Resets run for every key without checking current values. Failures are collected so the
        // remaining keys are still reset.
        const GSettingsTool::Result result = tool_->reset(key);
        if (!result.ok)
            errors << QStringLiteral("%1: %2").arg(key.text(), result.error);
    }
    if (!errors.isEmpty())
        return CommandResult::failure(errors.join(QStringLiteral("; ")));
    return CommandResult::success();
}

} // namespace vesk::platform
