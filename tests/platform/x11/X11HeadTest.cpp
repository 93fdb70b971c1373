// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11RandrMonitors.h"
#include "X11TestServer.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Head.h"
#include "platform/x11/X11ScreenProvider.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vesk::platform {

// gtest picks this overload to print X11Head values in failure messages: name, root origin, size
// and whether it is primary.
void PrintTo(const X11Head& head, std::ostream* out)
{
    *out << head.name.toStdString() << " " << head.rootRect.x() << "," << head.rootRect.y() << " "
         << head.rootRect.width() << "x" << head.rootRect.height() << (head.primary ? " primary" : "");
}

namespace testing {
namespace {

// A desktop's displays as the server lays them out, and what the desktop makes of them.
struct HeadLayout {
    // Also the suffix of each instantiated test name.
    const char* name;
    // The screen sizes the test server starts with and whether it runs Xinerama.
    X11TestServer::Layout server;
    // RandR monitors the one screen is split into (the first is the primary one); none: the server's own.
    std::vector<QRect> monitors;
    // The heads X11Head::read must return, compared in order.
    std::vector<X11Head> heads;
    // The displays' top-left bounds, the primary one first.
    std::vector<QRectF> bounds;
};

// In the primary-on-the-right case the primary monitor sits at root x 1280, so bounds are measured
// from it and the left monitor lands at x -1280.
const HeadLayout headLayouts[] = {
    {"OneScreen", {{QSize(1280, 800)}, false}, {}, {{"screen", QRect(0, 0, 1280, 800), true}}, {{0, 0, 1280, 800}}},
    {"RandrMonitorsOnAWideScreen",
     {{QSize(2560, 800)}, false},
     {QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)},
     {{"VESK-M0", QRect(0, 0, 1280, 800), true}, {"VESK-M1", QRect(1280, 0, 1280, 800), false}},
     {{0, 0, 1280, 800}, {1280, 0, 1280, 800}}},
    {"RandrMonitorsThePrimaryOnTheRight",
     {{QSize(2560, 800)}, false},
     {QRect(1280, 0, 1280, 800), QRect(0, 0, 1280, 800)},
     {{"VESK-M0", QRect(1280, 0, 1280, 800), true}, {"VESK-M1", QRect(0, 0, 1280, 800), false}},
     {{0, 0, 1280, 800}, {-1280, 0, 1280, 800}}},
    {"XineramaHeads",
     {{QSize(1280, 800), QSize(1024, 768)}, true},
     {},
     {{"Xinerama-0", QRect(0, 0, 1280, 800), true}, {"Xinerama-1", QRect(1280, 0, 1024, 768), false}},
     {{0, 0, 1280, 800}, {1280, 0, 1024, 768}}},
};

class X11HeadTest : public ::testing::TestWithParam<HeadLayout> {
protected:
    void SetUp() override
    {
        const HeadLayout& layout = GetParam();
        // Xinerama layouts may need tools of their own, so the flag is passed on when checking
        // what is missing.
        if (const QString missing = X11TestServer::missingTools(X11WindowManager::none, layout.server.xinerama);
            !missing.isEmpty())
            GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
        ASSERT_TRUE(server.start(layout.server, X11WindowManager::none)) << server.error().toStdString();
        connection = X11Connection::open(server.display());
        ASSERT_TRUE(connection);
        // Only the RandR cases split the one screen into monitors; the others keep the server's
        // own layout.
        if (!layout.monitors.empty()) {
            ASSERT_TRUE(setRandrMonitors(*connection, layout.monitors));
        }
    }

    X11TestServer server;
    std::unique_ptr<X11Connection> connection;
};

TEST_P(X11HeadTest, ReadsTheMonitorsTheUserSees)
{
    EXPECT_EQ(X11Head::read(*connection), GetParam().heads);
}

// Each display at its head, whatever Qt sees (here: the offscreen platform's one screen).
TEST_P(X11HeadTest, TheDesktopsDisplaysAreItsHeads)
{
    const HeadLayout& layout = GetParam();
    const X11ScreenProvider provider(connection.get());
    const std::vector<ScreenInfo> screens = provider.screens();
    ASSERT_EQ(screens.size(), layout.bounds.size());
    // The dereference relies on each layout listing exactly one primary head, which all four cases
    // do.
    const X11Head& primary = *std::find_if(layout.heads.begin(), layout.heads.end(),
                                           [](const X11Head& head) { return head.primary; });
    // The primary head's root top-left: (1280, 0) in the primary-on-the-right case, (0, 0) in
    // every other case.
    EXPECT_EQ(provider.primaryOrigin(), QPointF(primary.rootRect.topLeft()));
    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(screens[i].displayID);
        EXPECT_EQ(provider.displayBounds(*screens[i].displayID), layout.bounds[i]);
        EXPECT_EQ(provider.topLeftRect(screens[i].frame), layout.bounds[i]);
        // The root window's pixels of the display and its bounds map onto each other.
        const QRect root = layout.bounds[i].translated(provider.primaryOrigin()).toRect();
        EXPECT_EQ(provider.rootMapping().topLeftFromRoot(root), layout.bounds[i]);
        EXPECT_EQ(provider.rootMapping().rootFromTopLeft(layout.bounds[i]), root);
    }
}

// Names each instantiation after its layout, such as
// Layouts/X11HeadTest.ReadsTheMonitorsTheUserSees/XineramaHeads.
INSTANTIATE_TEST_SUITE_P(Layouts, X11HeadTest, ::testing::ValuesIn(headLayouts),
                         [](const auto& layoutInfo) { return std::string(layoutInfo.param.name); });

} // namespace
} // namespace testing
} // namespace vesk::platform
