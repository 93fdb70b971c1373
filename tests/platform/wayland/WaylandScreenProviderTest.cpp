// SPDX-License-Identifier: GPL-3.0-or-later
// The displays over a real compositor's outputs: their frames and scales, the
// output at the origin the primary one, and the displays following outputs
// that come, move, change their scale and go while Vesk runs.
#include "WaylandTestCompositor.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandScreenProvider.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using vesk::platform::ScreenInfo;
using vesk::platform::WaylandConnection;
using vesk::platform::WaylandScreenProvider;

namespace {

// Every wait below gives the compositor up to 20 seconds before its condition counts as failed.
constexpr int timeoutMs = 20000;

// QTest::qWaitFor keeps processing Qt events while it polls, so the compositor's events reach the
// provider during the wait; it returns false if the condition still fails at the timeout.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Only the parts of a ScreenInfo that the tests compare, so a whole list of displays can be
// matched with one equality.
struct Display {
    QString name;
    QRectF frame;
    double scale = 1.0;

    bool operator==(const Display&) const = default;
};

// GoogleTest finds this by name when it prints a Display, giving for example "HEADLESS-2 0,0
// 320x240 @2".
void PrintTo(const Display& display, std::ostream* out)
{
    *out << display.name.toStdString() << " " << display.frame.x() << "," << display.frame.y() << " "
         << display.frame.width() << "x" << display.frame.height() << " @" << display.scale;
}

// Also expects each screen's visible frame to equal its frame, so no display here reserves any
// part of itself.
std::vector<Display> displaysOf(const std::vector<ScreenInfo>& screens)
{
    std::vector<Display> displays;
    for (const ScreenInfo& screen : screens) {
        EXPECT_EQ(screen.visibleFrame, screen.frame);
        displays.push_back({screen.name, screen.frame, screen.scale});
    }
    return displays;
}

class WaylandScreenProviderTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
    }

    // The provider is destroyed before the connection it was created from, the reverse of the
    // order start() creates them in.
    void TearDown() override
    {
        provider_.reset();
        connection_.reset();
    }

    bool start(const WaylandTestCompositor::Layout& layout)
    {
        if (!compositor_.start(GetParam(), layout)) {
            ADD_FAILURE() << compositor_.error().toStdString();
            return false;
        }
        connection_ = WaylandConnection::open(compositor_.waylandSocket());
        if (!connection_)
            return false;
        // From the start: the outputs come after it.
        provider_ = std::make_unique<WaylandScreenProvider>(*connection_);
        // Counts each screenParametersChanged so a step can check that at least one arrived after
        // it changed the outputs.
        QObject::connect(provider_.get(), &WaylandScreenProvider::screenParametersChanged, [this] { ++changes_; });
        // start succeeds only once the connection reports itself ready within the timeout.
        return waitFor([&] { return connection_->isReady(); });
    }

    // Sends one command to the test compositor through swaymsg; only the sway instances can take
    // it.
    bool swaymsg(const QString& command) { return compositor_.runTool(QStringLiteral("swaymsg"), {command}); }

    // Waits until the displays are those; says what they were when they are not.
    ::testing::AssertionResult showsDisplays(const std::vector<Display>& expected)
    {
        // On timeout, the failure lists the displays as they are at that moment, each printed
        // through PrintTo.
        if (waitFor([&] { return displaysOf(provider_->screens()) == expected; }))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const Display& display : displaysOf(provider_->screens()))
            failure << ::testing::PrintToString(display) << "; ";
        return failure;
    }

    WaylandTestCompositor compositor_;
    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<WaylandScreenProvider> provider_;
    int changes_ = 0;
};

// sway: the second output at the origin at scale 2, the first right of it
// (sway 1.7 announces them in their order, 1.10 the last first). KWin: its
// one output.
TEST_P(WaylandScreenProviderTest, TheOutputsAreTheDisplaysWithTheOneAtTheOriginPrimary)
{
    const bool sway = WaylandTestCompositor::isSway(GetParam());
    // HEADLESS-2, 640x480 at scale 2, is logically 320x240 at the origin; HEADLESS-1, 800x600,
    // starts at x 320, right of it.
    ASSERT_TRUE(start(sway ? WaylandTestCompositor::Layout{{QSize(800, 600), QSize(640, 480)},
                                                           QStringLiteral("output HEADLESS-2 position 0 0 scale 2\n"
                                                                          "output HEADLESS-1 position 320 0")}
                           : WaylandTestCompositor::Layout{}));
    // KWin runs with the default layout: one 1280x720 output, named as the connection reports it.
    if (!sway) {
        ASSERT_TRUE(showsDisplays({{connection_->outputs().front()->name(), QRectF(0, 0, 1280, 720), 1.0}}));
        EXPECT_EQ(provider_->mainScreen(), provider_->screens().front());
        return;
    }
    // Bottom-left frames from the primary's bottom-left corner, 240 below its top.
    ASSERT_TRUE(showsDisplays({{QStringLiteral("HEADLESS-2"), QRectF(0, 0, 320, 240), 2.0},
                               {QStringLiteral("HEADLESS-1"), QRectF(320, -360, 800, 600), 1.0}}));
    // The primary display is listed first.
    EXPECT_EQ(provider_->mainScreen(), provider_->screens().front());
    const std::vector<ScreenInfo> screens = provider_->screens();
    // displayID is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(screens[1].displayID);
    // displayBounds keeps top-left compositor coordinates, unlike frame: HEADLESS-1's logical
    // position 320,0 with its size.
    EXPECT_EQ(provider_->displayBounds(*screens[1].displayID), QRectF(320, 0, 800, 600));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandScreenProviderTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

// A separate suite so this test runs only on the sway instances, where swaymsg can move, create
// and unplug outputs.
class WaylandScreenProviderOutputsTest : public WaylandScreenProviderTest { };

TEST_P(WaylandScreenProviderOutputsTest, TheDisplaysFollowOutputsThatComeChangeAndGo)
{
    ASSERT_TRUE(start({{QSize(800, 600), QSize(640, 480)}, {}}));
    // Tops aligned: the second's bottom 120 above the primary's.
    ASSERT_TRUE(showsDisplays({{QStringLiteral("HEADLESS-1"), QRectF(0, 0, 800, 600), 1.0},
                               {QStringLiteral("HEADLESS-2"), QRectF(800, 120, 640, 480), 1.0}}));
    // Kept to check that the same output keeps its ID through a move and a scale change.
    const std::optional<quint32> secondID = provider_->screens()[1].displayID;

    int before = changes_;
    // Scale 2 halves 640x480 to 320x240 with the top at 100, so the bottom is at 340 and the
    // frame's y is 600 - 340 = 260.
    ASSERT_TRUE(swaymsg(QStringLiteral("output HEADLESS-2 position 800 100 scale 2")));
    ASSERT_TRUE(showsDisplays({{QStringLiteral("HEADLESS-1"), QRectF(0, 0, 800, 600), 1.0},
                               {QStringLiteral("HEADLESS-2"), QRectF(800, 260, 320, 240), 2.0}}));
    EXPECT_GT(changes_, before);
    EXPECT_EQ(provider_->screens()[1].displayID, secondID);

    before = changes_;
    ASSERT_TRUE(swaymsg(QStringLiteral("create_output")));
    // The created output is expected to come last in the list.
    ASSERT_TRUE(waitFor([&] { return provider_->screens().size() == 3; }));
    EXPECT_GT(changes_, before);
    const ScreenInfo added = provider_->screens().back();
    EXPECT_EQ(added.name, QStringLiteral("HEADLESS-3"));
    // Its bounds are the logical geometry the connection holds for its last output.
    EXPECT_EQ(provider_->displayBounds(*added.displayID), QRectF(connection_->outputs().back()->logicalGeometry()));

    if (GetParam() == WaylandCompositor::sway_1_7) {
        std::printf("sway 1.7 removes no headless output at run time (no \"output unplug\")\n");
        return;
    }
    before = changes_;
    // After the unplug only the two first displays remain, and the removed display's ID no longer
    // resolves to bounds.
    ASSERT_TRUE(swaymsg(QStringLiteral("output HEADLESS-3 unplug")));
    EXPECT_TRUE(showsDisplays({{QStringLiteral("HEADLESS-1"), QRectF(0, 0, 800, 600), 1.0},
                               {QStringLiteral("HEADLESS-2"), QRectF(800, 260, 320, 240), 2.0}}));
    EXPECT_GT(changes_, before);
    EXPECT_EQ(provider_->displayBounds(*added.displayID), std::nullopt);
}

// Only the sway versions, since the test drives the outputs through swaymsg.
INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandScreenProviderOutputsTest,
                         ::testing::Values(WaylandCompositor::sway_1_7, WaylandCompositor::sway_1_10),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace
