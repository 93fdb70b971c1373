// SPDX-License-Identifier: GPL-3.0-or-later
#include "XfconfBus.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "core/UserDefaults.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/SystemDockCommandRunner.h"
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsTool.h"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::platform::testing {
namespace {

const QString backupKey = QStringLiteral("DockMissionControlFallbackService.backupByKey");

// xfconfd with xfwm4's shortcuts as a user has them after xfwm4 first ran
// (its defaults copied to the user's chords), one of them moved to another
// chord and one removed, and the Dock fallback over the Xfce desktop's
// settings.
class XfconfCommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString missing = XfconfBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(xfconf.start(systemShortcuts()));
        ASSERT_TRUE(xfconf.setOverride(true));
        for (const auto& [chord, action] : userShortcuts)
            ASSERT_TRUE(xfconf.setShortcut(chord, action));
        before = xfconf.xfwm4Shortcuts();
        ASSERT_EQ(before.size(), qsizetype(std::size(userShortcuts)) + 1) << before.join(u'\n').toStdString();
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.path());
        runner = runnerFor(QStringLiteral("XFCE"));
    }

    // The channel's defaults an administrator gave, none unless a test gives them.
    virtual QByteArray systemShortcuts() const { return {}; }

    std::unique_ptr<DesktopSettingsCommandRunner> runnerFor(const QString& xdgCurrentDesktop) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return std::make_unique<DesktopSettingsCommandRunner>(
            std::make_unique<GSettingsCommandRunner>(std::make_unique<GSettingsTool>(environment), xdgCurrentDesktop),
            xfconf.bus(), xdgCurrentDesktop, [] { return QString(); });
    }

    std::unique_ptr<DockMissionControlFallbackService> dockFallback()
    {
        return std::make_unique<DockMissionControlFallbackService>(std::make_unique<SystemDockCommandRunner>(*runner),
                                                                   *defaults);
    }

    // The user's chords that switch windows or workspaces.
    QStringList switchingShortcuts() const
    {
        QStringList switching;
        for (const QString& line : xfconf.xfwm4Shortcuts()) {
            if (line.contains(QStringLiteral("cycle_")) || line.contains(QStringLiteral("switch_window_key"))
                || line.contains(QStringLiteral("workspace")) || line.contains(QStringLiteral("show_desktop")))
                switching << line;
        }
        return switching;
    }

    static inline const std::pair<const char*, const char*> userShortcuts[] = {
        {"<Alt>Tab", "cycle_windows_key"},
        {"<Alt><Shift>Tab", "cycle_reverse_windows_key"},
        {"<Super>Tab", "switch_window_key"},
        {"<Primary><Alt>d", "show_desktop_key"},
        {"<Primary><Alt>Left", "left_workspace_key"},
        {"<Primary><Alt>Right", "right_workspace_key"},
        {"<Primary>F1", "workspace_1_key"},
        // Moved by the user from <Primary>F2.
        {"<Super>2", "workspace_2_key"},
        {"<Primary><Alt>End", "move_window_next_workspace_key"},
        {"<Alt>F4", "close_window_key"},
    };

    QTemporaryDir folder;
    XfconfBus xfconf;
    QStringList before;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DesktopSettingsCommandRunner> runner;
    test::LogCapture logs;
};

TEST_F(XfconfCommandRunnerTest, ASessionSwitchesOffTheSwitchingChordsAndPutsBackExactlyWhatTheUserHad)
{
    auto fallback = dockFallback();
    fallback->activate();
    EXPECT_EQ(switchingShortcuts(), QStringList());
    EXPECT_TRUE(xfconf.xfwm4Shortcuts().contains(QStringLiteral("/xfwm4/custom/<Alt>F4 close_window_key")));
    EXPECT_TRUE(xfconf.xfwm4Shortcuts().contains(QStringLiteral("/xfwm4/custom/override true")));

    fallback->deactivate();
    // The moved chord is back where the user put it, and xfwm4's own
    // <Primary>F2 stays unbound.
    EXPECT_EQ(xfconf.xfwm4Shortcuts(), before);
    EXPECT_FALSE(defaults->object(backupKey).has_value());
}

TEST_F(XfconfCommandRunnerTest, AfterACrashTheNextLaunchPutsBackWhatTheUserHad)
{
    dockFallback()->activate(); // the process ends without a restore
    ASSERT_EQ(switchingShortcuts(), QStringList());
    ASSERT_TRUE(defaults->object(backupKey).has_value());

    // The next launch, on whatever desktop it finds.
    runner = runnerFor(QStringLiteral("GNOME"));
    dockFallback()->emergencyRestore();
    EXPECT_EQ(xfconf.xfwm4Shortcuts(), before);
    EXPECT_FALSE(defaults->object(backupKey).has_value());

    // A session after it captures the user's chords afresh.
    runner = runnerFor(QStringLiteral("XFCE"));
    auto fallback = dockFallback();
    fallback->activate();
    fallback->deactivate();
    EXPECT_EQ(xfconf.xfwm4Shortcuts(), before);
}

// xfwm4's compositor stays on under a whole-screen window while the session
// holds the desktop, whether xfwm4 follows the user's chords or its own, and
// the user's switch comes back as it was: on, off or never set; after a
// crash too.
TEST_F(XfconfCommandRunnerTest, ASessionKeepsXfwm4CompositingAndPutsBackTheUsersSwitch)
{
    struct Case {
        std::optional<bool> users;
        bool customChords;
        bool crash;
    };
    for (const Case& c : {Case{true, true, false}, Case{false, true, false}, Case{std::nullopt, true, false},
                          Case{true, false, false}, Case{true, true, true}}) {
        const std::string name = std::string("user's switch ") + (c.users ? (*c.users ? "on" : "off") : "not set")
                                 + (c.customChords ? "" : ", xfwm4's own chords") + (c.crash ? ", crash" : "");
        ASSERT_TRUE(xfconf.setOverride(c.customChords));
        ASSERT_TRUE(xfconf.setUnredirect(c.users));
        const std::optional<QString> users = xfconf.unredirect();
        ASSERT_EQ(users.has_value(), c.users.has_value()) << name;

        auto fallback = dockFallback();
        fallback->activate();
        EXPECT_EQ(xfconf.unredirect(), QStringLiteral("false")) << name;
        if (c.crash) {
            fallback = dockFallback();
            fallback->emergencyRestore();
        } else {
            fallback->deactivate();
        }
        EXPECT_EQ(xfconf.unredirect(), users) << name;
        EXPECT_FALSE(defaults->object(backupKey).has_value()) << name;
    }
}

// A backup written before the switch was held puts back the chords alone.
TEST_F(XfconfCommandRunnerTest, ABackupWithoutTheCompositorSwitchLeavesItAlone)
{
    ASSERT_TRUE(xfconf.setUnredirect(false));
    ASSERT_EQ(runner
                  ->run(QStringLiteral("/usr/bin/defaults"),
                        {"write", "com.apple.dock", "mcx-expose-disabled",
                         R"({"xfce4-keyboard-shortcuts":{"/xfwm4/custom/<Alt>Tab":"cycle_windows_key"}})"})
                  .exitStatus,
              0);
    EXPECT_EQ(xfconf.unredirect(), QStringLiteral("false"));
}

// A backup that lost its values (xfconfd was not up when the session read
// them) puts xfwm4's own chords back for the actions left without one.
TEST_F(XfconfCommandRunnerTest, AKeyRecordedAsMissingGetsXfwm4sOwnChordsWhereTheyAreFree)
{
    ASSERT_EQ(runner->run(QStringLiteral("/usr/bin/defaults"), {"write", "com.apple.dock", "workspaces-auto-swoosh",
                                                               "-bool", "false"})
                  .exitStatus,
              0);
    ASSERT_EQ(runner->run(QStringLiteral("/usr/bin/defaults"), {"delete", "com.apple.dock", "workspaces-auto-swoosh"})
                  .exitStatus,
              0);
    const QStringList after = xfconf.xfwm4Shortcuts();
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Primary><Alt>Left left_workspace_key")));
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Primary>F2 workspace_2_key")));
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Primary>F12 workspace_12_key")));
}

// Where the user kept a switching chord of their own, the delete leaves it
// there: xfwm4's default chord for that action stays free.
TEST_F(XfconfCommandRunnerTest, AKeyRecordedAsMissingLeavesAnActionTheUserMovedOnTheUsersChord)
{
    ASSERT_EQ(runner->run(QStringLiteral("/usr/bin/defaults"), {"delete", "com.apple.dock", "workspaces-auto-swoosh"})
                  .exitStatus,
              0);
    const QStringList after = xfconf.xfwm4Shortcuts();
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Super>2 workspace_2_key")));
    EXPECT_FALSE(after.contains(QStringLiteral("/xfwm4/custom/<Primary>F2 workspace_2_key")));
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Primary>F3 workspace_3_key")));
}

TEST_F(XfconfCommandRunnerTest, ABackupTextBindsNothingButItsOwnActionsToXfwm4sChords)
{
    const char* const forged[] = {
        R"({"xfce4-keyboard-shortcuts":{"/xfwm4/custom/<Alt>x":"close_window_key"}})",
        R"({"xfce4-keyboard-shortcuts":{"/commands/custom/<Alt>x":"cycle_windows_key"}})",
        R"({"xfce4-keyboard-shortcuts":{"/xfwm4/custom/override":"cycle_windows_key"}})",
        R"({"xfce4-keyboard-shortcuts":{},"xfwm4":{"/general/use_compositing":false}})",
        R"({"xfce4-keyboard-shortcuts":{},"xfwm4":{"/general/unredirect_overlays":"false"}})",
    };
    for (const char* text : forged) {
        EXPECT_NE(runner
                      ->run(QStringLiteral("/usr/bin/defaults"),
                            {"write", "com.apple.dock", "mcx-expose-disabled", QString::fromUtf8(text)})
                      .exitStatus,
                  0)
            << text;
        EXPECT_EQ(xfconf.xfwm4Shortcuts(), before) << text;
    }
}

TEST_F(XfconfCommandRunnerTest, ChordsXfwm4DoesNotFollowAreLeftAloneAndThatIsSaidOnce)
{
    ASSERT_TRUE(xfconf.setOverride(false));
    before = xfconf.xfwm4Shortcuts();
    auto fallback = dockFallback();
    fallback->activate();
    EXPECT_EQ(xfconf.xfwm4Shortcuts(), before);
    fallback->deactivate();
    EXPECT_EQ(xfconf.xfwm4Shortcuts(), before);
    EXPECT_EQ(logs.count(QStringLiteral("xfwm4 uses its default shortcuts, not the user's")), 1);
}

// xfconfd out of reach (its bus gone) is no desktop without the user's
// chords: every command fails, so that the session logs it and a backup stays.
TEST_F(XfconfCommandRunnerTest, WithoutXfconfdEveryCommandFails)
{
    XfconfCommandRunner unreachable(QDBusConnection(QStringLiteral("no such bus")));
    const QStringList commands[] = {
        {"read", "com.apple.dock", "mcx-expose-disabled"},
        {"write", "com.apple.dock", "mcx-expose-disabled", "-bool", "true"},
        {"write", "com.apple.dock", "workspaces-auto-swoosh", "-bool", "true"},
        {"delete", "com.apple.dock", "workspaces-auto-swoosh"},
        {"write", "com.apple.dock", "mcx-expose-disabled", R"({"xfce4-keyboard-shortcuts":{"/xfwm4/custom/<Alt>Tab":"cycle_windows_key"}})"},
    };
    for (const QStringList& arguments : commands) {
        const CommandResult result = unreachable.run(std::get<DefaultsCommand>(DefaultsCommand::parse(arguments)));
        EXPECT_NE(result.exitStatus, 0) << arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(logs.count(QStringLiteral("xfwm4 uses its default shortcuts")), 0);
}

// An administrator's defaults in a system folder (as a distribution ships
// them) that bind Super+Tab come back when the user's own binding of it is
// reset: the chord still switches, and switching the chords off says so.
class XfconfAdministeredDefaultsTest : public XfconfCommandRunnerTest {
protected:
    QByteArray systemShortcuts() const override
    {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="xfwm4" type="empty">
    <property name="custom" type="empty">
      <property name="&lt;Super&gt;Tab" type="string" value="cycle_windows_key"/>
    </property>
  </property>
</channel>
)";
    }
};

TEST_F(XfconfAdministeredDefaultsTest, ChordsStillBoundAfterTheResetFailTheSwitchOff)
{
    const CommandResult result = runner->run(QStringLiteral("/usr/bin/defaults"),
                                             {"write", "com.apple.dock", "mcx-expose-disabled", "-bool", "true"});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("still read as bound")))
        << result.standardError.toStdString();
    const QStringList after = xfconf.xfwm4Shortcuts();
    EXPECT_TRUE(after.contains(QStringLiteral("/xfwm4/custom/<Super>Tab cycle_windows_key")));
    EXPECT_FALSE(after.contains(QStringLiteral("/xfwm4/custom/<Alt>Tab cycle_windows_key")));
}

} // namespace
} // namespace vesk::platform::testing
