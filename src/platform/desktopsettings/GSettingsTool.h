// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktopsettings/GSettingsKey.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace vesk::platform {

struct GSettingsPlaces;
class GSettingsWorker;

// The desktop's GSettings, read and written in this process through GIO: no
// `gsettings` process is started. Values are GVariant
// texts as the `gsettings` tool prints and takes them ("['<Alt>Tab']",
// "@as []", "false").
//
// The environment chooses the settings as it would for the `gsettings` tool
// run in it, without touching this process's own: GSETTINGS_BACKEND=keyfile is
// the key file under its XDG_CONFIG_HOME (or HOME), read afresh at each call
// so that another writer's change is seen at once; "memory" a store of this
// tool's own; any other choice the one this process's GSettings makes (dconf on
// a desktop), which must then be what the environment names too. The schemas
// are those of its XDG_DATA_DIRS, XDG_DATA_HOME and GSETTINGS_SCHEMA_DIR,
// looked up at each call (schemas installed later are seen); a compiled schema
// file in GSETTINGS_SCHEMA_DIR that cannot be read, or no schemas at all, fail
// the call, as they make it unknown what is installed.
//
// A write or reset succeeds only once it has reached the settings' storage
// (synced, and read back from it afresh). Each call runs on a thread of the
// tool's own and is bounded in time: a call that has not ended in time (a
// settings service that does not answer, storage that hangs) fails, and every
// later call fails at once until it has ended.
class GSettingsTool {
public:
    struct Result {
        bool ok = false;
        QString output;
        // Why the call failed.
        QString error;
    };

    explicit GSettingsTool(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                           int timeoutMilliseconds = 5000);
    virtual ~GSettingsTool();
    GSettingsTool(const GSettingsTool&) = delete;
    GSettingsTool& operator=(const GSettingsTool&) = delete;

    // The installed schemas that are not relocatable.
    virtual std::optional<QStringList> listSchemas();
    virtual std::optional<QStringList> listKeys(const QString& schema);
    // Every key of the schema with its current value, in one call.
    virtual std::optional<std::map<QString, QString>> values(const QString& schema);
    // Every key of the schema with its default value (the schema's own, with
    // the distribution's overrides), whatever the user set.
    virtual std::optional<std::map<QString, QString>> defaultValues(const QString& schema);
    virtual Result get(const GSettingsKey& key);
    virtual Result set(const GSettingsKey& key, const QString& value);
    // Back to the schema's default.
    virtual Result reset(const GSettingsKey& key);

    // One `gsettings` command, carried out here with the tool's output:
    // list-schemas, list-keys SCHEMA, list-recursively SCHEMA (the schema's
    // own keys), get SCHEMA KEY, set SCHEMA KEY VALUE, reset SCHEMA KEY.
    virtual Result run(const QStringList& arguments);

private:
    std::shared_ptr<const GSettingsPlaces> places_;
    std::unique_ptr<GSettingsWorker> worker_;
};

} // namespace vesk::platform
