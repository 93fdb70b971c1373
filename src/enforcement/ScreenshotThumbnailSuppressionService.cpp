// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/ScreenshotThumbnailSuppressionService.h"

#include "core/TextFormat.h"
#include "core/UserDefaults.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/TaggedCase.h"

#include <QJsonDocument>

namespace vesk {

namespace {

// Case names of the stored backup's JSON; fromJson must compare against the same names toJson
// writes, or a stored backup stops decoding.
const QString absentCase = QStringLiteral("absent");
const QString boolCase = QStringLiteral("bool");
const QString settingsCase = QStringLiteral("settings");

// Tells a settings text from a plain value in captureCurrentValue: text that is not valid JSON, or
// that is a JSON array, gives false.
bool isJsonObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).isObject();
}

} // namespace

QByteArray ScreenshotThumbnailSuppressionService::BackupState::toJson() const
{
    // Starts from the absent case and replaces it only when a value or settings text is set;
    // `value` is checked first, so a state holding both is written as the bool case.
    QJsonObject object = TaggedCase{absentCase, {}}.toJson();
    if (value)
        object = TaggedCase::withValue(boolCase, *value);
    else if (settings)
        object = TaggedCase::withValue(settingsCase, *settings);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::variant<ScreenshotThumbnailSuppressionService::BackupState, QString>
ScreenshotThumbnailSuppressionService::BackupState::fromJson(const QByteArray& json)
{
    // Decodes in steps and returns the first failure message: the top-level object, then its
    // tagged case, then the case's inner value.
    const auto parsed = TaggedCase::parseObject(json, QStringLiteral("Expected an object with one member."));
    if (const QString* failure = std::get_if<QString>(&parsed))
        return *failure;
    const auto decoded = TaggedCase::decode(std::get<QJsonObject>(parsed), QString());
    if (const QString* failure = std::get_if<QString>(&decoded))
        return *failure;
    const TaggedCase& tagged = std::get<TaggedCase>(decoded);
    // The absent case returns before any inner value is read, so whatever payload it carries is
    // ignored.
    if (tagged.name == absentCase)
        return absent();
    // Any other case name fails here, before the inner value is looked at.
    if (tagged.name != boolCase && tagged.name != settingsCase)
        return TaggedCase::failure(QStringLiteral("Unknown case \"%1\".").arg(tagged.name), QString());
    const auto inner = tagged.value(QString());
    if (const QString* failure = std::get_if<QString>(&inner))
        return *failure;
    const QJsonValue& value = std::get<QJsonValue>(inner);
    // Each case demands its own JSON type, and a wrong type reports the path of the payload, such
    // as "settings._0".
    if (tagged.name == settingsCase) {
        if (!value.isString())
            return TaggedCase::failure(QStringLiteral("Expected to decode a string."), QStringLiteral("settings._0"));
        return ofSettings(value.toString());
    }
    // Only the bool case reaches this point.
    if (!value.isBool())
        return TaggedCase::failure(QStringLiteral("Expected to decode a boolean."), QStringLiteral("bool._0"));
    return BackupState{value.toBool()};
}

ScreenshotThumbnailSuppressionService::ScreenshotThumbnailSuppressionService(
    std::unique_ptr<DockCommandRunning> commandRunner, UserDefaults& defaults)
    : commandRunner_(std::move(commandRunner))
    , defaults_(defaults)
{
}

ScreenshotThumbnailSuppressionService::~ScreenshotThumbnailSuppressionService() = default;

DockCommandResult ScreenshotThumbnailSuppressionService::runDefaults(const QStringList& arguments)
{
    // Every read, write and delete of the preference goes through the injected runner with the
    // defaults tool path the Dock fallback service declares.
    return commandRunner_->run(DockMissionControlFallbackService::defaultsToolPath, arguments);
}

std::optional<ScreenshotThumbnailSuppressionService::BackupState>
ScreenshotThumbnailSuppressionService::loadPersistedBackup()
{
    // No stored data means no backup; data that fails to decode is logged as an error and also
    // counts as none, so activate captures a fresh value and writes over it.
    const std::optional<QByteArray> data = defaults_.dataForKey(backupDefaultsKey);
    if (!data)
        return std::nullopt;
    const auto decoded = BackupState::fromJson(*data);
    if (const QString* failure = std::get_if<QString>(&decoded)) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to load screenshot thumbnail backup: ") + *failure);
        return std::nullopt;
    }
    return std::get<BackupState>(decoded);
}

ScreenshotThumbnailSuppressionService::BackupState ScreenshotThumbnailSuppressionService::captureCurrentValue()
{
    // A nonzero exit of the read is taken as a missing key, so the backup records absent and
    // deactivation later deletes the key instead of writing it.
    const DockCommandResult result = runDefaults({QStringLiteral("read"), screencaptureDomain, thumbnailKey});
    if (result.exitStatus != 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("No existing screenshot thumbnail preference to back up"));
        return BackupState::absent();
    }
    // The output is trimmed before both checks, so surrounding whitespace changes neither the JSON
    // test nor the boolean match.
    const QString trimmed = result.standardOutput.trimmed();
    if (isJsonObject(trimmed)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Backed up screenshot thumbnail preference — settings=") + trimmed);
        return BackupState::ofSettings(trimmed);
    }
    // Anything that is not 1, true or yes in any letter case backs up as false; for example "0" or
    // "NO" give enabled=false.
    const QString lowered = trimmed.toLower();
    const bool enabled =
        lowered == QLatin1String("1") || lowered == QLatin1String("true") || lowered == QLatin1String("yes");
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Backed up screenshot thumbnail preference — enabled=") + boolText(enabled));
    return BackupState{enabled};
}

void ScreenshotThumbnailSuppressionService::persistBackup()
{
    // Without an in-memory backup nothing is stored; otherwise it is written at once, so a session
    // that ends without deactivate can still be restored from the defaults.
    if (!backupState_)
        return;
    defaults_.setData(backupDefaultsKey, backupState_->toJson());
    logger_.log(VeskLogLevel::debug, QStringLiteral("Persisted screenshot thumbnail backup"));
}

bool ScreenshotThumbnailSuppressionService::writeValue(bool enabled)
{
    // The -bool flag makes the tool store a boolean; success is exit status 0 only, and a failure
    // is logged with the tool's standard error.
    const DockCommandResult result = runDefaults(
        {QStringLiteral("write"), screencaptureDomain, thumbnailKey, QStringLiteral("-bool"), boolText(enabled)});
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Wrote screenshot thumbnail preference — enabled=") + boolText(enabled));
    } else {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to write screenshot thumbnail preference — stderr=") + result.standardError);
    }
    return result.exitStatus == 0;
}

bool ScreenshotThumbnailSuppressionService::writeSettings(const QString& text)
{
    // The backed-up settings text is passed back as the value argument exactly as it was read,
    // with no type flag.
    const DockCommandResult result = runDefaults({QStringLiteral("write"), screencaptureDomain, thumbnailKey, text});
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Wrote screenshot thumbnail preference — settings=") + text);
    } else {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to write screenshot thumbnail preference — stderr=") + result.standardError);
    }
    return result.exitStatus == 0;
}

bool ScreenshotThumbnailSuppressionService::restoreFromBackup()
{
    // The in-memory backup wins; the stored one is the fallback, which is how an instance that was
    // never activated restores a session another instance started.
    std::optional<BackupState> state = backupState_ ? backupState_ : loadPersistedBackup();
    if (!state) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("No screenshot thumbnail preference backup available during deactivate"));
        // With no backup there is nothing to put back, so this counts as success and the caller
        // clears its state.
        return true;
    }
    if (state->value)
        return writeValue(*state->value);
    if (state->settings)
        return writeSettings(*state->settings);
    // An absent backup means the key did not exist before the session, so the key is deleted
    // rather than written.
    const DockCommandResult result = runDefaults({QStringLiteral("delete"), screencaptureDomain, thumbnailKey});
    if (result.exitStatus == 0) {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Deleted temporary screenshot thumbnail preference"));
    } else {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Failed to delete temporary screenshot thumbnail preference — stderr=")
                        + result.standardError);
    }
    // A delete that fails finds the preference gone already, most likely.
    return true;
}

void ScreenshotThumbnailSuppressionService::clearBackupIfRestored(bool restored)
{
    if (restored) {
        clearBackup();
        return;
    }
    // Only the in-memory state is dropped here; the stored backup stays, so a later
    // emergencyRestore finds it in the defaults and tries again.
    backupState_.reset();
    isActive_ = false;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Screenshot thumbnail backup kept — the preference could not be "
                                                      "put back; the next launch tries again"));
}

void ScreenshotThumbnailSuppressionService::clearBackup()
{
    backupState_.reset();
    // Removes the backup both from memory and from the defaults, so no later launch restores it
    // again.
    defaults_.removeObject(backupDefaultsKey);
    isActive_ = false;
}

void ScreenshotThumbnailSuppressionService::activate()
{
    // A second activate is ignored, so the backup taken before the first write of false is never
    // replaced by the value the service wrote itself.
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("activate called while already active"));
        return;
    }
    // A stored backup means an earlier session never restored; it holds the user's value, while
    // the current preference may be the false written then, so it is reused instead of read.
    if (std::optional<BackupState> persisted = loadPersistedBackup()) {
        backupState_ = persisted;
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Existing thumbnail backup found — reusing pre-VESK value instead of re-capturing"));
    } else {
        backupState_ = captureCurrentValue();
        persistBackup();
    }
    writeValue(false);
    // The service is marked active whatever the write returned, so deactivate still runs the
    // restore.
    isActive_ = true;
    logger_.log(VeskLogLevel::info, QStringLiteral("Screenshot floating thumbnail disabled for active Vesk session"));
}

void ScreenshotThumbnailSuppressionService::deactivate()
{
    // An inactive instance returns at once; otherwise the restore's result decides whether the
    // backup is cleared or kept.
    if (!isActive_)
        return;
    clearBackupIfRestored(restoreFromBackup());
    logger_.log(VeskLogLevel::info, QStringLiteral("Screenshot floating thumbnail preference restored"));
}

void ScreenshotThumbnailSuppressionService::emergencyRestore()
{
    // Goes on when the instance is active or when a backup exists in memory or in the defaults; an
    // inactive instance with a stored backup restores it.
    if (!isActive_ && !backupState_ && !loadPersistedBackup())
        return;
    logger_.log(VeskLogLevel::warning, QStringLiteral("Emergency restore for screenshot thumbnail preference"));
    clearBackupIfRestored(restoreFromBackup());
}

} // namespace vesk
