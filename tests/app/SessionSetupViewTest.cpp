// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionSetupView.h"

#include "update/SoftwareUpdateOverlay.h"

#include "LogCapture.h"
#include "PaintedRegion.h"
#include "TestDesktop.h"
#include "app/AboutWindow.h"
#include "app/ActiveSessionView.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "feedback/BugReportView.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "screens/SessionReflectionHost.h"
#include "screens/SessionReflectionView.h"
#include "scripted/ScriptedControlInput.h"
#include "scripted/VirtualTimeDriver.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "settings/VeskDefaultsStore.h"
#include "setup/AnalyticsNoticeCard.h"
#include "setup/AppSearchDropdown.h"
#include "setup/AppSearchResultsView.h"
#include "setup/DesktopNoticeLine.h"
#include "setup/SessionSetupModel.h"
#include "setup/SetupColumnView.h"
#include "setup/SetupVersionButton.h"
#include "setup/StartControl.h"
#include "setup/StartSymbolLayer.h"
#include "ui/FilledButton.h"
#include "ui/GalaxyBackdropView.h"
#include "ui/OpacityOffsetBlurEffect.h"
#include "ui/TextLabel.h"
#include "ui/VeskTheme.h"
#include "ui/WormveskSymbol.h"
#include "update/FeedUpdater.h"
#include "update/SoftwareUpdateService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

using namespace vesk;

namespace {

using Phase = WormveskAnimator::Phase;
using UpdatePhase = SoftwareUpdateViewModel::Phase;

// The application on one display with three installed applications (the
// editor, the chat and the Finder) and both permissions granted, its update
// service over a feed updater without a feed.
class SessionSetupViewTest : public ::testing::Test {
protected:
    // Builds one application per test. The scenario and both permissions are applied before
    // VeskApp is built, so the app is created and launched on a desktop that already has its three
    // applications and granted access. Settling after launch lets the launch's scheduled work run
    // out before any test body starts. A fatal assertion here makes Google Test skip the test
    // body.
    void SetUp() override
    {
        // applyScenario returns a list of problems, and an empty list means the scenario was
        // applied in full.
        ASSERT_TRUE(desktop_.applyScenario(test::oneDisplayScenario()).isEmpty());
        desktop_.setAccessibilityTrusted(true);
        desktop_.setInputMonitoringGranted(true);
        // The scheduler is passed twice in the environment and sits behind the session timer
        // factory, so every timed part of the app runs on the one manual clock the tests advance.
        // The store and defaults files sit in the fresh temporary directory, so no test sees
        // another test's saved state.
        VeskAppEnvironment environment{desktop_.interfaces(),
                                       scheduler_,
                                       scheduler_,
                                       std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                       directory_.filePath("VeskData.store"),
                                       directory_.filePath("defaults")};
        environment.desktopNotice = desktopNotice_;
        // The app calls this factory with its driver. The configuration has no feed, the version
        // "1" and a download folder inside the temporary directory. The last callback returns
        // false for every item and string it is given.
        environment.makeUpdater = [this](platform::UpdateUserDriver& driver) {
            return std::make_unique<FeedUpdater>(
                FeedUpdater::Configuration{std::nullopt, QStringLiteral("1"), directory_.filePath("updates"), {}},
                driver, scheduler_, [](const platform::UpdateFeedItem&, const QString&) { return false; });
        };
        app_ = std::make_unique<VeskApp>(environment);
        // isReady is checked before launch, so a failed construction stops the test here and not
        // inside launch.
        ASSERT_TRUE(app_->isReady());
        app_->launch();
        time_.settle();
    }

    SessionSetupView& view() const { return *app_->setupView(); }
    SessionSetupModel& model() const { return view().model(); }
    SessionManager& manager() const { return app_->sessionManager(); }
    SoftwareUpdateService& updates() const { return app_->updateService(); }
    // isVisibleTo against the view counts a widget as shown when it would be visible if the view
    // were, whether or not the main window is on screen. A null widget counts as not shown.
    bool isShown(const QWidget* widget) const { return widget && widget->isVisibleTo(&view()); }

    // Saves the main window as it looks now into the build folder.
    void render(const QString& name, QSize size = QSize(360, 440)) const
    {
        // Creates the gallery folder on demand. The size check divides by the device pixel ratio
        // so it compares points: a 720×880 grab at ratio 2 matches the default 360×440. Both
        // checks are EXPECT, so a wrong image does not stop the test.
        QDir().mkpath(VESK_GALLERY_DIR);
        const QImage image = app_->mainWindow()->grab().toImage();
        EXPECT_EQ(image.size() / image.devicePixelRatio(), size) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(VESK_GALLERY_DIR).filePath(name + ".png")));
    }

    void startSession(int seconds, bool hardcore)
    {
        // Dereferences the optional URL from the lookup; the scenario installs the editor, so the
        // URL is present.
        const QUrl editorURL = *desktop_.workspace().urlForApplication(test::kEditorBundleID);
        manager().startSession(seconds, {test::kEditorBundleID}, {{test::kEditorBundleID, editorURL}},
                               QStringLiteral("Write"), hardcore, 3);
        // Polls in 0.05-second steps for at most 200 steps, which is 10 seconds of virtual time,
        // until the manager reports the session active.
        for (int step = 0; step < 200 && !manager().isSessionActive(); ++step)
            time_.advance(0.05);
        ASSERT_TRUE(manager().isSessionActive());
        // The session hides the main window; this shows it as it would come to the front.
        app_->mainWindow()->show();
        time_.settle();
    }

    // Sets the store flag that the analytics notice reads; the notice hides as soon as it is set.
    void acknowledgeNotice() { app_->defaultsStore().setAnalyticsNoticeShown(true); }

    // Shows the main window on "ENTER VESK" with nothing over it, settled, for
    // tests that count what each frame repaints. The focused search field's
    // caret blinks on the wall clock, not on the test's time: it is held
    // still, however slowly the frames go by, until the test ends.
    void showSetupScreenWithStillCaret()
    {
        // Keeps the original flash time only on the first call. A repeated call therefore does not
        // overwrite it with the 0 set below, and TearDown can restore it.
        if (!flashTime_)
            flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        acknowledgeNotice();
        app_->mainWindow()->show();
        // Waiting for exposure makes the window really paint, so the tests that count repaints see
        // real paint passes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->mainWindow()));
        time_.settle();
    }

    void TearDown() override
    {
        // Restores the flash time only if a test changed it.
        if (flashTime_)
            QApplication::setCursorFlashTime(*flashTime_);
    }

    // What the application is told about the desktop it runs on; empty: nothing.
    QString desktopNotice_;
    // Members are built in declaration order: the directory and scheduler come before the desktop
    // and time driver that take them. They are destroyed in reverse order, so app_ goes before the
    // desktop and scheduler it was handed.
    QTemporaryDir directory_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    VirtualTimeDriver time_{scheduler_, desktop_};
    std::unique_ptr<VeskApp> app_;
    std::optional<int> flashTime_;
};

TEST_F(SessionSetupViewTest, TheMainWindowShowsTheSetupScreenAndItsStartControlStartsTheSession)
{
    EXPECT_EQ(app_->mainWindow()->centralWidget(), &view());
    EXPECT_TRUE(view().isSetupContentShown());
    EXPECT_EQ(model().installedApps().size(), 3u) << "the screen appeared and scanned";
    EXPECT_FALSE(isShown(view().activeSessionView()));

    model().setSelectedBundleIDs({test::kEditorBundleID});
    // The goal is entered with spaces around it; the manager later reports it trimmed.
    model().setSessionGoalText(QStringLiteral("  Kapitel drei  "));
    time_.settle();
    view().column()->startControl()->click();
    EXPECT_EQ(model().animator().phase(), Phase::flyers);
    // Nine seconds of virtual time, given in two steps, carry the start animation to its end, and
    // that end starts the session.
    time_.advance(3.0);
    time_.advance(6.0);

    ASSERT_TRUE(manager().isSessionActive()) << "the animation's end started the session";
    EXPECT_EQ(manager().currentAllowlist(), std::set<QString>{test::kEditorBundleID});
    // No duration is set here, so 900 seconds is the duration the fresh setup state starts with.
    EXPECT_EQ(manager().sessionDurationSeconds(), 900);
    EXPECT_EQ(manager().currentGoal(), QStringLiteral("Kapitel drei"));
    EXPECT_FALSE(view().isSetupContentShown());
    EXPECT_TRUE(isShown(view().activeSessionView()));
}

TEST_F(SessionSetupViewTest, TheFlyersAimAtTheSymbolsCentreAndStartFromTheTiles)
{
    model().setSelectedBundleIDs({test::kEditorBundleID, test::kChatBundleID});
    time_.settle();
    const QPointF center = view().symbolLayer()->symbolCenter();
    EXPECT_EQ(model().logoCenter(), center);
    // 180 is half of the window's 360-point width.
    EXPECT_EQ(center.x(), 180) << "the symbol stands in the middle of the window";
    ASSERT_EQ(model().iconFrames().size(), 2u);
    for (const auto& [id, frame] : model().iconFrames()) {
        EXPECT_EQ(frame.size(), QSizeF(44, 44)) << id.toStdString();
        // 110 is half of the start control's 220-point square, so each tile's bottom lies above
        // the top edge of that square.
        EXPECT_LT(frame.bottom(), center.y() - 110) << "the tiles lie above the symbol";
    }
}

TEST_F(SessionSetupViewTest, TheActiveSessionViewCountsDownAndEndsANormalSessionAtOnce)
{
    // 1800 seconds shows as 30:00, and one virtual second later as 29:59.
    startSession(1800, false);
    ActiveSessionView& active = *view().activeSessionView();
    EXPECT_EQ(active.clockText(), "30:00");
    render("active-session-30-00");
    time_.advance(1.0);
    EXPECT_EQ(active.clockText(), "29:59");
    render("active-session-29-59");

    ASSERT_TRUE(isShown(active.stopButton()));
    active.stopButton()->click();
    // The stop of a normal session is checked three virtual seconds after the click, with no
    // hardcore wait in between.
    time_.advance(3.0);
    EXPECT_FALSE(manager().isSessionActive());
    ASSERT_TRUE(manager().pendingReflection().has_value());
    EXPECT_EQ(manager().pendingReflection()->endReason, SessionEndReason::manualStop);
    EXPECT_NE(desktop_.runningApplication(test::kEditorBundleID), nullptr) << "the allowed apps are left open";
}

TEST_F(SessionSetupViewTest, AnOpenEndedClockTicksByItselfAndAHardcoreSessionOffersNoStop)
{
    // A length of 0 makes the clock count up from 00:00:00, with hours shown.
    startSession(0, true);
    ActiveSessionView& active = *view().activeSessionView();
    EXPECT_EQ(active.clockText(), "00:00:00");
    EXPECT_FALSE(isShown(active.stopButton())) << "a hardcore session ends only by its timer";
    // The first TextLabel found inside the active view is taken as the displayed clock; its text
    // before the tick is kept for comparison.
    const QString shownBefore = active.findChild<TextLabel*>()->text();
    // Only the scheduler is advanced here, by one second, so any change in the label comes from
    // the view's own timer.
    scheduler_.advance(1.0);
    EXPECT_EQ(active.clockText(), "00:00:01");
    EXPECT_NE(active.findChild<TextLabel*>()->text(), shownBefore) << "the view redrew without the manager";
    render("active-session-open-ended-00-00-01");
}

TEST_F(SessionSetupViewTest, APendingReflectionDimsTheSetupAndHidesTheNoticeUntilItIsSkipped)
{
    EXPECT_TRUE(isShown(view().analyticsNotice()));
    startSession(60, false);
    manager().stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    time_.advance(3.0);
    ASSERT_TRUE(manager().pendingReflection().has_value());

    // Casts the column's graphics effect to the dimming effect. The reference stays on that same
    // object, so the checks after dismissal read its new values.
    const auto& dim = *static_cast<const OpacityOffsetBlurEffect*>(view().column()->graphicsEffect());
    EXPECT_TRUE(view().isSetupContentShown());
    EXPECT_DOUBLE_EQ(dim.opacity(), 0.32);
    EXPECT_DOUBLE_EQ(dim.blurRadius(), 1.5);
    EXPECT_TRUE(isShown(view().reflectionHost()));
    EXPECT_FALSE(isShown(view().analyticsNotice()));

    manager().dismissReflection();
    // Dismissing restores full opacity at once, while the reflection host stays up until the
    // card's transition has run.
    EXPECT_DOUBLE_EQ(dim.opacity(), 1.0);
    EXPECT_TRUE(isShown(view().reflectionHost())) << "while the card leaves";
    // Going 0.05 seconds past the transition time leaves room for the last frame of the card's
    // exit.
    time_.advance(SessionReflectionView::cardTransitionSeconds + 0.05);
    EXPECT_FALSE(isShown(view().reflectionHost()));
    EXPECT_TRUE(isShown(view().analyticsNotice())) << "not acknowledged yet";
    acknowledgeNotice();
    EXPECT_FALSE(isShown(view().analyticsNotice()));
}

// The search's list floats over the window's content: a card that covers the
// setup screen must cover it too, and the search takes no keys meanwhile.
TEST_F(SessionSetupViewTest, TheSearchListStaysUnderTheReflectionCardAndTheUpdatePanel)
{
    acknowledgeNotice();
    // Typing "zzz" opens the search's floating list. Its visibility is read directly because it
    // floats outside the column.
    model().setSearchText(QStringLiteral("zzz"));
    const QWidget* list = view().column()->search()->list();
    ASSERT_TRUE(list->isVisible()) << "the list floats open";

    startSession(60, false);
    manager().stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    time_.advance(3.0);
    ASSERT_TRUE(manager().pendingReflection().has_value());
    EXPECT_FALSE(list->isVisible()) << "under the reflection card";
    // While the reflection card is up the search is disabled, so it takes no keys.
    EXPECT_FALSE(view().column()->search()->isEnabled());
    manager().dismissReflection();
    EXPECT_FALSE(list->isVisible()) << "under the leaving card";
    // One second covers the card's exit, after which the list is visible again.
    time_.advance(1.0);
    EXPECT_TRUE(list->isVisible()) << "back once the card is gone";

    updates().viewModel().setPresented(true);
    EXPECT_FALSE(list->isVisible()) << "under the update panel";
    updates().viewModel().setPresented(false);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(SessionSetupViewTest, TheUpdatePanelStandsOverAVeilWhoseTapDismissesTheFlow)
{
    SoftwareUpdateViewModel& viewModel = updates().viewModel();
    // Pairs each update phase with whether the version button should show an update as waiting.
    // Only available, downloading and ready should.
    for (const auto& [phase, waiting] :
         {std::pair{UpdatePhase::idle, false}, std::pair{UpdatePhase::checking, false},
          std::pair{UpdatePhase::available, true}, std::pair{UpdatePhase::downloading, true},
          std::pair{UpdatePhase::ready, true}, std::pair{UpdatePhase::upToDate, false},
          std::pair{UpdatePhase::error, false}}) {
        viewModel.setPhase(phase);
        EXPECT_EQ(view().column()->versionButton()->isUpdateWaiting(), waiting) << static_cast<int>(phase);
    }

    SoftwareUpdateOverlay& overlay = *view().updateOverlay();
    EXPECT_FALSE(isShown(&overlay));
    viewModel.setPresented(true);
    EXPECT_TRUE(isShown(&overlay));
    ASSERT_NE(overlay.panel(), nullptr);
    // The overlay fills the whole view, so any tap outside the panel lands on its dimming.
    EXPECT_EQ(overlay.geometry(), view().rect()) << "the dimming covers the whole root";

    // The point (5, 5) sits at the root's top-left corner, on the dimming and away from the panel.
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(viewModel.isPresented()) << "the tap dismissed the update flow";
    // Steps one thirtieth of a second past the overlay's transition so its exit completes.
    scheduler_.advance(SoftwareUpdateOverlay::transitionSeconds + 1.0 / 30);
    EXPECT_FALSE(isShown(&overlay));
}

// Whatever else of the root changes while the update panel shows, the panel
// and its dimming stay above everything, the analytics notice included.
TEST_F(SessionSetupViewTest, TheUpdatePanelAndItsDimmingStayAboveTheAnalyticsNotice)
{
    // The notice must be shown first, or the hit test below would say nothing about stacking.
    ASSERT_TRUE(isShown(view().analyticsNotice()));
    updates().viewModel().setPresented(true);
    SoftwareUpdateOverlay* overlay = view().updateOverlay();
    const QWidget* root = overlay->parentWidget();
    FilledButton* acknowledge = view().analyticsNotice()->acknowledgeButton();
    // The acknowledge button's centre in root coordinates is fixed once here and reused after the
    // layout changes.
    const QPoint onAcknowledge = acknowledge->mapTo(root, acknowledge->rect().center());
    // childAt returns the topmost visible child at the point. The overlay is on top when the hit
    // is the overlay itself or one of its descendants.
    const auto underPointer = [&] {
        QWidget* hit = root->childAt(onAcknowledge);
        return hit == overlay || overlay->isAncestorOf(hit);
    };
    EXPECT_TRUE(underPointer());

    // A change of style lays the root's layers out anew.
    app_->defaultsStore().setWormveskStyle(VeskDefaultsStore::WormveskStylePreference::solar);
    EXPECT_TRUE(underPointer()) << "after a change of style";
    scheduler_.advance(SoftwareUpdateOverlay::transitionSeconds + 1.0 / 30);
    render("update-panel-over-analytics-notice", app_->mainWindow()->size());

    // Clicks whatever widget is topmost at the button's place, at the matching local point.
    // Because that widget is the overlay, the notice's flag stays unset.
    QTest::mouseClick(root->childAt(onAcknowledge), Qt::LeftButton, {},
                      root->childAt(onAcknowledge)->mapFrom(root, onAcknowledge));
    EXPECT_FALSE(app_->defaultsStore().analyticsNoticeShown()) << "the notice under the dimming takes no click";
}

TEST_F(SessionSetupViewTest, TheBugReportSheetHostsTheFormAndItsCloseActionEndsIt)
{
    model().bugReportButtonTapped();
    ASSERT_NE(view().bugReportSheet(), nullptr);
    EXPECT_TRUE(view().bugReportSheet()->isVisible());
    auto* form = view().bugReportSheet()->findChild<BugReportView*>();
    ASSERT_NE(form, nullptr);

    // Escape is the form's close action.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the Escape synchronously to the form, and settling then lets the close
    // reach the model.
    QApplication::sendEvent(form, &escape);
    time_.settle();
    EXPECT_FALSE(model().isBugReportPresented());
    // Either outcome is accepted: after closing, the sheet may be destroyed or only hidden.
    EXPECT_TRUE(view().bugReportSheet() == nullptr || !view().bugReportSheet()->isVisible());

    model().historyButtonTapped();
    ASSERT_NE(view().historySheet(), nullptr);
    // reject cancels the history sheet like a dialog, and this must clear the model's flag.
    view().historySheet()->reject();
    EXPECT_FALSE(model().isHistoryPresented());
}

TEST_F(SessionSetupViewTest, AScriptedClickOutsideTheOpenPopoverClosesItBeforeItPresses)
{
    model().setSelectedBundleIDs({test::kEditorBundleID});
    // Clicks on-screen controls by their text through the simulated desktop and reports each click
    // as a JSON object.
    ScriptedControlInput hands(desktop_);
    // An "error" key in the result means the click was not performed. This click opens the meta
    // popover as an active Qt popup.
    ASSERT_FALSE(hands.clickText(QStringLiteral("Ziel setzen")).contains("error"));
    time_.settle();
    ASSERT_TRUE(model().isMetaPopoverShown());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);

    // The press on the start control is delivered even though a popup is open: the popup closes
    // and the same click starts the animation.
    const QJsonObject press = hands.clickText(QStringLiteral("ENTER VESK"));
    EXPECT_EQ(press.value("delivered"), true);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(model().isMetaPopoverShown());
    EXPECT_EQ(model().animator().phase(), Phase::flyers);
}

TEST_F(SessionSetupViewTest, RendersTheSetupScreenInItsStates)
{
    render("setup-analytics-notice");
    acknowledgeNotice();
    time_.settle();
    render("setup-empty-hint");

    model().setSelectedBundleIDs({test::kEditorBundleID, test::kChatBundleID, QStringLiteral("com.apple.finder")});
    time_.settle();
    render("setup-three-tiles");

    desktop_.setAccessibilityTrusted(false);
    // The poll re-reads the now revoked permission, and that brings up the banner.
    model().refreshAccessibilityPermission(QStringLiteral("poll"));
    time_.settle();
    EXPECT_TRUE(model().showsPermissionBanner());
    // The window grows by what the banner needs, and returns without it.
    const int grown = app_->mainWindow()->height();
    // grown is read after the banner appears and is used as the expected height of its render.
    EXPECT_GT(grown, 440);
    render("setup-permission-banner", QSize(360, grown));
    desktop_.setAccessibilityTrusted(true);
    model().refreshAccessibilityPermission(QStringLiteral("poll"));
    time_.settle();
    EXPECT_EQ(app_->mainWindow()->height(), 440);

    // The start time is kept so that later steps are measured from the click, not from the last
    // settle.
    const double start = scheduler_.uptime();
    view().column()->startControl()->click();
    time_.advance(0.6);
    EXPECT_EQ(model().animator().phase(), Phase::flyers);
    render("setup-start-0.6s");
    // Advances to exactly 2.2 seconds after the click, however much time has passed since. For
    // example, if 0.6 seconds have passed, it advances 1.6.
    time_.advance(start + 2.2 - scheduler_.uptime());
    EXPECT_EQ(model().animator().phase(), Phase::warping);
    EXPECT_LT(view().column()->chromeFade().opacity(), 1.0);
    render("setup-start-2.2s");

    // The warping symbol reaches beyond the control's 220-point square.
    QImage layer(view().size(), QImage::Format_ARGB32_Premultiplied);
    // The layer is rendered alone into a transparent image of the view's size at ratio 1, so image
    // pixels equal points.
    layer.fill(Qt::transparent);
    view().symbolLayer()->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF center = view().symbolLayer()->symbolCenter();
    // The sample point is 12 points left of the square's left edge: centre x minus 110 minus 12,
    // which is x 58 with the centre at 180. Any alpha there shows the symbol drawn beyond the
    // square.
    EXPECT_GT(qAlpha(layer.pixel(qRound(center.x() - 110 - 12), qRound(center.y()))), 0);
}

// The desktop's notice where GNOME Shell has Vesk's extension switched off.
class SessionSetupViewWithDesktopNoticeTest : public SessionSetupViewTest {
protected:
    // Google Test builds the fixture before it calls SetUp, so this text is already set when SetUp
    // copies it into the environment.
    SessionSetupViewWithDesktopNoticeTest()
    {
        desktopNotice_ = QStringLiteral(
            "Vesk läuft auf dem simulierten Desktop, denn seine Erweiterung für GNOME Shell ist ausgeschaltet: in der "
            "App „Erweiterungen“ oder mit gnome-extensions enable vesk@vesk.org einschalten und Vesk neu starten.");
    }

    // Maps the widget's origin into main-window coordinates and keeps its size, which gives the
    // widget's rectangle in the window.
    QRect inWindow(const QWidget& widget) const
    {
        return QRect(widget.mapTo(app_->mainWindow(), QPoint()), widget.size());
    }
};

// How many pixels of `rect` (in points) in `image` have the colour of the text.
int pixelsOfColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    // The rectangle is given in points. Scaling its corner and size by the image's ratio gives
    // device pixels: 10,20 40×10 at ratio 2 becomes 20,40 80×20.
    const double ratio = image.devicePixelRatio();
    const QRect pixels(rect.topLeft() * ratio, rect.size() * ratio);
    int count = 0;
    // The loops include the bottom row and right column, because QRect's bottom and right are the
    // last row and column inside it.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when the summed absolute differences of red, green and blue stay
            // under 40; alpha is ignored. For example, (120,120,120) against (110,115,125) gives
            // 10+5+5 = 20, so it counts.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 40)
                ++count;
        }
    }
    return count;
}

TEST_F(SessionSetupViewWithDesktopNoticeTest, TheNoticeShowsWholeUnderTheVersionInTheUsersLanguage)
{
    acknowledgeNotice();
    // Each case pairs a language with the code used in traces and image names, and with the start
    // of the notice text in that language.
    struct Case {
        VeskLanguage language;
        QString code;
        QString start;
    };
    const Case cases[] = {
        {VeskLanguage::german, "de", "Vesk läuft auf dem simulierten Desktop, denn seine Erweiterung"},
        {VeskLanguage::english, "en",
         "Vesk runs on the simulated desktop because its GNOME Shell extension is switched off"},
        {VeskLanguage::french, "fr", "Vesk fonctionne sur le bureau simulé, car son extension"},
        {VeskLanguage::spanish, "es", "Vesk funciona en el escritorio simulado porque su extensión"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        app_->defaultsStore().setLanguage(c.language);
        time_.settle();
        // The line is looked up again in every case instead of being kept from an earlier one.
        const DesktopNoticeLine* line = view().column()->desktopNotice();
        ASSERT_NE(line, nullptr);
        const TextLabel& text = *line->text();
        EXPECT_TRUE(text.text().startsWith(c.start)) << text.text().toStdString();
        EXPECT_TRUE(text.isVisibleTo(app_->mainWindow()));
        // Every line of it, between the version and the search field.
        const QRect textRect = inWindow(text);
        EXPECT_TRUE(app_->mainWindow()->rect().contains(textRect));
        // A height at least as large as heightForWidth asks for at this width means no line of the
        // wrapped text is cut off.
        EXPECT_GE(text.height(), text.heightForWidth(text.width()));
        EXPECT_GT(textRect.top(), inWindow(*view().column()->versionButton()).bottom());
        EXPECT_LT(textRect.bottom(), inWindow(*view().column()->search()).top());
        // The window is taller by the line, so the card below keeps its room.
        EXPECT_EQ(app_->mainWindow()->height(), MainWindow::defaultHeight + view().column()->desktopNoticeRowHeight());
        // Over 100 pixels of the secondary text colour inside the text's rectangle show that the
        // text is really painted there, not only laid out.
        const QImage image = app_->mainWindow()->grab().toImage();
        EXPECT_GT(pixelsOfColour(image, textRect, VeskTheme::shared().textSecondary), 100)
            << "the text is painted where it stands";
        render("setup-desktop-notice-" + c.code, app_->mainWindow()->size());
    }
}

TEST_F(SessionSetupViewTest, WithoutADesktopNoticeTheColumnHasNoLineForIt)
{
    EXPECT_EQ(view().column()->desktopNotice(), nullptr);
    EXPECT_TRUE(app_->mainWindow()->findChildren<DesktopNoticeLine*>().isEmpty());
    EXPECT_EQ(view().column()->desktopNoticeRowHeight(), 0);
    // Without a notice the window keeps its default height, since the notice row adds 0.
    EXPECT_EQ(app_->mainWindow()->height(), MainWindow::defaultHeight);
}

TEST_F(SessionSetupViewTest, TheIdleSymbolRepaintsOnlyItsOwnSquareAndNothingMovesDuringASession)
{
    ASSERT_NO_FATAL_FAILURE(showSetupScreenWithStillCaret());
    StartSymbolLayer& layer = *view().symbolLayer();
    for (const bool ready : {false, true}) {
        model().setSelectedBundleIDs(ready ? std::set<QString>{test::kEditorBundleID} : std::set<QString>{});
        time_.settle();
        QApplication::processEvents();
        // Selecting nothing or the editor switches whether start is ready, so both idle looks of
        // the symbol are checked.
        ASSERT_EQ(model().isStartReady(), ready);
        const QRect bounds = layer.symbolBounds();
        EXPECT_TRUE(bounds.contains(layer.symbolCenter().toPoint()));
        // The symbol's bounds must cover under two thirds of the layer. Otherwise bounds that
        // cover everything would pass the repaint check below without confining anything.
        EXPECT_LT(bounds.width() * bounds.height(), layer.width() * layer.height() * 2 / 3);
        QRegion painted;
        {
            // Records what the layer paints while the object lives; the region is copied out
            // before the scope ends it.
            test::PaintedRegion frames(layer);
            for (int frame = 0; frame < 30; ++frame) {
                scheduler_.advance(StartSymbolLayer::idleFrameInterval);
                QApplication::processEvents();
            }
            painted = frames.region;
        }
        EXPECT_FALSE(painted.isEmpty()) << "the symbol moves";
        // The twinkling stars below repaint their own places in every layer.
        const QRegion stars = view().findChild<GalaxyBackdropView*>()->starRegion();
        // Once the stars' places and the symbol's bounds are removed, nothing may remain, so idle
        // frames repaint no other part of the layer.
        EXPECT_TRUE(painted.subtracted(stars).subtracted(bounds).isEmpty()) << (ready ? "ready" : "not ready");
    }

    // During a session nothing of the setup screen moves.
    const GalaxyBackdropView& backdrop = *view().findChild<GalaxyBackdropView*>();
    // Both timelines run on the idle setup screen before the session starts them stopping.
    EXPECT_TRUE(layer.isTimelineRunning());
    EXPECT_TRUE(backdrop.isTimelineRunning());
    startSession(600, false);
    EXPECT_FALSE(layer.isTimelineRunning());
    EXPECT_FALSE(backdrop.isTimelineRunning());
}

// The start symbol as the layer paints it now.
QImage symbolImage(StartSymbolLayer& layer)
{
    // The transparent fill means only what the layer paints ends up in the image, so two snapshots
    // compare the symbol alone.
    QImage image(layer.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    layer.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Under the reflection card and under the update panel the screen is at
// rest: nothing of the setup screen moves or repaints, and what the window
// repaints there (the card's own changes) shows the symbol in one pose.
TEST_F(SessionSetupViewTest, NothingMovesUnderTheReflectionCardOrTheUpdatePanel)
{
    ASSERT_NO_FATAL_FAILURE(showSetupScreenWithStillCaret());
    model().setSelectedBundleIDs({test::kEditorBundleID});
    time_.settle();
    StartSymbolLayer& layer = *view().symbolLayer();
    GalaxyBackdropView& backdrop = *view().findChild<GalaxyBackdropView*>();
    // The backdrop lies under everything: a pass repaints it wherever it repaints anything.
    const auto repaintedWithin = [&](double seconds) {
        test::PaintedRegion passes(backdrop);
        for (double passed = 0; passed < seconds; passed += StartSymbolLayer::idleFrameInterval) {
            scheduler_.advance(StartSymbolLayer::idleFrameInterval);
            QApplication::processEvents();
        }
        return passes.region;
    };
    ASSERT_FALSE(repaintedWithin(1.0).isEmpty()) << "the setup screen moves";

    startSession(60, false);
    manager().stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    // The card's transition plus three seconds lets the session end and the card arrive and come
    // to rest.
    time_.advance(SessionReflectionView::cardTransitionSeconds + 3.0);
    ASSERT_TRUE(view().reflectionCards().card() != nullptr);
    EXPECT_FALSE(layer.isTimelineRunning()) << "under the reflection card";
    EXPECT_FALSE(backdrop.isTimelineRunning()) << "under the reflection card";
    // A snapshot of the symbol under the card, compared again after 30 still seconds.
    const QImage underTheCard = symbolImage(layer);
    EXPECT_TRUE(repaintedWithin(30.0).isEmpty()) << "the card at rest";
    EXPECT_EQ(symbolImage(layer), underTheCard) << "the symbol holds its pose under the card";

    manager().dismissReflection();
    time_.advance(SessionReflectionView::cardTransitionSeconds + 0.05);
    ASSERT_FALSE(view().reflectionCards().isShowingCard());
    EXPECT_TRUE(layer.isTimelineRunning()) << "moving again once the card has gone";
    EXPECT_TRUE(backdrop.isTimelineRunning());

    updates().viewModel().setPresented(true);
    time_.advance(SoftwareUpdateOverlay::transitionSeconds + 0.05);
    EXPECT_FALSE(layer.isTimelineRunning()) << "under the update panel";
    EXPECT_FALSE(backdrop.isTimelineRunning()) << "under the update panel";
    // The panel's own symbol moves on it, in sight.
    const SoftwareUpdateView& panel = *view().updateOverlay()->panel();
    // The panel's rectangle in view coordinates. Its own moving symbol may repaint inside it, so
    // only repaints outside it count.
    const QRect panelArea(panel.mapTo(&view(), QPoint()), panel.size());
    EXPECT_TRUE(repaintedWithin(10.0).subtracted(panelArea).isEmpty()) << "the update panel at rest";
    updates().viewModel().setPresented(false);
    time_.advance(SoftwareUpdateOverlay::transitionSeconds + 0.05);
    EXPECT_TRUE(layer.isTimelineRunning()) << "moving again once the panel has gone";
}

// Where two images of the same size differ.
QRect differingPixels(const QImage& one, const QImage& other)
{
    // Grows a bounding rectangle by each differing pixel, so an empty result means the images
    // match. The other image must be at least as large as the first.
    QRect found;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

QString rectText(const QRect& rect)
{
    // Formats a rectangle for failure messages, for example "10,20 30×40".
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The window as the screen shows it after passes that each repaint only
// what their frame asks for is the window painted whole at that instant: no
// pass leaves a moving part stale.
TEST_F(SessionSetupViewTest, IdleFramesRepaintEveryPixelTheyChange)
{
    ASSERT_NO_FATAL_FAILURE(showSetupScreenWithStillCaret());
    QWidget& window = *app_->mainWindow();
    GalaxyBackdropView& backdrop = *view().findChild<GalaxyBackdropView*>();
    for (const bool ready : {false, true}) {
        model().setSelectedBundleIDs(ready ? std::set<QString>{test::kEditorBundleID} : std::set<QString>{});
        time_.settle();
        QApplication::processEvents();
        ASSERT_EQ(model().isStartReady(), ready);
        // The starting image is a full grab in a fixed format, so it compares pixel for pixel with
        // the final grab.
        QImage screen = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int frame = 0; frame < 45; ++frame) {
            QRegion repainted;
            {
                // The backdrop lies under everything: a pass repaints it wherever it repaints anything.
                test::PaintedRegion pass(backdrop);
                scheduler_.advance(StartSymbolLayer::idleFrameInterval);
                QApplication::processEvents();
                // The recorded region is in the backdrop's coordinates; translating it by the
                // backdrop's position gives window coordinates.
                repainted = pass.region.translated(backdrop.mapTo(&window, QPoint()));
            }
            // Rendering only the repainted region at its bounding rectangle's top-left puts each
            // repainted pixel back at its own window position, as an update on screen would.
            window.render(&screen, repainted.boundingRect().topLeft(), repainted);
        }
        const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Any difference between the patched image and a fresh whole grab is a pixel some frame
        // changed without repainting; the bounding box of these pixels is reported.
        const QRect stale = differingPixels(screen, whole);
        EXPECT_TRUE(stale.isEmpty()) << (ready ? "ready" : "not ready") << ", stale within "
                                     << qPrintable(rectText(stale));
    }
}

TEST_F(SessionSetupViewTest, TheBackdropTwinklesOnTheSymbolsFramesInOnePaintPass)
{
    ASSERT_NO_FATAL_FAILURE(showSetupScreenWithStillCaret());
    QApplication::processEvents();
    StartSymbolLayer& layer = *view().symbolLayer();
    GalaxyBackdropView& backdrop = *view().findChild<GalaxyBackdropView*>();
    const QRegion symbol = layer.symbolBounds();
    const QRegion starsAside = backdrop.starRegion().subtracted(symbol);
    ASSERT_FALSE(starsAside.isEmpty());

    // A second in steps of a quarter frame, each with its own paint pass.
    int passes = 0, symbolFrames = 0, starFrames = 0, starsAlone = 0;
    // 240 steps of 1/240 second make one virtual second, and each step has its own processEvents
    // and therefore its own paint pass.
    for (int step = 0; step < 240; ++step) {
        test::PaintedRegion layerPaint(layer);
        test::PaintedRegion backdropPaint(backdrop);
        scheduler_.advance(1.0 / 240);
        QApplication::processEvents();
        // A step is a symbol frame when it repainted the whole symbol bounds. It is a star frame
        // when it repainted every star place outside the symbol.
        const bool symbolFrame = layerPaint.region.intersected(symbol) == symbol;
        const bool starFrame = backdropPaint.region.intersected(starsAside) == starsAside;
        // Booleans add as 0 or 1, so these sums count the steps.
        passes += !layerPaint.region.isEmpty() || !backdropPaint.region.isEmpty();
        symbolFrames += symbolFrame;
        starFrames += starFrame;
        starsAlone += starFrame && !symbolFrame;
    }
    // The symbol's frames per second, rounded. A rate of 60, for example, would demand at least 59
    // symbol frames, at most 61 passes and at least 29 star frames.
    const int symbolRate = static_cast<int>(std::lround(1 / StartSymbolLayer::idleFrameInterval));
    EXPECT_GE(symbolFrames, symbolRate - 1);
    EXPECT_LE(passes, symbolRate + 1) << "one pass per frame of the symbol";
    const int starRate = static_cast<int>(std::lround(1 / GalaxyBackdropView::frameInterval));
    EXPECT_GE(starFrames, symbolRate / 2 - 1) << "every other frame of the symbol";
    EXPECT_LE(starFrames, starRate) << "at most " << starRate << " twinkles a second";
    EXPECT_EQ(starsAlone, 0) << "the stars twinkle in the symbol's passes";
    EXPECT_TRUE(backdrop.isTimelineRunning());
}

// The texts of the labels the main window shows now.
QStringList shownTexts(const QWidget& window)
{
    QStringList texts;
    for (const TextLabel* label : window.findChildren<TextLabel*>()) {
        // Only labels visible relative to the window are kept, so labels on hidden pages are left
        // out.
        if (label->isVisibleTo(&window))
            texts.append(label->text());
    }
    return texts;
}

TEST_F(SessionSetupViewTest, SwitchingTheLanguageRelabelsTheOpenWindowsAndKeepsTheSelection)
{
    app_->defaultsStore().setLanguage(VeskLanguage::german);
    time_.settle();
    const QString germanHint = QStringLiteral("Suche oben nach Apps, die du mitnehmen willst.");
    ASSERT_TRUE(shownTexts(*app_->mainWindow()).contains(germanHint))
        << shownTexts(*app_->mainWindow()).join("|").toStdString();
    EXPECT_EQ(app_->mainWindow()->settingsAction()->text(), QStringLiteral("Einstellungen…"));

    app_->defaultsStore().setLanguage(VeskLanguage::english);
    time_.settle();
    const QStringList english = shownTexts(*app_->mainWindow());
    EXPECT_TRUE(english.contains(QStringLiteral("Search above for the apps you want to take along.")))
        << english.join('|').toStdString();
    EXPECT_FALSE(english.contains(germanHint));
    EXPECT_EQ(app_->mainWindow()->settingsAction()->text(), QStringLiteral("Settings…"));
    EXPECT_EQ(app_->aboutWindow()->windowTitle(), QStringLiteral("About VESK"));
    EXPECT_EQ(app_->settingsWindow()->windowTitle(), QStringLiteral("Settings"));
    // The window's locale follows the chosen language as well as its texts.
    EXPECT_EQ(app_->mainWindow()->locale().name(), QStringLiteral("en_US"));
    render(QStringLiteral("language-english"));

    // The rebuilt screen reads the selection back from the store.
    model().setSelectedBundleIDs({test::kEditorBundleID});
    // Settling after the selection lets it be stored before the language switch rebuilds the
    // screen.
    time_.settle();
    app_->defaultsStore().setLanguage(VeskLanguage::italian);
    time_.settle();
    // The selection survives the switch to Italian.
    EXPECT_EQ(model().selectedBundleIDs(), std::set<QString>{test::kEditorBundleID});
    EXPECT_EQ(app_->mainWindow()->settingsAction()->text(), QStringLiteral("Impostazioni…"));
    render(QStringLiteral("language-italian"));

    app_->defaultsStore().setLanguage(VeskLanguage::german);
    time_.settle();
    EXPECT_EQ(app_->mainWindow()->settingsAction()->text(), QStringLiteral("Einstellungen…"));
    // Switching back to German also relabels the About window, which was already open.
    EXPECT_EQ(app_->aboutWindow()->windowTitle(), QStringLiteral("Über VESK"));
}

} // namespace
