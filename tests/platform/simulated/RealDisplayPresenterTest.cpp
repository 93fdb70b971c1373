// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopTestScene.h"

#include "platform/simulated/DesktopDisplayWindow.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/RealDisplayPresenter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRasterWindow>
#include <QTest>

using namespace vesk::platform;
using namespace vesk::platform::testing;

namespace {

// One of Vesk's windows as a real window: it counts the input it gets.
class CountingWindow final : public QRasterWindow {
public:
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// The desktop shown through the presenter (headless here): the editor's
// window is at (100, 100, 600, 400) behind the browser's at (300, 200, 800,
// 500); Vesk's window is at (650, 650, 200, 100), over the browser's corner.
class RealDisplayPresenterTest : public DesktopTestScene {
protected:
    void SetUp() override
    {
        DesktopTestScene::SetUp();
        presenter = std::make_unique<RealDisplayPresenter>(*desktop);
        own.setGeometry(650, 650, 200, 100);
        own.show();
        OwnWindowSpec spec;
        // cocoaRect turns the top-left window geometry into the bottom-left system of the
        // 900-point primary display, so (650, 650, 200, 100) becomes (650, 900 - 650 - 100 = 150,
        // 200, 100).
        spec.frame = desktop->cocoaRect(QRectF(own.geometry()));
        spec.isPanel = false;
        spec.canBecomeKey = true;
        spec.joinsAllSpaces = false;
        number = desktop->addOwnWindow(spec);
        // Linking the window number to the real window is what lets showsRealWindow report true
        // for it in the tests below.
        desktop->setOwnWindowHandle(number, &own);
        // Lets the show and geometry events settle before any test clicks.
        QCoreApplication::processEvents();
    }

    DesktopDisplayWindow& firstDisplay() const { return *presenter->displayWindows().front(); }

    // The click is given in the first display window's local coordinates, which match the
    // desktop's top-left coordinates because that display starts at (0, 0); processing events lets
    // the presenter route the click before the checks run.
    void clickOnDesktop(QPointF quartzPoint)
    {
        QTest::mouseClick(&firstDisplay(), Qt::LeftButton, {}, quartzPoint.toPoint());
        QCoreApplication::processEvents();
    }

    CountingWindow own;
    WindowNumber number = 0;
    std::unique_ptr<RealDisplayPresenter> presenter;
};

TEST_F(RealDisplayPresenterTest, EveryDisplayHasAWindowAtItsPlace)
{
    ASSERT_EQ(presenter->displayWindows().size(), 2u);
    // The second display's window sits at that display's top-left bounds, right of the
    // 1440-point-wide primary display, and removing the display drops its window.
    EXPECT_EQ(presenter->displayWindows()[1]->geometry(), QRect(1440, 0, 1920, 1080));
    desktop->removeDisplay(1);
    EXPECT_EQ(presenter->displayWindows().size(), 1u);
}

TEST_F(RealDisplayPresenterTest, AClickOnTheDesktopWindowReachesTheApplicationUnderThePointer)
{
    ASSERT_TRUE(presenter->showsRealWindow(number));
    // (150, 150) lies inside the editor's window (x 100 to 700, y 100 to 500) and left of the
    // browser's, so the editor comes forward and Vesk's window gets nothing.
    clickOnDesktop(QPointF(150, 150));
    EXPECT_EQ(desktop->frontmostPID(), pidOf("com.example.editor"));
    EXPECT_EQ(own.presses, 0);

    // The browser comes over Vesk's window: the desktop draws that window now.
    clickOnDesktop(QPointF(1000, 600));
    EXPECT_EQ(desktop->frontmostPID(), pidOf("com.example.browser"));
    // (1000, 600) hits only the browser; once in front, its window reaches down to y 700 and
    // covers the top of Vesk's window, which spans y 650 to 750.
    EXPECT_FALSE(presenter->showsRealWindow(number));

    // A click on the part of it the desktop draws brings it forward.
    clickOnDesktop(QPointF(800, 720));
    // (800, 720) is inside Vesk's window and below the browser's bottom edge at 700, so the
    // desktop passes the press on to the real window, counted once.
    EXPECT_EQ(own.presses, 1);
    EXPECT_EQ(desktop->frontmostPID(), desktop->ownPID());
    EXPECT_TRUE(presenter->showsRealWindow(number));
}

TEST_F(RealDisplayPresenterTest, InputToVeskPassesTheTapsFirst)
{
    QTest::mouseClick(&own, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(own.presses, 1);
    EXPECT_EQ(desktop->frontmostPID(), desktop->ownPID());

    // A head-inserted session tap whose callback returns no event swallows left-mouse-down and
    // key-down events before they reach Vesk's window.
    const auto tap =
        desktop->events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                                    eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::keyDown),
                                    [](int, const InputEvent&) -> std::optional<InputEvent> { return std::nullopt; });
    ASSERT_TRUE(tap);
    QTest::mouseClick(&own, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(&own, Qt::Key_A);
    EXPECT_EQ(own.presses, 1) << "the swallowed click reached the window";
    EXPECT_EQ(own.keys, 0) << "the swallowed key reached the window";

    // Disabling the tap, without destroying it, is enough for keys to reach the window again.
    desktop->events().enableTap(*tap, false);
    QTest::keyClick(&own, Qt::Key_A);
    EXPECT_EQ(own.keys, 1);
}

TEST_F(RealDisplayPresenterTest, KeysGoToTheApplicationInFrontAndItsShortcutsApply)
{
    clickOnDesktop(QPointF(150, 150));
    const int space = desktop->activeSpaceID(0);
    // With the editor in front, Control-Right acts as the switch-Space shortcut; the key is also
    // delivered to the editor and never reaches Vesk's window.
    QTest::keyClick(&firstDisplay(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NE(desktop->activeSpaceID(0), space);
    EXPECT_EQ(own.keys, 0);
    ASSERT_FALSE(desktop->events().deliveredEvents().empty());
    EXPECT_EQ(desktop->events().deliveredEvents().back().second.targetPID, pidOf("com.example.editor"));
}

} // namespace
