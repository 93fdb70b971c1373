// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

TEST(X11ScreenProviderTest, ListsQtsScreensPrimaryFirstWithBothCoordinateSystems)
{
    const X11ScreenProvider provider;
    const std::vector<ScreenInfo> screens = provider.screens();
    ASSERT_EQ(screens.size(), std::size_t(QGuiApplication::screens().size()));
    ASSERT_FALSE(screens.empty());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen comes first in the list.
    EXPECT_EQ(screens.front().name, primary->name());
    // The primary display's bottom-left frame starts at the origin of that system.
    EXPECT_EQ(screens.front().frame,
              QRectF(primary->geometry().x(), 0, primary->geometry().width(), primary->geometry().height()));
    ASSERT_TRUE(screens.front().displayID);
    EXPECT_EQ(provider.displayBounds(*screens.front().displayID), QRectF(primary->geometry()));
    // An id no screen has, such as 999, gives no bounds.
    EXPECT_EQ(provider.displayBounds(999), std::nullopt);
    EXPECT_EQ(provider.mainScreen(), screens.front());
    // A display keeps its number.
    EXPECT_EQ(provider.screens().front().displayID, screens.front().displayID);
}

TEST(X11ScreenProviderTest, ConvertsBetweenTopLeftAndBottomLeftAboutThePrimaryDisplay)
{
    const X11ScreenProvider provider;
    const QRectF primary = QGuiApplication::primaryScreen()->geometry();
    const QRectF topLeft(100, 50, 300, 200);
    const QRectF bottomLeft = provider.bottomLeftRect(topLeft);
    // The rect's bottom edge is at y 50 + 200 = 250 from the top, so it starts at primary.height -
    // 250 from the bottom; topLeftRect turns it back into the same rect.
    EXPECT_EQ(bottomLeft, QRectF(100, primary.height() - 250, 300, 200));
    EXPECT_EQ(provider.topLeftRect(bottomLeft), topLeft);
}

TEST(X11ScreenProviderTest, RelatesTheRootWindowToQtsScreensAtTheirScales)
{
    const X11ScreenProvider provider;
    const X11RootMapping& mapping = provider.rootMapping();
    ASSERT_EQ(mapping.displays.size(), std::size_t(QGuiApplication::screens().size()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(mapping.primaryOrigin, QPointF(primary->geometry().topLeft()));
    EXPECT_EQ(mapping.displays.front().scale, primary->devicePixelRatio());
    // Each display in the mapping keeps Qt's device pixel ratio as its scale and Qt's logical
    // top-left as its logical origin.
    EXPECT_EQ(mapping.displays.front().logicalOrigin, QPointF(primary->geometry().topLeft()));
}

TEST(X11RootMappingTest, MapsThroughTheDisplayThatHoldsTheRect)
{
    // A primary display at twice the scale at the root's origin, and a
    // second one to its right in the root, at its own scale.
    X11RootMapping mapping;
    // Each display is given as its rect in the root, its logical origin and its scale.
    mapping.displays = {{QRect(0, 0, 2560, 1600), QPointF(0, 0), 2.0},
                        {QRect(2560, 0, 1920, 1080), QPointF(1280, 0), 1.0}};
    struct Case {
        QRect root;
        QRectF topLeft;
    };
    const Case cases[] = {
        {QRect(200, 100, 400, 300), QRectF(100, 50, 200, 150)},
        {QRect(2660, 40, 300, 200), QRectF(1380, 40, 300, 200)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapping.topLeftFromRoot(c.root), c.topLeft);
        // The reverse mapping must give the same root rect back, so both directions are checked on
        // every case.
        EXPECT_EQ(mapping.rootFromTopLeft(c.topLeft), c.root);
    }
    // Without displays only the primary display's corner moves the rect.
    const X11RootMapping plain{{}, QPointF(10, 20)};
    // With no displays, the corner (10,20) is only subtracted: (50,50) becomes (40,30), and the
    // size stays.
    EXPECT_EQ(plain.topLeftFromRoot(QRect(50, 50, 10, 10)), QRectF(40, 30, 10, 10));
    EXPECT_EQ(plain.rootFromTopLeft(QRectF(40, 30, 10, 10)), QRect(50, 50, 10, 10));
}

} // namespace
} // namespace vesk::platform::testing
