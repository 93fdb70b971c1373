// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VeskApp.h"

#include "TestDesktop.h"
#include "analytics/AnalyticsTracking.h"
#include "app/MainWindow.h"
#include "app/SessionSetupView.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "screens/ReflectionChip.h"
#include "ui/ScaleFadeEffect.h"
#include "screens/SessionHistoryTile.h"
#include "screens/SessionHistoryView.h"
#include "screens/SessionReflectionHost.h"
#include "screens/SessionReflectionView.h"
#include "scripted/VirtualTimeDriver.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "setup/SessionSetupModel.h"
#include "store/FocusSession.h"
#include "store/ModelContainer.h"
#include "ui/TextLabel.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Copies of a signal's name and parameters, taken at the moment it is tracked.
struct TrackedEvent {
    QString name;
    std::map<QString, QString> parameters;
};

// Appends each tracked event to a vector owned by the fixture. It holds only a reference, so that
// vector must outlive the recorder.
class RecordingAnalytics final : public AnalyticsTracking {
public:
    explicit RecordingAnalytics(std::vector<TrackedEvent>& events) : events_(events) { }
    void track(const AnalyticsEvent& event) override { events_.push_back({event.signalName(), event.parameters()}); }

private:
    std::vector<TrackedEvent>& events_;
};

// The application on the simulated desktop in virtual time, with its analytics
// recorded: sessions end, the card shows over the main window, and what the
// user answers goes to the store and to the analytics.
class VeskAppReflectionTest : public ::testing::Test {
protected:
    // The scenario is applied before the app is built, so the app starts on the one-display
    // desktop.
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(desktop_.applyScenario(test::oneDisplayScenario()).isEmpty());
        VeskAppEnvironment environment{desktop_.interfaces(),
                                       scheduler_,
                                       scheduler_,
                                       std::make_shared<SchedulerSessionTimerFactory>(scheduler_),
                                       directory_.path() + "/VeskData.store",
                                       directory_.path() + "/defaults"};
        // The factory ignores the defaults store, so every event is recorded whatever the
        // analytics setting is.
        environment.makeAnalyticsService = [this](VeskDefaultsStore&) {
            return std::make_shared<RecordingAnalytics>(events_);
        };
        app_ = std::make_unique<VeskApp>(environment);
        ASSERT_TRUE(app_->isReady());
        app_->launch();
        // The main window is made active so that key clicks such as Escape reach it.
        QApplication::setActiveWindow(app_->mainWindow());
    }

    // Starts a session restricted to the editor and then lets virtual time run. For example, a
    // 1800-second session run for 1810 seconds passes its end, so the timer ends the session and a
    // reflection is pending.
    void runSession(int durationSeconds, std::optional<QString> goal, double runSeconds)
    {
        const QUrl editorURL = *desktop_.workspace().urlForApplication(test::kEditorBundleID);
        app_->sessionManager().startSession(durationSeconds, {test::kEditorBundleID},
                                            {{test::kEditorBundleID, editorURL}}, std::move(goal), false, 3);
        time_.advance(runSeconds);
    }

    // A session that ends as soon as it has started, before any time passes.
    void endSessionAtOnce()
    {
        // A zero-length session stopped by hand at once leaves a pending reflection without
        // advancing time.
        app_->sessionManager().startSession(0, {test::kEditorBundleID}, {}, std::nullopt, false, 3);
        app_->sessionManager().stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
        ASSERT_TRUE(app_->sessionManager().pendingReflection());
    }

    SessionSetupView& setupView() const { return *app_->setupView(); }
    SessionReflectionView* card() const { return setupView().reflectionCards().card(); }

    // Returns the first child of the main window of type T whose text matches and that is visible
    // up to the main window. Widgets hidden themselves, or under a hidden parent, are skipped. If
    // there is none, it returns null.
    template <typename T>
    T* shown(const QString& text) const
    {
        for (T* widget : app_->mainWindow()->findChildren<T*>()) {
            if (widget->text() == text && widget->isVisibleTo(app_->mainWindow()))
                return widget;
        }
        return nullptr;
    }

    void click(QWidget* widget)
    {
        // A missing widget fails the test here instead of being passed to mouseClick as null.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Fetches every stored session from the main context and matches on id. value() assumes the
    // fetch succeeded. Null means no row with that id.
    std::shared_ptr<FocusSession> storedSession(const QUuid& id)
    {
        const auto fetched = app_->modelContainer().mainContext().fetch<FocusSession>();
        for (const auto& session : fetched.value()) {
            if (session->id == id)
                return session;
        }
        return nullptr;
    }

    // Keeps only names starting with "reflection.", so launch and other signals do not affect the
    // comparisons.
    std::vector<QString> reflectionEvents() const
    {
        std::vector<QString> names;
        for (const TrackedEvent& event : events_) {
            if (event.name.startsWith("reflection."))
                names.push_back(event.name);
        }
        return names;
    }

    QTemporaryDir directory_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.path() + "/root"};
    VirtualTimeDriver time_{scheduler_, desktop_};
    // Declared before app_, so it is destroyed after the app whose recorder refers to it.
    std::vector<TrackedEvent> events_;
    std::unique_ptr<VeskApp> app_;
};

TEST_F(VeskAppReflectionTest, AfterTheTimerEndsTheSessionTheAnswersGoToTheStoreAndTheAnalytics)
{
    EXPECT_EQ(card(), nullptr);
    // The session runs ten seconds past its 1800 seconds, so the timer ends it. That gives the end
    // reason "timerExpired" and the label "30:00 / 30:00".
    runSession(1800, QStringLiteral("Bericht gliedern"), 1810);
    ASSERT_FALSE(app_->sessionManager().isSessionActive());
    ASSERT_TRUE(app_->sessionManager().pendingReflection());
    const QUuid id = app_->sessionManager().pendingReflection()->id;

    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->isVisible());
    EXPECT_EQ(card()->parentWidget(), setupView().reflectionHost());
    EXPECT_TRUE(setupView().reflectionHost()->isVisible());
    // The card lies over the whole setup view.
    EXPECT_EQ(card()->size(), setupView().size());
    EXPECT_NE(shown<TextLabel>("ZEIT ABGELAUFEN · 30:00 / 30:00"), nullptr);
    EXPECT_NE(shown<TextLabel>("Bericht gliedern"), nullptr);
    // VESK_GALLERY_DIR comes from the build. The screenshot is saved there and is not compared
    // with anything.
    QDir().mkpath(VESK_GALLERY_DIR);
    app_->mainWindow()->grab().save(QDir(VESK_GALLERY_DIR).filePath("main-window-reflection-card.png"));

    click(shown<ReflectionChip>("Teilweise"));
    click(shown<ReflectionChip>("Nein"));
    // This reason chip is expected to arrive in the analytics as reasonCategory
    // "technicalProblem".
    click(shown<ReflectionChip>("Technisches Problem"));
    click(shown<QPushButton>("Speichern"));

    EXPECT_FALSE(app_->sessionManager().pendingReflection());
    EXPECT_EQ(card(), nullptr);
    const auto stored = storedSession(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->goalStatus, GoalStatus::partial);
    EXPECT_EQ(stored->veskHelpful, VeskHelpful::no);
    EXPECT_EQ(stored->endReason, QStringLiteral("timerExpired"));
    EXPECT_TRUE(stored->goalAnsweredAt);

    // The store as a fresh connection reads it, not only the cached record.
    auto reopened = ModelContainer::open(directory_.path() + "/VeskData.store");
    ASSERT_TRUE(reopened);
    const auto rows = reopened.value()->mainContext().fetch<FocusSession>().value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->goalStatus, GoalStatus::partial);

    ASSERT_EQ(reflectionEvents(), std::vector<QString>{"reflection.answered"});
    // The last tracked event is taken to be the answer, whose parameters are compared in full.
    const auto& answered = events_.back();
    EXPECT_EQ(answered.parameters, (std::map<QString, QString>{{"goalStatus", "partial"},
                                                               {"veskHelpful", "no"},
                                                               {"reasonCategory", "technicalProblem"}}));
}

TEST_F(VeskAppReflectionTest, EscapeDismissesWithoutAnswersAndTracksTheSkip)
{
    // A zero-length session with no goal, stopped by hand after 30 seconds. Without a goal, the
    // goal chip "Erledigt" is expected not to appear.
    runSession(0, std::nullopt, 30);
    app_->sessionManager().stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
    time_.advance(1);
    ASSERT_NE(card(), nullptr);
    const QUuid id = app_->sessionManager().pendingReflection()->id;
    EXPECT_EQ(shown<ReflectionChip>("Erledigt"), nullptr);
    // A chosen answer that is then dismissed with Escape is not kept: veskHelpful stays empty in
    // the store.
    click(shown<ReflectionChip>("Ja"));

    QTest::keyClick(app_->mainWindow(), Qt::Key_Escape);
    EXPECT_FALSE(app_->sessionManager().pendingReflection());
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(reflectionEvents(), std::vector<QString>{"reflection.skipped"});
    const auto stored = storedSession(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->veskHelpful, std::nullopt);
    EXPECT_EQ(stored->goalAnsweredAt, std::nullopt);
}

TEST_F(VeskAppReflectionTest, ASaveTheStoreRefusesKeepsTheCardWithItsAnswers)
{
    runSession(600, QStringLiteral("Mails"), 610);
    ASSERT_NE(card(), nullptr);
    SessionReflectionView* shownCard = card();
    click(shown<ReflectionChip>("Erledigt"));
    // Only saves fail. Fetches and other operations still pass.
    app_->modelContainer().mainContext().setFaultInjector([](StoreOperation operation) -> std::optional<StoreError> {
        if (operation == StoreOperation::save)
            return StoreError{QStringLiteral("disk full")};
        return std::nullopt;
    });
    click(shown<QPushButton>("Speichern"));
    EXPECT_TRUE(app_->sessionManager().pendingReflection());
    // The same card instance stays, keeping its selection, and nothing is tracked while the save
    // fails.
    EXPECT_EQ(card(), shownCard);
    EXPECT_EQ(card()->model().selectedGoalStatus(), GoalStatus::done);
    EXPECT_TRUE(reflectionEvents().empty());

    // An empty injector removes the fault, so the retry saves and tracks the answer exactly once.
    app_->modelContainer().mainContext().setFaultInjector({});
    click(shown<QPushButton>("Speichern"));
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(reflectionEvents(), std::vector<QString>{"reflection.answered"});
}

TEST_F(VeskAppReflectionTest, ALeavingCardStaysOnScreenUntilItHasGoneAndASessionEndingMeanwhileBringsItsOwn)
{
    SessionReflectionHost& host = setupView().reflectionCards();
    runSession(600, QStringLiteral("Mails"), 610);
    QPointer<SessionReflectionView> first = card();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->cardTransition().opacity(), 1);

    // "Später" clears the pending reflection at once. The card stays on screen in the host's
    // leaving list until its transition ends.
    click(shown<QPushButton>("Später"));
    ASSERT_FALSE(app_->sessionManager().pendingReflection());
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(host.leavingCards(), std::vector<SessionReflectionView*>{first.data()});
    EXPECT_TRUE(first->isVisible()) << "on screen while it leaves";
    EXPECT_TRUE(setupView().reflectionHost()->isVisible());
    // Halfway through the transition, the opacity lies strictly between 0 and 1.
    time_.advance(SessionReflectionView::cardTransitionSeconds / 2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_GT(first->cardTransition().opacity(), 0);
    EXPECT_LT(first->cardTransition().opacity(), 1);
    QDir().mkpath(VESK_GALLERY_DIR);
    app_->mainWindow()->grab().save(QDir(VESK_GALLERY_DIR).filePath("main-window-reflection-card-leaving.png"));

    // A second session ends before the first card has gone.
    endSessionAtOnce();
    QPointer<SessionReflectionView> second = card();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->model().prompt().id, app_->sessionManager().pendingReflection()->id);
    EXPECT_EQ(host.leavingCards(), std::vector<SessionReflectionView*>{first.data()});
    const QObjectList& layers = setupView().reflectionHost()->children();
    // A later index among the host's children places the widget above its earlier siblings.
    EXPECT_GT(layers.indexOf(second.data()), layers.indexOf(first.data())) << "the new card lies on top";

    // After the transition the card is only scheduled for deletion. Sending the deferred deletes
    // destroys it, which clears the QPointer.
    time_.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr) << "gone once it has left";
    EXPECT_TRUE(host.leavingCards().empty());
    ASSERT_EQ(card(), second.data()) << "the new card is not lost";
    EXPECT_TRUE(second->isVisible());
    EXPECT_DOUBLE_EQ(second->cardTransition().opacity(), 1);
    EXPECT_TRUE(setupView().reflectionHost()->isVisible());

    // Escape goes to the card on top, not to one that is leaving under it.
    click(shown<QPushButton>("Später"));
    // The second card is now leaving under a third, so the following Escape must reach the third.
    endSessionAtOnce();
    QPointer<SessionReflectionView> third = card();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(host.leavingCards(), std::vector<SessionReflectionView*>{second.data()});
    QTest::keyClick(app_->mainWindow(), Qt::Key_Escape);
    EXPECT_FALSE(app_->sessionManager().pendingReflection());
    // Leaving cards are listed in the order they began to leave.
    EXPECT_EQ(host.leavingCards(), (std::vector<SessionReflectionView*>{second.data(), third.data()}));

    time_.advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_FALSE(host.isShowingCard());
    EXPECT_FALSE(setupView().reflectionHost()->isVisible());
    // Twice "Später" and once Escape each count as one skip.
    EXPECT_EQ(reflectionEvents(), std::vector<QString>(3, "reflection.skipped"));
}

TEST_F(VeskAppReflectionTest, TheHistorySheetShowsFinishedSessionsAndFollowsTheStore)
{
    // Counts the desktop's listed windows of the app that are visible.
    const auto visibleOwnWindows = [this] {
        const std::vector<platform::OwnWindowInfo> windows = desktop_.ownWindows();
        return std::count_if(windows.begin(), windows.end(), [](const auto& window) { return window.visible; });
    };
    const auto visibleBefore = visibleOwnWindows();
    setupView().model().historyButtonTapped();
    QWidget* sheet = setupView().historySheet();
    ASSERT_NE(sheet, nullptr);
    auto* history = sheet->findChild<SessionHistoryView*>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->showsEmptyState());
    // Opening the sheet adds exactly one visible window.
    EXPECT_EQ(visibleOwnWindows(), visibleBefore + 1) << "a screen capture shows the sheet";

    runSession(600, QStringLiteral("Mails"), 610);
    EXPECT_FALSE(history->showsEmptyState());
    // One finished 10-minute session fills the first tiles at once. Tile 3 changes only after the
    // answer is saved, so the view follows the store.
    EXPECT_EQ(history->tile(0).value(), "1");
    EXPECT_EQ(history->tile(1).value(), "10 min");
    click(shown<ReflectionChip>("Ja"));
    click(shown<QPushButton>("Speichern"));
    EXPECT_EQ(history->tile(3).value(), "100 %");

    // The sheet is a window of its own, so it is made active for Escape to reach it.
    QApplication::setActiveWindow(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(setupView().model().isHistoryPresented());
    // The closed sheet is deleted later. Flushing deferred deletes makes historySheet() return
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(setupView().historySheet(), nullptr);
    EXPECT_EQ(visibleOwnWindows(), visibleBefore) << "the listing goes with the sheet";
}

} // namespace
