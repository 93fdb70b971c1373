/*
 * Checks how GSettingsCommandRunner answers the `defaults` commands that the dock fallback and
 * screenshot-thumbnail services issue, by reading and writing GSettings keys for the desktop named
 * in XDG_CURRENT_DESKTOP. The parameterised fixtures run a whole session: they customise keys,
 * take snapshot() and keysSet(), activate both services, check what is blocked, then deactivate. A
 * crash path drops the services without a stop and calls emergencyRestore from a fresh runner.
 * Both paths then compare against the first snapshots and require the backup entries in `defaults`
 * to be gone. Other cases cover absent schemas, single-text bindings, one-time logging, rejected
 * backup texts, older backup shapes, a tool that fails until D-Bus answers, and the tool's
 * timeout.
 */
#include "GSettingsScene.h"

#include "platform/x11/GSettingsCounterpart.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::GSettingsScene;

namespace {

// The program path the services would run; defaultsCommand hands it to the runner with
// read/write/delete arguments, and the runner answers them from GSettings.
const QString defaultsTool = QStringLiteral("/usr/bin/defaults");
const QString dockDomain = QStringLiteral("com.apple.dock");

// One desktop a session runs on, taken from its XDG_CURRENT_DESKTOP text.
struct DesktopCase {
    const char* name;
    const char* xdgCurrentDesktop;
    // Whether the desktop's notification banners and hot corners are GSettings keys.
    bool hasToggles;
    // When true, SetUp runs customise() before taking `before`, so the restore must bring back the
    // user's values rather than the schema defaults.
    bool customised;
};

// Lets gtest print a parameter as its name instead of as raw bytes.
void PrintTo(const DesktopCase& desktop, std::ostream* out)
{
    *out << desktop.name;
}

class GSettingsSessionTest : public GSettingsScene, public ::testing::WithParamInterface<DesktopCase> {
protected:
    // The order matters: customise, then snapshot, then the runner. `before` and `setBefore` must
    // hold the user's values, because every final comparison is made against them.
    void SetUp() override
    {
        GSettingsScene::SetUp();
        // The scene may skip or fail fatally, for example when its schemas cannot be set up; no
        // key is touched in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam().customised)
            customise();
        before = snapshot();
        setBefore = keysSet();
        // The GNOME and Budgie cases both end in ":GNOME" but expect different toggles, so the
        // family the runner picks depends on the whole text.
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

    // Builds both services over the fixture's runner and activates them. The two assertions first
    // make sure the keys checked later start away from their blocked values, so an unchanged key
    // cannot pass as blocked.
    void startSession()
    {
        // The schemas' own values are not what a session writes either.
        ASSERT_NE(before.at(wm + " switch-applications"), "@as []");
        ASSERT_EQ(before.at(interface + " enable-hot-corners"), "true");
        dock = dockFallback(*runner);
        thumbnails = thumbnailSuppression(*runner);
        dock->activate();
        thumbnails->activate();
    }

    // What a session blocks on this desktop, and that nothing else changed.
    void expectBlocked()
    {
        // Compares a fresh snapshot with `before` in three steps. Every listed binding must read
        // "@as []". The two toggles must read "false" only where the desktop keeps them in
        // GSettings, and otherwise keep their old value. Every key not mapped by the family's
        // counterparts must be unchanged.
        const std::map<QString, QString> during = snapshot();
        const std::vector<QString> blocked{wm + " switch-windows",           wm + " switch-applications",
                                           wm + " switch-to-workspace-left", wm + " switch-to-workspace-1",
                                           wm + " move-to-workspace-3",      wm + " move-to-workspace-right",
                                           wm + " panel-main-menu"};
        for (const QString& key : blocked)
            EXPECT_EQ(during.at(key), "@as []") << key.toStdString();
        const QString hotCorners = interface + " enable-hot-corners";
        const QString banners = notifications + " show-banners";
        EXPECT_EQ(during.at(hotCorners), GetParam().hasToggles ? "false" : before.at(hotCorners));
        EXPECT_EQ(during.at(banners), GetParam().hasToggles ? "false" : before.at(banners));
        std::vector<GSettingsKey> mapped;
        // The mapped keys are every target of every counterpart of the runner's family; keys in
        // this set but not in `blocked` are not checked here at all.
        for (const auto& counterpart : GSettingsCounterpart::forFamily(runner->family())) {
            for (const auto& target : counterpart.targets)
                mapped.push_back(target.key);
        }
        for (const auto& [key, value] : during) {
            // Snapshot keys are "<schema> <key>". For example, "org.gnome.desktop.wm.keybindings
            // switch-windows" splits at the first space into the schema and "switch-windows".
            const qsizetype space = key.indexOf(' ');
            const GSettingsKey gsettingsKey{key.left(space), key.mid(space + 1)};
            if (std::find(mapped.begin(), mapped.end(), gsettingsKey) == mapped.end()) {
                EXPECT_EQ(value, before.at(key)) << key.toStdString();
            }
        }
    }

    // The snapshot taken after customise(), which every test of this fixture must get back.
    std::map<QString, QString> before;
    // The keys the user had set: a key at its schema's default is still not
    // set afterwards, so that later changes of the desktop's defaults reach it.
    std::set<QString> setBefore;
    // Members are destroyed in reverse order of declaration, so `dock` and `thumbnails` go before
    // `runner`.
    std::unique_ptr<GSettingsCommandRunner> runner;
    std::unique_ptr<DockMissionControlFallbackService> dock;
    std::unique_ptr<ScreenshotThumbnailSuppressionService> thumbnails;
};

TEST_P(GSettingsSessionTest, TheStopPutsEveryKeyBackAsTheUserHadIt)
{
    startSession();
    expectBlocked();

    dock->deactivate();
    thumbnails->deactivate();
    // Values alone are not enough: keysSet() also tells a key explicitly set to its default apart
    // from one left unset.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    // With both backup entries removed, a later launch's emergencyRestore has nothing left to put
    // back.
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

// The crash path on the desktops where the user's own values differ most.
class GSettingsCrashTest : public GSettingsSessionTest { };

TEST_P(GSettingsCrashTest, TheLaunchAfterACrashPutsEveryKeyBack)
{
    startSession();
    expectBlocked();
    // The process ends without a stop; the next launch has a runner and services of its own.
    dock.reset();
    thumbnails.reset();
    // The old services are already gone before the runner they were built over is replaced.
    runner = runnerFor(QString::fromUtf8(GetParam().xdgCurrentDesktop));

    // The fresh services know only what the backup entries in `defaults` hold; the restore must
    // rebuild the user's keys, including which of them were set, from those entries.
    dockFallback(*runner)->emergencyRestore();
    thumbnailSuppression(*runner)->emergencyRestore();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(keysSet(), setBefore);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

// GnomeAsInstalled leaves the keys at their schema defaults. GnomeCustomised starts from the
// user's own values, and Budgie adds a desktop without the two toggles. The lambda names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsSessionTest,
                         ::testing::Values(DesktopCase{"GnomeAsInstalled", "ubuntu:GNOME", true, false},
                                           DesktopCase{"GnomeCustomised", "ubuntu:GNOME", true, true},
                                           DesktopCase{"BudgieCustomised", "Budgie:GNOME", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Only the customised cases, where a restore to schema defaults would be told apart from a restore
// to the user's values.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsCrashTest,
                         ::testing::Values(DesktopCase{"GnomeCustomised", "ubuntu:GNOME", true, true},
                                           DesktopCase{"BudgieCustomised", "Budgie:GNOME", false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The desktop the launch after the crash runs under.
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

// A GNOME session whose runner and services go out of scope without a stop. The launch that
// follows runs under another desktop and must still undo the GNOME keys.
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
    // These confirm the GNOME session did change the toggles and the customised binding, so the
    // later equality proves a restore took place.
    ASSERT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "false");
    ASSERT_EQ(value(notifications, QStringLiteral("show-banners")), "false");
    ASSERT_EQ(value(wm, QStringLiteral("switch-applications")), "@as []");

    // XFCE maps none of these settings, as its MissingCase log line says, so the restore under it
    // can only work from what the stored backups name.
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

// A desktop where a session changes nothing; logLine is the only line the runner may log.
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

// Two sessions run on one runner, yet only one log line is expected, so the message is given once
// per runner. The key file is never created, which means nothing was written to the backend.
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
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_EQ(runnerLog(), QStringList{QString::fromUtf8(GetParam().logLine)});
}

// MATE fails because its schemas are not installed in the scene; XFCE fails because it keeps none
// of these settings in GSettings.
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
    // These three schema ids are defined by the XML in SetUp.
    static inline const QString global = QStringLiteral("org.mate.Marco.global-keybindings");
    static inline const QString window = QStringLiteral("org.mate.Marco.window-keybindings");
    static inline const QString daemon = QStringLiteral("org.mate.NotificationDaemon");

    // Installs the test's own schemas, in which each binding is one string (the XML escapes < and
    // > as &lt; and &gt;) and "'disabled'" is the unbound value. After a skip the scene is not
    // ready, so SetUp returns early.
    void SetUp() override
    {
        GSettingsScene::SetUp();
        if (IsSkipped())
            return;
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
        // Checks that the schemas really compiled before any assertion relies on them.
        ASSERT_TRUE(user->listSchemas().value_or(QStringList()).contains(global));
        // Adding these schemas to snapshotSchemas makes snapshot() cover them, so the final
        // equality also checks the MATE keys.
        snapshotSchemas << global << window << daemon;
    }
};

TEST_F(GSettingsSingleTextBindingsTest, ASessionDisablesTheBindingsAndTheStopPutsThemBack)
{
    set(global, QStringLiteral("switch-windows"), QStringLiteral("'<Super>Tab'"));
    const std::map<QString, QString> before = snapshot();
    auto runner = runnerFor(QStringLiteral("MATE"));
    auto dock = dockFallback(*runner);
    auto thumbnails = thumbnailSuppression(*runner);
    dock->activate();
    thumbnails->activate();

    // switch-to-workspace-2 is already 'disabled' by default and must simply stay that way.
    for (const QString key : {"switch-windows", "show-desktop", "switch-to-workspace-left", "switch-to-workspace-2"})
        EXPECT_EQ(value(global, key), "'disabled'") << key.toStdString();
    EXPECT_EQ(value(window, QStringLiteral("move-to-workspace-left")), "'disabled'");
    // maximize is not a binding the session blocks, so it keeps its default.
    EXPECT_EQ(value(window, QStringLiteral("maximize")), "'<Alt>F10'");
    // The daemon's switch has the opposite sense, so suppressing banners writes true here.
    EXPECT_EQ(value(daemon, QStringLiteral("do-not-disturb")), "true");
    // A MATE runner leaves the GNOME binding the user set untouched.
    EXPECT_EQ(value(wm, QStringLiteral("switch-applications")), before.at(wm + " switch-applications"));

    dock->deactivate();
    thumbnails->deactivate();
    EXPECT_EQ(snapshot(), before);
    // The test schema has no panel-main-menu, so the runner logs the gap once and still blocks the
    // keys that exist.
    EXPECT_EQ(logs.count(
                  "MATE lacks some GSettings keys that stand for (com.apple.dock, mcx-expose-disabled); the others are "
                  "used. Missing: org.mate.Marco.global-keybindings panel-main-menu,"),
              1);
    EXPECT_EQ(logs.count("MATE has no GSettings counterpart of (com.apple.dock, autohide); left as it is"), 1);
}

class GSettingsCommandRunnerTest : public GSettingsScene {
protected:
    // Sends one `defaults` command through the runner, exactly as the services do.
    CommandResult defaultsCommand(GSettingsCommandRunner& runner, const QStringList& arguments)
    {
        return runner.run(defaultsTool, arguments);
    }

    // A gsettings that fails as one does before D-Bus is up, until
    // `startAnswering`; from then on it is the real one.
    QString failingAtFirst() const
    {
        // The script runs the real gsettings only once a file named after itself plus ".answers"
        // exists; until then it prints a D-Bus error and exits 1.
        const QString program = folder.filePath(QStringLiteral("gsettings-failing-at-first"));
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nif [ -e \"$0.answers\" ]; then exec gsettings \"$@\"; fi\n"
                     "echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2\nexit 1\n");
        script.close();
        // The owner-execute bit makes the script runnable as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    static void startAnswering(const QString& program)
    {
        // Creating the file, even empty, is enough to switch the script to the real tool.
        QFile answers(program + QStringLiteral(".answers"));
        EXPECT_TRUE(answers.open(QIODevice::WriteOnly));
    }
};

// For keys without a counterpart, a read exits 1 while write and delete exit 0 without doing
// anything. Over two rounds of three commands per key, each key is still logged only once.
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

// The backup text names gtk-theme, which is not a target of mcx-expose-disabled. The whole write
// is refused with exit 1, and even switch-windows, which is a target, keeps its value.
TEST_F(GSettingsCommandRunnerTest, ABackupTextNamingAnotherSettingWritesNothing)
{
    auto runner = runnerFor(QStringLiteral("GNOME"));
    const QString theme = value(interface, QStringLiteral("gtk-theme"));
    const QString switcher = value(wm, QStringLiteral("switch-windows"));
    const CommandResult result = defaultsCommand(
        *runner,
        {"write", dockDomain, "mcx-expose-disabled",
         R"({"org.gnome.desktop.wm.keybindings switch-windows":"@as []","org.gnome.desktop.interface gtk-theme":"'Evil'"})"});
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
    // Read before any set, so this is the schema's default.
    const QString schemaDefault = value(wm, QStringLiteral("switch-applications"));
    for (const QStringList& command : {QStringList{"delete", dockDomain, "mcx-expose-disabled"},
                                       QStringList{"write", dockDomain, "mcx-expose-disabled", "-bool", "false"}}) {
        set(wm, QStringLiteral("switch-applications"), QStringLiteral("['<Super>Tab']"));
        // A fresh runner for each command, so neither case relies on state left by the other.
        auto runner = runnerFor(QStringLiteral("GNOME"));
        // CommandResult{} means exit 0 and no output. Either command must reset the user's binding
        // to schema default.
        EXPECT_EQ(defaultsCommand(*runner, command), CommandResult{}) << command.join(' ').toStdString();
        EXPECT_EQ(value(wm, QStringLiteral("switch-applications")), schemaDefault) << command.join(' ').toStdString();
    }
    set(interface, QStringLiteral("enable-hot-corners"), QStringLiteral("false"));
    EXPECT_EQ(defaultsCommand(*runnerFor(QStringLiteral("GNOME")),
                              {"delete", dockDomain, "showMissionControlGestureEnabled"}),
              CommandResult{});
    EXPECT_EQ(value(interface, QStringLiteral("enable-hot-corners")), "true");
}

// A switch writes as the defaults boolean; it reads as the key behind it, so
// that its backup says which key it holds.
TEST_F(GSettingsCommandRunnerTest, AToggleWritesAsTheDefaultsBooleanAndReadsAsItsKey)
{
    auto runner = runnerFor(QStringLiteral("GNOME"));
    const QStringList key{"com.apple.screencapture", "show-thumbnail"};
    // The write takes a -bool like the macOS tool, but lands on show-banners.
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"write"} + key + QStringList{"-bool", "false"}).exitStatus, 0);
    EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), "false");
    // A read answers with a JSON object that maps "<schema> <key>" to its GSettings text, which is
    // what a backup of this key stores.
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"read"} + key).standardOutput,
              "{\"org.gnome.desktop.notifications show-banners\":\"false\"}\n");
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"write"} + key + QStringList{"-bool", "true"}).exitStatus, 0);
    EXPECT_EQ(value(notifications, QStringLiteral("show-banners")), "true");
    // Where it is the schema's default.
    ASSERT_TRUE(user->reset({notifications, QStringLiteral("show-banners")}).ok);
    // null marks a key that is not set. A restore can then reset the key instead of writing the
    // default, which keeps keysSet() as it was.
    EXPECT_EQ(defaultsCommand(*runner, QStringList{"read"} + key).standardOutput,
              "{\"org.gnome.desktop.notifications show-banners\":null}\n");
}

// Backups stored before every key read as the GSettings keys behind it: the
// switches as plain booleans, the other keys as texts of values.
TEST_F(GSettingsCommandRunnerTest, AnOlderBackupIsStillPutBack)
{
    // The backups built here use the older shapes: a value wrapped as {"existing":{"_0":…}}, an
    // absent key as {"missing":{}}, and a switch as a plain bool. mcx-expose-disabled holds a
    // compact JSON text mapping "<schema> <key>" to the value, as in
    // {"org.gnome.desktop.wm.keybindings switch-applications":"…"}.
    const std::map<QString, QString> before = snapshot();
    const QString switcher = wm + " switch-applications";
    const QJsonObject values{{switcher, before.at(switcher)}};
    const auto existing = [](const QJsonObject& value) {
        return QJsonObject{{"existing", QJsonObject{{"_0", value}}}};
    };
    const QJsonObject dockBackup{
        {"showMissionControlGestureEnabled", existing(QJsonObject{{"bool", QJsonObject{{"_0", true}}}})},
        {"mcx-expose-disabled",
         existing(QJsonObject{
             {"raw", QJsonObject{{"_0", QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact))}}}})},
        {"autohide", QJsonObject{{"missing", QJsonObject{}}}}};
    // The backups are written straight into the defaults store, as an earlier launch would have
    // left them.
    defaults->setData(DockMissionControlFallbackService::backupDefaultsKey, QJsonDocument(dockBackup).toJson());
    defaults->setData(ScreenshotThumbnailSuppressionService::backupDefaultsKey,
                      ScreenshotThumbnailSuppressionService::BackupState{true}.toJson());
    // What the session had blocked.
    set(interface, QStringLiteral("enable-hot-corners"), QStringLiteral("false"));
    set(notifications, QStringLiteral("show-banners"), QStringLiteral("false"));
    set(wm, QStringLiteral("switch-applications"), QStringLiteral("@as []"));

    // A launch with no session of its own: both restores must turn the blocked values back into
    // `before` and clear both backups.
    auto runner = runnerFor(QStringLiteral("GNOME"));
    dockFallback(*runner)->emergencyRestore();
    thumbnailSuppression(*runner)->emergencyRestore();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey));
    EXPECT_FALSE(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey));
}

TEST_F(GSettingsCommandRunnerTest, RestartingTheDockNeedsNothingAndOtherToolsDoNotRun)
{
    auto runner = runnerFor(QStringLiteral("GNOME"));
    // Restarting the Dock is answered as done with no output. Other programs exit 1, and none of
    // the calls writes a key file.
    EXPECT_EQ(runner->run("/usr/bin/killall", {"Dock"}), CommandResult{});
    EXPECT_EQ(runner->run("/usr/bin/killall", {"Finder"}).exitStatus, 1);
    EXPECT_EQ(runner->run("/usr/bin/open", {"-a", "Mail"}).exitStatus, 1);
    EXPECT_FALSE(QFile::exists(keyFile()));
}

TEST_F(GSettingsCommandRunnerTest, WithoutTheToolNothingIsInstalledAndThatIsSaidOnce)
{
    // The runner gets a tool whose program path does not exist, so listing the schemas fails.
    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(environment, folder.filePath("no-gsettings")),
                                  QStringLiteral("GNOME"));
    for (int round = 0; round < 2; ++round) {
        // Reads fail, but writes are accepted without effect in both rounds.
        EXPECT_EQ(defaultsCommand(runner, {"read", dockDomain, "mcx-expose-disabled"}).exitStatus, 1);
        EXPECT_EQ(defaultsCommand(runner, {"write", dockDomain, "mcx-expose-disabled", "-bool", "true"}).exitStatus, 0);
    }
    const QStringList log = runnerLog();
    // There are exactly two lines, each said once across both rounds: the listing failure, then
    // the consequence for GNOME.
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("The installed GSettings schemas could not be listed: ")) << log[0].toStdString();
    EXPECT_EQ(log[1], "None of the GNOME GSettings schemas that a session changes is installed; the desktop's settings "
                      "are left as they are");
}

// The tool fails at first (D-Bus is not up yet when Vesk starts at login) and
// answers later: the next session changes the settings.
TEST_F(GSettingsCommandRunnerTest, ASessionStartAsksAgainWhatIsInstalled)
{
    // The runner keeps the same failing tool for both sessions.
    const QString program = failingAtFirst();
    const std::map<QString, QString> before = snapshot();
    GSettingsCommandRunner runner(std::make_unique<GSettingsTool>(environment, program), QStringLiteral("GNOME"));

    for (int session = 0; session < 2; ++session) {
        // Without this call, session 1 would keep the failed listing from session 0 and change
        // nothing.
        runner.forgetInstalledSchemas();
        auto dock = dockFallback(runner);
        auto thumbnails = thumbnailSuppression(runner);
        dock->activate();
        thumbnails->activate();
        // Its start and its stop see the same answer, whatever the tool says meanwhile.
        startAnswering(program);
        // In session 0 the tool failed at activation, so nothing was blocked, and the deactivation
        // that follows must not act either. In session 1 the tool answers from the start, so both
        // toggles read false.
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
    // The crashed session uses the scene's working tool, so it really blocks the keys; only the
    // later launches use the failing one.
    const QString program = failingAtFirst();
    const std::map<QString, QString> before = snapshot();
    {
        auto crashed = runnerFor(QStringLiteral("GNOME"));
        dockFallback(*crashed)->activate();
        thumbnailSuppression(*crashed)->activate();
    }
    const std::map<QString, QString> changed = snapshot();
    ASSERT_NE(changed, before);

    // The order matters: the failing launch runs first and must keep the backups, so that the
    // answering launch that follows can still restore from them.
    for (const bool answers : {false, true}) {
        if (answers)
            startAnswering(program);
        GSettingsCommandRunner launch(std::make_unique<GSettingsTool>(environment, program), QStringLiteral("GNOME"));
        dockFallback(launch)->emergencyRestore();
        thumbnailSuppression(launch)->emergencyRestore();
        // Without an answer the settings stay as the crash left them; with one they return to
        // `before`.
        EXPECT_EQ(snapshot(), answers ? before : changed) << "tool answers: " << answers;
        EXPECT_EQ(defaults->objectExists(DockMissionControlFallbackService::backupDefaultsKey), !answers);
        EXPECT_EQ(defaults->objectExists(ScreenshotThumbnailSuppressionService::backupDefaultsKey), !answers);
    }
}

// A plain TEST without the scene, so it builds its own folder and environment.
TEST(GSettingsToolTest, AToolThatDoesNotEndInTimeIsStoppedAndFails)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("slow-gsettings"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The last argument is the limit in milliseconds, as the expected error text shows; the
    // script's sleep of 30 s far exceeds it.
    GSettingsTool tool(QProcessEnvironment::systemEnvironment(), program, 100);
    const GSettingsTool::Result result = tool.get({"org.gnome.desktop.interface", "gtk-theme"});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("did not end within 100 ms")) << result.error.toStdString();
}

} // namespace
