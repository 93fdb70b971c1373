// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayPanel.h"
#include "core/ManualScheduler.h"
#include "overlay/OverlayBackingPanel.h"
#include "overlay/OverlayContentView.h"
#include "overlay/SystemMouseInteractionDetector.h"
#include "platform/WindowLevel.h"
#include "platform/simulated/SimulatedDesktop.h"

#include "FakeScreens.h"
#include "LogCapture.h"
#include "PaintedRegion.h"
#include "PixelChecks.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// One display, identifier 1, is registered twice with the same 1440 x 900 rect: with the simulated
// desktop, which lists and draws windows, and with FakeScreens, which the panels ask for screen
// geometry. Its Quartz and Cocoa frames coincide because it is the only display and starts at the
// origin.
class OverlayPanelTest : public testing::Test {
protected:
    OverlayPanelTest()
    {
        platform::DisplaySpec display;
        display.displayID = 1;
        display.bounds = QRectF(0, 0, 1440, 900);
        display.name = QStringLiteral("Built-in");
        desktop.addDisplay(display);
        screens.add(1, QRectF(0, 0, 1440, 900), QStringLiteral("Built-in"));
        screenInfo = screens.list.front();
    }

    // Returns a pointer to one static copy, which the next call overwrites, so callers must read
    // it before asking again. An empty number, or one no longer in the desktop's list, gives
    // nullptr; this is how a test sees that a destroyed panel left the list.
    const platform::OwnWindowInfo* ownWindow(std::optional<quint32> number) const
    {
        static platform::OwnWindowInfo found;
        for (const auto& window : desktop.ownWindows()) {
            if (number && window.number == *number) {
                found = window;
                return &found;
            }
        }
        return nullptr;
    }

    // Declared first so that it records the messages logged while the members after it are built.
    test::LogCapture logs;
    // The members are built in declaration order: root and scheduler must exist before desktop,
    // which takes both in its initialiser.
    QTemporaryDir root;
    ManualScheduler scheduler;
    platform::SimulatedDesktop desktop{scheduler, root.path()};
    FakeScreens screens;
    platform::ScreenInfo screenInfo;
    // The panel's frame in Quartz coordinates, equal to the display's bounds.
    const Rect quartzFrame{0, 0, 1440, 900};
};

// The simulated desktop's window list, on a window system that shows a
// window only within its shape, as the X server does, and that may paint a
// black window's uncovered parts itself.
class ShapeShownWindows final : public platform::OwnWindowRegistering {
public:
    // With paintsBlack left false the wrapped window system draws every pixel the panel leaves
    // undrawn as it was.
    explicit ShapeShownWindows(platform::OwnWindowRegistering& windows, bool paintsBlack = false)
        : windows_(windows)
        , paintsBlack_(paintsBlack)
    {
    }

    // Every registry call goes to the wrapped desktop unchanged; only the two capability queries
    // below are answered here.
    platform::WindowNumber addOwnWindow(const platform::OwnWindowSpec& spec) override
    {
        return windows_.addOwnWindow(spec);
    }
    bool updateOwnWindow(platform::WindowNumber number, const platform::OwnWindowSpec& spec) override
    {
        return windows_.updateOwnWindow(number, spec);
    }
    void removeOwnWindow(platform::WindowNumber number) override { windows_.removeOwnWindow(number); }
    void setOwnWindowRenderer(platform::WindowNumber number, platform::OwnWindowRenderer renderer) override
    {
        windows_.setOwnWindowRenderer(number, std::move(renderer));
    }
    void setOwnWindowHandle(platform::WindowNumber number, QWindow* window) override
    {
        windows_.setOwnWindowHandle(number, window);
    }
    void makeOwnWindowKey(platform::WindowNumber number) override { windows_.makeOwnWindowKey(number); }
    std::optional<platform::WindowNumber> keyOwnWindow() const override { return windows_.keyOwnWindow(); }
    std::vector<platform::OwnWindowInfo> ownWindows() const override { return windows_.ownWindows(); }
    // Reported as true whatever the wrapped desktop says, so a panel sees a window system that
    // shows a window only inside its mask.
    bool showsWindowsOnlyWithinTheirShape() const override { return true; }
    bool paintsBlackBackgroundsItself() const override { return paintsBlack_; }

private:
    platform::OwnWindowRegistering& windows_;
    bool paintsBlack_;
};

} // namespace

TEST_F(OverlayPanelTest, BlackPanelIsListedAboveTheShieldingLevelIgnoringTheMouse)
{
    OverlayPanel panel(screenInfo, quartzFrame, screens, &desktop);
    // The panel gets a window number only when it is first shown, so before showOnScreen() the
    // lookup has nothing to find.
    EXPECT_FALSE(panel.windowNumber().has_value()) << "listed only once ordered in";
    panel.showOnScreen();
    EXPECT_TRUE(panel.isVisible());
    const auto* listed = ownWindow(panel.windowNumber());
    ASSERT_NE(listed, nullptr);
    // One level above the shielding level puts the black panel above every window shown at that
    // level.
    EXPECT_EQ(listed->level, platform::shieldingWindowLevel() + 1);
    EXPECT_TRUE(listed->visible);
    EXPECT_EQ(listed->frame, QRectF(0, 0, 1440, 900));
    // Mouse transparency is checked on both sides: in the desktop's record of the window and as
    // the Qt attribute on the widget.
    EXPECT_TRUE(desktop.window(*panel.windowNumber())->ignoresMouseEvents);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(logs.contains(QStringLiteral("OverlayPanel created for screen: Built-in")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Overlay shown on screen: Built-in")));

    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    // Ordered out, the panel stays in the desktop's list, only marked hidden, so the lookup still
    // finds it.
    EXPECT_FALSE(ownWindow(panel.windowNumber())->visible);
}

TEST_F(OverlayPanelTest, BackingPanelIsListedJustAboveTheDesktopIconsAndTakesTheMouse)
{
    OverlayBackingPanel panel(screenInfo, quartzFrame, screens, &desktop);
    panel.showOnScreen();
    const auto* listed = ownWindow(panel.windowNumber());
    ASSERT_NE(listed, nullptr);
    // One level above the desktop icons and, per the next check, below the normal level, so
    // application windows lie above the backing panel.
    EXPECT_EQ(listed->level, platform::windowLevelForKey(platform::WindowLevelKey::desktopIcon) + 1);
    EXPECT_LT(listed->level, platform::WindowLevel::normal);
    // Unlike the black panel, the backing panel receives mouse events.
    EXPECT_FALSE(desktop.window(*panel.windowNumber())->ignoresMouseEvents);
    EXPECT_TRUE(logs.contains(QStringLiteral("Overlay backing shown on screen: Built-in")));

    const QImage image = panel.grab().toImage();
    // Two pixels near opposite corners of the 1440 x 900 grab must both be black.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1400, 850), QColor(Qt::black));
}

TEST_F(OverlayPanelTest, PanelsLeaveTheWindowListWhenDestroyed)
{
    std::optional<quint32> number;
    {
        OverlayPanel panel(screenInfo, quartzFrame, screens, &desktop);
        panel.showOnScreen();
        number = panel.windowNumber();
    }
    // The panel was destroyed at the closing brace, so its former number is no longer in the list.
    EXPECT_EQ(ownWindow(number), nullptr);
    EXPECT_TRUE(desktop.ownWindows().empty());
}

TEST_F(OverlayPanelTest, PanelOnNoDisplayIsShownAsUnknown)
{
    platform::ScreenInfo gone = screenInfo;
    // A frame at Cocoa (5000, 5000) lies on no display that FakeScreens knows, so the panels
    // cannot name their screen.
    gone.frame = QRectF(5000, 5000, 800, 600);
    // The Quartz y of -4700 follows from flipping Cocoa y 5000 with height 600 about the 900-high
    // display: 900 - (5000 + 600).
    OverlayPanel panel(gone, Rect{5000, -4700, 800, 600}, screens, &desktop);
    panel.showOnScreen();
    OverlayBackingPanel backing(gone, Rect{5000, -4700, 800, 600}, screens, &desktop);
    backing.showOnScreen();
    EXPECT_TRUE(logs.contains(QStringLiteral("Overlay shown on screen: unknown")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Overlay backing shown on screen: unknown")));
    EXPECT_EQ(backing.screenLabel(), QStringLiteral("unknown"));
}

TEST_F(OverlayPanelTest, HolesWrittenToThePanelReachItsView)
{
    OverlayPanel panel(screenInfo, quartzFrame, screens, &desktop);
    const std::vector<Rect> holes{Rect{100, 100, 200, 100}};
    panel.setPassthroughRects(holes);
    // The panel keeps the rects as given and passes the same list on to its content view.
    EXPECT_EQ(panel.passthroughRects(), holes);
    EXPECT_EQ(panel.contentView()->passthroughRects(), holes);
}

TEST_F(OverlayPanelTest, TheShapeFollowsTheHolesAsTheyChange)
{
    OverlayPanel panel(screenInfo, quartzFrame, screens, &desktop);
    // Cocoa (100, 100, 200, 100) on the 900-high display is view (100, 700, 200, 100).
    panel.setPassthroughRects({Rect{100, 100, 200, 100}});
    // The mask excludes the hole, so (150, 750), inside view rect (100, 700, 200, 100), is not in
    // it, while (150, 650), above it, is.
    EXPECT_FALSE(panel.mask().contains(QPoint(150, 750)));
    EXPECT_TRUE(panel.mask().contains(QPoint(150, 650)));
    // Setting the same rect again leaves the hole where it was.
    panel.setPassthroughRects({Rect{100, 100, 200, 100}}); // a steady frame
    EXPECT_FALSE(panel.mask().contains(QPoint(150, 750)));

    panel.setPassthroughRects({Rect{500, 500, 100, 100}}); // view (500, 300, 100, 100)
    // Each new list replaces the previous one: the old hole closes once a list without it is set.
    EXPECT_TRUE(panel.mask().contains(QPoint(150, 750))) << "the old hole is closed again";
    EXPECT_FALSE(panel.mask().contains(QPoint(550, 350)));
    panel.setPassthroughRects({});
    // An empty list closes every hole, so the mask covers the whole panel again.
    EXPECT_TRUE(panel.mask().contains(QPoint(550, 350)));
}

TEST_F(OverlayPanelTest, TheOpaquePanelShowsItsHolesThroughItsShape)
{
    OverlayPanel panel(screenInfo, quartzFrame, screens, &desktop);
    panel.setPassthroughRects({Rect{100, 100, 200, 100}}); // view (100, 700, 200, 100)
    panel.orderFrontRegardless();
    // A window with an alpha channel has its backing store cleared before
    // every paint pass, a second write of each pixel per frame.
    ASSERT_NE(panel.windowHandle(), nullptr);
    // The panel's window is asked for a format without an alpha channel; the holes come from the
    // mask alone.
    EXPECT_FALSE(panel.windowHandle()->requestedFormat().hasAlpha());

    // The desktop still shows what lies beneath the hole.
    const platform::OwnWindowRenderer* renderer = desktop.ownWindowRenderer(*panel.windowNumber());
    ASSERT_NE(renderer, nullptr);
    // The renderer draws the panel at the given size as the desktop shows it; converting to ARGB32
    // lets the pixel checks read the alpha.
    const QImage image = (*renderer)(QSize(1440, 900)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(test::isTransparent(image, 150, 750));
    EXPECT_TRUE(test::isBlack(image, 150, 650));
    // (350, 750) is right of the hole, which ends at view x 300.
    EXPECT_TRUE(test::isBlack(image, 350, 750));
}

TEST_F(OverlayPanelTest, WhereOnlyTheShapeIsShownAMovingHoleOnlyReshapesThePanel)
{
    // What the panel repaints while its hole moves.
    const auto paintsWhileAHoleMoves = [&](platform::OwnWindowRegistering& windows) {
        // Each call builds a new panel on the given window registry, with its hole at view (100,
        // 700, 200, 100), and shows it before painting is recorded.
        OverlayPanel panel(screenInfo, quartzFrame, screens, &windows);
        panel.setPassthroughRects({Rect{100, 100, 200, 100}});
        panel.orderFrontRegardless();
        // Pending paints of the first showing are delivered before recording starts, so only the
        // paints caused by the moves are counted.
        QCoreApplication::processEvents();
        test::PaintedRegion viewPaints(*panel.contentView());
        test::PaintedRegion panelPaints(panel);
        for (int step = 1; step <= 5; ++step) {
            // The hole moves 10 points right per step, ending at x 150..350 after five steps.
            panel.setPassthroughRects({Rect{100.0 + 10 * step, 100, 200, 100}});
            QCoreApplication::processEvents();
        }
        // (300, 750) lies inside the final hole, x 150..350; (120, 750) lay inside only the
        // earlier positions.
        EXPECT_FALSE(panel.mask().contains(QPoint(300, 750))) << "the hole is cut out where it moved to";
        EXPECT_TRUE(panel.mask().contains(QPoint(120, 750))) << "and closed where it left";
        return viewPaints.region + panelPaints.region;
    };

    ShapeShownWindows shapeShown(desktop);
    // Where only the shape is shown, moving the hole changes the mask and nothing is repainted.
    EXPECT_TRUE(paintsWhileAHoleMoves(shapeShown).isEmpty());
    EXPECT_FALSE(paintsWhileAHoleMoves(desktop).isEmpty())
        << "the simulated desktop shows the panel as it paints itself";
}

// The expose events that get past the panel's own handling to the toolkit,
// which draws the exposed part anew or sends it to the window system again.
class ExposesPassedOn final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only expose events that arrive while the window is exposed are counted; returning false
        // lets every event go on to its usual handling.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(OverlayPanelTest, WhereTheWindowSystemPaintsTheBlackThePanelIsDrawnOnlyWhenItComesOnScreen)
{
    // How often the panel is drawn when it comes on screen, when a part of
    // it comes into sight again (where a hole was), and when it comes back.
    struct Exposes {
        int shown = 0, uncovered = 0, shownAgain = 0;
    };
    // Each call builds a new panel on the given registry and returns how many exposes reached the
    // watcher in each of three phases.
    const auto exposes = [&](platform::OwnWindowRegistering& windows) {
        Exposes result;
        OverlayPanel panel(screenInfo, quartzFrame, screens, &windows);
        panel.setPassthroughRects({Rect{100, 100, 200, 100}});
        // Watched behind whatever the panel puts in front of the toolkit.
        panel.winId();
        ExposesPassedOn passed;
        panel.windowHandle()->installEventFilter(&passed);
        panel.orderFrontRegardless();
        QCoreApplication::processEvents();
        // std::exchange reads the count of this phase and resets it to zero for the next.
        result.shown = std::exchange(passed.count, 0);
        // A synthetic expose of a 10 x 100 strip at the left end of the hole's view rect (100,
        // 700, 200, 100).
        QExposeEvent expose(QRegion(100, 700, 10, 100));
        QCoreApplication::sendEvent(panel.windowHandle(), &expose);
        QCoreApplication::processEvents();
        result.uncovered = std::exchange(passed.count, 0);
        panel.orderOut();
        QCoreApplication::processEvents();
        panel.orderFrontRegardless();
        QCoreApplication::processEvents();
        result.shownAgain = passed.count;
        return result;
    };

    ShapeShownWindows blackPainting(desktop, true);
    const Exposes black = exposes(blackPainting);
    // Even where the window system paints the black itself, the first showing reaches the toolkit
    // once.
    EXPECT_EQ(black.shown, 1) << "it may come on screen before the window system knows it is black";
    EXPECT_EQ(black.uncovered, 0);
    EXPECT_EQ(black.shownAgain, 1);

    ShapeShownWindows shapeShown(desktop);
    // Only the uncovered count is checked here, on a window system that shows the shape but leaves
    // the black to the panel.
    EXPECT_EQ(exposes(shapeShown).uncovered, 1) << "where the window system does not paint the black, the panel does";
}

// The buttons pressed before the detector is built, and whether it must report an active
// interaction.
struct ButtonCase {
    std::vector<int> held;
    bool active;
};

class MouseInteractionDetectorTest : public OverlayPanelTest, public testing::WithParamInterface<ButtonCase> { };

TEST_P(MouseInteractionDetectorTest, AnyOfTheFirstThreeButtonsCounts)
{
    // The buttons are pressed on the simulated desktop before the detector is built, which then
    // reads them through the desktop's pointer.
    for (int button : GetParam().held)
        desktop.setMouseButtonDown(button, true);
    const SystemMouseInteractionDetector detector(desktop.pointer());
    EXPECT_EQ(detector.isMouseInteractionActive(), GetParam().active);
}

// Buttons 0, 1 and 2 each count alone; button 3 does not; {4, 1} is active because of button 1.
INSTANTIATE_TEST_SUITE_P(Buttons, MouseInteractionDetectorTest,
                         testing::Values(ButtonCase{{}, false}, ButtonCase{{0}, true}, ButtonCase{{1}, true},
                                         ButtonCase{{2}, true}, ButtonCase{{3}, false}, ButtonCase{{4, 1}, true}));
