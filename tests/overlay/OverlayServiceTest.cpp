// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayService.h"

#include "core/ManualScheduler.h"
#include "overlay/OverlayBackingPanel.h"
#include "overlay/OverlayContentView.h"
#include "overlay/OverlayPanel.h"
#include "overlay/SystemMouseInteractionDetector.h"
#include "platform/WindowLevel.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopScreenProvider.h"
#include "platform/simulated/DesktopWindowListProvider.h"
#include "platform/simulated/SimulatedDesktop.h"

#include "AllocationCount.h"
#include "DesktopSpecs.h"
#include "FakeScreens.h"
#include "LogCapture.h"
#include "PixelChecks.h"
#include "TestPrinters.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vesk;
using platform::WindowNumber;

namespace {

const QString kEditor = QStringLiteral("com.example.editor");
const QString kBrowser = QStringLiteral("com.example.browser");
const QString kChat = QStringLiteral("com.example.chat");
// The service's frame interval; the tests expect 60 ticks in one second, so frames come about
// every 1/60 s.
constexpr double kFrame = OverlayService::kFrameInterval;

// A simulated desktop in virtual time: display A (Quartz 0, 0, 1440, 900) and,
// to its right, display B (1440, 0, 1920, 1080), whose Cocoa frame is
// (1440, -180, 1920, 1080). The editor is allowed; its window lies on A at
// Quartz (100, 100, 600, 400), that is Cocoa (100, 400, 600, 400).
class OverlayServiceTest : public testing::Test {
protected:
    // Display A is added first and, as the Cocoa frames in the tests show, sets the flip: Cocoa y
    // = 900 - (Quartz y + height), so the editor at Quartz y 100 with height 400 lies at Cocoa y
    // 400.
    OverlayServiceTest()
    {
        desktop.addDisplay(display(1, QRectF(0, 0, 1440, 900), QStringLiteral("Display A")));
        desktop.addDisplay(display(2, QRectF(1440, 0, 1920, 1080), QStringLiteral("Display B")));
        editorWindow = addApplication(kEditor, QRectF(100, 100, 600, 400));
    }

    static platform::DisplaySpec display(quint32 id, QRectF bounds, QString name)
    {
        platform::DisplaySpec spec;
        spec.displayID = id;
        spec.bounds = bounds;
        spec.name = std::move(name);
        return spec;
    }

    // Adds a running application with exactly one window at the given Quartz bounds and returns
    // that window's number.
    WindowNumber addApplication(const QString& bundleID, QRectF quartzBounds)
    {
        platform::ApplicationSpec app;
        app.bundleIdentifier = bundleID;
        platform::WindowSpec window;
        window.title = bundleID;
        window.bounds = quartzBounds;
        app.windows = {window};
        const platform::ProcessID pid = desktop.addRunningApplication(app);
        return desktop.windowsOf(pid).front()->number;
    }

    // Each handler only records what it is given, so tests count calls and compare reports.
    void installHandlers()
    {
        service.setPassthroughRectsChangedHandler(
            [this](const std::vector<Rect>& rects) { holeReports.push_back(rects); });
        service.setAllowedWindowsTemporarilyMissingHandler([this] { ++temporarilyMissingCalls; });
        service.setAllowedWindowsMissingHandler([this] { ++missingCalls; });
        service.setAllowedWindowsOccludedHandler(
            [this](const std::set<QString>& ids) { occludedReports.push_back(ids); });
        service.setSeamDragHandoffHandler([this](const QString& id, Point pointer) {
            handoffs.push_back({id, pointer});
        });
    }

    // Handlers are installed before activation, so a report of the first tick is not missed.
    void activate(std::set<QString> allowed = {kEditor})
    {
        installHandlers();
        service.activate(allowed);
    }

    // The extra nanosecond lets the last frame, due at exactly frames * kFrame, fall inside the
    // advance despite rounding.
    void advanceFrames(int frames) { scheduler.advance(frames * kFrame + 1e-9); }

    // Needs at least one report; on an empty list back() has no element to return.
    const std::vector<Rect>& lastHoles() const { return holeReports.back(); }

    // Drags the editor right in steps until its right edge lies on the seam at x = 1440.
    void dragEditorOntoTheSeam()
    {
        // Button 0 goes down with the pointer over the editor, so the moves below count as a drag
        // of the editor.
        desktop.setMouseLocation(QPointF(400, 600));
        desktop.setMouseButtonDown(0, true);
        // x takes 200, 280, ..., 840: nine steps, one frame each; at 840 the 600-wide window's
        // right edge is 840 + 600 = 1440, display A's right edge.
        for (double x = 200; x <= 840; x += 80) {
            desktop.setWindowBounds(editorWindow, QRectF(x, 100, 600, 400));
            desktop.setMouseLocation(QPointF(x + 300, 600));
            advanceFrames(1);
        }
    }

    // Matches on the exact Cocoa frame; a display that moved by even a point no longer matches,
    // and nullptr comes back.
    OverlayPanel* panelOn(const Rect& cocoaFrame) const
    {
        for (OverlayPanel* panel : service.panels())
            if (panel->cocoaFrame() == cocoaFrame)
                return panel;
        return nullptr;
    }

    QImage grabPanel(OverlayPanel* panel) const
    {
        return panel->contentView()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The desktop as the overlay takes it, with these screens.
    OverlayService::DesktopParts desktopParts(const platform::ScreenProviding& withScreens)
    {
        return {withScreens, screens, desktop, desktop.pointer(),
                desktop.ownApplication().bundleIdentifier.value_or(QString())};
    }

    test::LogCapture logs;
    QTemporaryDir root;
    ManualScheduler scheduler;
    platform::SimulatedDesktop desktop{scheduler, root.path()};
    platform::DesktopScreenProvider screens{desktop};
    platform::DesktopWindowListProvider windowList{desktop};
    SystemMouseInteractionDetector mouse{desktop.pointer()};
    // Built as a member, after every member it takes, since members are built in declaration
    // order; the scheduler is passed for both of the service's scheduler parameters.
    OverlayService service{scheduler, scheduler, desktopParts(screens),
                           WindowSnapshotReader(windowList, test::bundleIdentifierLookup(desktop)), mouse};
    WindowNumber editorWindow = 0;

    // One entry per tick that reported holes.
    std::vector<std::vector<Rect>> holeReports;
    int temporarilyMissingCalls = 0;
    int missingCalls = 0;
    // One entry per report of fully occluded allowed applications.
    std::vector<std::set<QString>> occludedReports;
    // The application and pointer location of each seam-drag handoff.
    std::vector<std::pair<QString, Point>> handoffs;
};

const Rect kDisplayA{0, 0, 1440, 900};
// Display B's Cocoa y is 900 - (0 + 1080) = -180.
const Rect kDisplayB{1440, -180, 1920, 1080};
// The editor's Cocoa frame (100, 400, 600, 400) inset by 4 points on every side.
const Rect kEditorHole{104, 404, 592, 392};

using test::isBlack;
using test::isTransparent;

// The simulated window list, telling when the desktop's windows change, as
// the X11 desktop's list tells when its window cache does.
class NotifyingWindowList final : public platform::WindowListProviding {
public:
    // `returnsInPlace`: a window comes back where it was, with no animation, as the X server maps it back.
    explicit NotifyingWindowList(const platform::SimulatedDesktop& desktop, bool returnsInPlace = false)
        : desktop_(desktop)
        , list_(desktop)
        , returnsInPlace_(returnsInPlace)
    {
    }
    // Window info comes from the plain simulated list; only change notification and the transition
    // flag are added here.
    QList<QVariantMap> copyWindowInfo(int options) const override { return list_.copyWindowInfo(options); }
    QMetaObject::Connection observeWindowListChanges(QObject* receiver, std::function<void()> handler) const override
    {
        // The handler runs synchronously inside each windowsChanged emission, with receiver as the
        // connection's context.
        return QObject::connect(&desktop_, &platform::SimulatedDesktop::windowsChanged, receiver, std::move(handler));
    }
    // With returnsInPlace the list reports that windows do not animate their transitions.
    bool animatesWindowTransitions() const override { return !returnsInPlace_; }

private:
    const platform::SimulatedDesktop& desktop_;
    platform::DesktopWindowListProvider list_;
    bool returnsInPlace_;
};

// The simulated pointer, telling when a button goes down or up, as the X11
// desktop's pointer tells from the server's raw button events.
class TellingPointer final : public platform::PointerStateProviding {
public:
    explicit TellingPointer(const platform::SimulatedDesktop& desktop) : desktop_(desktop) { }
    QPointF mouseLocation() const override { return desktop_.mouseLocation(); }
    bool isMouseButtonDown(int button) const override { return desktop_.isMouseButtonDown(button); }
    QMetaObject::Connection observeButtonChanges(QObject* receiver, std::function<void()> handler) const override
    {
        // Connected the same way as the window list, to the desktop's mouseButtonsChanged signal.
        return QObject::connect(&desktop_, &platform::SimulatedDesktop::mouseButtonsChanged, receiver,
                                std::move(handler));
    }

private:
    const platform::SimulatedDesktop& desktop_;
};

// An overlay on a desktop whose window list and pointer tell their changes,
// as the X11 desktop's do: its frames may rest. Counts its ticks.
struct RestingOverlay {
    // The members are built in declaration order, list and pointer before mouse and service, which
    // take them by reference.
    explicit RestingOverlay(ManualScheduler& scheduler, platform::SimulatedDesktop& desktop,
                            const platform::DesktopScreenProvider& screens, bool returnsInPlace = false)
        : list(desktop, returnsInPlace)
        , pointer(desktop)
        , mouse(pointer)
        , service(scheduler, scheduler,
                  {screens, screens, desktop, pointer, desktop.ownApplication().bundleIdentifier.value_or(QString())},
                  WindowSnapshotReader(list, test::bundleIdentifierLookup(desktop)), mouse)
    {
        // Only these three handlers are installed; occlusion and seam handoff go unrecorded unless
        // a test sets its own.
        service.setPassthroughRectsChangedHandler([this](const std::vector<Rect>& rects) { holes.push_back(rects); });
        service.setAllowedWindowsTemporarilyMissingHandler([this] { ++temporarilyMissingCalls; });
        service.setAllowedWindowsMissingHandler([this] { ++missingCalls; });
    }
    // Every tick reports holes, so the number of reports counts the ticks.
    int ticks() const { return static_cast<int>(holes.size()); }

    NotifyingWindowList list;
    TellingPointer pointer;
    SystemMouseInteractionDetector mouse;
    OverlayService service;
    std::vector<std::vector<Rect>> holes;
    int temporarilyMissingCalls = 0;
    int missingCalls = 0;
};

// The regions a widget was asked to paint.
class PaintRecorder : public QObject {
public:
    std::vector<QRegion> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The region of each paint event is kept; returning false lets the widget still paint.
        if (event->type() == QEvent::Paint)
            paints.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

} // namespace

TEST_F(OverlayServiceTest, ActivationPutsAPanelPairOnEveryDisplayAtTheirLevels)
{
    activate();
    ASSERT_EQ(service.panels().size(), 2u);
    ASSERT_EQ(service.backingPanels().size(), 2u);

    int overlayPanels = 0, backingPanels = 0;
    for (const auto& window : desktop.ownWindows()) {
        EXPECT_TRUE(window.visible);
        EXPECT_TRUE(window.isPanel);
        // Levels sort the service's own windows into black panels, one above the shielding level,
        // and backing panels, one above the desktop icons.
        if (window.level == platform::shieldingWindowLevel() + 1)
            ++overlayPanels;
        else if (window.level == platform::windowLevelForKey(platform::WindowLevelKey::desktopIcon) + 1)
            ++backingPanels;
    }
    EXPECT_EQ(overlayPanels, 2);
    EXPECT_EQ(backingPanels, 2);
    // The black panels cover everything else; the backing panels lie below the editor.
    const auto stack = desktop.windowsFrontToBack();
    // The front of the stack is an overlay window and so is the back: the black panels lie above
    // every window, the backing panels below every application's.
    EXPECT_EQ(stack.front()->ownerPID, desktop.ownPID());
    EXPECT_EQ(stack.back()->ownerPID, desktop.ownPID());
    EXPECT_EQ(logs.count("Activating overlay for 1 allowed apps"), 1);
    EXPECT_EQ(logs.count("Window tracking started via CADisplayLink (display-synced)"), 1);
    EXPECT_EQ(logs.count("Overlay panels synced — panels=2, backingPanels=2, screens=2"), 1);
    // Holes are first reported by the first frame after activate returns.
    EXPECT_TRUE(holeReports.empty()) << "no tick runs inside activate";
}

TEST_F(OverlayServiceTest, PanelShowsAHoleOverTheVisiblePartOfTheAllowedWindowOnly)
{
    // The browser lies in front of the editor's lower right part: Cocoa (500, 300, 400, 300).
    addApplication(kBrowser, QRectF(500, 300, 400, 300));
    activate();
    advanceFrames(1);

    ASSERT_EQ(holeReports.size(), 1u);
    // Above the browser, the full width; left of it, at the browser's height.
    EXPECT_EQ(lastHoles(), (std::vector<Rect>{{104, 604, 592, 192}, {104, 404, 392, 192}}));

    OverlayPanel* panelA = panelOn(kDisplayA);
    ASSERT_NE(panelA, nullptr);
    EXPECT_EQ(panelA->passthroughRects(), lastHoles());
    // Display B holds no allowed window, so its panel has no holes.
    EXPECT_TRUE(panelOn(kDisplayB)->passthroughRects().empty());

    const QImage image = grabPanel(panelA);
    // View rows run down from A's top edge at Cocoa y 900.
    EXPECT_TRUE(isTransparent(image, 300, 400)); // Cocoa (300, 500): left of the browser
    EXPECT_TRUE(isTransparent(image, 600, 200)); // Cocoa (600, 700): above the browser
    EXPECT_TRUE(isBlack(image, 600, 400));       // Cocoa (600, 500): under the browser
    EXPECT_TRUE(isBlack(image, 102, 200));       // inside the 4-point inset
    EXPECT_TRUE(isBlack(image, 800, 200));       // beside the editor
    const QImage imageB = grabPanel(panelOn(kDisplayB));
    EXPECT_TRUE(isBlack(imageB, 100, 100));
}

TEST_F(OverlayServiceTest, ScreenCaptureShowsTheAllowedWindowOnlyThroughItsHole)
{
    addApplication(kBrowser, QRectF(500, 300, 400, 300));
    activate();
    advanceFrames(1);

    // The capturer composes the simulated desktop's windows, the overlay panels among them, into
    // one image per display.
    const platform::DesktopScreenCapturer capturer(desktop);
    // Display 0 is A, the first display added.
    const QImage displayA = capturer.capture(0);
    ASSERT_FALSE(displayA.isNull());
    // Each application's window is drawn in a colour of its own, so a pixel tells which window
    // shows through.
    const QRgb editor = platform::DesktopScreenCapturer::windowColour(kEditor).rgb();
    const QRgb black = QColor(Qt::black).rgb();
    // Capture pixels are top-left points of the display.
    EXPECT_EQ(displayA.pixel(300, 400), editor); // the editor, left of the browser
    EXPECT_EQ(displayA.pixel(600, 250), editor); // the editor, above the browser
    EXPECT_EQ(displayA.pixel(600, 400), black);  // the browser covers the editor here
    EXPECT_EQ(displayA.pixel(102, 300), black);  // the 4-point inset
    EXPECT_EQ(displayA.pixel(1000, 50), black);
    const QImage displayB = capturer.capture(1);
    EXPECT_EQ(displayB.pixel(500, 500), black);
}

TEST_F(OverlayServiceTest, HandlerGetsTheHolesEveryFrameButASteadySceneLogsOnce)
{
    activate();
    // Thirty frames of a scene that never changes.
    advanceFrames(30);
    ASSERT_EQ(holeReports.size(), 30u);
    for (const auto& holes : holeReports)
        EXPECT_EQ(holes, std::vector<Rect>{kEditorHole});
    // The evaluation is logged only when it differs from the last; a steady scene logs it once.
    EXPECT_EQ(logs.count("Overlay window evaluation"), 1);
}

TEST_F(OverlayServiceTest, ASteadySceneTicksWithoutAllocating)
{
    // A blocker over a corner of the editor and another over the whole chat
    // window: fragments, blockers and a fully occluded application every frame.
    addApplication(kBrowser, QRectF(500, 300, 400, 400));
    // The mail window, Quartz x 950..1350, y 50..350, covers all of the chat window at x
    // 1000..1300, y 100..300.
    addApplication(kChat, QRectF(1000, 100, 300, 200));
    addApplication(QStringLiteral("com.example.mail"), QRectF(950, 50, 400, 300));
    activate({kEditor, kChat});
    size_t holeCount = 0;
    // Like the session core's, a handler too large to be stored inside the
    // function object: copying it would allocate.
    service.setPassthroughRectsChangedHandler(
        [&holeCount, lifecycle = QUuid::createUuid(), owner = this](const std::vector<Rect>& holes) {
            if (owner && !lifecycle.isNull())
                holeCount = holes.size();
        });
    // Five frames bring the steady state: two editor fragments and one report of the occluded
    // chat.
    advanceFrames(5);
    ASSERT_EQ(holeCount, 2u);
    ASSERT_EQ(occludedReports, (std::vector<std::set<QString>>{{kChat}}));

    // Counted per thread, so only allocations made by the ticks below on this thread are seen.
    const long before = test::allocationsOnThisThread();
    for (int frame = 0; frame < 20; ++frame)
        service.trackingTick();
    EXPECT_EQ(test::allocationsOnThisThread() - before, 0);
    // Each direct tick still reaches the handler with the same two holes.
    EXPECT_EQ(holeCount, 2u);
}

TEST_F(OverlayServiceTest, ASteadySceneRepaintsNothingAndAMovedHoleOnlyWhereItClosed)
{
    activate();
    advanceFrames(1);
    QApplication::processEvents();
    OverlayPanel* panelA = panelOn(kDisplayA);
    ASSERT_NE(panelA, nullptr);
    PaintRecorder paintsA;
    PaintRecorder paintsB;
    panelA->contentView()->installEventFilter(&paintsA);
    panelOn(kDisplayB)->contentView()->installEventFilter(&paintsB);
    // The mask after the first frame; a steady scene must keep it.
    const QRegion shapeBefore = panelA->mask();

    advanceFrames(30);
    QApplication::processEvents();
    // No part of either content view was asked to repaint during 30 frames of a steady scene.
    EXPECT_TRUE(paintsA.paints.empty()) << paintsA.paints.size() << " paints of a steady scene";
    EXPECT_TRUE(paintsB.paints.empty());
    EXPECT_EQ(panelA->mask(), shapeBefore);

    // The editor moves 50 points right: its hole from view x 104 to 154.
    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    advanceFrames(1);
    QApplication::processEvents();
    ASSERT_EQ(lastHoles(), (std::vector<Rect>{{154, 404, 592, 392}}));
    // View rect of the hole: x as in Cocoa, y = 900 - (404 + 392) = 104.
    const QRegion oldHole(104, 104, 592, 392);
    const QRegion newHole(154, 104, 592, 392);
    // The mask is the whole panel minus only the new hole; the old one is closed.
    EXPECT_EQ(panelA->mask(), QRegion(0, 0, 1440, 900) - newHole);
    ASSERT_FALSE(paintsA.paints.empty());
    QRegion painted;
    for (const QRegion& region : paintsA.paints)
        painted += region;
    // Only where the hole closed: where it opened, the shape has no pixels.
    EXPECT_EQ(painted, oldHole - newHole);
    EXPECT_TRUE(paintsB.paints.empty()) << "nothing changed on display B";
    const QImage image = grabPanel(panelA);
    EXPECT_TRUE(isBlack(image, 120, 300));
    EXPECT_TRUE(isTransparent(image, 720, 300));
}

TEST_F(OverlayServiceTest, AChangedWindowListTicksAtOnceWithoutWaitingForTheFrame)
{
    // A window list that signals each change, but the service still runs its frames; only the list
    // is swapped.
    NotifyingWindowList notifying(desktop);
    OverlayService eventDriven{scheduler, scheduler, desktopParts(screens),
                               WindowSnapshotReader(notifying, test::bundleIdentifierLookup(desktop)), mouse};
    std::vector<std::vector<Rect>> holes;
    eventDriven.setPassthroughRectsChangedHandler([&holes](const std::vector<Rect>& rects) { holes.push_back(rects); });
    eventDriven.activate({kEditor});
    advanceFrames(1);
    ASSERT_FALSE(holes.empty());
    const std::size_t ticks = holes.size();

    // No frame's time passes: the change alone runs the tick.
    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    // setWindowBounds emits windowsChanged, which runs a tick inside the call, before any time
    // passes.
    ASSERT_EQ(holes.size(), ticks + 1);
    EXPECT_EQ(holes.back(), (std::vector<Rect>{{154, 404, 592, 392}}));
    EXPECT_EQ(eventDriven.panels().front()->passthroughRects(), holes.back());

    eventDriven.deactivate();
    desktop.setWindowBounds(editorWindow, QRectF(200, 100, 600, 400));
    // Deactivation ends the connection to the window list, so further changes run nothing.
    EXPECT_EQ(holes.size(), ticks + 1) << "no tick once deactivated";
}

TEST_F(OverlayServiceTest, ASteadySceneRestsTheFramesAndAWindowChangeTicksAtOnce)
{
    RestingOverlay overlay(scheduler, desktop, screens);
    // Creating the panels changes the desktop's window list, which ticks through the notifying
    // list.
    overlay.service.activate({kEditor}); // the panels coming change the list: ticks
    advanceFrames(1);
    const int ticks = overlay.ticks();
    // With a window list and a pointer that both signal their changes, a steady scene needs no
    // frames.
    EXPECT_TRUE(overlay.service.isResting());
    scheduler.advance(10.0);
    // Ten seconds of virtual time pass with no tick.
    EXPECT_EQ(overlay.ticks(), ticks) << "a steady scene runs no frame";

    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    // Each window move runs exactly one tick, inside the call.
    ASSERT_EQ(overlay.ticks(), ticks + 1);
    EXPECT_EQ(overlay.holes.back(), (std::vector<Rect>{{154, 404, 592, 392}}));
    scheduler.advance(10.0);
    // Back at rest after that tick: ten more seconds run none.
    EXPECT_EQ(overlay.ticks(), ticks + 1);
    EXPECT_EQ(overlay.service.panels().front()->passthroughRects(), overlay.holes.back());

    overlay.service.deactivate();
    // A deactivated service does not count as resting.
    EXPECT_FALSE(overlay.service.isResting());
    desktop.setWindowBounds(editorWindow, QRectF(200, 100, 600, 400));
    EXPECT_EQ(overlay.ticks(), ticks + 1);
    // Deactivation leaves nothing on the scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(OverlayServiceTest, ADragTicksOnItsWindowsMovesAndItsCooldownEndsOnTime)
{
    RestingOverlay overlay(scheduler, desktop, screens);
    overlay.service.activate({kEditor});
    advanceFrames(1);
    ASSERT_TRUE(overlay.service.isResting());

    const int ticksAtRest = overlay.ticks();
    desktop.setMouseLocation(QPointF(400, 600));
    desktop.setMouseButtonDown(0, true);
    // The button change, told by the pointer, wakes the frames.
    EXPECT_FALSE(overlay.service.isResting()) << "the next frame sees the button";
    advanceFrames(5);
    // Five frames pass but only one tick runs: the frame that sees the button, after which the
    // frames rest while nothing moves.
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 1);
    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 2);
    // The dragged window's whole rect is the hole while the button is down.
    EXPECT_EQ(overlay.holes.back(), (std::vector<Rect>{{150, 400, 600, 400}}));
    EXPECT_EQ(overlay.service.allowedWindowDragState(scheduler.now()).bundleIDs, std::set<QString>{kEditor});
    advanceFrames(5);
    // While the button stays down and the window stays still, no frame runs.
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 2) << "a held window needs no frames";

    desktop.setMouseButtonDown(0, false);
    advanceFrames(1);
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 3);
    // Released, the hole is the inset frame again: (150 + 4, 400 + 4, 600 - 8, 400 - 8).
    EXPECT_EQ(overlay.holes.back(), (std::vector<Rect>{{154, 404, 592, 392}}));
    EXPECT_EQ(logs.count("Drag passthrough relaxation ended"), 1);
    // One frame when the motion has cooled down, none after it.
    scheduler.advance(AllowedWindowDragTracker::kMotionCooldown);
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 4);
    EXPECT_TRUE(overlay.service.allowedWindowDragState(scheduler.now()).bundleIDs.empty());
    scheduler.advance(10.0);
    // After the cooldown the frames rest again.
    EXPECT_EQ(overlay.ticks(), ticksAtRest + 4);
}

TEST_F(OverlayServiceTest, ADragHeldStillOnTheSeamIsHandedOffWhileTheFramesRest)
{
    RestingOverlay overlay(scheduler, desktop, screens);
    std::vector<QString> handedOff;
    overlay.service.setSeamDragHandoffHandler([&handedOff](const QString& id, Point) { handedOff.push_back(id); });
    overlay.service.activate({kEditor});
    advanceFrames(1);
    desktop.setMouseLocation(QPointF(400, 600));
    desktop.setMouseButtonDown(0, true);
    advanceFrames(1);
    // Two moves, each ticking at once; the second puts the right edge at 840 + 600 = 1440, the
    // seam with display B.
    desktop.setWindowBounds(editorWindow, QRectF(700, 100, 600, 400));
    desktop.setWindowBounds(editorWindow, QRectF(840, 100, 600, 400));
    ASSERT_EQ(logs.count("drag reached display seam — bundleID=com.example.editor, seamEdge=right@1440"), 1);
    const int ticks = overlay.ticks();

    // Just before the stall time has passed since the last motion, nothing is handed off and no
    // tick runs.
    scheduler.advance(AllowedWindowDragTracker::kSeamStall - 0.01);
    EXPECT_TRUE(handedOff.empty());
    EXPECT_EQ(overlay.ticks(), ticks);
    // 0.02 s later the stall time has passed and one tick hands the drag off.
    scheduler.advance(0.02);
    EXPECT_EQ(handedOff, std::vector<QString>{kEditor}) << "one frame, when the stall is due";
    EXPECT_EQ(overlay.ticks(), ticks + 1);
    scheduler.advance(2.0);
    EXPECT_EQ(overlay.ticks(), ticks + 1);
}

TEST_F(OverlayServiceTest, AGracePeriodEndsOnTimeWhileTheFramesRest)
{
    RestingOverlay overlay(scheduler, desktop, screens);
    overlay.service.activate({kEditor});
    advanceFrames(1);
    const int ticks = overlay.ticks();
    desktop.removeWindow(editorWindow);
    // Removing the window ticks at once; that tick finds no allowed window and starts the grace
    // period.
    ASSERT_EQ(overlay.ticks(), ticks + 1);
    EXPECT_EQ(overlay.temporarilyMissingCalls, 1);
    // The frames rest during the grace period; its end is scheduled on its own.
    EXPECT_TRUE(overlay.service.isResting());

    // The grace period is 1.5 s; at 1.45 s it has not ended.
    scheduler.advance(1.45);
    EXPECT_EQ(overlay.ticks(), ticks + 1);
    EXPECT_EQ(overlay.missingCalls, 0);
    // At 1.55 s it has ended, with one tick and one missing report.
    scheduler.advance(0.1);
    EXPECT_EQ(overlay.ticks(), ticks + 2) << "one frame, at the grace period's end";
    EXPECT_EQ(overlay.missingCalls, 1);
    // The missing report comes once; no frames follow it.
    scheduler.advance(10.0);
    EXPECT_EQ(overlay.ticks(), ticks + 2);
    EXPECT_EQ(overlay.missingCalls, 1);
}

TEST_F(OverlayServiceTest, AReturningWindowRunsTheFramesUntilItsHoleIsBack)
{
    RestingOverlay overlay(scheduler, desktop, screens);
    overlay.service.activate({kEditor});
    advanceFrames(1);
    desktop.setWindowMinimized(editorWindow, true);
    // The minimise ticks at once and that tick closes the hole.
    EXPECT_TRUE(overlay.holes.back().empty());
    scheduler.advance(0.1);
    desktop.setWindowMinimized(editorWindow, false);
    EXPECT_TRUE(overlay.holes.back().empty()) << "the restore waits";
    // The frames run while the restored window is waited for.
    EXPECT_FALSE(overlay.service.isResting());

    // The restore wait is 1.4 s; three frames more give the hole time to return, after which the
    // frames rest.
    scheduler.advance(1.4 + 3 * kFrame);
    EXPECT_EQ(overlay.holes.back(), std::vector<Rect>{kEditorHole});
    EXPECT_TRUE(overlay.service.isResting());
    EXPECT_EQ(overlay.temporarilyMissingCalls, 1);
    // The window returned before the 1.5 s grace period ended, so only the temporary report came.
    EXPECT_EQ(overlay.missingCalls, 0);
}

// A desktop that brings its windows back in place (the X11 desktop, after a
// show-desktop or a desktop switch is taken back): the hole opens as soon as
// the window holds still, well within the grace period, however often it goes.
TEST_F(OverlayServiceTest, AWindowThatComesBackInPlaceGetsItsHoleOnItsSecondFrame)
{
    // The window list reports that windows do not animate, as after they come back in place.
    RestingOverlay overlay(scheduler, desktop, screens, true);
    overlay.service.activate({kEditor});
    advanceFrames(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        desktop.setWindowMinimized(editorWindow, true);
        EXPECT_TRUE(overlay.holes.back().empty());
        // 1.3 s away, still within the 1.5 s grace period.
        scheduler.advance(1.3);
        desktop.setWindowMinimized(editorWindow, false);
        // The tick run by the restore sees the window once; it must be seen holding still on a
        // later frame first.
        EXPECT_TRUE(overlay.holes.back().empty()) << "not yet seen holding still";
        advanceFrames(1);
        // One frame later the window holds still and its hole opens, without the 1.4 s restore
        // wait.
        EXPECT_EQ(overlay.holes.back(), std::vector<Rect>{kEditorHole});
        EXPECT_TRUE(overlay.service.isResting());
    }
    scheduler.advance(3.0);
    // Each round started a grace period, but each ended with the window back.
    EXPECT_EQ(overlay.temporarilyMissingCalls, 2);
    EXPECT_EQ(overlay.missingCalls, 0);
    EXPECT_EQ(logs.count("Window transition suppression started"), 0);
    EXPECT_EQ(logs.count("Grace period expired — triggering fail-open session stop"), 0);
}

TEST_F(OverlayServiceTest, StartingTrackingTwiceKeepsOneTickSource)
{
    activate();
    // A second activation on an active service must not add a second source of ticks.
    service.activate({kEditor});
    scheduler.advance(1.0 + 1e-9);
    // One second at 60 frames gives 60 reports; a second tick source would double that.
    EXPECT_EQ(holeReports.size(), 60u);
}

TEST_F(OverlayServiceTest, MinimisingClosesTheHoleInTheSameFrameAndTheReturnWaits)
{
    activate();
    // The minimise comes after three frames and is seen by the next frame.
    advanceFrames(3);
    desktop.setWindowMinimized(editorWindow, true);
    advanceFrames(1);
    EXPECT_TRUE(lastHoles().empty());
    EXPECT_EQ(temporarilyMissingCalls, 1);
    // 1.5 s is the grace period's length.
    EXPECT_EQ(logs.count("No allowed windows visible — starting grace period (1.5s, remaining=1.50s)"), 1);

    advanceFrames(6); // 0.1 s later the window comes back
    desktop.setWindowMinimized(editorWindow, false);
    // The frame after the restore starts the restore wait instead of reopening the hole.
    advanceFrames(1);
    EXPECT_TRUE(lastHoles().empty());
    EXPECT_EQ(logs.count("Window transition suppression started — bundleID=com.example.editor, reason=restoring"), 1);

    // Still covered until the restore wait of 1.4 s has passed.
    advanceFrames(82);
    EXPECT_TRUE(lastHoles().empty());
    advanceFrames(2);
    EXPECT_EQ(lastHoles(), std::vector<Rect>{kEditorHole});
    EXPECT_EQ(logs.count("Window transition suppression ended — bundleID=com.example.editor"), 1);
}

TEST_F(OverlayServiceTest, LosingTheOnlyAllowedWindowWarnsOnceAndFailsOpenOnceAfterTheGracePeriod)
{
    activate();
    advanceFrames(2);
    desktop.removeWindow(editorWindow);
    advanceFrames(1);
    // The warning comes on the first frame that finds the window gone.
    EXPECT_EQ(temporarilyMissingCalls, 1);
    EXPECT_EQ(missingCalls, 0);

    // The grace period started at the frame after the removal; 1.45 s later it has not run out.
    scheduler.advance(1.45);
    EXPECT_EQ(missingCalls, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(missingCalls, 1);
    // Two seconds after the grace period ended, neither report has come again.
    scheduler.advance(2.0);
    EXPECT_EQ(missingCalls, 1);
    EXPECT_EQ(temporarilyMissingCalls, 1);
    EXPECT_EQ(logs.count("No allowed windows visible — starting grace period"), 1);
    EXPECT_EQ(logs.count("Grace period expired — triggering fail-open session stop"), 1);
}

TEST_F(OverlayServiceTest, AHandlerMayDeactivateTheOverlayFromInsideTheTick)
{
    activate();
    // Copied into the handler, so it lives only as long as the handler's function object.
    std::vector<int> captured(64, 7); // state the handler owns while it runs
    service.setAllowedWindowsTemporarilyMissingHandler([this, captured] {
        // Deactivation clears the handlers while this one runs; the read of captured after it
        // shows that the running handler is kept alive until it returns.
        service.deactivate();
        temporarilyMissingCalls += captured[63];
    });
    advanceFrames(1);
    desktop.removeWindow(editorWindow);
    advanceFrames(1);
    // 7 is the value read from captured[63] after the deactivation.
    EXPECT_EQ(temporarilyMissingCalls, 7);
    EXPECT_FALSE(service.isActive());
    const size_t reports = holeReports.size();
    scheduler.advance(1.0);
    // The tick that deactivated was the last: a second of frames adds no report.
    EXPECT_EQ(holeReports.size(), reports);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(OverlayServiceTest, ATickAskedForByAHandlerRunsAfterTheRunningOne)
{
    // Quartz (900, 100, 300, 200) is Cocoa (900, 600, 300, 200), right of the browser's new frame,
    // so it stays visible.
    addApplication(kChat, QRectF(900, 100, 300, 200));
    const WindowNumber browser = addApplication(kBrowser, QRectF(50, 600, 300, 200));
    activate();
    advanceFrames(1);
    holeReports.clear();
    // The session core answers an occluded window by widening the allowlist.
    service.setAllowedWindowsOccludedHandler([this](const std::set<QString>&) {
        service.updateAllowlist({kEditor, kChat});
    });
    // Quartz x 50..850, y 50..650 covers the editor's x 100..700, y 100..500 entirely.
    desktop.setWindowBounds(browser, QRectF(50, 50, 800, 600)); // now over the whole editor
    advanceFrames(1);
    EXPECT_EQ(logs.count("Overlay allowlist updated — 2 apps allowed"), 1);
    // The frame that found the editor covered reports its holes first; the
    // tick of the new allowlist follows with the chat window's.
    ASSERT_EQ(holeReports.size(), 2u);
    EXPECT_TRUE(holeReports[0].empty());
    // The chat frame inset by 4: (904, 604, 292, 192).
    EXPECT_EQ(holeReports[1], std::vector<Rect>{Rect(904, 604, 292, 192)});
}

TEST_F(OverlayServiceTest, ASuppressionAskedForInsideTheTickHasTheLastWordOfTheTurn)
{
    activate();
    advanceFrames(1);
    service.setAllowedWindowMotionHandler(
        [this](const auto&) { service.suppressPassthroughImmediately(kEditor, QStringLiteral("windowControlClick")); });
    // Button down and a window move make the frame see a drag, which calls the motion handler.
    desktop.setMouseButtonDown(0, true);
    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    holeReports.clear();
    advanceFrames(1);
    // The running frame reports the dragged window's hole; the tick of the
    // suppression follows it and closes the hole.
    ASSERT_EQ(holeReports.size(), 2u);
    EXPECT_EQ(holeReports[0].size(), 1u);
    EXPECT_TRUE(holeReports[1].empty());
}

TEST_F(OverlayServiceTest, AWindowBackWithinTheGracePeriodCancelsIt)
{
    activate();
    advanceFrames(2);
    desktop.removeWindow(editorWindow);
    advanceFrames(1);
    // One second into the 1.5 s grace period.
    scheduler.advance(1.0);
    addApplication(kChat, QRectF(200, 200, 300, 200));
    // Widening the allowlist runs a tick, which finds the chat window and ends the grace period.
    service.updateAllowlist({kEditor, kChat});
    // Two more seconds pass beyond where the grace period would have ended.
    scheduler.advance(2.0);
    EXPECT_EQ(logs.count("Allowed windows reappeared — grace period cancelled"), 1);
    EXPECT_EQ(missingCalls, 0);
}

TEST_F(OverlayServiceTest, FullyCoveredAllowedWindowIsReportedOnceEachTimeItIsCovered)
{
    const WindowNumber browser = addApplication(kBrowser, QRectF(50, 50, 800, 600));
    activate();
    // Ten frames of a covered editor bring one report, not one per frame.
    advanceFrames(10);
    EXPECT_EQ(occludedReports, (std::vector<std::set<QString>>{{kEditor}}));
    EXPECT_EQ(logs.count("Allowed windows fully occluded — bundleIDs=[\"com.example.editor\"]"), 1);
    // A fully covered window also counts as missing and starts the grace period.
    EXPECT_EQ(temporarilyMissingCalls, 1);

    // Uncovered, then covered again: reported again.
    desktop.setWindowBounds(browser, QRectF(800, 600, 300, 200));
    advanceFrames(3);
    // Being uncovered sends no occlusion report.
    EXPECT_EQ(occludedReports.size(), 1u);
    desktop.setWindowBounds(browser, QRectF(50, 50, 800, 600));
    advanceFrames(3);
    EXPECT_EQ(occludedReports, (std::vector<std::set<QString>>{{kEditor}, {kEditor}}));
}

TEST_F(OverlayServiceTest, DragReleasedOnTheSeamIsHandedOffOnce)
{
    activate();
    advanceFrames(1);
    dragEditorOntoTheSeam();
    EXPECT_EQ(logs.count("drag reached display seam — bundleID=com.example.editor, seamEdge=right@1440"), 1);
    // While dragged the hole is the whole window, and the bridge reaches into B.
    EXPECT_EQ(lastHoles(), (std::vector<Rect>{{840, 400, 600, 400}, {1440, 400, 160, 400}}));
    EXPECT_EQ(panelOn(kDisplayB)->passthroughRects(), (std::vector<Rect>{{1440, 400, 160, 400}}));
    EXPECT_EQ(logs.count("Drag bridge passthrough active — rects=[{{1440, 400}, {160, 400}}]"), 1);
    // The bridge lies over no allowed window; the relaxed window hole is the window itself.
    EXPECT_EQ(logs.count("Uncovered passthrough holes — count=1, activeDrag=[\"com.example.editor\"], "
                         "holes=[\"{{1440, 400}, {160, 400}}@[1]Display B[bridge/other]\"]"),
              1);

    // Released with the pointer in display B; the handoff carries that location.
    desktop.setMouseLocation(QPointF(1460, 620));
    desktop.setMouseButtonDown(0, false);
    advanceFrames(5);
    // Five frames after the release bring one handoff, not one per frame.
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].first, kEditor);
    EXPECT_EQ(handoffs[0].second, (Point{1460, 620}));
    // After the release the hole is the inset editor frame again: (840 + 4, 400 + 4, 592, 392).
    EXPECT_EQ(lastHoles(), std::vector<Rect>{Rect(844, 404, 592, 392)});
    EXPECT_EQ(logs.count("Drag bridge passthrough ended"), 1);
    EXPECT_EQ(logs.count("Passthrough holes fully covered by allowed windows again"), 1);
    EXPECT_EQ(logs.count("Drag passthrough relaxation ended"), 1);
}

TEST_F(OverlayServiceTest, AStallOnTheSeamIsJudgedBeforeTheFramesOwnMotion)
{
    activate();
    advanceFrames(1);
    desktop.setMouseLocation(QPointF(400, 600));
    desktop.setMouseButtonDown(0, true);
    desktop.setWindowBounds(editorWindow, QRectF(700, 100, 600, 400));
    advanceFrames(1);
    // Half a frame later the window reaches the seam, seen by a tick between two frames.
    scheduler.advance(kFrame / 2);
    desktop.setWindowBounds(editorWindow, QRectF(840, 100, 600, 400));
    // Updating the allowlist runs a tick at once, between two frames, which sees the window reach
    // the seam.
    service.updateAllowlist({kEditor});
    ASSERT_EQ(logs.count("drag reached display seam — bundleID=com.example.editor, seamEdge=right@1440"), 1);

    // Held still on the seam: the frames up to 0.25 s later see no stall yet.
    scheduler.advance(0.25);
    EXPECT_TRUE(handoffs.empty());
    // The next frame comes 0.258 s after the last motion and brings a new one:
    // the stall is judged on what was before this frame, so the drag is handed off.
    desktop.setWindowBounds(editorWindow, QRectF(840, 140, 600, 400));
    // The stall is judged before this frame's own motion is taken in, so the new motion does not
    // prevent the handoff.
    advanceFrames(1);
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].first, kEditor);
    EXPECT_EQ(logs.count("seam-drag handoff on stall — bundleID=com.example.editor"), 1);
}

TEST_F(OverlayServiceTest, ADraggedWindowUnderABlockerKeepsItsWholeRectAsHole)
{
    addApplication(kBrowser, QRectF(500, 300, 400, 300));
    activate();
    advanceFrames(1);
    desktop.setMouseButtonDown(0, true);
    // The window is dragged under the browser, which lies in front of it.
    desktop.setWindowBounds(editorWindow, QRectF(90, 100, 600, 400));
    advanceFrames(1);
    // While dragged, the hole is the window's full frame, also where the browser covers it.
    EXPECT_EQ(lastHoles(), std::vector<Rect>{Rect(90, 400, 600, 400)});
    EXPECT_EQ(logs.count("Uncovered passthrough holes — count=1, activeDrag=[\"com.example.editor\"], "
                         "holes=[\"{{90, 400}, {600, 400}}@[0]Display A[relaxed]\"]"),
              1);
    desktop.setMouseButtonDown(0, false);
    advanceFrames(1);
    // After the release, the browser splits the hole into two fragments again.
    EXPECT_EQ(lastHoles().size(), 2u);
}

TEST_F(OverlayServiceTest, NoBridgeIsCutIntoADisplayThatWentAwayDuringTheTick)
{
    activate();
    advanceFrames(1);
    // The session core's motion handler runs inside the tick; here display B
    // goes away while it runs.
    service.setAllowedWindowMotionHandler([this](const auto&) { desktop.removeDisplay(1); });
    desktop.setMouseButtonDown(0, true);
    // Right edge at 840 + 600 = 1440, where display B began.
    desktop.setWindowBounds(editorWindow, QRectF(840, 100, 600, 400)); // right edge on the former seam
    advanceFrames(1);
    // Only the dragged window's full frame, since the display the bridge would reach is gone.
    EXPECT_EQ(lastHoles(), std::vector<Rect>{Rect(840, 400, 600, 400)});
    EXPECT_EQ(logs.count("Drag bridge passthrough active"), 0);
}

TEST_F(OverlayServiceTest, EvaluationNamesSuppressedWindowsAndIgnoredBlockers)
{
    // Half alpha makes the editor translucent, and its passthrough is suppressed.
    desktop.setWindowAlpha(editorWindow, 0.5);
    const WindowNumber wallpaperSized = addApplication(kBrowser, QRectF(0, 0, 1440, 900));
    platform::WindowSpec floating;
    floating.bounds = QRectF(0, 0, 1440, 900);
    // Layer 3 puts this display-sized window among the blockers the service ignores as non-visual
    // overlays.
    floating.layer = 3;
    desktop.addWindow(desktop.window(wallpaperSized)->ownerPID, floating);
    // The browser's first window goes, leaving only the layer-3 one in its process.
    desktop.removeWindow(wallpaperSized);
    activate();
    advanceFrames(1);
    EXPECT_EQ(logs.count("Overlay window evaluation — rawAllowed=1, passthrough=0, blockers=0, ignoredBlockers=1, "
                         "suppressed=1, fullyOccluded=[\"com.example.editor\"]"),
              1);
    EXPECT_EQ(logs.count("Suppressed unstable passthrough windows — windows=[\"com.example.editor(reason=translucent, "
                         "alpha=0.500, rect={{100, 400}, {600, 400}})\"]"),
              1);
    EXPECT_EQ(logs.count("Ignored non-visual full-screen overlay blockers — blockers=[\"com.example.browser(layer=3, "
                         "alpha=1.000, rect={{0, 0}, {1440, 900}})\"]"),
              1);
    // The suppressed editor gets no hole.
    EXPECT_TRUE(lastHoles().empty());
}

TEST_F(OverlayServiceTest, DragStateFollowsMotionWithinTheCooldown)
{
    // Before activation the drag state is idle.
    EXPECT_EQ(service.allowedWindowDragState(scheduler.now()), AllowedWindowDragState::idle());
    activate();
    advanceFrames(1);
    desktop.setMouseButtonDown(0, true);
    desktop.setWindowBounds(editorWindow, QRectF(150, 100, 600, 400));
    advanceFrames(1);
    const auto state = service.allowedWindowDragState(scheduler.now());
    EXPECT_EQ(state.bundleIDs, std::set<QString>{kEditor});
    // The drag state also tells that the mouse is held.
    EXPECT_TRUE(state.isMouseInteractionActive);
    // The motion cooldown, in seconds.
    EXPECT_EQ(state.cooldown, 0.75);
}

TEST_F(OverlayServiceTest, ImmediateSuppressionClosesTheHoleWithinTheCall)
{
    activate();
    advanceFrames(2);
    service.suppressPassthroughImmediately(kEditor, QStringLiteral("allowedWindowControlClick"));
    // Two frames plus one tick run inside the call give three reports.
    ASSERT_EQ(holeReports.size(), 3u);
    EXPECT_TRUE(lastHoles().empty());
    // The log gives the editor's previous Cocoa frame and the 1.4 s the hole stays closed.
    EXPECT_EQ(logs.count("Immediate passthrough suppression requested — bundleID=com.example.editor, "
                         "reason=allowedWindowControlClick, previousRect={{100, 400}, {600, 400}}, duration=1.4s"),
              1);

    service.suppressPassthroughImmediately(kBrowser, QStringLiteral("allowedWindowControlClick"));
    // For an application that is not allowed, the request runs no tick.
    EXPECT_EQ(holeReports.size(), 3u);
    EXPECT_EQ(logs.count("Ignoring passthrough suppression for non-allowed app — bundleID=com.example.browser"), 1);
}

TEST_F(OverlayServiceTest, AllowlistUpdateCutsTheNewHolesAtOnce)
{
    addApplication(kChat, QRectF(900, 100, 300, 200));
    activate();
    advanceFrames(1);
    EXPECT_EQ(lastHoles().size(), 1u);
    service.updateAllowlist({kEditor, kChat});
    // The update runs one tick inside the call, with no frame passing.
    EXPECT_EQ(holeReports.size(), 2u);
    // One hole for the editor, one for the chat window.
    EXPECT_EQ(lastHoles().size(), 2u);
    EXPECT_EQ(logs.count("Overlay allowlist updated — 2 apps allowed"), 1);
}

TEST_F(OverlayServiceTest, DeactivationStopsTicksRemovesPanelsAndClearsHandlers)
{
    activate();
    advanceFrames(3);
    service.deactivate();
    EXPECT_FALSE(service.isActive());
    // Deactivation also stops window tracking.
    EXPECT_FALSE(service.isTracking());
    EXPECT_TRUE(service.panels().empty());
    // Deactivation removes all the service's own windows from the desktop.
    EXPECT_TRUE(desktop.ownWindows().empty());

    // The handlers went with the deactivation: activated again without new
    // ones, the overlay reports holes, a seam handoff and missing windows to nobody.
    holeReports.clear();
    service.activate({kEditor});
    advanceFrames(1);
    dragEditorOntoTheSeam();
    desktop.setMouseButtonDown(0, false);
    advanceFrames(5);
    desktop.removeWindow(editorWindow);
    scheduler.advance(3.0);
    EXPECT_TRUE(holeReports.empty());
    EXPECT_TRUE(handoffs.empty());
    EXPECT_EQ(temporarilyMissingCalls, 0);
    EXPECT_EQ(missingCalls, 0);
    // The grace period still runs its course and logs its end, though no handler is told.
    EXPECT_EQ(logs.count("Grace period expired — triggering fail-open session stop"), 1);

    service.deactivate();
    // Handlers set on an inactive service do not start ticking.
    installHandlers();
    scheduler.advance(1.0);
    EXPECT_TRUE(holeReports.empty());
    // Nothing is left on the scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(OverlayServiceTest, CallsWhileInactiveAreIgnored)
{
    // Both calls come before any activate.
    service.prepareBackingForAllowedAppActivation(QStringLiteral("sessionStart"));
    service.suppressPassthroughImmediately(kEditor, QStringLiteral("allowedWindowControlClick"));
    EXPECT_EQ(logs.count("Ignoring overlay backing raise because overlay is inactive — reason=sessionStart"), 1);
    EXPECT_EQ(logs.count("Ignoring passthrough suppression because overlay is inactive"), 1);
    EXPECT_TRUE(desktop.ownWindows().empty());
}

TEST_F(OverlayServiceTest, BackingRaiseReportsEachPanel)
{
    activate();
    service.prepareBackingForAllowedAppActivation(QStringLiteral("sessionStart"));
    // Two backing panels, one per display.
    EXPECT_EQ(logs.count("Preparing overlay backing before allowed app activation — reason=sessionStart, "
                         "backingPanels=2"),
              1);
    // Each backing panel logs its own screen's name.
    EXPECT_EQ(logs.count("Overlay backing refreshed below app windows — reason=sessionStart, screen=Display A"), 1);
    EXPECT_EQ(logs.count("Overlay backing refreshed below app windows — reason=sessionStart, screen=Display B"), 1);
}

TEST_F(OverlayServiceTest, ScreenChangesAreDebouncedAndAnUnchangedLayoutKeepsThePanels)
{
    activate();
    const auto before = service.panels();
    emit desktop.screenParametersChanged();
    // The second signal comes 0.3 s after the first.
    scheduler.advance(0.3);
    emit desktop.screenParametersChanged();
    scheduler.advance(0.45);
    // 0.75 s after the first signal nothing has synced: the wait starts over with each signal, so
    // a wait from the first alone, ending no later than 0.55 s, would already have run out.
    EXPECT_EQ(logs.count("Screen change ignored; layout unchanged"), 0);
    scheduler.advance(0.1);
    // 0.55 s after the second signal the layout is compared and found unchanged.
    EXPECT_EQ(logs.count("Screen change ignored; layout unchanged — reason=screenParametersChanged, layout=["), 1);
    // An unchanged layout keeps the same panel objects.
    EXPECT_EQ(service.panels(), before);
}

TEST_F(OverlayServiceTest, TheDebouncedScreenChangeTicksAtOnceAlsoWhenTheLayoutIsUnchanged)
{
    activate();
    advanceFrames(3);
    // Half a frame off the frame cadence, so that the debounce ends between two frames.
    scheduler.advance(kFrame / 2);
    emit desktop.screenParametersChanged();
    // A quarter frame before the debounce ends.
    scheduler.advance(OverlayService::kScreenChangeDebounce - kFrame / 4);
    ASSERT_EQ(logs.count("Screen change ignored; layout unchanged"), 0);
    const std::size_t ticks = holeReports.size();

    // Half a frame later the debounce has ended, a quarter frame before the next frame is due.
    scheduler.advance(kFrame / 2);
    EXPECT_EQ(logs.count("Screen change ignored; layout unchanged"), 1);
    // The sync is followed by one tick at once, even with the layout unchanged.
    EXPECT_EQ(holeReports.size(), ticks + 1) << "one tick right after the sync, no frame";
}

TEST_F(OverlayServiceTest, AMovedDisplayGetsNewPanelsAndTheOtherKeepsItsOwn)
{
    activate();
    const auto numberA = panelOn(kDisplayA)->windowNumber();
    const auto oldNumberB = panelOn(kDisplayB)->windowNumber();
    // Quartz y 1 moves display B one point down, so its Cocoa frame moves one point to y -181.
    desktop.updateDisplay(1, display(2, QRectF(1440, 1, 1920, 1080), QStringLiteral("Display B")));
    // 0.6 s covers the debounce.
    scheduler.advance(0.6);
    EXPECT_EQ(logs.count("Screen layout changed; syncing overlay panels — reason=screenParametersChanged, keep=1, "
                         "create=1, dismiss=1"),
              1);
    ASSERT_NE(panelOn(kDisplayA), nullptr);
    EXPECT_EQ(panelOn(kDisplayA)->windowNumber(), numberA);
    const Rect movedB = kDisplayB.offsetBy(0, -1);
    ASSERT_NE(panelOn(movedB), nullptr);
    EXPECT_NE(panelOn(movedB)->windowNumber(), oldNumberB);
    EXPECT_EQ(service.panels().size(), 2u);
    // Two black and two backing panels: the moved display's old pair is gone.
    EXPECT_EQ(desktop.ownWindows().size(), 4u);
    // The dismissed panel's window number is no longer in the desktop.
    EXPECT_EQ(desktop.window(*oldNumberB), nullptr);
}

TEST_F(OverlayServiceTest, ScreenChangeAfterDeactivationSyncsNothing)
{
    activate();
    emit desktop.screenParametersChanged();
    // Deactivated before the debounce ends.
    service.deactivate();
    scheduler.advance(1.0);
    // Only the sync of activation is logged.
    EXPECT_EQ(logs.count("Overlay panels synced"), 1);
    EXPECT_TRUE(desktop.ownWindows().empty());
}

namespace {

// Displays without a main screen, as when no window of ours is on one.
class ScreensWithoutMain final : public platform::ScreenProviding {
public:
    // Everything but the main screen comes from the wrapped provider.
    explicit ScreensWithoutMain(const platform::ScreenProviding& inner) : inner_(inner) { }
    std::vector<platform::ScreenInfo> screens() const override { return inner_.screens(); }
    // Without a main screen the service has no display to tie its frames to.
    std::optional<platform::ScreenInfo> mainScreen() const override { return std::nullopt; }
    std::optional<QRectF> displayBounds(quint32 id) const override { return inner_.displayBounds(id); }

private:
    const platform::ScreenProviding& inner_;
};

} // namespace

TEST_F(OverlayServiceTest, WithoutAMainScreenTheTimerFallbackTicksAndStops)
{
    ScreensWithoutMain noMain(screens);
    OverlayService fallback(scheduler, scheduler, desktopParts(noMain),
                            WindowSnapshotReader(windowList, test::bundleIdentifierLookup(desktop)), mouse);
    int ticks = 0;
    fallback.activate({kEditor});
    // Set after activate; activate runs no tick, so the first tick already reaches this handler.
    fallback.setPassthroughRectsChangedHandler([&ticks](const auto&) { ++ticks; });
    scheduler.advance(0.5 + 1e-9);
    // 30 ticks in 0.5 s: the fallback timer runs at the same 60 a second.
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(logs.count("No main screen — falling back to Timer for window tracking"), 1);
    fallback.deactivate();
    // No tick after deactivation.
    scheduler.advance(0.5);
    EXPECT_EQ(ticks, 30);
}

TEST_F(OverlayServiceTest, WithoutDisplaysEverythingStaysClosed)
{
    activate();
    advanceFrames(1);
    // Display B, index 1, goes first, then A.
    desktop.removeDisplay(1);
    desktop.removeDisplay(0);
    // 0.6 s covers the debounce, after which the sync finds no screens.
    scheduler.advance(0.6);
    // The tick after the sync reports no holes.
    EXPECT_TRUE(lastHoles().empty());
    EXPECT_TRUE(service.panels().empty());
    EXPECT_EQ(logs.count("No screens available while syncing overlay panels — dismissing existing panels, "
                         "reason=screenParametersChanged"),
              1);
    // Without geometry no hole can be cut: the grace period runs out as for missing windows.
    EXPECT_EQ(temporarilyMissingCalls, 1);
    scheduler.advance(1.0);
    // The grace period of 1.5 s has run out by now.
    EXPECT_EQ(missingCalls, 1);

    service.prepareBackingForAllowedAppActivation(QStringLiteral("sessionStart"));
    // With no displays the service has no backing panels, so none logs a refresh.
    EXPECT_EQ(logs.count("Preparing overlay backing before allowed app activation — reason=sessionStart, "
                         "backingPanels=0"),
              1);
    EXPECT_EQ(logs.count("Overlay backing refreshed below app windows"), 0);
}
