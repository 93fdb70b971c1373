// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileBrowser.h"

#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

#include <QDir>
#include <QFile>

using namespace vesk::platform;
using vesk::platform::testing::DesktopTestScene;

namespace {

// The file browser's core, over the simulated desktop.
class FileBrowserTest : public DesktopTestScene {
protected:
    // Shortcut to the file-browsing interface of the simulated desktop that the scene sets up.
    const FileBrowsing& files() { return desktop->interfaces().files; }

    // Gives a folder's entries as file names, in the order contentsOfDirectory returns them. When
    // the listing is nullopt it gives the single marker "(not listed)", so a refused listing shows
    // as a clear mismatch rather than as an empty list.
    QStringList listedNames(const QString& folder)
    {
        const std::optional<std::vector<QUrl>> contents = files().contentsOfDirectory(files().fileURL(folder));
        if (!contents)
            return {"(not listed)"};
        QStringList names;
        for (const QUrl& url : *contents)
            names.append(url.fileName());
        return names;
    }
};

TEST_F(FileBrowserTest, ListsTheDirectContentsOfAFolderUnderTheRootWithoutHiddenEntries)
{
    ASSERT_TRUE(desktop->installBundle(bundle("/Applications/.Hidden.app", "com.example.hidden", "Hidden")));
    ASSERT_TRUE(desktop->installBundle(bundle("/Applications/Utilities/Tool.app", "com.example.tool", "Tool")));
    // Opening a QFile for writing creates an empty file at the host path that backs the simulated
    // path.
    QFile note(desktop->filesystemPath("/Applications/readme.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));

    // Browser.app and Editor.app come from the scene. The hidden .Hidden.app is left out,
    // Utilities is one entry that does not show its Tool.app, and the new file appears as
    // readme.txt.
    EXPECT_EQ(listedNames("/Applications"), (QStringList{"Browser.app", "Editor.app", "Utilities", "readme.txt"}));
    // fileURL for a bundle's path must equal the URL the workspace reports for that bundle's
    // identifier.
    EXPECT_EQ(files().fileURL("/Applications/Editor.app"),
              desktop->workspace().urlForApplication("com.example.editor"));
}

TEST_F(FileBrowserTest, AMissingFolderOrAFileCannotBeListed)
{
    QFile note(desktop->filesystemPath("/Applications/readme.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    // A path that does not exist and a plain file both give nullopt, not an empty list.
    EXPECT_EQ(files().contentsOfDirectory(files().fileURL("/Missing")), std::nullopt);
    EXPECT_EQ(files().contentsOfDirectory(files().fileURL("/Applications/readme.txt")), std::nullopt);
}

TEST_F(FileBrowserTest, ShowsBundlesWithoutTheirExtensionAndDrawsAnIconPerBundle)
{
    // Only the bundle loses its ".app" extension; "notes.txt" keeps its full name even though no
    // such file is created here.
    EXPECT_EQ(files().displayNameAtPath(files().fileURL("/Applications/Editor.app")), "Editor");
    EXPECT_EQ(files().displayNameAtPath(files().fileURL("/Applications/notes.txt")), "notes.txt");

    const QImage editor = files().iconForFile(files().fileURL("/Applications/Editor.app"));
    const QImage browser = files().iconForFile(files().fileURL("/Applications/Browser.app"));
    // Each bundle's icon is 64×64, and at (10, 32) it carries the colour the screen capturer uses
    // for that app's windows. So two bundles draw different icons.
    ASSERT_EQ(editor.size(), QSize(64, 64));
    EXPECT_EQ(editor.pixel(10, 32), DesktopScreenCapturer::windowColour("com.example.editor").rgb());
    EXPECT_NE(editor.pixel(10, 32), browser.pixel(10, 32));
}

} // namespace
