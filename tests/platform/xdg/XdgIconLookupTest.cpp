// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgTestFolders.h"

#include "platform/xdg/XdgIconLookup.h"

using namespace vesk::platform;
using vesk::platform::testing::XdgTestFolders;

namespace {

// A 16×16 SVG filled entirely with blue, so its rendering at any size is expected to be blue
// everywhere; the tests use it wherever a theme needs a scalable icon.
const QByteArray blueSquare = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                              "<rect width='16' height='16' fill='#0000ff'/></svg>";

class XdgIconLookupTest : public ::testing::Test {
protected:
    // Builds a fresh lookup from the current environment on each call, so a test may change the
    // environment (for example its icon theme) after writing files and before asking. The result
    // is made relative to the temporary root to keep the expectations short, and an empty result
    // reads as "(none)".
    QString found(const QString& icon, int side = 64) const
    {
        const QString file = XdgIconLookup(environment).iconFile(icon, side);
        return file.isEmpty() ? QStringLiteral("(none)") : QDir(folders.root.path()).relativeFilePath(file);
    }

    XdgTestFolders folders;
    // Reads the folders' paths at construction, so it must stay declared after folders, which has
    // to exist first.
    XdgEnvironment environment = folders.environment();
};

} // namespace

// At the default side of 64: "big" has PNGs of 128 and 256 that are both large enough, and the 256
// one is expected over its SVG. "small" has only a 32 PNG, too small, so its SVG wins. "tiny" has
// no SVG, so the larger of its two small PNGs, 48, is taken.
TEST_F(XdgIconLookupTest, TakesALargeEnoughPngThenAnSvgThenTheLargestImage)
{
    folders.png("system/icons/hicolor/16x16/apps/big.png", 16);
    folders.png("system/icons/hicolor/128x128/apps/big.png", 128);
    folders.png("system/icons/hicolor/256x256/apps/big.png", 256);
    folders.write("system/icons/hicolor/scalable/apps/big.svg", blueSquare);
    folders.png("system/icons/hicolor/32x32/apps/small.png", 32);
    folders.write("system/icons/hicolor/scalable/apps/small.svg", blueSquare);
    folders.png("system/icons/hicolor/16x16/apps/tiny.png", 16);
    folders.png("system/icons/hicolor/48x48/apps/tiny.png", 48);

    EXPECT_EQ(found("big"), "system/icons/hicolor/256x256/apps/big.png");
    EXPECT_EQ(found("small"), "system/icons/hicolor/scalable/apps/small.svg");
    EXPECT_EQ(found("tiny"), "system/icons/hicolor/48x48/apps/tiny.png");
    // A name given with its ".png" ending is expected to find the same file as the bare name.
    EXPECT_EQ(found("tiny.png"), "system/icons/hicolor/48x48/apps/tiny.png");
    EXPECT_EQ(found("missing"), "(none)");
}

TEST_F(XdgIconLookupTest, SearchesTheCurrentThemeAndWhatItInheritsBeforeHicolorThenPixmaps)
{
    // Current and Parent inherit each other, so the lookup has to end its walk through the theme
    // chain despite the loop.
    folders.write("system/icons/Current/index.theme", "[Icon Theme]\nName=Current\nInherits=Parent,hicolor\n");
    folders.write("system/icons/Parent/index.theme", "[Icon Theme]\nName=Parent\nInherits=Current\n");
    folders.write("system/icons/Current/scalable/apps/themed.svg", blueSquare);
    folders.png("system/icons/hicolor/256x256/apps/themed.png", 256);
    // Parent's folder is named "48" rather than "48x48" and sits in the data home; it is expected
    // to win over hicolor's copy because an inherited theme comes before hicolor.
    folders.png("home/icons/Parent/48/apps/inherited.png", 48);
    folders.png("system/icons/hicolor/48x48/apps/inherited.png", 48);
    // The ".icons" folder in the home is expected to come before the system data folder for the
    // same hicolor icon.
    folders.png("user/.icons/hicolor/48x48/apps/personal.png", 48);
    folders.png("system/icons/hicolor/48x48/apps/personal.png", 48);
    // Exists only in a pixmaps folder, so it is found only after every theme search fails.
    folders.png("local/pixmaps/old.png", 32);
    // "Other" is neither the current theme, nor inherited, nor hicolor, so its icon is expected
    // not to be found.
    folders.write("system/icons/Other/scalable/apps/elsewhere.svg", blueSquare);
    environment.iconTheme = "Current";

    EXPECT_EQ(found("themed"), "system/icons/Current/scalable/apps/themed.svg");
    EXPECT_EQ(found("inherited"), "home/icons/Parent/48/apps/inherited.png");
    EXPECT_EQ(found("personal"), "user/.icons/hicolor/48x48/apps/personal.png");
    EXPECT_EQ(found("old"), "local/pixmaps/old.png");
    EXPECT_EQ(found("elsewhere"), "(none)");
}

// An existing absolute path is returned as it stands, and a missing one gives nothing. A relative
// path with folders is not resolved against the root, and an empty name finds nothing.
TEST_F(XdgIconLookupTest, AnAbsolutePathIsTheFileItself)
{
    const QString file = folders.png("anywhere/logo.png", 20);
    EXPECT_EQ(found(file), "anywhere/logo.png");
    EXPECT_EQ(found(folders.path("anywhere/missing.png")), "(none)");
    EXPECT_EQ(found("anywhere/logo.png"), "(none)");
    EXPECT_EQ(found(""), "(none)");
}

TEST_F(XdgIconLookupTest, DrawsPngAndSvgIconsIntoTheSquareInProportion)
{
    folders.write("system/icons/hicolor/scalable/apps/vector.svg", blueSquare);
    // A 40×20 red image drawn into a 64 square in proportion is scaled by 1.6 to 64×32 and
    // centred, so rows 16 to 47 are red, and the rows above, such as row 4, stay transparent.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(folders.path("system/pixmaps")));
    ASSERT_TRUE(wide.save(folders.path("system/pixmaps/wide.png")));
    // A file with a PNG name but unreadable contents is expected to give a null image.
    folders.write("system/pixmaps/garbage.png", "not an image");

    const XdgIconLookup lookup(environment);
    const QImage vector = lookup.image("vector", 64);
    // The 16×16 SVG scaled to 64×64 fills the whole square, so pixels near opposite corners are
    // blue.
    ASSERT_EQ(vector.size(), QSize(64, 64));
    EXPECT_EQ(vector.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(vector.pixelColor(62, 62), QColor(Qt::blue));

    const QImage raster = lookup.image("wide", 64);
    ASSERT_EQ(raster.size(), QSize(64, 64));
    EXPECT_EQ(raster.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(raster.pixelColor(32, 4).alpha(), 0);

    EXPECT_TRUE(lookup.image("garbage", 64).isNull());
    // A file that yields only zero bytes is expected to give a null image rather than a picture.
    EXPECT_TRUE(XdgIconLookup::render("/dev/zero", 64).isNull());
}
