// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsReduceMotion.h"
#include "GSettingsScene.h"

#include "platform/desktopsettings/LinuxSystemInfo.h"

#include <QTemporaryDir>

namespace vesk::platform::testing {
namespace {

// The fixture is empty, so these tests get the scene's keyfile-backed GSettings, its temporary
// folder, and the `user` tool that writes the values the readers see.
class GSettingsReduceMotionTest : public GSettingsScene { };

TEST_F(GSettingsReduceMotionTest, ReadsTheAnimationsSwitchOnceAndOnRefresh)
{
    const GSettingsKey animations{interface, QStringLiteral("enable-animations")};
    // Writing false before the reader exists shows that the value is read at construction: motion
    // is reduced straight away.
    ASSERT_TRUE(user->set(animations, QStringLiteral("false")).ok);
    GSettingsTool tool(environment);
    GSettingsReduceMotion reduceMotion(tool);
    EXPECT_TRUE(reduceMotion.shouldReduceMotion());

    int changes = 0;
    QObject receiver;
    reduceMotion.observeReduceMotion(&receiver, [&] { ++changes; });
    ASSERT_TRUE(user->set(animations, QStringLiteral("true")).ok);
    // Not read again until asked to.
    EXPECT_TRUE(reduceMotion.shouldReduceMotion());
    // `refresh` reads the key again. The flip from false to true turns reduction off and calls the
    // observer once.
    reduceMotion.refresh();
    EXPECT_FALSE(reduceMotion.shouldReduceMotion());
    EXPECT_EQ(changes, 1);
    // A second refresh finds the same value, so the observer stays at one call: it fires only when
    // the value changes.
    reduceMotion.refresh();
    EXPECT_EQ(changes, 1);
}

TEST_F(GSettingsReduceMotionTest, ReadsTheDarkPreferenceOnce)
{
    const GSettingsKey scheme{interface, QStringLiteral("color-scheme")};
    const GSettingsKey theme{interface, QStringLiteral("gtk-theme")};
    GSettingsTool tool(environment);
    // A fresh LinuxSystemInfo is built for each check because the preference is read once per
    // instance. Values are GVariant text, hence the single quotes around strings.
    EXPECT_FALSE(LinuxSystemInfo(folder.path(), tool).isDarkAppearance());
    ASSERT_TRUE(user->set(scheme, QStringLiteral("'prefer-dark'")).ok);
    EXPECT_TRUE(LinuxSystemInfo(folder.path(), tool).isDarkAppearance());
    ASSERT_TRUE(user->set(scheme, QStringLiteral("'default'")).ok);
    // With the scheme back at 'default', a gtk-theme of 'Adwaita-dark' still counts as dark.
    ASSERT_TRUE(user->set(theme, QStringLiteral("'Adwaita-dark'")).ok);
    EXPECT_TRUE(LinuxSystemInfo(folder.path(), tool).isDarkAppearance());
}

TEST(GSettingsReduceMotionWithoutToolTest, MotionIsNotReducedWithoutTheSchemas)
{
    QTemporaryDir empty;
    // The data folders point at an empty directory, no schema folder is named, and the memory
    // backend is used, so the tool finds no schemas at all.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), empty.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), empty.path());
    environment.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    GSettingsTool missing(environment);
    ASSERT_FALSE(missing.listSchemas()) << "no schemas to be found";
    EXPECT_FALSE(GSettingsReduceMotion(missing).shouldReduceMotion());
    // With no schemas and a firmware folder that does not exist, both queries fall back to false.
    EXPECT_FALSE(LinuxSystemInfo(QStringLiteral("/nonexistent"), missing).isDarkAppearance());
}

} // namespace
} // namespace vesk::platform::testing
