// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemSettingsScene.h"

#include "enforcement/DockMissionControlFallbackService.h"
#include "platform/DefaultsDomains.h"

using namespace vesk;

namespace {

// The user's Dock as stored before the first change, in the encoder's member order.
const char* kUserBackupJson = R"({"showDesktopGestureEnabled":{"existing":{"_0":{"raw":{"_0":"2"}}}},)"
                              R"("mcx-expose-disabled":{"missing":{}},)"
                              R"("autohide-delay":{"existing":{"_0":{"float":{"_0":0.5}}}},)"
                              R"("showMissionControlGestureEnabled":{"existing":{"_0":{"bool":{"_0":true}}}},)"
                              R"("showAppExposeGestureEnabled":{"missing":{}},)"
                              R"("autohide":{"existing":{"_0":{"bool":{"_0":false}}}},)"
                              R"("workspaces-auto-swoosh":{"existing":{"_0":{"bool":{"_0":true}}}}})";

// Builds on SystemSettingsScene, which provides makeDockFallback, the captured command lines and
// the stored defaults used below.
class DockMissionControlFallbackServiceTest : public test::SystemSettingsScene {
protected:
    // Only messages logged under the fallback service's category.
    QStringList dockLog() const { return logs.messages(QStringLiteral("DockMissionControlFallbackService")); }
};

TEST_F(DockMissionControlFallbackServiceTest, ASessionBacksUpForcesRestartsAndRestoresTheUsersDock)
{
    // Each makeDockFallback call makes a fresh service over the same stored defaults; later tests
    // use this to stand for a relaunch.
    auto fallback = makeDockFallback();
    fallback->activate();

    // takeCommandLines returns the commands run since its last call, so each check sees only its
    // own step.
    EXPECT_EQ(takeCommandLines(), test::kDockCaptureAndForce);
    EXPECT_TRUE(fallback->isActive());
    // The user's previous values are stored in defaults as JSON.
    EXPECT_EQ(storedJson(DockMissionControlFallbackService::backupDefaultsKey), json(kUserBackupJson));
    // The restarted Dock runs with the session's settings.
    EXPECT_EQ(desktop->dockRestartCount(), 1);
    // After one Dock restart the forced values are in effect: exposé disabled and an autohide
    // delay of 1000, with the Dock not shown.
    EXPECT_EQ(desktop->appliedDockPreferences().value("mcx-expose-disabled"), true);
    EXPECT_EQ(desktop->appliedDockPreferences().value("autohide-delay"), 1000.0);
    EXPECT_FALSE(desktop->isDockShown());
    EXPECT_TRUE(dockLog().contains("Dock restarted (fallback-activate)"));

    fallback->deactivate();
    // Keys that were missing are deleted and the others written back with their stored value, in
    // the order the log below shows rather than the JSON's order. The backup then leaves both
    // memory and defaults.
    EXPECT_EQ(takeCommandLines(), test::kDockRestore);
    EXPECT_FALSE(fallback->isActive());
    EXPECT_TRUE(fallback->backupByKey().empty());
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    // The first seven read-back settings, which are the backup's keys, match the user's.
    // Orientation, which the fallback does not touch, keeps its value.
    EXPECT_EQ(settingsReadBack().mid(0, 7), test::kUserSystemSettings.mid(0, 7));
    EXPECT_EQ(readBack(dock, "orientation"), "left");
    EXPECT_EQ(desktop->dockRestartCount(), 2);
    EXPECT_TRUE(desktop->isDockShown());
    EXPECT_EQ(dockLog().mid(dockLog().indexOf("Deactivating Dock Mission Control fallback")),
              (QStringList{"Deactivating Dock Mission Control fallback",
                           "Defaults delete (restore) success: key=mcx-expose-disabled",
                           "Defaults write (restore) success: key=showMissionControlGestureEnabled, value=true",
                           "Defaults delete (restore) success: key=showAppExposeGestureEnabled",
                           "Defaults write (restore) success: key=showDesktopGestureEnabled, value=2",
                           "Defaults write (restore) success: key=workspaces-auto-swoosh, value=true",
                           "Defaults write (restore) success: key=autohide, value=false",
                           "Defaults write (restore) success: key=autohide-delay, value=0.5",
                           "Dock restarted (fallback-deactivate)"}));
}

TEST_F(DockMissionControlFallbackServiceTest, ARepeatedActivationAndADeactivationWhileInactiveRunNothing)
{
    auto fallback = makeDockFallback();
    // With nothing active and no stored backup, neither call runs a command or logs.
    fallback->deactivate();
    fallback->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_TRUE(dockLog().isEmpty());

    fallback->activate();
    takeCommandLines();
    // The second activate only logs.
    fallback->activate();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_EQ(dockLog().last(), "activate called while fallback is already active");
}

TEST_F(DockMissionControlFallbackServiceTest, AfterACrashTheNextLaunchRestoresFromTheStoredBackup)
{
    // The service is dropped without deactivate, which leaves the forced values and the stored
    // backup as a crash would.
    makeDockFallback()->activate(); // the process ends with the Dock changed
    takeCommandLines();

    auto afterRelaunch = makeDockFallback();
    // A fresh service restores from the stored backup, deletes it and restarts the Dock under its
    // own reason.
    afterRelaunch->emergencyRestore();
    EXPECT_EQ(takeCommandLines(), test::kDockRestore);
    EXPECT_EQ(settingsReadBack().mid(0, 7), test::kUserSystemSettings.mid(0, 7));
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_TRUE(dockLog().contains("Emergency restore for Dock Mission Control fallback"));
    EXPECT_EQ(dockLog().last(), "Dock restarted (fallback-emergency-restore)");

    // Nothing left to restore: the following launch runs nothing.
    takeCommandLines();
    logs.clear();
    // With the backup gone, a later launch neither runs commands nor logs anything.
    makeDockFallback()->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_TRUE(dockLog().isEmpty());
}

TEST_F(DockMissionControlFallbackServiceTest, ARestoreThatFailsKeepsTheBackupForTheNextLaunch)
{
    makeDockFallback()->activate(); // the process ends with the Dock changed
    // Every command now fails to launch, so no value can be put back.
    desktop->commandRunner().setLaunchFailure(QStringLiteral("launch path not accessible"));
    auto failing = makeDockFallback();
    failing->emergencyRestore();
    EXPECT_FALSE(failing->isActive());
    // The backup stays stored for the next launch, and the service is not active either way.
    EXPECT_TRUE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_TRUE(dockLog().contains("Dock backup kept — some values could not be put back; the next launch tries again"));

    desktop->commandRunner().setLaunchFailure(std::nullopt);
    // Once commands work again, the next launch restores the values and removes the backup.
    makeDockFallback()->emergencyRestore();
    EXPECT_EQ(settingsReadBack().mid(0, 7), test::kUserSystemSettings.mid(0, 7));
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
}

TEST_F(DockMissionControlFallbackServiceTest, ASessionAfterACrashReusesTheBackupInsteadOfReadingTheForcedValues)
{
    makeDockFallback()->activate();
    takeCommandLines();

    auto next = makeDockFallback();
    // Reusing the stored backup skips the first seven lines of kDockCaptureAndForce, which only
    // the capture runs, so the forced values are never saved as the user's.
    next->activate();
    EXPECT_EQ(takeCommandLines(), test::kDockCaptureAndForce.mid(7));
    EXPECT_TRUE(dockLog().contains("Existing Dock backup found — reusing pre-VESK values instead of re-capturing"));
    next->deactivate();
    // Deactivate then puts back the user's values from before the first session.
    EXPECT_EQ(settingsReadBack().mid(0, 7), test::kUserSystemSettings.mid(0, 7));
}

TEST_F(DockMissionControlFallbackServiceTest, TheStoredBackupDecodesFromItsJsonForm)
{
    // decodeBackup returns either the map of states or an error text.
    const auto decoded = DockMissionControlFallbackService::decodeBackup(kUserBackupJson);
    ASSERT_TRUE((std::holds_alternative<std::map<QString, DockPreferenceBackupState>>(decoded)));
    const auto& backup = std::get<std::map<QString, DockPreferenceBackupState>>(decoded);
    // Each key is either missing, or existing with a typed value: a bool, a raw string or a float.
    const std::map<QString, DockPreferenceBackupState> expected{
        {"mcx-expose-disabled", DockPreferenceBackupState::missing()},
        {"showMissionControlGestureEnabled", DockPreferenceBackupState::existingValue({true})},
        {"showAppExposeGestureEnabled", DockPreferenceBackupState::missing()},
        {"showDesktopGestureEnabled", DockPreferenceBackupState::existingValue({QStringLiteral("2")})},
        {"workspaces-auto-swoosh", DockPreferenceBackupState::existingValue({true})},
        {"autohide", DockPreferenceBackupState::existingValue({false})},
        {"autohide-delay", DockPreferenceBackupState::existingValue({0.5})},
    };
    EXPECT_EQ(backup, expected);
    const auto encoded = DockMissionControlFallbackService::encodeBackup(expected);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(encoded));
    // Compared as JSON objects, so the member order in the encoded bytes does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(std::get<QByteArray>(encoded)).object(), json(kUserBackupJson));
}

// One malformed backup: name becomes the test name suffix, json is the input and failure is the
// exact expected error.
struct BadBackupCase {
    const char* name;
    const char* json;
    const char* failure;
};

// Parameterized over the cases listed in the instantiation below.
class DockBackupDecodingTest : public ::testing::TestWithParam<BadBackupCase> { };

TEST_P(DockBackupDecodingTest, AnyOtherShapeFailsWithItsReason)
{
    const auto decoded = DockMissionControlFallbackService::decodeBackup(GetParam().json);
    ASSERT_TRUE(std::holds_alternative<QString>(decoded));
    EXPECT_EQ(std::get<QString>(decoded), QString::fromUtf8(GetParam().failure));
}

// Each case object must hold exactly one key. The error names the dotted coding path of the
// element at fault, except when the top level is not an object.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DockBackupDecodingTest,
    ::testing::Values(
        BadBackupCase{"noCase", R"({"autohide":{}})",
                      "Invalid number of keys found, expected one. — codingPath=autohide"},
        BadBackupCase{"twoCases", R"({"autohide":{"missing":{},"existing":{"_0":{"bool":{"_0":true}}}}})",
                      "Invalid number of keys found, expected one. — codingPath=autohide"},
        BadBackupCase{"unknownCase", R"({"autohide":{"absent":{}}})", "Unknown case \"absent\". — codingPath=autohide"},
        BadBackupCase{"twoValueKinds", R"({"autohide":{"existing":{"_0":{"bool":{"_0":true},"raw":{"_0":"1"}}}}})",
                      "Invalid number of keys found, expected one. — codingPath=autohide.existing._0"},
        BadBackupCase{"wrongPayload", R"({"autohide":{"existing":{"_0":{"bool":{"_0":"yes"}}}}})",
                      "Expected to decode a boolean. — codingPath=autohide.existing._0.bool._0"},
        BadBackupCase{"noPayload", R"({"autohide":{"existing":{}}})",
                      "No value associated with key \"_0\". — codingPath=autohide.existing"},
        BadBackupCase{"notAnObject", R"(["autohide"])", "Expected a dictionary of backup states."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DockMissionControlFallbackServiceTest, AnUndecodableBackupIsKeptAtLaunchAndReplacedByTheNextCapture)
{
    // A backup with no case for autohide cannot be decoded.
    defaults->setData(DockMissionControlFallbackService::backupDefaultsKey, R"({"autohide":{}})");
    auto fallback = makeDockFallback();
    // The undecodable backup is kept, nothing is run, and only the load failure is logged.
    fallback->emergencyRestore();
    EXPECT_TRUE(takeCommandLines().isEmpty());
    EXPECT_TRUE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_EQ(dockLog(), QStringList{"Failed to load persisted Dock fallback backup: Invalid number of keys found, "
                                     "expected one. — codingPath=autohide"});

    // The next activation captures afresh and replaces it with a valid backup.
    fallback->activate();
    EXPECT_EQ(takeCommandLines(), test::kDockCaptureAndForce);
    EXPECT_EQ(storedJson(DockMissionControlFallbackService::backupDefaultsKey), json(kUserBackupJson));
}

TEST_F(DockMissionControlFallbackServiceTest, ABackupThatCannotBeStoredStillRestoresAtDeactivation)
{
    // A delay JSON cannot hold: the backup lives in memory only.
    desktop->defaults().setValue(dock, "autohide-delay", QStringLiteral("inf"));
    // An infinite autohide delay cannot be encoded in JSON, so the backup is kept in memory only
    // and nothing is stored.
    auto fallback = makeDockFallback();
    fallback->activate();
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_TRUE(dockLog().contains("Failed to persist Dock fallback backup: Unable to encode inf directly in JSON. — "
                                   "codingPath=autohide-delay.existing._0.float"));

    // Deactivation restores from the in-memory backup; readBack shows false as "0".
    fallback->deactivate();
    EXPECT_EQ(readBack(dock, "autohide"), "0");
    EXPECT_EQ(readBack(dock, "showDesktopGestureEnabled"), "2");
}

TEST_F(DockMissionControlFallbackServiceTest, FailedToolsAreLoggedAndTheSequenceGoesOn)
{
    // With the Dock process gone and every command failing to launch, activation still runs the
    // whole command sequence.
    desktop->forceTerminate(pidOf("com.apple.dock"));
    desktop->commandRunner().setLaunchFailure(QStringLiteral("  launch path not accessible\n"));
    auto fallback = makeDockFallback();
    fallback->activate();

    EXPECT_EQ(takeCommandLines(), test::kDockCaptureAndForce);
    EXPECT_TRUE(fallback->isActive());
    // A read that fails counts as a key that was missing.
    for (const auto& [key, state] : fallback->backupByKey())
        EXPECT_TRUE(state.isMissing()) << key.toStdString();
    // Failed reads are logged with the tool's error trimmed of surrounding whitespace.
    EXPECT_TRUE(dockLog().contains("Backup read: key=autohide missing (stderr=launch path not accessible)"));
    EXPECT_TRUE(
        dockLog().contains("Defaults write (activate) failed: key=autohide, stderr=launch path not accessible"));

    desktop->commandRunner().setLaunchFailure(std::nullopt);
    // Commands work again, but the Dock restart fails because no Dock process runs. The failure is
    // logged, and the service still becomes inactive.
    fallback->deactivate();
    EXPECT_TRUE(dockLog().contains("Dock restart failed (fallback-deactivate): No matching processes belonging to you "
                                   "were found"));
    EXPECT_FALSE(fallback->isActive());
}

TEST_F(DockMissionControlFallbackServiceTest, TheMissingKeyMessageOfTheToolIsTrimmedInTheLog)
{
    makeDockFallback()->activate();
    // value(0) yields an empty string when no line matched, so the checks below then fail rather
    // than crash.
    const QString line = dockLog().filter("key=mcx-expose-disabled missing").value(0);
    EXPECT_TRUE(line.startsWith("Backup read: key=mcx-expose-disabled missing (stderr="));
    EXPECT_TRUE(line.endsWith("The domain/default pair of (com.apple.dock, mcx-expose-disabled) does not exist)"));
    // The tool's message is logged without a leading newline.
    EXPECT_FALSE(line.contains("stderr=\n"));
}

} // namespace
