// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PresentedStageVeskPanel.h"
#include "app/SessionManagerComposition.h"

#include "core/ManualScheduler.h"
#include "core/UserDefaults.h"
#include "feedback/BugReportView.h"
#include "panels/BugReportPanel.h"
#include "panels/QuickAccessPanel.h"
#include "panels/QuickAccessPanelView.h"
#include "panels/SessionHUDPanel.h"
#include "panels/SessionHUDView.h"
#include "panels/SessionUIController.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskControlPanel.h"
#include "panels/StageVeskTopControlView.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/WindowLevel.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "scripted/VirtualTimeDriver.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "stage/StageVeskService.h"
#include "ui/FilledButton.h"
#include "ui/TextLabel.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;

namespace {

// The application's session manager with its in-session windows, over two
// displays of different heights: the 1440 × 900 one with the editor and,
// to its right with the top edges level, a 1280 × 720 one.
class SessionWindowsCompositionTest : public ::testing::Test {
protected:
    // Builds the two-display scenario before anything reads the screens. The side display's bounds
    // start at x 1440, the main display's width, with y 0, so both top edges are level. Its 720
    // height leaves the band from 720 to 900 below it outside every display. An empty result from
    // applyScenario means the scenario was taken as given.
    void SetUp() override
    {
        platform::DesktopScenario scenario = test::oneDisplayScenario();
        platform::DisplaySpec second;
        second.displayID = 2;
        second.bounds = QRectF(1440, 0, 1280, 720);
        second.name = QStringLiteral("Side Display");
        scenario.displays.push_back(second);
        ASSERT_TRUE(desktop_.applyScenario(scenario).isEmpty());
        defaults_ = std::make_unique<UserDefaults>(QStringLiteral("windows-test"), root_.filePath("defaults"));
        // The same ManualScheduler fills both scheduler slots and drives the session timers, so
        // time_ moves every clock the composition uses at once. The Desktop folder under root_ is
        // where screenshots are written.
        composition_ =
            std::make_unique<SessionManagerComposition>(scheduler_, scheduler_, desktop_.interfaces(), *defaults_,
                                                        std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                                        desktopFolder());
    }

    // Runs the steps in order. The composition goes first, while desktop_ and the scheduler still
    // exist. Settling time then runs the work its teardown scheduled.
    void TearDown() override
    {
        composition_.reset();
        time_.settle();
        // Panels the controller let go leave the window list while the desktop is still here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SessionManager& manager() const { return composition_->manager(); }
    SessionUIController& ui() const { return composition_->uiController(); }
    QString desktopFolder() const { return root_.filePath("Desktop"); }

    // Asks for a 600-second session allowing only the editor and waits 2 virtual seconds, which is
    // enough for it to leave the starting state. The ASSERTs end the calling test early if it did
    // not; later tests rely on these 2 seconds, for example 598 seconds left shows as 09:58.
    void startEditorSession()
    {
        manager().startSession(600, {test::kEditorBundleID}, {}, std::nullopt, false, 3);
        time_.advance(2.0);
        ASSERT_TRUE(manager().isSessionActive());
        ASSERT_FALSE(manager().isStartingSession());
    }

    // Adds the chat application from the quick-access panel, as its tile
    // does, and lets it launch and take its place on the stage.
    QuickAccessPanel& addChatFromQuickAccess()
    {
        // Opens the panel first so that quickAccessTargetScreenID() has a panel to answer for. The
        // app is then added to that screen, and 3 seconds let the chat application launch and be
        // placed.
        manager().toggleQuickAccessPanel(std::nullopt);
        QuickAccessPanel* panel = ui().quickAccessPanel();
        EXPECT_NE(panel, nullptr);
        manager().addApp(test::kChatBundleID, desktop_.workspace().urlForApplication(test::kChatBundleID),
                         manager().quickAccessTargetScreenID());
        time_.advance(3.0);
        EXPECT_NE(desktop_.runningApplication(test::kChatBundleID), nullptr);
        return *panel;
    }

    // Takes the first window of the running chat process. It assumes addChatFromQuickAccess has
    // already run; otherwise runningApplication gives no process to dereference.
    const platform::DesktopWindow& chatWindow() const
    {
        return *desktop_.windowsOf(desktop_.runningApplication(test::kChatBundleID)->pid).front();
    }

    // Our visible windows at the transition's level.
    std::vector<platform::OwnWindowInfo> transitionPanels() const
    {
        // Filters on both visibility and exact level, so ordered-out panels and the stage bars at
        // other levels are not counted as transition covers.
        std::vector<platform::OwnWindowInfo> panels;
        for (const auto& window : desktop_.ownWindows()) {
            if (window.visible && window.level == platform::shieldingWindowLevel() + 3)
                panels.push_back(window);
        }
        return panels;
    }

    QTemporaryDir root_;
    test::LogCapture logs_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, root_.filePath("desktop")};
    VirtualTimeDriver time_{scheduler_, desktop_};
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<SessionManagerComposition> composition_;
};

} // namespace

// The chat application has to launch before the session can start, so right after startSession the
// manager is still starting. That gives this test a window in which to inspect the covers.
TEST_F(SessionWindowsCompositionTest, EnteringCoversEachDisplayUntilTheStageBarsTakeOverFromTheHUD)
{
    // The chat application is launched and its window awaited: the start takes a while.
    manager().startSession(600, {test::kChatBundleID}, {}, std::nullopt, false, 3);
    ASSERT_TRUE(manager().isStartingSession());
    const auto covers = transitionPanels();
    // Expects one cover per display. The loop below also requires each display's frame to match
    // some cover exactly.
    ASSERT_EQ(covers.size(), 2u);
    for (const auto& display : desktop_.displays()) {
        EXPECT_TRUE(std::any_of(covers.begin(), covers.end(),
                                [&display](const auto& cover) { return cover.frame == display.frame; }));
    }
    // The point (2000, 600) lies on the side display (x from 1440 to 2720, y under 720). The click
    // must land on one of our own cover windows rather than on anything beneath.
    const platform::EventOutcome click = desktop_.events().click(QPointF(2000, 600));
    EXPECT_EQ(click.targetPID, desktop_.ownPID());
    EXPECT_TRUE(click.targetWindow == covers[0].number || click.targetWindow == covers[1].number);

    // Five seconds are enough for the launch and the window wait to finish. After that the
    // transition is dismissed and the stage bars appear instead of the HUD.
    time_.advance(5.0);
    ASSERT_TRUE(manager().isSessionActive());
    ASSERT_FALSE(manager().isStartingSession());
    EXPECT_TRUE(transitionPanels().empty());
    EXPECT_NE(ui().stageVeskPanel(), nullptr);
    EXPECT_EQ(ui().hudPanel(), nullptr);
    EXPECT_TRUE(logs_.contains(QStringLiteral("Entering-VESK transition shown — style=immediateBlack, panels=2")));
    EXPECT_TRUE(logs_.contains(QStringLiteral("HUD panel skipped because StageVesk panel is active")));
    EXPECT_TRUE(logs_.contains(QStringLiteral("Entering-VESK transition dismissed — animated=false")));
}

// The image is checked against the desktop union: 1440 + 1280 = 2720 wide and as tall as the
// taller display, 900. The screenshot is requested at the scheduler's current time and must report
// saved at once.
TEST_F(SessionWindowsCompositionTest, AScreenshotFromTheSessionIsSavedUprightWithBothDisplays)
{
    startEditorSession();
    manager().requestScreenshot(scheduler_.now());
    EXPECT_EQ(manager().screenshotFeedback(), SessionScreenshotFeedback::saved);
    const QStringList files = QDir(desktopFolder()).entryList({QStringLiteral("vesk-screenshot-*.png")});
    ASSERT_EQ(files.size(), 1);
    const QImage image(QDir(desktopFolder()).filePath(files.front()));
    ASSERT_EQ(image.size(), QSize(2720, 900));
    // The point (2000, 800) is on the side display's columns but below its 720 height, so nothing
    // is drawn there and the capture leaves it black.
    EXPECT_EQ(image.pixel(2000, 800), qRgb(0, 0, 0)) << "below the smaller display";

    // The editor's window stands where it is on the display, not mirrored.
    const platform::DesktopWindow& editor =
        *desktop_.windowsOf(desktop_.runningApplication(test::kEditorBundleID)->pid).front();
    // The simulated capturer paints each application's windows in one colour per bundle ID.
    // Matching pixels against that colour locates the editor in the image.
    const QRgb editorColour = platform::DesktopScreenCapturer::windowColour(test::kEditorBundleID).rgb();
    const QRect bounds = editor.bounds.toRect();
    // Samples 40 pixels below the window's top and 10 above its bottom. If the image were flipped
    // vertically, these rows would fall outside the window's colour band.
    EXPECT_EQ(image.pixel(bounds.center().x(), bounds.top() + 40), editorColour);
    EXPECT_EQ(image.pixel(bounds.center().x(), bounds.bottom() - 10), editorColour);
    // Only checked when the row just below the window is still inside the 900-pixel image.
    if (bounds.bottom() + 10 < 900) {
        EXPECT_NE(image.pixel(bounds.center().x(), bounds.bottom() + 10), editorColour);
    }
}

TEST_F(SessionWindowsCompositionTest, QuickAccessTakesTheKeyboardAndClosesWithEscapeAskingForRecovery)
{
    startEditorSession();
    manager().toggleQuickAccessPanel(std::nullopt);
    QuickAccessPanel* panel = ui().quickAccessPanel();
    ASSERT_NE(panel, nullptr);
    // Opening the panel must make it the key window among our own windows, so the Escape below is
    // routed to it.
    EXPECT_EQ(desktop_.keyOwnWindow(), panel->windowNumber());
    ASSERT_NE(qobject_cast<QuickAccessPanelView*>(panel->contentView()), nullptr);
    // VESK_GALLERY_DIR is a build-time path. Screenshots saved there are for viewing, and this
    // test asserts nothing on them.
    QDir().mkpath(VESK_GALLERY_DIR);
    panel->grab().save(QStringLiteral(VESK_GALLERY_DIR "/quick-access-panel.png"));

    // The simulated event system reports which window would receive the key press. The test then
    // delivers the matching Qt key event to that window itself.
    const platform::EventOutcome escape = desktop_.events().keyPress(53, 0);
    ASSERT_EQ(escape.targetWindow, panel->windowNumber());
    // The window system hands the key to the panel the desktop chose.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(desktop_.ownWindowHandle(*escape.targetWindow), &press);
    // Escape must close the panel and also schedule the recovery that brings allowed applications
    // back; the log lines prove both.
    EXPECT_EQ(ui().quickAccessPanel(), nullptr);
    EXPECT_TRUE(
        logs_.contains(QStringLiteral("Quick access panel dismissing via user interaction — reason=escapeKey")));
    EXPECT_TRUE(logs_.contains(QStringLiteral("Scheduled allowed-app recovery — reason=quickAccessPanelClosed")));
}

// The application added from the panel comes to the front and takes the
// keyboard from it; Escape, now going to that application, still closes the
// panel and asks for the recovery.
TEST_F(SessionWindowsCompositionTest, EscapeClosesQuickAccessAfterTheAppItAddedTookTheKeyboard)
{
    startEditorSession();
    addChatFromQuickAccess();
    const auto chat = desktop_.runningApplication(test::kChatBundleID)->pid;
    // Adding the app brought chat to the front. None of our windows is key any more, so the panel
    // cannot receive key events directly.
    ASSERT_EQ(desktop_.frontmostPID(), chat);
    ASSERT_EQ(desktop_.keyOwnWindow(), std::nullopt);

    // The outcome's target is the chat process. The panel still closes, so the dismissal does not
    // depend on the key event reaching the panel's own window.
    const platform::EventOutcome escape = desktop_.events().keyPress(platform::KeyCode::escape, 0);
    EXPECT_EQ(escape.targetPID, chat);
    EXPECT_EQ(ui().quickAccessPanel(), nullptr);
    EXPECT_TRUE(
        logs_.contains(QStringLiteral("Quick access panel dismissing via user interaction — reason=escapeKey")));
    // Counts rather than just checking presence, so a recovery scheduled twice for one close would
    // fail.
    EXPECT_EQ(logs_.count(QStringLiteral("Scheduled allowed-app recovery — reason=quickAccessPanelClosed")), 1);
}

// The recovery that follows the panel's closing brings every allowed
// application forward; it keeps the one just added, which the stage placed in
// front on top of the editor, in front.
TEST_F(SessionWindowsCompositionTest, AnAppAddedFromQuickAccessStaysInFrontOnItsStageFrameWhenThePanelCloses)
{
    startEditorSession();
    addChatFromQuickAccess();
    // A second toggle closes the panel opened by addChatFromQuickAccess. The 2 seconds that follow
    // let the scheduled recovery run to completion.
    manager().toggleQuickAccessPanel(std::nullopt);
    ASSERT_EQ(ui().quickAccessPanel(), nullptr);
    time_.advance(2.0);
    ASSERT_TRUE(logs_.contains(QStringLiteral("Allowed-app recovery completed — reason=quickAccessPanelClosed")));

    const StageVeskAppState& chat = composition_->stage().state().apps.at(test::kChatBundleID);
    ASSERT_TRUE(chat.position.has_value());
    const double displayHeight = 900;
    // Stage positions use a bottom-up y, so the top is the display height minus y minus height.
    // For example, y 100 and height 400 give a top of 900 − 100 − 400 = 400.
    const QRectF stageFrame(chat.position->x, displayHeight - chat.position->y - chat.position->height,
                            chat.position->width, chat.position->height);
    EXPECT_EQ(chatWindow().bounds, stageFrame);
    const platform::DesktopWindow& editor =
        *desktop_.windowsOf(desktop_.runningApplication(test::kEditorBundleID)->pid).front();
    // The overlap is where front-to-back order shows: if the recovery had raised the editor over
    // chat, the editor's colour would show there.
    const QRectF overlap = editor.bounds.intersected(stageFrame);
    ASSERT_FALSE(overlap.isEmpty()) << "the stage puts the chat over the editor";

    // Captures display 0, the main display, where both the editor and the chat window are placed.
    const QImage display = desktop_.interfaces().screenCapture.capture(0);
    QDir().mkpath(VESK_GALLERY_DIR);
    display.save(QStringLiteral(VESK_GALLERY_DIR "/session-added-app-in-front.png"));
    const QRgb chatColour = platform::DesktopScreenCapturer::windowColour(test::kChatBundleID).rgb();
    EXPECT_EQ(display.pixel(overlap.center().toPoint()), chatColour);
    EXPECT_EQ(display.pixel(stageFrame.center().toPoint()), chatColour);
    EXPECT_EQ(desktop_.frontmostPID(), desktop_.runningApplication(test::kChatBundleID)->pid);
}

// The bars are opaque windows, black wherever they are not see-through on a
// display without compositing; each is shaped to its rounded card, so that
// around the card the window beneath shows and no black band covers it.
TEST_F(SessionWindowsCompositionTest, TheTopBarCoversOnlyItsRoundedCardOfTheWindowBeneath)
{
    startEditorSession();
    addChatFromQuickAccess();
    manager().toggleQuickAccessPanel(std::nullopt);
    time_.advance(2.0);
    // The stage panel is downcast to reach its per-screen top panels. The loop keeps the one whose
    // frame starts left of x 1440, which is on the main display.
    auto* bars = dynamic_cast<PresentedStageVeskPanel*>(ui().stageVeskPanel());
    ASSERT_NE(bars, nullptr);
    StageVeskControlPanel* topBar = nullptr;
    for (const auto& [screenID, panel] : bars->panel().topPanels()) {
        if (panel && panel->frame().minX() < 1440)
            topBar = panel;
    }
    ASSERT_NE(topBar, nullptr);
    auto* view = qobject_cast<StageVeskTopControlView*>(topBar->content());
    ASSERT_NE(view, nullptr);
    const double displayHeight = 900;
    // Converts the bar's bottom-up frame to top-down image coordinates, flipping with the 900
    // display height. The card's offset inside the bar is added to that corner.
    const QPoint barTopLeft(int(topBar->frame().minX()), int(displayHeight - topBar->frame().maxY()));
    const QRect card = QRect(view->card()->mapTo(topBar, QPoint(0, 0)), view->card()->size()).translated(barTopLeft);
    ASSERT_GT(card.height(), 20);

    // Inside the bar's frame but outside its card: by its rounded corner and below it.
    const QPoint outsideCorner = card.bottomRight() + QPoint(-1, -1);
    const QPoint belowCard(card.right() - 40, card.bottom() + 6);
    // The frame check uses bottom-up coordinates, so the point's y is flipped back before it is
    // tested against the bar's frame.
    ASSERT_TRUE(topBar->frame().contains(Point{double(belowCard.x()), displayHeight - belowCard.y()}));
    for (const QPoint point : {outsideCorner, belowCard})
        ASSERT_TRUE(chatWindow().bounds.contains(point)) << "the chat window lies under the bar's right end";

    const QImage withBar = desktop_.interfaces().screenCapture.capture(0);
    QDir().mkpath(VESK_GALLERY_DIR);
    withBar.save(QStringLiteral(VESK_GALLERY_DIR "/session-top-bar-over-window.png"));
    // Ordering the bar out and capturing again gives the pixels beneath it. Any difference between
    // the two captures at these points would come from the bar itself.
    topBar->orderOut();
    const QImage beneath = desktop_.interfaces().screenCapture.capture(0);
    for (const QPoint point : {outsideCorner, belowCard}) {
        // Colours are compared by name() so the failure messages print readable values.
        EXPECT_NE(QColor(beneath.pixel(point)).name(), QColor(Qt::black).name()) << point.x() << "," << point.y();
        EXPECT_EQ(QColor(withBar.pixel(point)).name(), QColor(beneath.pixel(point)).name())
            << point.x() << "," << point.y();
    }
    // A point 14 pixels in from the card's right edge, at its middle row, is inside the card. It
    // must be dark with the bar shown but not dark without it, so the darkness comes from the
    // card.
    const QPoint inCard(card.right() - 14, card.center().y());
    EXPECT_NE(QColor(beneath.pixel(inCard)).name(), QColor(Qt::black).name())
        << "the chat window lies under the card too";
    EXPECT_LT(qGray(withBar.pixel(inCard)), 40) << "the card's dark fill";
}

// The form keeps the height of its content in the taller panel: its rows are
// not pulled apart to fill the window.
TEST_F(SessionWindowsCompositionTest, TheBugReportPanelShowsTheFormAtItsOwnHeight)
{
    startEditorSession();
    manager().toggleBugReportPanel();
    BugReportPanel* panel = ui().bugReportPanel();
    ASSERT_NE(panel, nullptr);
    QWidget* form = panel->contentView();
    ASSERT_NE(qobject_cast<BugReportView*>(form), nullptr);
    // Flushes pending layout requests so the form has the geometry its layout gives it before the
    // heights are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Uses height-for-width when the form's layout has one, because then sizeHint alone can give a
    // different height than the form gets at its width.
    const int contentHeight =
        form->hasHeightForWidth() ? form->heightForWidth(form->width()) : form->sizeHint().height();
    EXPECT_EQ(form->height(), contentHeight);
    // The form must be shorter than the panel, which shows it was not stretched to fill the
    // panel's height.
    EXPECT_LT(form->height(), panel->height());
    EXPECT_EQ(form->y(), 0) << "at the top of the panel";
    QDir().mkpath(VESK_GALLERY_DIR);
    panel->grab().save(QStringLiteral(VESK_GALLERY_DIR "/bug-report-panel.png"));
}

TEST_F(SessionWindowsCompositionTest, AClickWithinFourPointsOutsideAnOpenPanelPassesTheClickBlocker)
{
    startEditorSession();
    // On the side display, black but for the stage bars: nothing of the editor lets a click through there.
    const auto click = [this](QPointF cocoaPoint) { return desktop_.events().click(desktop_.quartzPoint(cocoaPoint)); };
    desktop_.setMouseLocation(QPointF(1900, 700));
    // The expected panel frame has x 1900 and top 280 + 420 = 700, the mouse location set just
    // before. Its left edge at 1900 − 3 = 1897 is within the 4-point margin, and 1900 − 5 = 1895
    // is outside it.
    const Rect frame{1900, 280, 380, 420};
    const QPointF justOutside(frame.x - 3, frame.midY());
    // The same point is clicked before any panel exists. It has to be swallowed, so the passes in
    // the loop come from the panel's grown frame.
    ASSERT_TRUE(click(justOutside).swallowedByTap) << "no panel yet: the overlay holds the click";

    struct Case {
        const char* where;
        QPointF cocoaPoint;
        bool passes;
    };
    // The corner case is 3 points out on both axes, which stays inside a frame grown by 4 on every
    // side.
    for (const Case& clicked :
         {Case{"3 points left of it", justOutside, true},
          Case{"3 points beyond its top-right corner", {frame.maxX() + 3, frame.maxY() + 3}, true},
          Case{"5 points left of it", {frame.x - 5, frame.midY()}, false},
          Case{"on it", {frame.midX(), frame.midY()}, true}}) {
        SCOPED_TRACE(clicked.where);
        // A click outside closes the panel: each case opens it anew, at the same place.
        desktop_.setMouseLocation(QPointF(1900, 700));
        // Reopens the panel only when the previous click closed it, so every case starts from an
        // open panel at the same frame.
        if (!ui().quickAccessPanel())
            manager().toggleQuickAccessPanel(std::nullopt);
        QuickAccessPanel* panel = ui().quickAccessPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->frame(), frame);
        const std::optional<platform::WindowNumber> panelWindow = panel->windowNumber();

        const platform::EventOutcome outcome = click(clicked.cocoaPoint);
        // The tap either swallows the click or lets it through, and a click that passes must also
        // be delivered.
        EXPECT_EQ(!outcome.swallowedByTap, clicked.passes);
        EXPECT_EQ(outcome.delivered, clicked.passes);
        // Only the one on the panel reaches its window: the others pass on the published frame grown by 4 points.
        EXPECT_EQ(outcome.targetWindow == panelWindow, clicked.cocoaPoint == QPointF(frame.midX(), frame.midY()));
        // A short advance lets the effects of the click, such as the panel closing, run before the
        // next case.
        time_.advance(0.1);
    }

    // Closes the panel if the last case left it open, so the final click can show that the passage
    // went away with it.
    if (ui().quickAccessPanel())
        manager().toggleQuickAccessPanel(std::nullopt);
    ASSERT_EQ(ui().quickAccessPanel(), nullptr);
    EXPECT_TRUE(click(justOutside).swallowedByTap) << "the panel's frame goes with it";
}

TEST_F(SessionWindowsCompositionTest, WithoutStageBarsTheHUDShowsTheTimeAndItsCameraSavesAScreenshot)
{
    startEditorSession();
    // The stage bars suppress the HUD, so the stage panel is dismissed first. Without that,
    // showHUD would not create a HUD panel.
    ui().dismissStageVeskPanel();
    ui().showHUD(manager());
    SessionHUDPanel* hud = ui().hudPanel();
    ASSERT_NE(hud, nullptr);
    const QRectF visible = desktop_.displays()[0].visibleFrame;
    // The expected frame is 320 × 234, with x + width = right − 20 and y + height = bottom − 20.
    // That keeps it 20 points in from those two edges of the main display's visible frame.
    EXPECT_EQ(hud->frame(), (Rect{visible.right() - 340, visible.bottom() - 254, 320, 234}));
    auto* view = qobject_cast<SessionHUDView*>(hud->contentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->timeText()->text(), manager().remainingTimeText(scheduler_.now()));
    // The session was 600 seconds and startEditorSession advanced 2, leaving 598 seconds, which is
    // shown as 09:58.
    EXPECT_EQ(view->timeText()->text(), QStringLiteral("09:58")) << "ten minutes, two seconds after the start";
    QDir().mkpath(VESK_GALLERY_DIR);
    hud->grab().save(QStringLiteral(VESK_GALLERY_DIR "/session-hud-panel.png"));
    // A click on the HUD reaches it; the click blocker lets it through.
    const platform::EventOutcome onHUD = desktop_.events().click(desktop_.quartzPoint(QPointF(1260, 800)));
    EXPECT_TRUE(onHUD.delivered);
    EXPECT_EQ(onHUD.targetWindow, hud->windowNumber());

    // Pressing the camera button must save exactly one file and update the HUD's status line, not
    // only the manager's feedback state.
    view->screenshotButton()->click();
    EXPECT_EQ(manager().screenshotFeedback(), SessionScreenshotFeedback::saved);
    EXPECT_EQ(QDir(desktopFolder()).entryList({QStringLiteral("vesk-screenshot-*.png")}).size(), 1);
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("Screenshot gespeichert"));
    hud->grab().save(QStringLiteral(VESK_GALLERY_DIR "/session-hud-panel-screenshot-saved.png"));
}
