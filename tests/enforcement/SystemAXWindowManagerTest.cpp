// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemAXWindowManager.h"
#include "DesktopSpecs.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "platform/WindowAccessibility.h"
#include "platform/simulated/DesktopAccessibility.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

// Identifiers of the scene's editor and browser applications, used to address windows through the
// manager.
const QString editorID = QStringLiteral("com.example.editor");
const QString browserID = QStringLiteral("com.example.browser");

// The primary display and a second one above it, shifted right: top-left
// bounds (200, -1080, 1920, 1080), bottom-left frame (200, 900, 1920, 1080).
// The editor's window is on the second display, the browser's on the first.
class SystemAXWindowManagerTest : public platform::testing::DesktopTestScene {
protected:
    void SetUp() override
    {
        DesktopScenario scenario = twoDisplayScenario();
        // Replaces the scenario's displays with the primary and the display above it. The editor's
        // window at y=-900 is then within the second display's top-left range of -1080 to 0.
        scenario.displays = {display(1, QRectF(0, 0, 1440, 900)), display(2, QRectF(200, -1080, 1920, 1080))};
        scenario.applications[0].windows = {window("notes.txt", QRectF(400, -900, 800, 500))};
        build(scenario);
        // The manager reads the workspace, the accessibility interface and the screens, so it sees
        // the displays just built.
        manager.emplace(desktop->workspace(), desktop->accessibility(), desktop->interfaces().screens);
    }

    // The simulated accessibility backend, used to make chosen attribute writes fail.
    DesktopAccessibility& ax() { return desktop->accessibilityBackend(); }
    AXElement windowElement(WindowNumber number)
    {
        // The accessibility element for a window is keyed by its owner process and window number,
        // which is what refuseSetting matches against.
        return AXElement{AXElement::Kind::window, desktop->window(number)->ownerPID, number};
    }
    // Top-left bounds as the simulated desktop stores them: the accessibility side of the
    // conversion.
    QRectF boundsOf(WindowNumber number) const { return desktop->window(number)->bounds; }
    QStringList logLines() const { return logs.messages("SystemAXWindowManager"); }

    std::optional<SystemAXWindowManager> manager;
    test::LogCapture logs;
};

TEST_F(SystemAXWindowManagerTest, FramesOnADisplayAboveThePrimaryLandAtTheirTopLeftPosition)
{
    const WindowNumber notes = firstWindowOf(editorID);
    // The Cocoa frame (300, 1000, 800, 600) lies within the second display, whose bottom-left
    // frame spans y 900 to 1980. AX y is -1080 + (1980 - (1000 + 600)) = -700.
    ASSERT_TRUE(manager->setFrame(editorID, Rect{300, 1000, 800, 600}));
    EXPECT_EQ(boundsOf(notes), QRectF(300, -700, 800, 600));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setFrame converted Cocoa to AX coordinates — "
                                    "bundleID=com.example.editor, cocoa={{300, 1000}, {800, 600}}, "
                                    "ax={{300, -700}, {800, 600}}"));

    // The conversion uses the passed rect's height, not the window's. That gives -1080 + (1980 -
    // (1500 + 10)) = -610, while the window keeps its 800 by 600 size.
    ASSERT_TRUE(manager->setPosition(editorID, Rect{1000, 1500, 10, 10}));
    EXPECT_EQ(boundsOf(notes), QRectF(1000, -610, 800, 600)) << "the origin only: the size stays";

    // On the primary display the two systems share the top-left corner.
    const WindowNumber startPage = firstWindowOf(browserID);
    // On the primary display AX y is 900 - (100 + 400) = 400.
    ASSERT_TRUE(manager->setFrame(browserID, Rect{100, 100, 600, 400}));
    EXPECT_EQ(boundsOf(startPage), QRectF(100, 400, 600, 400));
}

// One row: a Cocoa frame and the AX frame expected from the display it is converted through.
struct ConversionCase {
    const char* name;
    Rect cocoaFrame;
    Rect expected;
};

void PrintTo(const ConversionCase& c, std::ostream* out)
{
    *out << c.name;
}

// The second display reports a bottom-left frame that does not follow from its
// top-left bounds (it is level with the primary's top edge instead of its
// bottom edge), so the two displays convert differently and the chosen one shows.
class DisplayChoiceTable : public platform::testing::DesktopTestScene,
                           public ::testing::WithParamInterface<ConversionCase> {
protected:
    void SetUp() override
    {
        DesktopScenario scenario = twoDisplayScenario();
        DisplaySpec side = display(2, QRectF(1440, 0, 1000, 1080));
        // Overrides the derived bottom-left frame so that it equals the top-left bounds, which
        // makes the second display's conversion differ from the primary's.
        side.frame = QRectF(1440, 0, 1000, 1080);
        scenario.displays = {display(1, QRectF(0, 0, 1440, 900)), side};
        build(scenario);
    }
};

TEST_P(DisplayChoiceTable, ConvertsThroughTheDisplayThatOverlapsMostTheEarlierOnATie)
{
    // accessibilityFrame is callable on a const manager, so it only converts and writes nothing.
    const SystemAXWindowManager manager(desktop->workspace(), desktop->accessibility(), desktop->interfaces().screens);
    EXPECT_EQ(manager.accessibilityFrame(GetParam().cocoaFrame), GetParam().expected);
}

// MostlyOnThePrimary overlaps 440 px against 160 and gives 900 - (100 + 300) = 500.
// MostlyOnTheSecond overlaps 460 against 140 and gives 0 + (1080 - 400) = 680. A 200 by 200 split,
// and no overlap at all, both resolve to the primary and give 500.
INSTANTIATE_TEST_SUITE_P(
    Straddling, DisplayChoiceTable,
    ::testing::Values(ConversionCase{"MostlyOnThePrimary", Rect{1000, 100, 600, 300}, Rect{1000, 500, 600, 300}},
                      ConversionCase{"MostlyOnTheSecond", Rect{1300, 100, 600, 300}, Rect{1300, 680, 600, 300}},
                      ConversionCase{"EvenSplitGoesToThePrimary", Rect{1240, 100, 400, 300}, Rect{1240, 500, 400, 300}},
                      ConversionCase{"OnNoDisplayGoesToThePrimary", Rect{5000, 100, 400, 300},
                                     Rect{5000, 500, 400, 300}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SystemAXWindowManagerTest, WithoutDisplaysTheFrameIsWrittenUnchanged)
{
    const WindowNumber startPage = firstWindowOf(browserID);
    // Without displays no window is on a Space; the one set as main is still the main window.
    desktop->setMainWindow(pidOf(browserID), startPage);
    desktop->removeDisplay(1);
    desktop->removeDisplay(0);
    // With no display to convert through, setFrame still writes the Cocoa values as they are and
    // logs no conversion.
    ASSERT_TRUE(manager->setFrame(browserID, Rect{100, 100, 600, 400}));
    EXPECT_EQ(boundsOf(startPage), QRectF(100, 100, 600, 400));
    EXPECT_FALSE(logs.contains("converted Cocoa to AX coordinates"));
}

TEST_F(SystemAXWindowManagerTest, AFailedFinalPositionWriteFailsTheFrameAndNamesAllThreeResults)
{
    const WindowNumber startPage = firstWindowOf(browserID);
    // Only the final position write fails. The first position and the size succeed with 0, and
    // -25204 is the refusal code.
    ax().refuseSetting(windowElement(startPage), AXName::position, AXError::cannotComplete, 1);
    EXPECT_FALSE(manager->setFrame(browserID, Rect{100, 100, 600, 400}));
    // The bounds show the first position and the size in place, yet setFrame returns false because
    // a single failed write fails the frame.
    EXPECT_EQ(boundsOf(startPage), QRectF(100, 400, 600, 400)) << "the first position and the size went through";
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setFrame partial failure — bundleID=com.example.browser, "
                                    "position=0, size=0, finalPosition=-25204"));

    // The refusal is still in force, so a lone position write fails with the same code.
    EXPECT_FALSE(manager->setPosition(browserID, Rect{0, 0, 10, 10}));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setPosition failed — bundleID=com.example.browser, "
                                    "result=-25204"));
}

TEST_F(SystemAXWindowManagerTest, FramesNeedARunningApplicationWithAWindowAndFiniteValues)
{
    // An identifier with no running application has no AX window to write.
    EXPECT_FALSE(manager->setFrame("com.example.none", Rect{0, 0, 100, 100}));
    EXPECT_TRUE(
        logLines().contains("[SystemAXWindowManager] setFrame failed — no AX window, bundleID=com.example.none"));
    // A null Rect cannot become an accessibility value, so nothing is written and the call fails
    // with its own log line.
    EXPECT_FALSE(manager->setFrame(browserID, Rect::null()));
    EXPECT_TRUE(logLines().contains(
        "[SystemAXWindowManager] setFrame failed — could not create AXValue, bundleID=com.example.browser"));
    // Without accessibility trust no AX window is found, even for a running application.
    desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(manager->setPosition(browserID, Rect{0, 0, 100, 100}));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setPosition failed — no AX window, "
                                    "bundleID=com.example.browser"));
}

TEST_F(SystemAXWindowManagerTest, MinimizingFallsBackToHidingWhenNoWindowTakesTheFlag)
{
    const ProcessID browser = pidOf(browserID);
    const WindowNumber startPage = firstWindowOf(browserID);
    const WindowNumber second = desktop->addWindow(browser, window("Second", QRectF(500, 300, 400, 300)));
    // Every window of the browser refuses the minimized flag, so no window can take it.
    for (WindowNumber number : {startPage, second})
        ax().refuseSetting(windowElement(number), AXName::minimized, AXError::cannotComplete);

    // Unminimizing has no fallback: it fails, lists one failure code per window, and leaves the
    // application unhidden.
    EXPECT_FALSE(manager->setMinimized(browserID, false)) << "no fallback for unminimizing";
    EXPECT_FALSE(desktop->application(browser)->hidden);
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setMinimized failed — bundleID=com.example.browser, "
                                    "minimized=false, failures=[-25204, -25204]"));

    desktop->setRefusesHide(browser, true);
    // When no window takes the flag, minimizing falls back to hiding the application, and the
    // hide's result is returned. A refused hide therefore fails the call.
    EXPECT_FALSE(manager->setMinimized(browserID, true)) << "the hide's own result";
    desktop->setRefusesHide(browser, false);
    EXPECT_TRUE(manager->setMinimized(browserID, true));
    EXPECT_TRUE(desktop->application(browser)->hidden);
}

TEST_F(SystemAXWindowManagerTest, MinimizingSucceedsWhenOneWindowTakesTheFlagAndCountsTheMinimizedWindows)
{
    const ProcessID browser = pidOf(browserID);
    const WindowNumber startPage = firstWindowOf(browserID);
    const WindowNumber locked = desktop->addWindow(browser, window("Locked", QRectF(500, 300, 400, 300)));
    ax().refuseSetting(windowElement(locked), AXName::minimized, AXError::cannotComplete);

    // One window taking the flag is enough for success. The log counts the successes and lists the
    // refusal from the locked window.
    EXPECT_TRUE(manager->setMinimized(browserID, true));
    EXPECT_TRUE(desktop->window(startPage)->minimized);
    EXPECT_FALSE(desktop->window(locked)->minimized);
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setMinimized completed — bundleID=com.example.browser, "
                                    "minimized=true, success=1, failures=[-25204]"));
    // The counts agree with the window states above: one window minimized out of the two.
    EXPECT_EQ(manager->minimizedWindowCounts(browserID), (AXWindowManaging::WindowCounts{1, 2}));
}

TEST_F(SystemAXWindowManagerTest, AnApplicationWithoutWindowsOrNotRunning)
{
    desktop->removeWindow(firstWindowOf(browserID));
    // Without windows, minimizing fails. The counts are zero, closing finds no window, and both
    // full-screen calls return false.
    EXPECT_FALSE(manager->setMinimized(browserID, true));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] setMinimized failed — no AX windows, "
                                    "bundleID=com.example.browser, minimized=true"));
    EXPECT_EQ(manager->minimizedWindowCounts(browserID), (AXWindowManaging::WindowCounts{0, 0}));
    EXPECT_FALSE(manager->closeWindow(browserID, std::nullopt));
    EXPECT_TRUE(
        logLines().contains("[SystemAXWindowManager] close failed — no AX window, bundleID=com.example.browser"));
    EXPECT_FALSE(manager->isFullScreen(browserID));
    EXPECT_FALSE(manager->exitFullScreen(browserID));

    // Not running: done for minimize, hide and close; failed for the rest.
    const QString gone = QStringLiteral("com.example.none");
    // For an application that is not running, minimize, hide and close report success. Raise
    // fails, full screen reads false and the counts are zero.
    EXPECT_TRUE(manager->setMinimized(gone, true));
    EXPECT_TRUE(manager->hide(gone));
    EXPECT_TRUE(manager->closeWindow(gone, Point{1, 1}));
    EXPECT_FALSE(manager->raise(gone));
    EXPECT_TRUE(
        logLines().contains("[SystemAXWindowManager] raise failed — app not running, bundleID=com.example.none"));
    EXPECT_FALSE(manager->isFullScreen(gone));
    EXPECT_EQ(manager->minimizedWindowCounts(gone), (AXWindowManaging::WindowCounts{0, 0}));
}

TEST_F(SystemAXWindowManagerTest, HidingFallsBackToTheRunningApplication)
{
    const ProcessID browser = pidOf(browserID);
    // The refusal targets the application element, so the AX hide returns -25200 and the manager
    // falls back to the running application's hide.
    ax().refuseSetting(desktop->accessibility().createApplication(browser), AXName::hidden, AXError::failure);
    EXPECT_TRUE(manager->hide(browserID));
    EXPECT_TRUE(desktop->application(browser)->hidden);
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] AX hide returned -25200, falling back to "
                                    "NSRunningApplication.hide — bundleID=com.example.browser"));

    desktop->unhide(browser);
    desktop->setRefusesHide(browser, true);
    // When the fallback hide is also refused, hide returns false.
    EXPECT_FALSE(manager->hide(browserID));
}

TEST_F(SystemAXWindowManagerTest, RaiseUnhidesActivatesAndBringsTheMainWindowForward)
{
    const ProcessID editor = pidOf(editorID);
    const WindowNumber notes = firstWindowOf(editorID);
    const WindowNumber draft = desktop->addWindow(editor, window("draft.txt", QRectF(300, 300, 400, 300)));
    // notes becomes the main window even though draft was added after it.
    desktop->setMainWindow(editor, notes);
    desktop->hide(editor);

    EXPECT_TRUE(manager->raise(editorID));
    EXPECT_FALSE(desktop->application(editor)->hidden);
    EXPECT_EQ(desktop->frontmostPID(), editor);
    const auto front = desktop->windowsOf(editor);
    // windowsOf lists the front window first: raise brought the main window to the front rather
    // than the newest one.
    EXPECT_EQ(front.front()->number, notes) << "the main window, not the newer " << draft;

    // Without windows it still unhides and activates.
    desktop->removeWindow(notes);
    desktop->removeWindow(draft);
    // Another application is made frontmost, so the next raise has to activate the editor again.
    desktop->activate(pidOf(browserID), 0);
    desktop->hide(editor);
    // With no windows left, raise still unhides and activates the application and returns true.
    EXPECT_TRUE(manager->raise(editorID));
    EXPECT_FALSE(desktop->application(editor)->hidden);
    EXPECT_EQ(desktop->frontmostPID(), editor);
}

TEST_F(SystemAXWindowManagerTest, RaiseReportsARefusedRaiseAndStillSucceeds)
{
    const WindowNumber startPage = firstWindowOf(browserID);
    // In the simulation, the minimized window refuses the AX raise. The refusal is logged with its
    // code, and raise still returns true.
    desktop->setWindowMinimized(startPage, true);
    EXPECT_TRUE(manager->raise(browserID));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] AX raise returned -25204 — bundleID=com.example.browser"));
}

TEST_F(SystemAXWindowManagerTest, CloseTargetsTheWindowUnderThePointElseTheMainWindow)
{
    const ProcessID browser = pidOf(browserID);
    const WindowNumber startPage = firstWindowOf(browserID);
    // Docs covers (1200, 400), so a close at that point targets it instead of the main window.
    const WindowNumber docs = desktop->addWindow(browser, window("Docs", QRectF(1150, 300, 250, 300)));
    desktop->setMainWindow(browser, startPage);

    EXPECT_TRUE(manager->closeWindow(browserID, Point{1200, 400}));
    EXPECT_FALSE(desktop->window(docs));
    EXPECT_TRUE(desktop->window(startPage));
    EXPECT_TRUE(
        logLines().contains("[SystemAXWindowManager] close targeting window at point — "
                            "bundleID=com.example.browser, point={1200, 400}, matchedWindow=true, fallback=false"));

    const WindowNumber other = desktop->addWindow(browser, window("Other", QRectF(1150, 300, 250, 300)));
    desktop->setMainWindow(browser, startPage);
    // No window contains (5, 5), so the close falls back to the main window, and the log records
    // fallback=true.
    EXPECT_TRUE(manager->closeWindow(browserID, Point{5, 5}));
    EXPECT_FALSE(desktop->window(startPage)) << "the point hit no window: the main window closes";
    EXPECT_TRUE(desktop->window(other));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] close targeting window at point — "
                                    "bundleID=com.example.browser, point={5, 5}, matchedWindow=false, fallback=true"));
    // With no point given, the close goes straight to the fallback, and the log writes the point
    // as nil.
    EXPECT_TRUE(manager->closeWindow(browserID, std::nullopt));
    EXPECT_TRUE(logs.contains("point=nil, matchedWindow=false, fallback=true"));
}

TEST_F(SystemAXWindowManagerTest, CloseCancelsAWindowWithoutAButtonAndReportsRefusals)
{
    const ProcessID browser = pidOf(browserID);
    WindowSpec panel = window("Palette", QRectF(1150, 300, 250, 300));
    // A window without title-bar buttons still closes when the point hits it, which the test name
    // attributes to a cancel.
    panel.hasTitleBarButtons = false;
    const WindowNumber palette = desktop->addWindow(browser, panel);
    EXPECT_TRUE(manager->closeWindow(browserID, Point{1200, 400}));
    EXPECT_FALSE(desktop->window(palette));

    WindowSpec lockedSpec = window("Locked", QRectF(1150, 300, 250, 300));
    // The window refuses accessibility writes, so pressing its close button fails with -25204 and
    // the window stays open.
    lockedSpec.accessibilityWritable = false;
    const WindowNumber locked = desktop->addWindow(browser, lockedSpec);
    EXPECT_FALSE(manager->closeWindow(browserID, Point{1200, 400}));
    EXPECT_TRUE(desktop->window(locked));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] close button press failed — "
                                    "bundleID=com.example.browser, result=-25204"));

    // The same refusing window without buttons fails through the window close action instead of
    // the button, with its own log line.
    lockedSpec.hasTitleBarButtons = false;
    desktop->addWindow(browser, lockedSpec);
    EXPECT_FALSE(manager->closeWindow(browserID, Point{1200, 400}));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] window close action failed — "
                                    "bundleID=com.example.browser, result=-25204"));
}

TEST_F(SystemAXWindowManagerTest, LeavesNativeFullScreen)
{
    const WindowNumber startPage = firstWindowOf(browserID);
    desktop->setWindowFullScreen(startPage, true);
    EXPECT_TRUE(manager->isFullScreen(browserID));
    // Leaving full screen clears the window's flag, after which isFullScreen reads false.
    EXPECT_TRUE(manager->exitFullScreen(browserID));
    EXPECT_FALSE(desktop->window(startPage)->fullScreen);
    EXPECT_FALSE(manager->isFullScreen(browserID));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] exited native fullscreen — bundleID=com.example.browser"));

    // When the full-screen write is refused, exitFullScreen fails and logs the code.
    ax().refuseSetting(windowElement(startPage), AXName::fullScreen, AXError::cannotComplete);
    EXPECT_FALSE(manager->exitFullScreen(browserID));
    EXPECT_TRUE(logLines().contains("[SystemAXWindowManager] exitFullScreen failed — bundleID=com.example.browser, "
                                    "result=-25204"));
}

} // namespace
