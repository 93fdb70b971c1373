// SPDX-License-Identifier: GPL-3.0-or-later
#include "GSettingsScene.h"

#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/SettingsCounterparts.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::GSettingsScene;
using vesk::platform::testing::GSettingsServicesRunner;

namespace {

// Program path that defaultsCommand passes to GSettingsServicesRunner::run, so each call is taken
// as a defaults-tool command. Other paths, as the killall and open calls in the restart test show,
// are refused with status 1 or need no action.
const QString defaultsTool = QStringLiteral("/usr/bin/defaults");
const QString dockDomain = QStringLiteral("com.apple.dock");

// One parameter of the session and crash suites. name becomes the instance's test name through the
// suite's name lambda and PrintTo. xdgCurrentDesktop is the string given to runnerFor.
struct DesktopCase {
    const char* name;
    const char* xdgCurrentDesktop;
    // Whether the desktop's notification banners and hot corners are GSettings keys.
    bool hasToggles;
    // When true, SetUp changes six keys before taking its snapshot, so before holds the user's
    // values rather than the schema's.
    bool customised;
};

// gtest calls this to print a parameter in failure messages; without it, the struct would be shown
// as raw bytes.
void PrintTo(const DesktopCase& desktop, std::ostream* out)
{
    *out << desktop.name;
}

// Shared by the stop path and the crash path. SetUp records values and set keys before any
// session, and each test compares against them once the keys are put back.
class GSettingsSessionTest : public GSettingsScene, public ::testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override
    {
        GSettingsScene::SetUp();
        // The scene's own SetUp may skip or fail fatally; going on would customise and snapshot a
        // scene that was never made.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Customising comes before the snapshot, so a restore must bring back the user's values
        // and not the schema defaults.
        if (GetParam().customised)
            customise();
        before = snapshot();
        // Recorded apart from the values: a key the user left at its default must end up reset,
        // not written with a value equal to the default.
        setBefore = keysSet();
        // The runner is built only after the snapshot, so nothing it does at construction can leak
        // into before.
        runner = runnerFor(QString::fromUtf8(GetParam().xdgCurrentDesktop));
    }

    // A user who changed some of the keys a session blocks, one of them to
    // what the session writes anyway.
    void customise()
    {
        set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
        set(wm, QStringLiteral("switch-windows"), QStringLiteral("['<Super>Tab', '<Alt>Tab']"));
        set(wm, QStringLiteral("switch-to-workspace-left"), QStringLiteral("['<Control><Alt>Left', '<Super>Page_Up']"));
        set(wm, QStringLiteral("move-to-workspace-3"), QStringLiteral("['<Super><Shift>3']"));
        set(wm, QStringLiteral("panel-main-menu"), QStringLiteral("@as []"));
        set(notifications, QStringLiteral("show-banners"), QStringLiteral("false"));
    }

    // Called first by each test body. The two asserts prove that before differs from what a
    // session writes, so a later match with before shows a real restore and not a session that did
    // nothing.
    void startSession()
    {
        // The schemas' own values are not what a session writes either.
        ASSERT_NE(before.at(wm + " switch-applications"), "@as []");
        ASSERT_EQ(before.at(interface + " enable-hot-corners"), "true");
        // Kept as members so that the stop test can deactivate them and the crash test can drop
        // them without a stop.
        dock = dockFallback(*runner);
        thumbnails = thumbnailSuppression(*runner);
        dock->activate();
        thumbnails->activate();
    }

    // What a session blocks on this desktop, and that nothing else changed.
    void expectBlocked()
    {
        // Compared key by key with before, using the snapshot's "schema key" strings.
        const std::map<QString, QString> during = snapshot();
        // Keys on wm that every case here empties. In the customised cases panel-main-menu is
        // already "@as []", so for it only the checks after the restore show whether the session
        // wrote it.
        const std::vector<QString> blocked{wm + " switch-windows",           wm + " switch-applications",
                                           wm + " switch-to-workspace-left", wm + " switch-to-workspace-1",
                                           wm + " move-to-workspace-3",      wm + " move-to-workspace-right",
                                           wm + " panel-main-menu"};
        for (const QString& key : blocked)
            EXPECT_EQ(during.at(key), "@as []") << key.toStdString();
        const QString hotCorners = interface + " enable-hot-corners";
        const QString banners = notifications + " show-banners";
        // With hasToggles (the GNOME cases) the session turns hot corners and banners off. Without
        // it (Budgie) both must stay exactly as before.
        EXPECT_EQ(during.at(hotCorners), GetParam().hasToggles ? "false" : before.at(hotCorners));
        EXPECT_EQ(during.at(banners), GetParam().hasToggles ? "false" : before.at(banners));
        std::vector<GSettingsKey> mapped;
        // Gathers every GSettings key that some defaults setting of this runner's family maps to.
        // Every key outside this set must be unchanged during the session, which catches a write
        // beyond the counterparts.
        for (const auto& counterpart : SettingsCounterparts::gsettings(runner->family())) {
            for (const auto& target : counterpart.targets)
                mapped.push_back(target.key);
        }
        for (const auto& [key, value] : during) {
            // Snapshot keys are "schema key". Splitting at the first space turns wm + "
            // switch-windows" back into the schema wm and the key "switch-windows".
            const qsizetype space = key.indexOf(' ');
            const GSettingsKey gsettingsKey{key.left(space), key.mid(space + 1)};
            if (std::find(mapped.begin(), mapped.end(), gsettingsKey) == mapped.end()) {
                EXPECT_EQ(value, before.at(key)) << key.toStdString();
            }
        }
    }

    // Every snapshot key's value before the session, keyed "schema key".
    std::map<QString, QString> before;
    // The keys the user had set: a key at its schema's default is still not
    // set afterwards, so that later changes of the desktop's defaults reach it.
    std::set<QString> setBefore;
    // Declared before the two services, so on destruction the services go first and never outlive
    // the runner they were built on.
    std::unique_ptr<GSettingsCommandRunner> runner;
    std::unique_ptr<DockMissionControlFallbackService> dock;
    std::unique_ptr<ScreenshotThumbnailSuppressionService> thumbnails;
};

// After the stops, both the values and the set of explicitly set keys must equal the state before
// the session. Both backups kept in defaults must also be gone, so a later launch finds nothing to
// restore.
TEST_P(GSettingsSessionTest, TheStopPutsEveryKeyBackAsTheUserHadIt)
{
    startSession();
    expectBlocked();

    dock->deactivate();
    thumbnails->deactivate();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

// The crash path on the desktops where the user's own values differ most.
class GSettingsCrashTest : public GSettingsSessionTest { };

// Dropping the services without deactivate stands for a crash: the backups stay in defaults. A new
// runner and new services must then bring every key back from them through emergencyRestore alone.
TEST_P(GSettingsCrashTest, TheLaunchAfterACrashPutsEveryKeyBack)
{
    startSession();
    expectBlocked();
    // The process ends without a stop; the next launch has a runner and services of its own.
    dock.reset();
    thumbnails.reset();
    // The old runner is replaced only after the services made from it are gone. Whatever the
    // restore needs must therefore come from defaults and GSettings, not from state held in
    // memory.
    runner = runnerFor(QString::fromUtf8(GetParam().xdgCurrentDesktop));

    dockFallback(*runner)->emergencyRestore();
    thumbnailSuppression(*runner)->emergencyRestore();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

// The lambda names each instance after DesktopCase::name, as in
// Desktops/GSettingsSessionTest.TheStopPutsEveryKeyBackAsTheUserHadIt/GnomeCustomised.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsSessionTest,
                         ::testing::Values(DesktopCase{"GnomeAsInstalled", "ubuntu:GNOME", true, false},
                                           DesktopCase{"GnomeCustomised", "ubuntu:GNOME", true, true},
                                           DesktopCase{"BudgieCustomised", "Budgie:GNOME", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Only the customised cases, where the user's values differ most from the schema defaults.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsCrashTest,
                         ::testing::Values(DesktopCase{"GnomeCustomised", "ubuntu:GNOME", true, true},
                                           DesktopCase{"BudgieCustomised", "Budgie:GNOME", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct NextDesktopCase {
    const char* name;
    const char* xdgCurrentDesktop;
};

void PrintTo(const NextDesktopCase& desktop, std::ostream* out)
{
    *out << desktop.name;
}

// A session under GNOME that ended without a stop; the next launch runs under
// another desktop, which has no hot corners or banners of its own in GSettings.
class GSettingsCrashUnderAnotherDesktopTest : public GSettingsScene,
                                              public ::testing::WithParamInterface<NextDesktopCase> { };

// Only switch-applications is customised here. The GNOME runner and its services die at the
// closing brace without a stop, and the asserts check that they really changed the three keys
// before another desktop restores them.
TEST_P(GSettingsCrashUnderAnotherDesktopTest, TheNextLaunchPutsBackWhatTheGnomeSessionChanged)
{
    set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
    const std::map<QString, QString> before = snapshot();
    const std::set<QString> setBefore = keysSet();
    {
        auto gnome = runnerFor(QStringLiteral("ubuntu:GNOME"));
        dockFallback(*gnome)->activate();
        thumbnailSuppression(*gnome)->activate();
    }
    ASSERT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "false");
    ASSERT_EQ(value(notifications, QStringLiteral("show-banners")), "false");
    ASSERT_EQ(value(wm, QStringLiteral("switch-applications")), "@as []");

    // This runner belongs to another desktop family. The restore must still give back before in
    // full, since the backups name the GSettings keys themselves, as the toggle test's read output
    // shows.
    auto next = runnerFor(QString::fromUtf8(GetParam().xdgCurrentDesktop));
    dockFallback(*next)->emergencyRestore();
    thumbnailSuppression(*next)->emergencyRestore();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsCrashUnderAnotherDesktopTest,
                         ::testing::Values(NextDesktopCase{"Xfce", "XFCE"}, NextDesktopCase{"Budgie", "Budgie:GNOME"},
                                           NextDesktopCase{"Cinnamon", "X-Cinnamon"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// logLine is the single, exact line the runner must log across both sessions.
struct MissingCase {
    const char* name;
    const char* xdgCurrentDesktop;
    const char* logLine;
};

void PrintTo(const MissingCase& desktop, std::ostream* out)
{
    *out << desktop.name;
}

class GSettingsMissingDesktopTest : public GSettingsScene, public ::testing::WithParamInterface<MissingCase> { };

// Two whole sessions on one runner must change no value, never create the key file and log the
// reason once, not once per session.
TEST_P(GSettingsMissingDesktopTest, ASessionChangesNothingAndSaysSoOnce)
{
    const std::map<QString, QString> before = snapshot();
    auto runner = runnerFor(QString::fromUtf8(GetParam().xdgCurrentDesktop));
    for (int session = 0; session < 2; ++session) {
        auto dock = dockFallback(*runner);
        auto thumbnails = thumbnailSuppression(*runner);
        dock->activate();
        thumbnails->activate();
        dock->deactivate();
        thumbnails->deactivate();
    }
    EXPECT_EQ(snapshot(), before);
    // No key file at all means not even a write-back of an unchanged value reached the keyfile
    // backend.
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_EQ(runnerLog(), QStringList{QString::fromUtf8(GetParam().logLine)});
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, GSettingsMissingDesktopTest,
    ::testing::Values(MissingCase{"MateWithoutItsSchemas", "MATE",
                                  "None of the MATE GSettings schemas that a session changes is installed; the "
                                  "desktop's settings are left as they are"},
                      MissingCase{"Xfce", "XFCE",
                                  "The desktop \"XFCE\" keeps none of the settings a session changes in GSettings; "
                                  "they are left as they are"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A desktop whose window manager keeps each binding as one text, and whose
// notification switch has the opposite sense: schemas of the test's own in
// the shape of MATE's.
class GSettingsSingleTextBindingsTest : public GSettingsScene {
protected:
    static inline const QString global = QStringLiteral("org.mate.Marco.global-keybindings");
    static inline const QString window = QStringLiteral("org.mate.Marco.window-keybindings");
    static inline const QString daemon = QStringLiteral("org.mate.NotificationDaemon");

    void SetUp() override
    {
        GSettingsScene::SetUp();
        if (IsSkipped())
            return;
        // Each binding is one text of type s, with 'disabled' as its off value. show-desktop is
        // left at its default, and do-not-disturb is the reverse of show-banners: true silences.
        installSchemas(R"(<schemalist>
  <schema id="org.mate.Marco.global-keybindings" path="/org/mate/marco/global-keybindings/">
    <key name="switch-windows" type="s"><default>'&lt;Alt&gt;Tab'</default></key>
    <key name="show-desktop" type="s"><default>'&lt;Control&gt;&lt;Alt&gt;d'</default></key>
    <key name="switch-to-workspace-left" type="s"><default>'&lt;Control&gt;&lt;Alt&gt;Left'</default></key>
    <key name="switch-to-workspace-2" type="s"><default>'disabled'</default></key>
  </schema>
  <schema id="org.mate.Marco.window-keybindings" path="/org/mate/marco/window-keybindings/">
    <key name="move-to-workspace-left" type="s"><default>'&lt;Control&gt;&lt;Shift&gt;&lt;Alt&gt;Left'</default></key>
    <key name="maximize" type="s"><default>'&lt;Alt&gt;F10'</default></key>
  </schema>
  <schema id="org.mate.NotificationDaemon" path="/org/mate/notification-daemon/">
    <key name="do-not-disturb" type="b"><default>false</default></key>
  </schema>
</schemalist>)");
        // Stops the test if the installed schemas did not reach the tool's list, as every later
        // check would then be about nothing.
        ASSERT_TRUE(user->listSchemas().value_or(QStringList()).contains(global));
        // Added so that snapshot(), and the comparison with before after the stop, take in the
        // test's schemas too.
        snapshotSchemas << global << window << daemon;
    }
};

TEST_F(GSettingsSingleTextBindingsTest, ASessionDisablesTheBindingsAndTheStopPutsThemBack)
{
    set(global, QStringLiteral("switch-windows"), QStringLiteral("'<Super>Tab'"));
    // Taken after the user's own switch-windows value is set, so the stop must bring that value
    // back and not the schema's.
    const std::map<QString, QString> before = snapshot();
    auto runner = runnerFor(QStringLiteral("MATE"));
    auto dock = dockFallback(*runner);
    auto thumbnails = thumbnailSuppression(*runner);
    dock->activate();
    thumbnails->activate();

    // Every binding of the global schema reads 'disabled', including switch-to-workspace-2, which
    // already was. maximize is no counterpart and keeps its default.
    for (const QString key : {"switch-windows", "show-desktop", "switch-to-workspace-left", "switch-to-workspace-2"})
        EXPECT_EQ(value(global, key), "'disabled'") << key.toStdString();
    EXPECT_EQ(value(window, QStringLiteral("move-to-workspace-left")), "'disabled'");
    EXPECT_EQ(value(window, QStringLiteral("maximize")), "'<Alt>F10'");
    EXPECT_EQ(value(daemon, QStringLiteral("do-not-disturb")), "true");
    // A MATE runner leaves the GNOME wm schema, also present in the scene, alone.
    EXPECT_EQ(value(wm, QStringLiteral("switch-applications")), before.at(wm + " switch-applications"));

    dock->deactivate();
    thumbnails->deactivate();
    EXPECT_EQ(snapshot(), before);
    // The test schema has no panel-main-menu, so the runner uses the keys it finds and logs the
    // missing one once. autohide has no MATE counterpart at all and is logged once as well.
    EXPECT_EQ(logs.count(
                  "MATE lacks some GSettings keys that stand for (com.apple.dock, mcx-expose-disabled); the others are "
                  "used. Missing: org.mate.Marco.global-keybindings panel-main-menu,"),
              1);
    EXPECT_EQ(logs.count("MATE has no GSettings counterpart of (com.apple.dock, autohide); left as it is"), 1);
}

class GSettingsCommandRunnerTest : public GSettingsScene {
protected:
    // Lets tests send defaults-tool command lines (read, write or delete with domain and key)
    // through GSettingsServicesRunner and get back a CommandResult.
    CommandResult defaultsCommand(GSettingsCommandRunner& runner, const QStringList& arguments)
    {
        return GSettingsServicesRunner(runner).run(defaultsTool, arguments);
    }

    // The environment of a GSettings that fails at first, as the desktop's
    // did before D-Bus was up at login (here its schemas cannot be read),
    // until `startAnswering`; from then on it is the real one.
    QProcessEnvironment failingAtFirst() { return withBrokenSchemas(); }
    void startAnswering() const { repairSchemas(); }
};

// Two rounds of read, write and delete for two keys with no counterpart. Reads fail with 1, writes
// and deletes succeed without a change, and each key is logged only the first time it is met.
TEST_F(GSettingsCommandRunnerTest, EachKeyWithoutCounterpartIsLoggedOnce)
{
    auto runner = runnerFor(QStringLiteral("GNOME"));
    for (int round = 0; round < 2; ++round) {
        for (const char* key : {"autohide", "autohide-delay"}) {
            EXPECT_EQ(defaultsCommand(*runner, {"read", dockDomain, key}).exitStatus, 1);
            EXPECT_EQ(defaultsCommand(*runner, {"write", dockDomain, key, "-bool", "true"}).exitStatus, 0);
            EXPECT_EQ(defaultsCommand(*runner, {"delete", dockDomain, key}).exitStatus, 0);
        }
    }
    EXPECT_EQ(runnerLog(),
              (QStringList{"GNOME has no GSettings counterpart of (com.apple.dock, autohide); left as it is",
                           "GNOME has no GSettings counterpart of (com.apple.dock, autohide-delay); left as it is"}));
}

TEST_F(GSettingsCommandRunnerTest, ABackupTextNamingAnotherSettingWritesNothing)
{
    auto runner = runnerFor(QStringLiteral("GNOME"));
    const QString theme = value(interface, QStringLiteral("gtk-theme"));
    const QString switcher = value(wm, QStringLiteral("switch-windows"));
    const CommandResult result = defaultsCommand(
        *runner,
        {"write", dockDomain, "mcx-expose-disabled",
         R"({"org.gnome.desktop.wm.keybindings switch-windows":"@as []","org.gnome.desktop.interface gtk-theme":"'Evil'"})"});
    // The whole write is refused with status 1 and an error naming the key that does not belong to
    // mcx-expose-disabled. switch-windows, a real counterpart, is not written either, so no part
    // of the text is applied.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardError.contains("org.gnome.desktop.interface gtk-theme"))
        << result.standardError.toStdString();
    EXPECT_EQ(value(interface, QStringLiteral("gtk-theme")), theme);
    EXPECT_EQ(value(wm, QStringLiteral("switch-windows")), switcher);
}

// What a restore does where the backup holds no GSettings values: the key was
// not there, or a boolean that is not the session's.
TEST_F(GSettingsCommandRunnerTest, DeletingOrUnblockingAKeyResetsItsSettingsToTheSchemaDefaults)
{
    // Read before the loop's first set, so it is the schema's own value.
    const QString schemaDefault = value(wm, QStringLiteral("switch-applications"));
    // Both commands must end a block the same way: a delete (the key was not there) and a write of
    // false (a boolean that is not the session's).
    for (const QStringList& command : {QStringList{"delete", dockDomain, "mcx-expose-disabled"},
                                       QStringList{"write", dockDomain, "mcx-expose-disabled", "-bool", "false"}}) {
        set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
        auto runner = runnerFor(QStringLiteral("GNOME"));
        // A new runner each round; the result must equal a default CommandResult.
        EXPECT_EQ(defaultsCommand(*runner, command), CommandResult{}) << command.join(' ').toStdString();
        EXPECT_EQ(value(wm, QStringLiteral("switch-applications")), schemaDefault) << command.join(' ').toStdString();
    }
    set(interface, QStringLiteral("enable-hot-corners"), QStringLiteral("false"));
    // A delete of showMissionControlGestureEnabled resets enable-hot-corners, so its schema
    // default "true" comes back over the false set just before.
    EXPECT_EQ(defaultsCommand(*runnerFor(QStringLiteral("GNOME")),
                              {"delete", dockDomain, "showMissionControlGestureEnabled"}),
              CommandResult{});
    EXPECT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "true");
}

// A switch writes as the defaults boolean; it reads as the key behind it, so
// that its backup says which key it holds.
TEST_F(GSettingsCommandRunnerTest, AToggleWritesAsTheDefaultsBooleanAndReadsAsItsKey)
{
    // A write of false turns show-banners off. A read then returns JSON of "schema key" to value
    // text, and null where the key is at its default, so that a restore can tell a reset from a
    // write.
    auto runner = runnerFor(QStringLiteral("GNOME"));
    const QStringList key{"com.apple.screencapture", "show-thumbnail"};
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"write"} + key + QStringList{"-bool", "false"}).exitStatus, 0);
    EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), "false");
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"read"} + key).standardOutput,
              "{\"org.gnome.desktop.notifications show-banners\":\"false\"}\n");
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"write"} + key + QStringList{"-bool", "true"}).exitStatus, 0);
    EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), "true");
    // Where it is the schema's default.
    ASSERT_TRUE(user->reset({notifications, QStringLiteral("show-banners")}).ok);
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"read"} + key).standardOutput,
              "{\"org.gnome.desktop.notifications show-banners\":null}\n");
}

// Backups stored before every key read as the GSettings keys behind it: the
// switches as plain booleans, the other keys as texts of values.
TEST_F(GSettingsCommandRunnerTest, AnOlderBackupIsStillPutBack)
{
    const std::map<QString, QString> before = snapshot();
    const QString switcher = wm + " switch-applications";
    // before's text for switch-applications, stored below as the raw JSON string inside the
    // mcx-expose-disabled entry.
    const QJsonObject values{{switcher, before.at(switcher)}};
    // Wraps a value as {"existing":{"_0":value}}. A key that was absent is stored as
    // {"missing":{}}, as for autohide.
    const auto existing = [](const QJsonObject& value) {
        return QJsonObject{{"existing", QJsonObject{{"_0", value}}}};
    };
    const QJsonObject dockBackup{
        {"showMissionControlGestureEnabled", existing(QJsonObject{{"bool", QJsonObject{{"_0", true}}}})},
        {"mcx-expose-disabled",
         existing(QJsonObject{
             {"raw", QJsonObject{{"_0", QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact))}}}})},
        {"autohide", QJsonObject{{"missing", QJsonObject{}}}}};
    // Stored under each service's backup key as if a session had run. The thumbnail backup is
    // written through the service's own BackupState.
    defaults->setData(DockMissionControlFallbackService::backupDefaultsKey, QJsonDocument(dockBackup).toJson());
    defaults->setData(ScreenshotThumbnailSuppressionService::backupDefaultsKey,
                      ScreenshotThumbnailSuppressionService::BackupState{true}.toJson());
    // What the session had blocked.
    set(interface, QStringLiteral("enable-hot-corners"), QStringLiteral("false"));
    set(notifications, QStringLiteral("show-banners"), QStringLiteral("false"));
    set(wm, QStringLiteral("switch-applications"), QStringLiteral("@as []"));

    // A new runner and new services put everything back from the stored backups alone, then remove
    // them.
    auto runner = runnerFor(QStringLiteral("GNOME"));
    dockFallback(*runner)->emergencyRestore();
    thumbnailSuppression(*runner)->emergencyRestore();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

TEST_F(GSettingsCommandRunnerTest, RestartingTheDockNeedsNothingAndOtherToolsDoNotRun)
{
    // A runner on a connection name that was never opened. Restarting Dock needs no action and
    // succeeds. Other killall targets and open fail with 1, and no key file appears.
    DesktopSettingsCommandRunner runner(runnerFor(QStringLiteral("GNOME")), QDBusConnection(QStringLiteral("no bus")),
                                        QStringLiteral("GNOME"), {});
    EXPECT_EQ(runner.run("/usr/bin/killall", {"Dock"}), CommandResult{});
    EXPECT_EQ(runner.run("/usr/bin/killall", {"Finder"}).exitStatus, 1);
    EXPECT_EQ(runner.run("/usr/bin/open", {"-a", "Mail"}).exitStatus, 1);
    EXPECT_FALSE(QFile::exists(keyFile()));
}

TEST_F(GSettingsCommandRunnerTest, SchemasThatCannotBeReadCountAsNothingInstalledAndThatIsSaidOnce)
{
    // withBrokenSchemas makes listing the schemas fail, so the runner counts none as installed.
    // Reads fail with 1 and writes return 0 without a change. Over two rounds each of the two log
    // lines appears once.
    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(withBrokenSchemas()), QStringLiteral("GNOME"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(defaultsCommand(runner, {"read", dockDomain, "mcx-expose-disabled"}).exitStatus, 1);
        EXPECT_EQ(defaultsCommand(runner, {"write", dockDomain, "mcx-expose-disabled", "-bool", "true"}).exitStatus, 0);
    }
    const QStringList log = runnerLog();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("The installed GSettings schemas could not be listed: ")) << log[0].toStdString();
    EXPECT_EQ(log[1], "None of the GNOME GSettings schemas that a session changes is installed; the desktop's settings "
                      "are left as they are");
}

// The tool fails at first (D-Bus is not up yet when Vesk starts at login) and
// answers later: the next session changes the settings.
TEST_F(GSettingsCommandRunnerTest, ASessionStartAsksAgainWhatIsInstalled)
{
    const QProcessEnvironment failing = failingAtFirst();
    const std::map<QString, QString> before = snapshot();
    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(failing), QStringLiteral("GNOME"));

    for (int session = 0; session < 2; ++session) {
        // Each session start makes the runner ask the tool again. Without it, session 1 would
        // reuse session 0's empty answer and change nothing.
        runner.forgetInstalledSchemas();
        auto dock = dockFallback(runner);
        auto thumbnails = thumbnailSuppression(runner);
        dock->activate();
        thumbnails->activate();
        // Its start and its stop see the same answer, whatever the tool says meanwhile.
        startAnswering();
        // Session 0 began while the tool failed, so it changed nothing and the keys stay "true"
        // even once answering starts. Session 1 began with the tool answering and turns both to
        // "false".
        const QString expected = session == 0 ? QStringLiteral("true") : QStringLiteral("false");
        EXPECT_EQ(value(interface, QStringLiteral("enable-hot-corners")), expected) << "session " << session;
        EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), expected) << "session " << session;
        dock->deactivate();
        thumbnails->deactivate();
        EXPECT_EQ(snapshot(), before) << "session " << session;
    }
}

// After a crash, a launch whose tool cannot say what is installed (D-Bus not
// up yet at login) puts nothing back and keeps the backups: the launch after
// it puts every key back.
TEST_F(GSettingsCommandRunnerTest, ALaunchWhoseToolCannotListTheSchemasKeepsTheBackupsForTheNext)
{
    // Built before the crash but used only by the launches below; the crashed runner uses the
    // scene's working tool.
    const QProcessEnvironment failing = failingAtFirst();
    const std::map<QString, QString> before = snapshot();
    {
        auto crashed = runnerFor(QStringLiteral("GNOME"));
        dockFallback(*crashed)->activate();
        thumbnailSuppression(*crashed)->activate();
    }
    const std::map<QString, QString> changed = snapshot();
    ASSERT_NE(changed, before);

    // First launch: the tool fails, so the keys must stay as changed and both backups kept. Second
    // launch, after repair: before comes back and the backups are removed.
    for (const bool answers : {false, true}) {
        if (answers)
            startAnswering();
        // A new runner each pass, so the second pass cannot reuse the first pass's failed schema
        // answer.
        GSettingsCommandRunner launch(std::make_unique<GSettingsTool>(failing), QStringLiteral("GNOME"));
        dockFallback(launch)->emergencyRestore();
        thumbnailSuppression(launch)->emergencyRestore();
        EXPECT_EQ(snapshot(), answers ? before : changed) << "tool answers: " << answers;
        EXPECT_EQ(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey), !answers);
        EXPECT_EQ(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey), !answers);
    }
}

// The settings commands are carried out in this process: with no program to
// be found on the PATH, a whole session's start and stop still block and put
// back every key.
TEST_F(GSettingsCommandRunnerTest, ASessionStartsAndStopsWithoutStartingAnyProcess)
{
    set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
    const std::map<QString, QString> before = snapshot();
    const std::set<QString> setBefore = keysSet();
    // Built on the scene's environment. Its tool still works once PATH holds no programs, so its
    // calls start no process.
    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(environment), QStringLiteral("ubuntu:GNOME"));
    auto dock = dockFallback(runner);
    auto thumbnails = thumbnailSuppression(runner);
    const QByteArray path = qgetenv("PATH");
    // Points PATH at a path holding no programs for the work, then restores it, so any attempt to
    // start a gsettings process would find nothing.
    const auto withoutPrograms = [&](const std::function<void()>& work) {
        qputenv("PATH", QFile::encodeName(folder.filePath("no-programs")));
        work();
        qputenv("PATH", path);
    };

    // The times are only printed, never checked.
    QElapsedTimer timer;
    timer.start();
    withoutPrograms([&] {
        dock->activate();
        thumbnails->activate();
    });
    const qint64 start = timer.restart();
    EXPECT_EQ(value(wm, QStringLiteral("switch-applications")), "@as []");
    EXPECT_EQ(value(wm, QStringLiteral("switch-to-workspace-right")), "@as []");
    EXPECT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "false");
    EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), "false");

    timer.restart();
    withoutPrograms([&] {
        dock->deactivate();
        thumbnails->deactivate();
    });
    const qint64 stop = timer.elapsed();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
    std::printf("The settings commands of a session's start took %lld ms, of its stop %lld ms\n",
                static_cast<long long>(start), static_cast<long long>(stop));
}

// Storage that does not answer (the key file is a pipe that no one writes):
// the call fails in time, later calls fail at once while it has not ended,
// and the tool answers again once it has.
TEST_F(GSettingsCommandRunnerTest, ACallThatDoesNotEndInTimeFailsAndLaterOnesAtOnceUntilItHasEnded)
{
    // The key file's folder is made, then a FIFO takes the key file's place. Opening a FIFO for
    // reading blocks while it has no writer, so the tool's get cannot end.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).path()));
    const QByteArray pipe = QFile::encodeName(keyFile());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // The second argument is the time limit in milliseconds, which appears in the error text
    // below.
    GSettingsTool tool(environment, 100);
    const GSettingsKey theme{interface, QStringLiteral("gtk-theme")};

    const GSettingsTool::Result late = tool.get(theme);
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.error.contains("get org.gnome.desktop.interface gtk-theme did not end within 100 ms"))
        << late.error.toStdString();
    // While the blocked get still waits, a set fails at once and names the earlier call.
    const GSettingsTool::Result meanwhile = tool.set(theme, QStringLiteral("'Other'"));
    EXPECT_FALSE(meanwhile.ok);
    EXPECT_TRUE(meanwhile.error.contains("has not ended an earlier call (get org.gnome.desktop.interface gtk-theme)"))
        << meanwhile.error.toStdString();

    // A writer gives the waiting read its end (opened for reading and
    // writing, which never waits), and the pipe is gone for later calls.
    const int writer = ::open(pipe.constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    // Removing the path before closing means later calls find no pipe and read the keyfile
    // backend's defaults.
    ASSERT_EQ(::unlink(pipe.constData()), 0);
    ::close(writer);
    GSettingsTool::Result answer;
    const QDeadlineTimer deadline(30000);
    // Polls every 10 ms for up to 30 s, until the earlier call has ended and a get succeeds again.
    while (!(answer = tool.get(theme)).ok && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(answer.ok) << answer.error.toStdString();
    EXPECT_EQ(answer.output, value(interface, QStringLiteral("gtk-theme")));
    // A key not in the schema still fails, so the success above comes from a real read and not a
    // tool that now accepts anything.
    EXPECT_FALSE(tool.get({interface, QStringLiteral("no-such-key")}).ok);
}

struct UnwritableCase {
    const char* name;
    // Made in place of the key file's folder or of the key file.
    const char* path;
    // True: the key file's own path is made as a folder. False: the path's parent is made and an
    // empty file takes the settings folder's place.
    bool directory;
};

void PrintTo(const UnwritableCase& storage, std::ostream* out)
{
    *out << storage.name;
}

class GSettingsUnwritableTest : public GSettingsScene, public ::testing::WithParamInterface<UnwritableCase> { };

// Storage that cannot be written: a write or a reset fails and says why,
// and a session's start through the runner fails rather than counting as done.
TEST_P(GSettingsUnwritableTest, WritesAndResetsFail)
{
    const QString path = folder.filePath(QString::fromUtf8(GetParam().path));
    ASSERT_TRUE(QDir().mkpath(GetParam().directory ? path : QFileInfo(path).path()));
    if (!GetParam().directory) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    GSettingsTool tool(environment);
    const GSettingsKey corners{interface, QStringLiteral("enable-hot-corners")};
    const GSettingsTool::Result written = tool.set(corners, QStringLiteral("false"));
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.isEmpty());
    const GSettingsTool::Result reset = tool.reset(corners);
    EXPECT_FALSE(reset.ok);
    EXPECT_FALSE(reset.error.isEmpty());
    // Both failures left the key at its schema default "true".
    EXPECT_EQ(tool.get(corners).output, "true");

    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(environment), QStringLiteral("GNOME"));
    // Through the runner the same failure gives exit status 1, and the error names show-banners,
    // the key behind show-thumbnail.
    const CommandResult blocked =
        GSettingsServicesRunner(runner).run(defaultsTool,
                                            {"write", "com.apple.screencapture", "show-thumbnail", "-bool", "false"});
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_TRUE(blocked.standardError.contains("org.gnome.desktop.notifications show-banners"))
        << blocked.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Storage, GSettingsUnwritableTest,
                         ::testing::Values(UnwritableCase{"FolderIsAFile", "config/glib-2.0/settings", false},
                                           UnwritableCase{"KeyFileIsAFolder", "config/glib-2.0/settings/keyfile",
                                                          true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The desktop's own `gsettings` over the scene's key file.
class GSettingsAsTheDesktopsToolTest : public GSettingsScene {
protected:
    void SetUp() override
    {
        GSettingsScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The comparisons need the desktop's own gsettings program; without it the suite is
        // skipped, not failed.
        program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (program.isEmpty())
            GTEST_SKIP() << "gsettings (libglib2.0-bin) is not installed";
    }

    // Its output, or none where it failed.
    std::optional<QString> desktopTool(const QStringList& arguments,
                                       const QString& backend = QStringLiteral("keyfile")) const
    {
        QProcessEnvironment tool = environment;
        tool.insert(QStringLiteral("GSETTINGS_BACKEND"), backend);
        QProcess process;
        process.setProcessEnvironment(tool);
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // "<schema> <key> <value>" lines as each schema's values.
    static std::map<QString, std::map<QString, QString>> bySchema(const QString& listed)
    {
        std::map<QString, std::map<QString, QString>> values;
        for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() >= 3)
                values[parts[0]][parts[1]] = parts.mid(2).join(QLatin1Char(' '));
        }
        return values;
    }

    // Takes the list by value, so the caller's copy stays in its order.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    QString program;
};

// Two keys are set first, so that user values differ from defaults and both listings must agree on
// each.
TEST_F(GSettingsAsTheDesktopsToolTest, EverySchemaReadsTheSame)
{
    set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
    set(interface, QStringLiteral("text-scaling-factor"), QStringLiteral("1.25"));
    const std::optional<QStringList> schemas = user->listSchemas();
    ASSERT_TRUE(schemas);
    const std::optional<QString> listedSchemas = desktopTool({QStringLiteral("list-schemas")});
    ASSERT_TRUE(listedSchemas);
    EXPECT_EQ(sorted(*schemas), sorted(listedSchemas->split(QLatin1Char('\n'), Qt::SkipEmptyParts)));

    const std::optional<QString> listed = desktopTool({QStringLiteral("list-recursively")});
    const std::optional<QString> listedDefaults =
        desktopTool({QStringLiteral("list-recursively")}, QStringLiteral("memory"));
    ASSERT_TRUE(listed && listedDefaults);
    const auto values = bySchema(*listed);
    const auto defaultValues = bySchema(*listedDefaults);
    // A schema of children only lists no line.
    const auto of = [](const auto& bySchemaValues, const QString& schema) {
        const auto found = bySchemaValues.find(schema);
        return found == bySchemaValues.end() ? std::map<QString, QString>() : found->second;
    };
    for (const QString& schema : *schemas) {
        const std::optional<std::map<QString, QString>> read = user->values(schema);
        ASSERT_TRUE(read) << schema.toStdString();
        EXPECT_EQ(*read, of(values, schema)) << schema.toStdString();
        EXPECT_EQ(user->defaultValues(schema), of(defaultValues, schema)) << schema.toStdString();
        QStringList keys;
        for (const auto& [key, value] : *read)
            keys << key;
        // keys comes from a std::map and is already sorted; only listKeys needs sorting.
        EXPECT_EQ(sorted(user->listKeys(schema).value_or(QStringList())), keys) << schema.toStdString();
    }
    // list-keys is checked against gsettings only for the scene's snapshot schemas.
    for (const QString& schema : snapshotSchemas) {
        EXPECT_EQ(sorted(user->listKeys(schema).value_or(QStringList())),
                  sorted(desktopTool({QStringLiteral("list-keys"), schema})
                             .value_or(QString())
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
    }
    EXPECT_EQ(user->values(wm)->at("switch-applications"), "['<Super>Tab']");
    EXPECT_EQ(user->defaultValues(wm)->at("switch-applications"), "['<Super>Tab', '<Alt>Tab']");
}

TEST_F(GSettingsAsTheDesktopsToolTest, WhatOneWritesTheOtherReadsAndBothRefuseTheSame)
{
    const QString keyboard = QStringLiteral("org.gnome.desktop.peripherals.keyboard");
    // One key of each kind: a list of texts, a boolean, a text, a choice, an
    // integer, an unsigned one and a number in a range, each to a value that
    // is not its default, in the tool's text and in the desktop tool's.
    const std::vector<std::tuple<QString, QString, QString, QString>> writes{
        {wm, "switch-windows", "@as []", "['<Super>Tab', '<Alt>Escape']"},
        {interface, "enable-animations", "false", "true"},
        {interface, "gtk-theme", "'HighContrast'", "Adwaita-dark"},
        {interface, "color-scheme", "'prefer-dark'", "'prefer-light'"},
        {interface, "cursor-size", "48", "32"},
        {keyboard, "repeat-interval", "uint32 20", "45"},
        {interface, "text-scaling-factor", "1.5", "2.25"},
    };
    for (const auto& [schema, key, ours, theirs] : writes) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(user->set({schema, key}, ours).ok);
        EXPECT_EQ(desktopTool({QStringLiteral("get"), schema, key}).value_or(QString()).trimmed(),
                  user->get({schema, key}).output);
        ASSERT_TRUE(desktopTool({QStringLiteral("set"), schema, key, theirs}));
        EXPECT_EQ(user->get({schema, key}).output,
                  desktopTool({QStringLiteral("get"), schema, key}).value_or(QString()).trimmed());
        ASSERT_TRUE(user->reset({schema, key}).ok);
        EXPECT_EQ(user->get({schema, key}).output, user->defaultValues(schema)->at(key));
        EXPECT_EQ(desktopTool({QStringLiteral("get"), schema, key}).value_or(QString()).trimmed(),
                  user->defaultValues(schema)->at(key));
    }
    // After every reset, no key is left set in the key file.
    EXPECT_TRUE(keysSet().empty());

    const std::vector<std::tuple<QString, QString, QString>> refused{
        {wm, "switch-windows", "'<Alt>Tab'"},        // not a list
        {wm, "switch-windows", "['<Alt>Tab'"},       // not a value
        {interface, "color-scheme", "'purple'"},     // not one of the choices
        {interface, "text-scaling-factor", "9.5"},   // out of the range
        {interface, "no-such-key", "true"},          // no such key
        {"org.example.NoSuchSchema", "key", "true"}, // no such schema
    };
    // Each bad value must be refused both by gsettings and by the tool, and the tool must give a
    // reason.
    for (const auto& [schema, key, text] : refused) {
        SCOPED_TRACE((key + QLatin1Char(' ') + text).toStdString());
        EXPECT_FALSE(desktopTool({QStringLiteral("set"), schema, key, text}));
        const GSettingsTool::Result result = user->set({schema, key}, text);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
    }
    // Reads and resets of an unknown key fail, and listings of an unknown schema return nothing
    // rather than an empty map.
    EXPECT_FALSE(user->get({interface, QStringLiteral("no-such-key")}).ok);
    EXPECT_FALSE(user->reset({interface, QStringLiteral("no-such-key")}).ok);
    EXPECT_FALSE(user->values(QStringLiteral("org.example.NoSuchSchema")));
    EXPECT_FALSE(user->defaultValues(QStringLiteral("org.example.NoSuchSchema")));
    EXPECT_FALSE(user->listKeys(QStringLiteral("org.example.NoSuchSchema")));
    EXPECT_TRUE(keysSet().empty());
}

// Tools with schema folders and key files of their own, side by side in one
// process: each sees its own.
TEST_F(GSettingsCommandRunnerTest, ToolsOfDifferentFoldersKeepToTheirOwn)
{
    installSchemas(R"(<schemalist><schema id="org.example.Own" path="/org/example/own/">
  <key name="flag" type="b"><default>false</default></key></schema></schemalist>)");
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // The keyfile backend under another XDG_CONFIG_HOME. Its schema folders lack org.example.Own,
    // installed only for the scene's tool.
    QProcessEnvironment elsewhere = QProcessEnvironment::systemEnvironment();
    elsewhere.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    elsewhere.insert(QStringLiteral("XDG_CONFIG_HOME"), other.filePath(QStringLiteral("config")));
    GSettingsTool second(elsewhere);

    ASSERT_TRUE(user->set({QStringLiteral("org.example.Own"), QStringLiteral("flag")}, QStringLiteral("true")).ok);
    EXPECT_TRUE(user->listSchemas().value_or(QStringList()).contains("org.example.Own"));
    EXPECT_FALSE(second.listSchemas().value_or(QStringList()).contains("org.example.Own"));
    EXPECT_FALSE(second.get({QStringLiteral("org.example.Own"), QStringLiteral("flag")}).ok);

    // The write lands in the other folder's key file. The scene's key still reads "true", and its
    // key file lists only the Own flag.
    ASSERT_TRUE(second.set({interface, QStringLiteral("enable-hot-corners")}, QStringLiteral("false")).ok);
    EXPECT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "true");
    EXPECT_EQ(second.get({interface, QStringLiteral("enable-hot-corners")}).output, "false");
    EXPECT_TRUE(QFile::exists(other.filePath(QStringLiteral("config/glib-2.0/settings/keyfile"))));
    EXPECT_EQ(keysSet(), (std::set<QString>{"[org/example/own] flag"}));
}
} // namespace
