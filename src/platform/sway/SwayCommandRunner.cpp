// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayCommandRunner.h"

#include "platform/desktopsettings/SettingsCounterparts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vesk::platform {

namespace {

const QString backupMember = QStringLiteral("sway");
const QString modeMember = QStringLiteral("mode");

// Yields a mode only for a one-member object whose "sway" object holds a non-empty string "mode";
// e.g. {"sway":{"mode":"resize"}} gives "resize", while an extra member, a non-string or an empty
// mode gives nullopt.
std::optional<QString> modeIn(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    if (!document.isObject() || object.size() != 1)
        return std::nullopt;
    const QJsonValue mode = object.value(backupMember).toObject().value(modeMember);
    if (!mode.isString() || mode.toString().isEmpty())
        return std::nullopt;
    return mode.toString();
}

} // namespace

SwayCommandRunner::SwayCommandRunner(SwaySessionMode& mode, SwayWindowList& windows, SwayWindowControl& control)
    : mode_(mode)
    , windows_(windows)
    , control_(control)
{
}

// Matches when some row of the binding-mode table has both the command's domain and its key.
bool SwayCommandRunner::handles(const DefaultsCommand& command)
{
    const auto& table = SettingsCounterparts::swayBindingMode();
    return std::any_of(table.begin(), table.end(), [&command](const auto& counterpart) {
        return counterpart.domain == command.domain && counterpart.defaultsKey == command.key;
    });
}

// A backup is recognised by its shape alone, through the same parse restore uses.
bool SwayCommandRunner::isBackupText(const QString& text)
{
    return modeIn(text).has_value();
}

CommandResult SwayCommandRunner::run(const DefaultsCommand& command)
{
    // Commands for any other pair report a missing pair.
    if (!handles(command))
        return CommandResult::missingPair(command.domain, command.key);
    if (command.verb == DefaultsCommand::Verb::read)
        return read();
    if (command.verb == DefaultsCommand::Verb::remove)
        return restore(SwaySessionMode::defaultMode);
    // Only a boolean true enters the mode; every other write restores the mode its text names as a
    // backup, or sway's default when the text does not parse.
    if (command.valueType == DefaultsCommand::ValueType::boolean && command.boolean().value_or(false))
        return mode_.enter() ? CommandResult::success()
                             : CommandResult::failure(QStringLiteral("sway did not enter the session's binding mode"));
    // Another desktop's backup (or none) means sway's own mode.
    return restore(modeIn(command.text).value_or(SwaySessionMode::defaultMode));
}

CommandResult SwayCommandRunner::read()
{
    const std::optional<QString> current = mode_.current();
    // Without the current mode the read fails instead of writing a backup.
    if (!current)
        return CommandResult::failure(QStringLiteral("sway did not say its binding mode"));
    // The session's own mode is saved as the default, so restoring a backup never re-enters it:
    // current mode modeName reads as {"sway":{"mode":"default"}} followed by a newline.
    const QString mode = *current == SwaySessionMode::modeName ? SwaySessionMode::defaultMode : *current;
    const QJsonObject backup{{backupMember, QJsonObject{{modeMember, mode}}}};
    return CommandResult::success(QString::fromUtf8(QJsonDocument(backup).toJson(QJsonDocument::Compact))
                                  + QLatin1Char('\n'));
}

CommandResult SwayCommandRunner::restore(const QString& mode)
{
    // Windows are shown even when leaving the mode fails, and a failed leave is reported first; a
    // failed refresh skips showing and counts as not shown.
    const bool left = mode_.leave(mode == SwaySessionMode::modeName ? SwaySessionMode::defaultMode : mode);
    const bool shown = windows_.refresh() && control_.showHiddenWindows(windows_.windows());
    if (!left)
        return CommandResult::failure(QStringLiteral("sway did not leave the session's binding mode"));
    if (!shown)
        return CommandResult::failure(QStringLiteral("sway did not show every window the session hid"));
    return CommandResult::success();
}

} // namespace vesk::platform
