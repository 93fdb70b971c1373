// SPDX-License-Identifier: GPL-3.0-or-later
#include "StageBarsScene.h"

#include "PaintedRegion.h"
#include "QtPrinters.h"
#include "panels/StageVeskAppTile.h"
#include "panels/StageVeskBottomControlView.h"
#include "panels/StageVeskCard.h"
#include "panels/StageVeskSettingsControlView.h"
#include "panels/StageVeskSidebarControlView.h"
#include "panels/StageVeskTopControlView.h"
#include "ui/FilledButton.h"
#include "ui/ToggleSwitch.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using test::StageBarsScene;

namespace {

constexpr StageVeskScreenID first{1};
constexpr StageVeskScreenID second{2};

// Fixture that owns one StageBarsScene and one Localizer; every view a test builds reads the
// scene's stage service and is given this same localizer, which yields the German labels the tests
// compare against.
class StageVeskBarViewsTest : public ::testing::Test {
protected:
    StageBarsScene scene;
    Localizer german;

    // Each view is built on this one service, so a change made through stage() is exactly what the
    // bars observe.
    StageVeskService& stage() { return *scene.stage.service; }
    StageVeskSidebarControlView::DisplayNameProvider stageNames()
    {
        // Forwards each lookup to the stage's displayName; it captures this, so the provider must
        // not outlive the fixture.
        return [this](const QString& id) { return stage().displayName(id); };
    }

    // Applications on the stage: "com.a" and "com.b" in slots of the first
    // screen, "com.c" queued there.
    void activateThreeApps()
    {
        // Only com.a and com.b get visible window frames; com.c has none.
        scene.stage.visible = {{"com.a", {300, 300, 500, 400}}, {"com.b", {700, 200, 500, 400}}};
        // The map gives com.c the display name "Chat", which later tests read back as the tile's
        // text.
        stage().activate({"com.a", "com.b", "com.c"}, {{"com.c", "Chat"}}, first);
        // The split phase is what the top bar later shows as its selected "2" button.
        stage().setPhase(StageVeskPhase::split, first);
    }

    // The first screen's apps, top and control bars, counting the names the
    // apps bar asks for and the clocks the control bar reads; the top bar is
    // shown.
    VeskDefaultsStore barDefaults{scene.defaults, [] { return QStringList{"de-DE"}; }};
    // Both counters are zeroed by a test right before the steps it measures, so setup calls are
    // not counted.
    int namesAsked = 0;
    int clocksAsked = 0;
    // The bars are held in members so they stay alive after showFirstScreenBars returns.
    std::unique_ptr<StageVeskSidebarControlView> apps;
    std::unique_ptr<StageVeskTopControlView> top;
    std::unique_ptr<StageVeskBottomControlView> bottom;

    void showFirstScreenBars()
    {
        // Counts every name lookup; since the apps bar asks for names while making tiles, a count
        // of zero shows it made none.
        const auto countedNames = [this](const QString& id) {
            ++namesAsked;
            return stage().displayName(id);
        };
        // With false the bar is built expanded, the same argument that gives the expanded view its
        // "QUEUE · n" header in the tile-click test.
        apps = std::make_unique<StageVeskSidebarControlView>(stage(), countedNames, barDefaults, first, false,
                                                             std::function<void()>(), std::vector<InstalledApp>(),
                                                             scene.stage.scheduler, german);
        // Set before the control bar is built, so every clock read it makes is counted and returns
        // "25:00".
        scene.session.timeText = [this](const QDateTime&) {
            ++clocksAsked;
            return QStringLiteral("25:00");
        };
        bottom = std::make_unique<StageVeskBottomControlView>(scene.session, stage(), first, std::function<void()>(),
                                                              scene.stage.scheduler, scene.stage.scheduler, german);
        top = std::make_unique<StageVeskTopControlView>(scene.session, stage(), first, german);
        top->resize(620, 42);
        top->show();
        // Waiting for exposure and then flushing events lets the first paints happen now, so
        // regions recorded later see only new paints.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        QCoreApplication::processEvents();
    }

    // The first screen's control bar, shown at the width of a small screen.
    std::unique_ptr<StageVeskBottomControlView> showFirstScreenControlBar()
    {
        activateThreeApps();
        auto bar = std::make_unique<StageVeskBottomControlView>(scene.session, stage(), first, std::function<void()>(),
                                                                scene.stage.scheduler, scene.stage.scheduler, german);
        // At 380 wide and 42 high the bar's centre is at (190, 21), the point the centring test
        // checks.
        bar->resize(380, 42);
        bar->show();
        return bar;
    }

    // The glyphs of the top bar's selected layout buttons.
    static QStringList selectedLayouts(StageVeskTopControlView& bar)
    {
        QStringList glyphs;
        // A button counts as selected when its fill has non-zero alpha; glyphs come out in
        // allCases order, so several selected buttons would show up as several entries.
        for (const StageVeskPhase phase : allCases<StageVeskPhase>()) {
            if (bar.modeButton(phase)->look().fill.alpha() > 0)
                glyphs << bar.modeButton(phase)->text();
        }
        return glyphs;
    }

    // Matches text, tooltip or accessible name, so buttons labelled only by a tooltip are found
    // too; the first match in findChildren order wins, and callers click the result unchecked, so
    // the label must exist.
    static FilledButton* buttonWithText(QWidget& view, const QString& text)
    {
        for (auto* button : view.findChildren<FilledButton*>()) {
            if (button->text() == text || button->toolTip() == text || button->accessibleName() == text)
                return button;
        }
        return nullptr;
    }
};

// Gives an open app on the given screen with the given last-touched time; slot, parking and other
// fields keep their defaults unless a test sets them.
StageVeskAppState app(const QString& id, StageVeskScreenID screen, const QDateTime& touched)
{
    StageVeskAppState state;
    state.bundleID = id;
    state.isOpen = true;
    state.screenID = screen;
    state.lastTouched = touched;
    return state;
}

} // namespace

TEST_F(StageVeskBarViewsTest, TheTopBarShowsTheGoalAndSetsTheLayoutOfItsOwnScreen)
{
    activateThreeApps();
    StageVeskTopControlView firstBar(scene.session, stage(), first, german);
    StageVeskTopControlView secondBar(scene.session, stage(), second, german);
    firstBar.resize(620, 42);
    firstBar.show();

    EXPECT_EQ(firstBar.shownGoal(), "Session");
    // The first screen is in split, so exactly the "2" button is filled.
    EXPECT_EQ(selectedLayouts(firstBar), QStringList{"2"});
    EXPECT_EQ(selectedLayouts(secondBar), QStringList{"∞"}) << "a screen without a layout is freestyle";
    EXPECT_EQ(secondBar.modeButton(StageVeskPhase::focus)->toolTip(), "Fokus");

    // The click goes through the second bar, so only the second screen's phase changes.
    secondBar.modeButton(StageVeskPhase::quad)->click();
    EXPECT_EQ(stage().state().phase(second), StageVeskPhase::quad);
    EXPECT_EQ(selectedLayouts(secondBar), QStringList{"4"});
    EXPECT_EQ(selectedLayouts(firstBar), QStringList{"2"}) << "the other screen keeps its layout";

    // A 200-character goal is elided: the shown text ends in U+2026 and is shorter than the input.
    scene.session.setGoal(QString(200, QChar('x')));
    EXPECT_TRUE(firstBar.shownGoal().endsWith(QChar(0x2026))) << "a long goal is cut to one line";
    EXPECT_LT(firstBar.shownGoal().size(), 200);
}

TEST_F(StageVeskBarViewsTest, AStageChangeThatKeepsTheLayoutRepaintsNoneOfTheTopBarsButtons)
{
    activateThreeApps();
    StageVeskTopControlView firstBar(scene.session, stage(), first, german);
    StageVeskTopControlView secondBar(scene.session, stage(), second, german);
    firstBar.resize(620, 42);
    firstBar.show();
    // Exposure plus an event flush lets the initial paints finish before the PaintedRegion
    // recorders attach, so they start empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&firstBar));
    QCoreApplication::processEvents();

    // One recorder per layout button of the first bar, collecting what each paints from here on.
    std::map<StageVeskPhase, std::unique_ptr<test::PaintedRegion>> paints;
    for (const StageVeskPhase phase : allCases<StageVeskPhase>())
        paints[phase] = std::make_unique<test::PaintedRegion>(*firstBar.modeButton(phase));
    secondBar.modeButton(StageVeskPhase::quad)->click(); // the other screen's layout
    QCoreApplication::processEvents();
    // A phase change on the second screen must not repaint any of the first bar's buttons.
    for (const auto& [phase, painted] : paints)
        EXPECT_TRUE(painted->region.isEmpty());

    // A real layout change on the first screen selects focus and repaints that button.
    stage().setPhase(StageVeskPhase::focus, first);
    QCoreApplication::processEvents();
    EXPECT_GT(firstBar.modeButton(StageVeskPhase::focus)->look().fill.alpha(), 0);
    EXPECT_FALSE(paints.at(StageVeskPhase::focus)->region.isEmpty()) << "a new layout is shown";
}

TEST_F(StageVeskBarViewsTest, TheControlBarCountsTheStagedAppsAndLeavesInTwoSteps)
{
    activateThreeApps();
    // The bar is for the second screen while the apps sit on the first; its count still reads 2.
    StageVeskBottomControlView bar(scene.session, stage(), second, {}, scene.stage.scheduler, scene.stage.scheduler,
                                   german);
    EXPECT_EQ(bar.clockText(), "25:00");
    EXPECT_EQ(bar.countText(), "2 offen") << "staged on every screen, the queued one left out";

    // The add button reaches the session with the bar's own screen number, 2.
    buttonWithText(bar, "App zur Session hinzufuegen")->click();
    EXPECT_EQ(scene.session.calls, QStringList{"toggleQuickAccessPanel(2)"}) << "the bar's own screen";

    // Leave opens the confirmation row and Cancel closes it; the second Leave is followed by both
    // choices, each forwarded to the session in order.
    buttonWithText(bar, "Verlassen")->click();
    EXPECT_TRUE(bar.isShowingExitConfirmation());
    buttonWithText(bar, "Abbrechen")->click();
    EXPECT_FALSE(bar.isShowingExitConfirmation());
    buttonWithText(bar, "Verlassen")->click();
    buttonWithText(bar, "Offen lassen")->click();
    buttonWithText(bar, "Apps schliessen")->click();
    EXPECT_TRUE(bar.isShowingExitConfirmation()) << "the row stays until the stop takes the bar away";
    EXPECT_EQ(scene.session.calls,
              (QStringList{"toggleQuickAccessPanel(2)", "requestManualExitConfirmation",
                           "logManualExitConfirmationCanceled", "requestManualExitConfirmation",
                           "confirmManualExit(leaveOpen)", "confirmManualExit(terminateAllowedApps)"}));

    // The clock is read again every second.
    scene.session.timeText = [](const QDateTime&) { return QStringLiteral("24:59"); };
    // Half a second leaves the old text; only after a full second in total does the new clock text
    // appear.
    scene.stage.scheduler.advance(0.5);
    EXPECT_EQ(bar.clockText(), "25:00");
    scene.stage.scheduler.advance(0.5);
    EXPECT_EQ(bar.clockText(), "24:59");
}

// The clock keeps its whole text in sight as the text grows and shrinks.
TEST_F(StageVeskBarViewsTest, TheControlBarsClockTakesTheWidthOfItsText)
{
    const auto bar = showFirstScreenControlBar();
    QLabel* clock = nullptr;
    // The clock is found by its current "25:00" text; if several labels matched, the last one
    // would be taken.
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("25:00"))
            clock = label;
    }
    ASSERT_NE(clock, nullptr);
    // The texts grow from 1:00:00 down to 59:59 and up to 10:00:00; each one-second advance makes
    // the bar read the clock again.
    for (const QString& text : {QStringLiteral("1:00:00"), QStringLiteral("59:59"), QStringLiteral("10:00:00")}) {
        scene.session.timeText = [text](const QDateTime&) { return text; };
        scene.stage.scheduler.advance(1.0);
        QCoreApplication::processEvents();
        ASSERT_EQ(clock->text(), text);
        // The label must be at least as wide as its text's advance in its own font, so no text is
        // clipped.
        EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
}

// The card hugs the row it shows and stays in the middle of the bar, also
// when the confirmation row came and went.
TEST_F(StageVeskBarViewsTest, TheControlBarsCardStaysCentredThroughTheConfirmationRow)
{
    const auto bar = showFirstScreenControlBar();
    const auto card = [&bar] {
        // Pending events are flushed before each read so the geometry reflects any layout the last
        // click queued.
        QCoreApplication::processEvents();
        return bar->findChild<StageVeskCard*>()->geometry();
    };
    const QRect normal = card();
    // 190 and 21 are half the bar's 380 by 42 size.
    EXPECT_NEAR(normal.center().x(), 190, 1);
    EXPECT_NEAR(normal.center().y(), 21, 1);

    // The confirmation row widens the card, yet it stays centred horizontally.
    buttonWithText(*bar, "Verlassen")->click();
    EXPECT_NEAR(card().center().x(), 190, 1);
    buttonWithText(*bar, "Abbrechen")->click();
    EXPECT_EQ(card(), normal) << "the bar kept the width it grew to while both rows were in";
}

TEST_F(StageVeskBarViewsTest, InAHardcoreSessionTheBadgeTakesTheLeaveButtonsPlace)
{
    // No apps are activated here, so the count reads "0 offen".
    StageVeskBottomControlView bar(scene.session, stage(), first, {}, scene.stage.scheduler, scene.stage.scheduler,
                                   german);
    EXPECT_TRUE(bar.showsLeaveButton());
    EXPECT_FALSE(bar.showsHardcoreBadge());
    // Hardcore is switched on the live session; the existing bar swaps the leave button for the
    // badge without being rebuilt.
    scene.session.setHardcore(true);
    EXPECT_FALSE(bar.showsLeaveButton());
    EXPECT_TRUE(bar.showsHardcoreBadge());
    EXPECT_EQ(bar.countText(), "0 offen");
}

TEST_F(StageVeskBarViewsTest, TheSettingsViewListsEachScreensSwitchesAndTheHardcoreStopOnlyInHardcore)
{
    // Dropping the last screen leaves one screen and therefore one section of switches.
    scene.stage.screens.list.pop_back();
    scene.stage.screens.list.front().name = "Built-in";
    VeskDefaultsStore defaults(scene.defaults, [] { return QStringList{"de-DE"}; });
    int closes = 0;
    // The close callback only increments closes, so each close the view asks for is counted.
    StageVeskSettingsControlView view(
        scene.session, stage(), defaults, scene.stage.screens, {}, [&] { ++closes; }, german);
    ASSERT_EQ(view.sectionTitles().size(), 1u);
    // The main screen's section is titled "Hauptbildschirm" instead of its own name "Built-in".
    EXPECT_EQ(view.sectionTitles()[0]->text(), "Hauptbildschirm");
    // Three switch rows for the single screen, all on by default and badged "AN".
    ASSERT_EQ(view.switchRows().size(), 3u);
    for (const auto& row : view.switchRows()) {
        EXPECT_TRUE(row.control->isChecked());
        EXPECT_EQ(row.badge->text(), "AN");
    }
    EXPECT_FALSE(view.showsDebugStop());
    EXPECT_FALSE(view.showsAccessibilityWarning());

    // Reporting a bug closes the view once and opens the session's bug report panel.
    buttonWithText(view, "Bug melden")->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(scene.session.calls, QStringList{"toggleBugReportPanel"});
    // The "×" button closes as well, raising the count to 2.
    buttonWithText(view, "×")->click();
    EXPECT_EQ(closes, 2);

    // The debug stop shows up on the existing view as soon as hardcore is on.
    scene.session.setHardcore(true);
    EXPECT_TRUE(view.showsDebugStop());
    FilledButton* stop = buttonWithText(view, "Debug: Hardcore beenden");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->toolTip(), "Nur für Entwicklung: Beendet die Hardcore-Session sofort.");
    stop->click();
    EXPECT_EQ(scene.session.calls.last(), "debugForceStop");

    // A screen that is not the main one shows its own name.
    scene.stage.screens.main.reset();
    // Built again after the main screen is cleared, with an empty close callback.
    StageVeskSettingsControlView unnamed(scene.session, stage(), defaults, scene.stage.screens, {}, {}, german);
    EXPECT_EQ(unnamed.sectionTitles()[0]->text(), "Built-in");
}

TEST_F(StageVeskBarViewsTest, TheAppsBarListsItsScreensQueuedThenParkedAppsAndMarksStaleOnes)
{
    // Every age is measured from the scheduler's now against the 5 * 60 = 300 second threshold
    // passed below.
    const QDateTime now = scene.stage.scheduler.now();
    StageVeskState state;
    // 301 seconds old, just past the threshold, so this queued app is stale.
    state.apps["com.queued"] = app("com.queued", first, now.addSecs(-301));
    // 299 seconds old, just under the threshold, so it reads "in Queue".
    state.apps["com.fresh"] = app("com.fresh", first, now.addSecs(-299));
    // 900 seconds old yet the active app, which the listing never marks stale.
    state.apps["com.active"] = app("com.active", first, now.addSecs(-900));
    // Parked and closed, so it is listed after the queued apps however early it sits in appOrder.
    state.apps["com.parked"] = app("com.parked", first, now.addSecs(-900));
    state.apps["com.parked"].isParked = true;
    state.apps["com.parked"].isOpen = false;
    // Slot 0 puts it on the stage, so it is not listed.
    state.apps["com.slotted"] = app("com.slotted", first, now);
    state.apps["com.slotted"].slot = 0;
    // Belongs to the second screen, so only the second screen's listing shows it.
    state.apps["com.elsewhere"] = app("com.elsewhere", second, now);
    state.apps["com.nowhere"] = app("com.nowhere", first, now);
    // With no screen at all it is listed for neither screen.
    state.apps["com.nowhere"].screenID.reset();
    // appOrder starts with the parked app and ends with an id that has no state; the listing
    // follows this order for queued apps, puts parked ones after them and skips the unknown id.
    state.appOrder = {"com.parked",  "com.queued",    "com.fresh",   "com.active",
                      "com.slotted", "com.elsewhere", "com.nowhere", "com.unknown"};
    state.activeBundleID = "com.active";

    // Only com.fresh has an installed icon, so only its tile carries one.
    InstalledApp iconic;
    iconic.id = "com.fresh";
    iconic.icon = QImage(32, 32, QImage::Format_ARGB32);
    const std::map<QString, InstalledApp> installed{{"com.fresh", iconic}};
    // Only com.queued gets a name, "ärger"; every other id gets an empty one.
    const auto name = [](const QString& id) { return id == "com.queued" ? QStringLiteral("ärger") : QString(); };
    const auto tiles =
        StageVeskSidebarControlView::tiles(StageVeskSidebarControlView::listed(state, first, now, 5 * 60), false, name,
                                           installed, german);

    // Four tiles: the three queued apps in appOrder order, then the parked one.
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].bundleID, "com.queued");
    EXPECT_EQ(tiles[0].content.status, "Brauchst du das noch?");
    // Stale tiles carry this amber status colour.
    EXPECT_EQ(tiles[0].content.statusColor, QColor(255, 189, 46));
    // The initial is the first letter of the name, upper-cased: "ärger" gives "Ä".
    EXPECT_EQ(StageVeskAppTile::initial(tiles[0].content.displayName), "Ä");
    EXPECT_EQ(tiles[1].bundleID, "com.fresh");
    EXPECT_EQ(tiles[1].content.status, "in Queue");
    EXPECT_FALSE(tiles[1].content.icon.isNull());
    EXPECT_EQ(StageVeskAppTile::initial(tiles[1].content.displayName), "") << "an empty name has no initial";
    EXPECT_EQ(tiles[2].bundleID, "com.active");
    EXPECT_EQ(tiles[2].content.status, "in Queue") << "the active application never ages";
    EXPECT_EQ(tiles[3].bundleID, "com.parked");
    EXPECT_EQ(tiles[3].content.status, "geparkt");
    EXPECT_TRUE(tiles[3].content.isParked);

    // Collapsed, the bar lists the same tiles, the parked ones too.
    const auto collapsed =
        StageVeskSidebarControlView::tiles(StageVeskSidebarControlView::listed(state, first, now, 300), true, name,
                                           installed, german);
    ASSERT_EQ(collapsed.size(), tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(collapsed[i].bundleID, tiles[i].bundleID);
        EXPECT_EQ(collapsed[i].content.isParked, tiles[i].content.isParked);
        EXPECT_TRUE(collapsed[i].content.isCollapsed);
    }

    // The second screen's listing holds only the app placed on it.
    const auto others = StageVeskSidebarControlView::tiles(StageVeskSidebarControlView::listed(state, second, now, 300),
                                                           true, name, installed, german);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].bundleID, "com.elsewhere");
    EXPECT_TRUE(others[0].content.isCollapsed);
}

// A dragged window changes the stage's state on every frame. Frames that
// only move it change nothing the bars show: the bars look up no name and no
// clock for them, paint no layout button and keep the apps bar's tiles.
TEST_F(StageVeskBarViewsTest, ADragThatOnlyMovesTheWindowCostsTheBarsNothing)
{
    activateThreeApps();
    showFirstScreenBars();
    // This first frame ends the split layout, so it runs before the counters and recorders start;
    // the frames measured below keep the layout as it is.
    stage().syncUserDrag("com.a", Point{400, 400}, first, {300, 300, 500, 400});
    StageBarsScene::settle();
    QCoreApplication::processEvents();
    // One tile, for the queued com.c.
    ASSERT_EQ(apps->tileButtons().size(), 1u);
    // A QPointer goes null if the tile is deleted, so a rebuilt tile would fail the comparison at
    // the end.
    const QPointer<StageVeskAppTile> tile = apps->tileButtons()[0];
    std::vector<std::unique_ptr<test::PaintedRegion>> paints;
    for (const StageVeskPhase phase : allCases<StageVeskPhase>())
        paints.push_back(std::make_unique<test::PaintedRegion>(*top->modeButton(phase)));
    // Zeroed after setup so only the drag frames below count.
    namesAsked = 0;
    clocksAsked = 0;

    // Nine frames, x from 303 to 327 in steps of 3.
    for (double x = 303; x < 330; x += 3) {
        // The snapshot lets each frame prove it really changed the stage's state.
        const StageVeskState before = stage().state();
        stage().syncUserDrag("com.a", Point{x + 100, 400}, first, {x, 300, 500, 400});
        ASSERT_FALSE(stage().state() == before) << "the drag is recorded";
    }
    StageBarsScene::settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(namesAsked, 0) << "the apps bar made no tiles";
    EXPECT_EQ(clocksAsked, 0) << "the control bar read no clock";
    for (const auto& painted : paints)
        EXPECT_TRUE(painted->region.isEmpty()) << "the top bar painted no layout button";
    ASSERT_EQ(apps->tileButtons().size(), 1u);
    EXPECT_EQ(apps->tileButtons()[0], tile.data()) << "the tile was not rebuilt";
    // Header and count keep their values after the drag.
    EXPECT_EQ(apps->headerText(), "QUEUE · 1");
    EXPECT_EQ(bottom->countText(), "2 offen");
}

// A drag frame that changes what a bar shows reaches the bar at once. The
// first one turns the layout freestyle and finds the queued application aged
// meanwhile; a queued window dragged onto the stage leaves the queue and
// joins the count.
TEST_F(StageVeskBarViewsTest, ADragThatChangesWhatTheBarsShowUpdatesThemAtOnce)
{
    activateThreeApps();
    // An aging threshold of one minute, set before the bars are built so the apps bar uses it.
    barDefaults.setStageVeskAgingMinutes(1);
    showFirstScreenBars();
    // The clock moves two minutes ahead with no stage change, so the tile keeps showing "in Queue"
    // until something rebuilds it.
    scene.stage.scheduler.setDate(scene.stage.scheduler.now().addSecs(120));
    ASSERT_EQ(apps->tileButtons().size(), 1u);
    EXPECT_EQ(apps->tileButtons()[0]->content().status, "in Queue");

    // The top bar switches to freestyle at once, before any settle.
    stage().syncUserDrag("com.a", Point{400, 400}, first, {300, 300, 500, 400});
    EXPECT_EQ(selectedLayouts(*top), QStringList{"∞"});
    // After settling, the tiles are rebuilt at the new time, so com.c is now older than one minute
    // and marked stale.
    StageBarsScene::settle();
    ASSERT_EQ(apps->tileButtons().size(), 1u);
    EXPECT_EQ(apps->tileButtons()[0]->content().status, "Brauchst du das noch?");

    // Dragging com.c onto the stage takes it out of the queue and raises the count from 2 to 3.
    stage().syncUserDrag("com.c", Point{700, 400}, first, {600, 300, 500, 400});
    StageBarsScene::settle();
    EXPECT_TRUE(apps->tileButtons().empty());
    EXPECT_EQ(apps->headerText(), "QUEUE · 0");
    EXPECT_EQ(bottom->countText(), "3 offen");
}

TEST_F(StageVeskBarViewsTest, AClickOnATileBringsTheAppBackOntoTheStageFromWithinTheRebuild)
{
    activateThreeApps();
    VeskDefaultsStore defaults(scene.defaults, [] { return QStringList{"de-DE"}; });
    StageVeskSidebarControlView expanded(stage(), stageNames(), defaults, first, false, {}, {}, scene.stage.scheduler,
                                         german);
    EXPECT_EQ(expanded.headerText(), "QUEUE · 1");
    EXPECT_TRUE(expanded.showsFooter());
    EXPECT_FALSE(expanded.showsParkedTitle());
    ASSERT_EQ(expanded.tileButtons().size(), 1u);
    // The tile shows the display name given at activation, not the bundle id.
    EXPECT_EQ(expanded.tileButtons()[0]->text(), "Chat");

    // Built with true, the collapsed bar shows no header text and no footer.
    StageVeskSidebarControlView collapsed(stage(), stageNames(), defaults, first, true, {}, {}, scene.stage.scheduler,
                                          german);
    EXPECT_EQ(collapsed.headerText(), "");
    EXPECT_FALSE(collapsed.showsFooter());

    // The click rebuilds the tiles, replacing the very button whose handler is running; settling
    // lets the deferred work finish.
    expanded.tileButtons()[0]->click();
    StageBarsScene::settle();
    // Back on the stage, com.c has either a position or a slot.
    EXPECT_TRUE(stage().state().apps.at("com.c").position || stage().state().apps.at("com.c").slot);
    EXPECT_TRUE(expanded.tileButtons().empty());
    EXPECT_EQ(expanded.headerText(), "QUEUE · 0");
}
