// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemSettingsScene.h"

#include "enforcement/ScreenshotThumbnailSuppressionService.h"
#include "platform/DefaultsDomains.h"
#include "platform/simulated/DesktopEventSystem.h"

using namespace vesk;

namespace {

// Expected command lines, compared against what takeCommandLines returns: the program path
// followed by its arguments, separated by spaces.
const QString kRead = "/usr/bin/defaults read com.apple.screencapture show-thumbnail";
const QString kWriteFalse = "/usr/bin/defaults write com.apple.screencapture show-thumbnail -bool false";
const QString kWriteTrue = "/usr/bin/defaults write com.apple.screencapture show-thumbnail -bool true";
const QString kDelete = "/usr/bin/defaults delete com.apple.screencapture show-thumbnail";
// No type flag; the settingsText case appends the raw stored text to it.
const QString kWriteText = "/usr/bin/defaults write com.apple.screencapture show-thumbnail";

class ScreenshotThumbnailSuppressionServiceTest : public test::SystemSettingsScene {
protected:
    // Only lines logged under this service's category, so other services' output never affects
    // these comparisons.
    QStringList thumbnailLog() const { return logs.messages(QStringLiteral("ScreenshotThumbnailSuppressionService")); }

    void setThumbnail(const std::optional<QVariant>& value)
    {
        // nullopt removes the key to stage a preference that was never set; any other value is
        // stored with its own type, which lets rows use text and numbers.
        if (value)
            desktop->defaults().setValue(screencapture, "show-thumbnail", *value);
        else
            desktop->defaults().remove(screencapture, "show-thumbnail");
    }

    // Command+Shift+3; whether it showed the floating thumbnail.
    bool screenshotShowsThumbnail()
    {
        // Counts thumbnails before and after one key press, so a rise means this press showed one.
        const int before = desktop->events().screenshotThumbnailsShown();
        desktop->events().keyPress(20, platform::EventFlag::command | platform::EventFlag::shift);
        return desktop->events().screenshotThumbnailsShown() > before;
    }
};

TEST_F(ScreenshotThumbnailSuppressionServiceTest, ASessionHidesTheThumbnailAndPutsTheUsersSettingBack)
{
    // Baseline: before any suppression, the scene's default setting shows the thumbnail.
    EXPECT_TRUE(screenshotShowsThumbnail());
    auto suppression = makeThumbnailSuppression();
    suppression->activate();
    // Activation reads the current value and then writes false; the log below shows the backup is
    // persisted between these two commands.
    EXPECT_EQ(takeCommandLines(), (QStringList{kRead, kWriteFalse}));
    // The backup is JSON with exactly one key naming the kind of value, and the payload sits under
    // "_0".
    EXPECT_EQ(storedJson(ScreenshotThumbnailSuppressionService::backupDefaultsKey), json(R"({"bool":{"_0":true}})"));
    EXPECT_FALSE(screenshotShowsThumbnail());

    suppression->deactivate();
    // Deactivation writes back the captured true and then deletes the backup, so a later
    // emergencyRestore finds nothing.
    EXPECT_EQ(takeCommandLines(), QStringList{kWriteTrue});
    EXPECT_TRUE(screenshotShowsThumbnail());
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
    // The backup is persisted before the preference is disabled, so a process that ends right
    // after the write still leaves a backup to restore from.
    EXPECT_EQ(thumbnailLog(), (QStringList{"Backed up screenshot thumbnail preference — enabled=true",
                                           "Persisted screenshot thumbnail backup",
                                           "Wrote screenshot thumbnail preference — enabled=false",
                                           "Screenshot floating thumbnail disabled for active Vesk session",
                                           "Wrote screenshot thumbnail preference — enabled=true",
                                           "Screenshot floating thumbnail preference restored"}));
}

// One row per prior state: the stored value, the expected backup JSON, the single restore command,
// and what readBack reports afterwards ("<missing>" for an absent key).
struct ReadCase {
    const char* name;
    std::optional<QVariant> before;
    const char* storedBackup;
    QString restoreCommand;
    QString afterwards;
};

class ThumbnailBackupTest : public ScreenshotThumbnailSuppressionServiceTest,
                            public ::testing::WithParamInterface<ReadCase> { };

// Anything but a clear yes is taken as "off" and written back as off, except
// a JSON object, which comes back as it was read; only a key that was never
// set is deleted.
TEST_P(ThumbnailBackupTest, TheUsersValueComesBackAsItWasRead)
{
    // For the neverSet row this removes the key, so activation reads nothing.
    setThumbnail(GetParam().before);
    auto suppression = makeThumbnailSuppression();
    suppression->activate();
    EXPECT_EQ(storedJson(ScreenshotThumbnailSuppressionService::backupDefaultsKey), json(GetParam().storedBackup));
    // Discards activation's commands so only the restore is compared.
    takeCommandLines();
    suppression->deactivate();
    EXPECT_EQ(takeCommandLines(), QStringList{GetParam().restoreCommand});
    EXPECT_EQ(readBack(screencapture, "show-thumbnail"), GetParam().afterwards);
}

// YES as text counts as true; no, maybe and the number 7 all become false and are restored as
// false; an absent key is stored as "absent" and restored by delete; JSON object text is stored as
// "settings" and written back verbatim after kWriteText.
INSTANTIATE_TEST_SUITE_P(
    Values, ThumbnailBackupTest,
    ::testing::Values(ReadCase{"on", true, R"({"bool":{"_0":true}})", kWriteTrue, "1"},
                      ReadCase{"yesText", QStringLiteral("YES"), R"({"bool":{"_0":true}})", kWriteTrue, "1"},
                      ReadCase{"off", false, R"({"bool":{"_0":false}})", kWriteFalse, "0"},
                      ReadCase{"noText", QStringLiteral("no"), R"({"bool":{"_0":false}})", kWriteFalse, "0"},
                      ReadCase{"garbage", QStringLiteral("maybe"), R"({"bool":{"_0":false}})", kWriteFalse, "0"},
                      ReadCase{"number", qlonglong(7), R"({"bool":{"_0":false}})", kWriteFalse, "0"},
                      ReadCase{"neverSet", std::nullopt, R"({"absent":{}})", kDelete, "<missing>"},
                      // What a desktop's own settings behind the key read as, by name.
                      ReadCase{"settingsText", QStringLiteral(R"({"desktop switch":"'on'"})"),
                               R"({"settings":{"_0":"{\"desktop switch\":\"'on'\"}"}})",
                               kWriteText + R"( {"desktop switch":"'on'"})", R"({"desktop switch":"'on'"})"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ScreenshotThumbnailSuppressionServiceTest, TheDelegatesInstanceRestoresWhatACrashedSessionLeft)
{
    // The instance is destroyed without deactivate, leaving the false preference and the stored
    // backup behind, as a process that ended mid-session would.
    makeThumbnailSuppression()->activate(); // the session's instance; the process ends
    takeCommandLines();

    auto shared = makeThumbnailSuppression();
    // A separate instance with no session state of its own restores purely from the persisted
    // backup, then deletes it.
    shared->emergencyRestore();
    EXPECT_EQ(takeCommandLines(), QStringList{kWriteTrue});
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
    // Starts the comparison at the emergency line, skipping the earlier activation's log lines.
    EXPECT_EQ(thumbnailLog().mid(thumbnailLog().indexOf("Emergency restore for screenshot thumbnail preference")),
              (QStringList{"Emergency restore for screenshot thumbnail preference",
                           "Wrote screenshot thumbnail preference — enabled=true"}));

    // The next session captures afresh.
    auto session = makeThumbnailSuppression();
    session->activate();
    // The restore removed the backup, so this activation reads the preference again instead of
    // reusing anything.
    EXPECT_EQ(takeCommandLines(), (QStringList{kRead, kWriteFalse}));
}

TEST_F(ScreenshotThumbnailSuppressionServiceTest, AfterANormalStopTheDelegatesInstanceFindsNothing)
{
    auto session = makeThumbnailSuppression();
    auto shared = makeThumbnailSuppression();
    // Both instances share one stored backup, and the session's deactivate deletes it before the
    // shared instance looks.
    session->activate();
    session->deactivate();
    takeCommandLines();
    logs.clear();

    // With no backup stored, emergencyRestore runs no command and logs nothing.
    shared->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_TRUE(thumbnailLog().isEmpty());
}

TEST_F(ScreenshotThumbnailSuppressionServiceTest, ASessionAfterACrashReusesTheStoredValue)
{
    makeThumbnailSuppression()->activate();
    takeCommandLines();
    auto next = makeThumbnailSuppression();
    next->activate();
    // The leftover backup is reused and the read is skipped, so the true captured before the first
    // session survives instead of the false that session left in place.
    EXPECT_EQ(takeCommandLines(), QStringList{kWriteFalse});
    EXPECT_TRUE(
        thumbnailLog().contains("Existing thumbnail backup found — reusing pre-VESK value instead of re-capturing"));
    next->deactivate();
    // "1" is how readBack shows the restored true.
    EXPECT_EQ(readBack(screencapture, "show-thumbnail"), "1");
}

TEST_F(ScreenshotThumbnailSuppressionServiceTest, RepeatedAndStrayCallsRunNothing)
{
    auto suppression = makeThumbnailSuppression();
    // Neither call does anything before an activation when no backup is stored.
    suppression->deactivate();
    suppression->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_TRUE(thumbnailLog().isEmpty());

    suppression->activate();
    takeCommandLines();
    // A second activate is refused with a log line and runs no command.
    suppression->activate();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_EQ(thumbnailLog().last(), "activate called while already active");
}

TEST_F(ScreenshotThumbnailSuppressionServiceTest, AnUndecodableBackupStaysUntilASessionReplacesIt)
{
    // Two keys in one backup object; decoding accepts exactly one.
    defaults->setData(ScreenshotThumbnailSuppressionService::backupDefaultsKey, R"({"bool":{"_0":true},"absent":{}})");
    auto suppression = makeThumbnailSuppression();
    suppression->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    // A failed decode leaves the stored backup in place and runs nothing.
    EXPECT_TRUE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
    EXPECT_EQ(thumbnailLog(),
              QStringList{"Failed to load screenshot thumbnail backup: Invalid number of keys found, expected one."});

    suppression->activate();
    // Activation ignores the undecodable backup, reads afresh and overwrites it with a valid one.
    EXPECT_EQ(takeCommandLines(), (QStringList{kRead, kWriteFalse}));
    EXPECT_EQ(storedJson(ScreenshotThumbnailSuppressionService::backupDefaultsKey), json(R"({"bool":{"_0":true}})"));
}

TEST_F(ScreenshotThumbnailSuppressionServiceTest, FailedCommandsLogTheToolsMessageAsItCame)
{
    setThumbnail(std::nullopt);
    auto suppression = makeThumbnailSuppression();
    suppression->activate();
    // The key started absent, so the restore is a delete; removing the key first makes that delete
    // fail.
    desktop->defaults().remove(screencapture, "show-thumbnail"); // someone removed it meanwhile
    suppression->deactivate();
    const QString line = thumbnailLog().filter("Failed to delete").value(0);
    // Untrimmed: the tool's blank first line is kept.
    EXPECT_TRUE(line.startsWith("Failed to delete temporary screenshot thumbnail preference — stderr=\n"))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith("does not exist\n"));
    // The failed delete is logged, yet the restore still finishes and logs its final line.
    EXPECT_EQ(thumbnailLog().last(), "Screenshot floating thumbnail preference restored");

    // From here every launch fails with this stderr.
    desktop->commandRunner().setLaunchFailure(QStringLiteral("cannot start\n"));
    suppression->activate();
    EXPECT_TRUE(thumbnailLog().contains("Failed to write screenshot thumbnail preference — stderr=cannot start\n"));
    // The failed write is logged with the launch failure's stderr, and the service still reports
    // itself active.
    EXPECT_TRUE(suppression->isActive());
}

} // namespace
