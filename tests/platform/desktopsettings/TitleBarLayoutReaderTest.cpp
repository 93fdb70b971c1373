// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/TitleBarLayoutReader.h"

#include "LogCapture.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/desktopsettings/XfconfSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The reader over settings of a temporary folder: GSettings in a key file,
// the configuration folder, an rc.xml that openbox names, and a session bus
// that nobody answers on (xfconf's daemon is not there).
class TitleBarLayoutReaderTest : public ::testing::Test {
protected:
    // The skip comes before any file is written, so machines without the schemas do no setup work.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        settings = std::make_unique<GSettingsTool>(environment);
        if (!settings->listSchemas().value_or(QStringList()).contains(QStringLiteral("org.gnome.desktop.wm.preferences")))
            GTEST_SKIP() << "Debian's gsettings-desktop-schemas is not installed";
        // The GSettings key is written straight into the key file that the keyfile backend reads
        // under XDG_CONFIG_HOME.
        write(QStringLiteral("config/glib-2.0/settings/keyfile"),
              "[org/gnome/desktop/wm/preferences]\nbutton-layout=':minimize,maximize,close'\n");
        // The kwinrc puts an unrelated Desktops group before the decoration group, so KWin's
        // buttons come only from the org.kde.kdecoration2 group.
        write(QStringLiteral("config/kwinrc"), "[Desktops]\nNumber=4\n\n[org.kde.kdecoration2]\nButtonsOnLeft=X\n"
                                               "ButtonsOnRight=IA\n");
        // The rc.xml carries openbox's XML namespace. The reader is given its path through the
        // callback below.
        write(QStringLiteral("openbox.xml"), "<?xml version=\"1.0\"?>\n<openbox_config "
                                             "xmlns=\"http://openbox.org/3.4/rc\"><theme><name>Clearlooks</name>"
                                             "<titleLayout>CLIM</titleLayout></theme></openbox_config>\n");
        // The reader gets the environment as well. When the openbox callback returns an empty
        // path, the user's openbox/rc.xml is found under this environment's XDG_CONFIG_HOME.
        reader = std::make_unique<TitleBarLayoutReader>(
            *settings, xfconf, [this] { return folder.filePath(QStringLiteral("openbox.xml")); }, environment);
    }

    // Paths are relative to the temporary folder. Missing parent folders are created first.
    void write(const QString& path, const QByteArray& content)
    {
        const QString full = folder.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    QProcessEnvironment environment;
    std::unique_ptr<GSettingsTool> settings;
    // The bus address names a socket that does not exist, so every xfconf query fails.
    XfconfSettings xfconf{QStringLiteral("unix:path=/nonexistent/vesk-test-bus"), 500};
    std::unique_ptr<TitleBarLayoutReader> reader;
};

// Mutter and GNOME Shell both take the GSettings button-layout. i3 has no title-bar buttons, so
// its layout is empty but known.
TEST_F(TitleBarLayoutReaderTest, EachManagersLayoutIsReadWhereItKeepsIt)
{
    struct Case {
        const char* windowManager;
        TitleBarButtonLayout expected;
    } const cases[] = {
        {"Mutter", TitleBarButtonLayout::fromGnome(":minimize,maximize,close")},
        {"GNOME Shell", TitleBarButtonLayout::fromGnome(":minimize,maximize,close")},
        {"Openbox", TitleBarButtonLayout::fromOpenbox("CLIM")},
        {"KWin", TitleBarButtonLayout::fromKWin("X", "IA")},
        // No xfconf daemon answers: xfwm4 draws its own default.
        {"Xfwm4", TitleBarButtonLayout::fromXfwm4("O|SHMC")},
        {"i3", TitleBarButtonLayout::withoutButtons()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader->read(c.windowManager), c.expected) << c.windowManager;
}

TEST_F(TitleBarLayoutReaderTest, AnOpenboxThatNamesNoFileReadsTheUsersRcXml)
{
    write(QStringLiteral("config/openbox/rc.xml"),
          "<openbox_config><theme><titleLayout>IMCL</titleLayout></theme></openbox_config>");
    // This callback names no file, so the reader falls back to config/openbox/rc.xml. That file
    // has no namespace declaration.
    TitleBarLayoutReader unnamed(*settings, xfconf, [] { return QString(); }, environment);
    EXPECT_EQ(unnamed.read("Openbox"), TitleBarButtonLayout::fromOpenbox("IMCL"));
}

TEST_F(TitleBarLayoutReaderTest, AnUnknownManagersLayoutIsUnknownAndSaidOnce)
{
    vesk::test::LogCapture log;
    // Reading the same unknown manager twice logs only one message, while each read still reports
    // the layout as not known.
    EXPECT_FALSE(reader->read("FancyWM").known);
    EXPECT_FALSE(reader->read("FancyWM").known);
    EXPECT_EQ(log.count("Title-bar buttons of \"FancyWM\" are not known"), 1);
}

} // namespace
} // namespace vesk::platform::testing
