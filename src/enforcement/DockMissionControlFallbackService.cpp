// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/DockMissionControlFallbackService.h"

#include "core/UserDefaults.h"
#include "enforcement/TaggedCase.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

// Builds the table of forced Dock settings once, on first call, and hands out that same table
// afterwards. Each entry's value also gives readValue the kind to parse the current setting as: a
// bool here means the tool's output is read as a boolean. Restoring walks this table and not the
// backup map, so keys in a stored backup that are absent here are never written back.
const std::vector<DockMissionControlFallbackService::ForcedPreference>&
DockMissionControlFallbackService::forcedDockPreferences()
{
    // autohide-delay is a double, so it is written with "-float" and described as "1000", not as a
    // boolean.
    static const std::vector<ForcedPreference> table{
        {QStringLiteral("mcx-expose-disabled"), {true}},
        {QStringLiteral("showMissionControlGestureEnabled"), {false}},
        {QStringLiteral("showAppExposeGestureEnabled"), {false}},
        {QStringLiteral("showDesktopGestureEnabled"), {false}},
        {QStringLiteral("workspaces-auto-swoosh"), {false}},
        {QStringLiteral("autohide"), {true}},
        {QStringLiteral("autohide-delay"), {1000.0}},
    };
    return table;
}

// The service owns the runner. It only refers to `defaults`. It starts inactive and with an empty
// backup.
DockMissionControlFallbackService::DockMissionControlFallbackService(std::unique_ptr<DockCommandRunning> commandRunner,
                                                                     UserDefaults& defaults)
    : commandRunner_(std::move(commandRunner))
    , defaults_(defaults)
{
}

DockMissionControlFallbackService::~DockMissionControlFallbackService() = default;

// The backup map is walked in key order. The first value without a JSON form stops the encoding,
// and its reason is returned instead of a partial document. A missing key and a stored false look
// like {"autohide-delay":{"missing":{}},"autohide":{"existing":{"_0":{"bool":{"_0":false}}}}}.
std::variant<QByteArray, QString>
DockMissionControlFallbackService::encodeBackup(const std::map<QString, DockPreferenceBackupState>& backup)
{
    QJsonObject object;
    for (const auto& [key, state] : backup) {
        // The key starts the coding path, so a failure names the setting. The only value that
        // fails is a float that is not finite, such as one the tool printed as "inf".
        auto json = state.toJson(key);
        if (const QString* failure = std::get_if<QString>(&json))
            return *failure;
        object.insert(key, std::get<QJsonObject>(json));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::variant<std::map<QString, DockPreferenceBackupState>, QString>
DockMissionControlFallbackService::decodeBackup(const QByteArray& json)
{
    // Any key is accepted here, including ones outside the forced table; restoreFromBackup looks
    // up only the forced keys, so extra ones are ignored.
    const auto parsed = TaggedCase::parseObject(json, QStringLiteral("Expected a dictionary of backup states."));
    if (const QString* failure = std::get_if<QString>(&parsed))
        return *failure;
    std::map<QString, DockPreferenceBackupState> backup;
    const QJsonObject& object = std::get<QJsonObject>(parsed);
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One entry that does not decode fails the whole backup. loadPersistedBackup then reports
        // it as absent, and activate captures afresh.
        auto state = DockPreferenceBackupState::fromJson(it.value(), it.key());
        if (const QString* failure = std::get_if<QString>(&state))
            return *failure;
        backup.emplace(it.key(), std::get<DockPreferenceBackupState>(state));
    }
    return backup;
}

// Runs "defaults read com.apple.dock <key>". Any nonzero status is recorded as missing, including
// status 1 from a tool that could not be started. A missing state is later restored by deleting
// the key.
DockPreferenceBackupState DockMissionControlFallbackService::readValue(const ForcedPreference& entry)
{
    const DockCommandResult result =
        commandRunner_->run(defaultsToolPath, {QStringLiteral("read"), dockDomain, entry.key});
    if (result.exitStatus != 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Backup read: key=%1 missing (stderr=%2)")
                                             .arg(entry.key, result.standardError.trimmed()));
        return DockPreferenceBackupState::missing();
    }
    // Only the kind of entry.value matters, not its value. For autohide, output "1" gives true.
    // For autohide-delay, "0.5" gives 0.5. For a bool key, output "2" stays the raw text "2",
    // which restore writes back as text.
    const DockPreferenceValue value = DockPreferenceValue::parse(result.standardOutput, entry.value);
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Backup read: key=%1 value=%2").arg(entry.key, value.description()));
    return DockPreferenceBackupState::existingValue(value);
}

// Clearing first stops keys from an earlier backup surviving a fresh capture. This costs one tool
// run per forced key, in table order.
void DockMissionControlFallbackService::captureBackup()
{
    backupByKey_.clear();
    for (const ForcedPreference& entry : forcedDockPreferences())
        backupByKey_[entry.key] = readValue(entry);
}

// When encoding fails, nothing is stored and the in-memory map is the only copy of the user's
// values; the failure is logged and not returned.
void DockMissionControlFallbackService::persistBackup()
{
    const auto encoded = encodeBackup(backupByKey_);
    if (const QString* failure = std::get_if<QString>(&encoded)) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to persist Dock fallback backup: ") + *failure);
        return;
    }
    defaults_.setData(backupDefaultsKey, std::get<QByteArray>(encoded));
    logger_.log(VeskLogLevel::debug, QStringLiteral("Persisted Dock fallback backup"));
}

// Returns nullopt both when nothing is stored and when the stored data does not decode, so callers
// cannot tell the two apart; only the second case is logged.
std::optional<std::map<QString, DockPreferenceBackupState>> DockMissionControlFallbackService::loadPersistedBackup()
{
    const std::optional<QByteArray> data = defaults_.dataForKey(backupDefaultsKey);
    if (!data)
        return std::nullopt;
    auto decoded = decodeBackup(*data);
    if (const QString* failure = std::get_if<QString>(&decoded)) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to load persisted Dock fallback backup: ") + *failure);
        return std::nullopt;
    }
    return std::get<std::map<QString, DockPreferenceBackupState>>(std::move(decoded));
}

// Runs, for example, "defaults write com.apple.dock autohide-delay -float 1000" for {1000.0}.
// Success means exit status 0 and nothing more.
bool DockMissionControlFallbackService::writeValue(const DockPreferenceValue& value, const QString& key,
                                                   const QString& reason)
{
    const DockCommandResult result =
        commandRunner_->run(defaultsToolPath,
                            QStringList{QStringLiteral("write"), dockDomain, key} + value.writeArguments());
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Defaults write (%1) success: key=%2, value=%3")
                                             .arg(reason, key, value.description()));
    } else {
        logger_.log(VeskLogLevel::error, QStringLiteral("Defaults write (%1) failed: key=%2, stderr=%3")
                                             .arg(reason, key, result.standardError.trimmed()));
    }
    return result.exitStatus == 0;
}

// The outcome is logged but not returned, so a failed delete never counts against a restore.
void DockMissionControlFallbackService::deleteValue(const QString& key, const QString& reason)
{
    const DockCommandResult result = commandRunner_->run(defaultsToolPath, {QStringLiteral("delete"), dockDomain, key});
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Defaults delete (%1) success: key=%2").arg(reason, key));
    } else {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Defaults delete (%1) failed: key=%2, stderr=%3")
                                               .arg(reason, key, result.standardError.trimmed()));
    }
}

// The result is only logged. A failed restart changes neither the return values nor the service's
// state.
void DockMissionControlFallbackService::restartDock(const QString& reason)
{
    const DockCommandResult result = commandRunner_->run(killallToolPath, {QStringLiteral("Dock")});
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::info, QStringLiteral("Dock restarted (%1)").arg(reason));
    } else {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Dock restart failed (%1): %2").arg(reason, result.standardError.trimmed()));
    }
}

// Falls back to the stored backup when the in-memory map is empty, as after a crash at the next
// launch. If there is neither, the loop finds no keys and the method returns true, so callers go
// on to clear.
bool DockMissionControlFallbackService::restoreFromBackup()
{
    if (backupByKey_.empty())
        backupByKey_ = loadPersistedBackup().value_or(std::map<QString, DockPreferenceBackupState>());
    // Only writes can turn this false. The &= keeps the loop going after a failure, so each
    // remaining key is still attempted.
    bool restored = true;
    for (const ForcedPreference& entry : forcedDockPreferences()) {
        const auto it = backupByKey_.find(entry.key);
        if (it == backupByKey_.end())
            continue;
        // A delete that fails finds the key gone already, most likely: only
        // a value that could not be written back keeps the backup.
        if (it->second.isMissing())
            deleteValue(entry.key, QStringLiteral("restore"));
        else
            restored &= writeValue(*it->second.existing, entry.key, QStringLiteral("restore"));
    }
    return restored;
}

// On failure, the in-memory map and the active flag are reset, but the stored copy stays. This
// makes deactivate a no-op afterwards, while emergencyRestore or the next launch loads the stored
// copy and tries again.
void DockMissionControlFallbackService::clearBackupIfRestored(bool restored)
{
    if (restored) {
        clearBackup();
        return;
    }
    backupByKey_.clear();
    isActive_ = false;
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("Dock backup kept — some values could not be put back; the next launch tries again"));
}

// Also removes the stored copy, so no later restore finds anything to do.
void DockMissionControlFallbackService::clearBackup()
{
    backupByKey_.clear();
    defaults_.removeObject(backupDefaultsKey);
    isActive_ = false;
}

// A second call is only logged. Going on would repeat the writes and the Dock restart.
void DockMissionControlFallbackService::activate()
{
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("activate called while fallback is already active"));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Activating Dock Mission Control fallback"));
    if (auto persisted = loadPersistedBackup()) {
        backupByKey_ = std::move(*persisted);
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Existing Dock backup found — reusing pre-VESK values instead of re-capturing"));
    } else {
        // Capture and store happen before any write. A crash after the writes then still leaves
        // the user's values in the user defaults.
        captureBackup();
        persistBackup();
    }
    // Write results are ignored: a failed write is only logged, and activation still completes and
    // marks the service active.
    for (const ForcedPreference& entry : forcedDockPreferences())
        writeValue(entry.value, entry.key, QStringLiteral("activate"));
    restartDock(QStringLiteral("fallback-activate"));
    // Set last; deactivate depends on this flag, and emergencyRestore checks it first.
    isActive_ = true;
}

// Does nothing while inactive, even when a stored backup exists; that case belongs to
// emergencyRestore.
void DockMissionControlFallbackService::deactivate()
{
    if (!isActive_)
        return;
    logger_.log(VeskLogLevel::info, QStringLiteral("Deactivating Dock Mission Control fallback"));
    // The Dock is restarted whether or not every value went back; only then is the backup cleared
    // or kept.
    const bool restored = restoreFromBackup();
    restartDock(QStringLiteral("fallback-deactivate"));
    clearBackupIfRestored(restored);
}

// Goes on if any one of three things holds: the service is active, the in-memory backup is
// non-empty, or a stored backup decodes. A stored backup that fails to decode counts as none, and
// the method returns silently. With an empty map, the stored backup is decoded a second time
// inside restoreFromBackup.
void DockMissionControlFallbackService::emergencyRestore()
{
    if (!isActive_ && backupByKey_.empty() && !loadPersistedBackup())
        return;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Emergency restore for Dock Mission Control fallback"));
    const bool restored = restoreFromBackup();
    restartDock(QStringLiteral("fallback-emergency-restore"));
    clearBackupIfRestored(restored);
}

} // namespace vesk
