// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/GSettingsCounterpart.h"
#include "platform/desktopsettings/GSettingsDesktopFamily.h"
#include "platform/desktopsettings/GSettingsKey.h"
#include "platform/desktopsettings/GSettingsTool.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vesk::platform {

// Carries out the system-settings commands of the enforcement services
// ("/usr/bin/defaults read|write|delete <domain> <key> ...") on a desktop
// that keeps its window-manager settings in GSettings:
// each defaults key stands for the GSettings keys of the running desktop
// family that do the same job (`GSettingsCounterpart`).
//
// So that a service's backup puts back exactly what the user had, on this
// desktop or on another one after a crash:
// - a key reads as one text, a JSON object of "<schema> <key>" to the
//   GSettings value, or to null where the key holds its schema's default;
//   written back, it sets those values again and resets the keys at their
//   default (so that later changes of the desktop's defaults still reach the
//   user), whatever family runs then. A text may only name keys that stand
//   for that defaults key on some family; one of only values (older backups)
//   sets them all;
// - a key that is one boolean GSettings key writes as that boolean;
// - for a key that stands for several, a boolean write of the session's value
//   sets the blocking values, the other boolean and "delete" reset the keys
//   to the schema's defaults.
// A defaults key with no counterpart on this desktop (family, schema or key
// missing, checked with list-schemas and list-keys once per session) reads as
// not there, and writing or deleting it does nothing; that is logged once, and
// once for the whole desktop when none of its settings is installed. A key that stands
// for several of which only some are installed uses those, and says once
// which are missing. Main thread only.
class GSettingsCommandRunner final {
public:
    // What a key read gives: each GSettings key's value, or none where it held
    // its schema's default.
    using Backup = std::map<GSettingsKey, std::optional<QString>>;

    // `xdgCurrentDesktop` is the session's XDG_CURRENT_DESKTOP.
    GSettingsCommandRunner(std::unique_ptr<GSettingsTool> tool, const QString& xdgCurrentDesktop);

    CommandResult run(const DefaultsCommand& command);

    // Forgets what is installed; the next command asks the tool again. Called
    // as each session starts: a tool that failed once (D-Bus not up yet when
    // Vesk starts at login) must not leave the settings alone for good, and a
    // session's start and stop see the same answer.
    void forgetInstalledSchemas();

    GSettingsDesktopFamily family() const { return family_; }

private:
    CommandResult read(const QString& domain, const QString& key);
    CommandResult write(const DefaultsCommand& command);
    CommandResult writeBool(const QString& domain, const QString& key, bool value);
    CommandResult writeBackup(const QString& domain, const QString& key, const QString& text);
    CommandResult remove(const QString& domain, const QString& key);

    // The family's counterpart with only the keys this desktop has; none
    // (and said once) when nothing of it is installed.
    std::optional<GSettingsCounterpart> installedCounterpart(const QString& domain, const QString& key);
    // Whether the tool listed the installed schemas (asked once until forgotten).
    bool listInstalledSchemas();
    bool isInstalled(const GSettingsKey& key);
    bool familyHasAnyInstalled();
    void reportNoCounterpart(const QString& domain, const QString& key);

    std::optional<std::map<GSettingsKey, QString>> currentValues(const std::set<GSettingsKey>& keys);
    Backup backupOf(const std::map<GSettingsKey, QString>& values);
    std::optional<QString> defaultValue(const GSettingsKey& key);
    // Sets the keys whose current values differ.
    CommandResult apply(const std::map<GSettingsKey, QString>& wanted);
    CommandResult resetKeys(const std::set<GSettingsKey>& keys);

    std::unique_ptr<GSettingsTool> tool_;
    GSettingsDesktopFamily family_;
    QString xdgCurrentDesktop_;
    std::optional<std::set<QString>> schemas_;
    bool schemasListed_ = false;
    std::map<QString, std::set<QString>> keysBySchema_;
    std::map<QString, std::map<QString, QString>> defaultsBySchema_;
    // A row per setting, and one for the desktop (which ends the setting's rows).
    VeskLogOnce keyLog_;
    VeskLogOnce desktopLog_;
    VeskLogger logger_{QStringLiteral("GSettingsCommandRunner")};
};

} // namespace vesk::platform
