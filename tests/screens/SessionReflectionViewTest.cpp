// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionReflectionView.h"
#include "SessionRecords.h"
#include "screens/ReflectionChip.h"
#include "ui/ScaleFadeEffect.h"
#include "ui/TextLabel.h"
#include "ui/UiFixture.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// One instant of a transition: how far in (seconds after its start), and the
// opacity and scale it should draw with there. The curve is ease out, so in
// the middle of its time a transition has come 68 % of its way.
struct TransitionInstant {
    const char* name;
    // Seconds since the transition began; play advances the scheduler by the difference from the
    // previous instant.
    double after;
    double opacity;
    double scale;
};

// The tests drive every transition by advancing the fixture's scheduler in seconds, so no real
// time passes.
class SessionReflectionViewTest : public UiFixture {
protected:
    // The card over a host window painted in the setup screen's dark colour,
    // entered and still.
    SessionReflectionView* make(SessionEndReason reason, int planned, qint64 ranSeconds, std::optional<QString> goal,
                                const Localizer& localizer = Localizer())
    {
        // One second is longer than the 0.24 s entrance, so the card returned is at rest.
        SessionReflectionView* view = makeEntering(reason, planned, ranSeconds, std::move(goal), localizer);
        scheduler.advance(1);
        return view;
    }
    // The card as it begins to enter.
    SessionReflectionView* makeEntering(SessionEndReason reason, int planned, qint64 ranSeconds,
                                        std::optional<QString> goal, const Localizer& localizer = Localizer())
    {
        const QDateTime start = utc(2026, 3, 5, 14, 0);
        // The save callback keeps only the last save's arguments and counts calls; tests with more
        // than one save would see just the latest.
        auto model = std::make_unique<SessionReflectionModel>(
            SessionReflectionPrompt{QUuid::createUuid(), start, start.addSecs(ranSeconds), planned, reason,
                                    std::move(goal)},
            [this](std::optional<GoalStatus> g, std::optional<VeskHelpful> h, std::optional<QString> n,
                   std::optional<ReflectionReasonCategory> r) {
                ++saveCount;
                savedGoal = g;
                savedHelpful = h;
                savedNote = n;
                savedReason = r;
            },
            [this] { ++laterCount; });
        // The view is a child of host, which the fixture owns, so each view dies with its host.
        // Host is filled with bgTop so grabbed pixels outside the card compare against that
        // colour.
        host = std::make_unique<QWidget>();
        host->resize(360, 440);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, VeskTheme::shared().bgTop);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        auto* view =
            new SessionReflectionView(std::move(model), {scheduler, scheduler, reducedMotion}, localizer, host.get());
        view->setGeometry(host->rect());
        host->show();
        // A window must be active for its widgets to take keyboard focus, which the note focus and
        // Escape tests rely on.
        QApplication::setActiveWindow(host.get());
        return view;
    }

    // The first visible chip whose text matches exactly; hidden chips, such as reasons no longer
    // shown, are skipped, and none found gives nullptr.
    static ReflectionChip* chip(const SessionReflectionView& view, const QString& text)
    {
        for (auto* candidate : view.findChildren<ReflectionChip*>()) {
            if (candidate->text() == text && candidate->isVisibleTo(&view))
                return candidate;
        }
        return nullptr;
    }
    static QPushButton* button(const SessionReflectionView& view, const QString& text)
    {
        for (auto* candidate : view.findChildren<QPushButton*>()) {
            if (candidate->text() == text && candidate->isVisibleTo(&view))
                return candidate;
        }
        return nullptr;
    }
    static TextLabel* textLabel(const SessionReflectionView& view, const QString& text)
    {
        for (auto* candidate : view.findChildren<TextLabel*>()) {
            if (candidate->text() == text && candidate->isVisibleTo(&view))
                return candidate;
        }
        return nullptr;
    }
    // A click at a person's pace: what it brings in has come when the next one follows.
    void click(QWidget* widget)
    {
        // Half a second outlasts both the card's 0.24 s and the reason section's 0.2 s
        // transitions, so whatever the click brought in has settled.
        press(widget);
        scheduler.advance(0.5);
    }
    static void press(QWidget* widget)
    {
        // A failed ASSERT in this void helper returns from the helper only, so the calling test
        // goes on after it.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    void render(SessionReflectionView&, const QString& name)
    {
        host->grab().save(QStringLiteral(VESK_SCREENS_RENDER_DIR "/reflection-card-%1.png").arg(name));
    }
    // Into the gallery, beside the setup screen's.
    void renderToGallery(const QString& name)
    {
        // The scroll bar hides itself through a queued call once the sections fit.
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
        host->grab().save(QStringLiteral(VESK_GALLERY_DIR "/%1.png").arg(name));
    }

    // Runs a transition through its instants: at each, checks the opacity
    // and scale it draws with, renders the card into the gallery, and keeps
    // what `measure` reads.
    template <typename Measure>
    auto play(const TransitionInstant (&instants)[3], const ScaleFadeEffect& transition, Measure measure)
    {
        // Instants give times from the transition's start, so elapsed keeps what has already been
        // advanced; measured takes the type that measure returns.
        double elapsed = 0;
        std::vector<decltype(measure(instants[0]))> measured;
        for (const TransitionInstant& instant : instants) {
            SCOPED_TRACE(instant.name);
            scheduler.advance(instant.after - elapsed);
            elapsed = instant.after;
            // Opacity is checked to half a percent and scale to 0.0005, as the instants give
            // rounded values.
            EXPECT_NEAR(transition.opacity(), instant.opacity, 0.005);
            EXPECT_NEAR(transition.scale(), instant.scale, 0.0005);
            renderToGallery(instant.name);
            measured.push_back(measure(instant));
        }
        return measured;
    }

    std::unique_ptr<QWidget> host;
    int saveCount = 0;
    int laterCount = 0;
    std::optional<GoalStatus> savedGoal;
    std::optional<VeskHelpful> savedHelpful;
    std::optional<QString> savedNote;
    std::optional<ReflectionReasonCategory> savedReason;
};

// The fresh card is as wide as cardWidth, no taller than cardMaximumHeight, and centred in the
// view.
TEST_F(SessionReflectionViewTest, AFreshCardAsksForTheGoalAndHelpfulnessAndCannotSaveYet)
{
    auto view = make(SessionEndReason::timerExpired, 1800, 1795, QStringLiteral("Kapitel 3 des Berichts schreiben"));
    render(*view, "fresh");
    EXPECT_NE(textLabel(*view, "ZEIT ABGELAUFEN · 30:00 / 30:00"), nullptr);
    EXPECT_NE(textLabel(*view, "Vesk beendet"), nullptr);
    EXPECT_NE(textLabel(*view, "ZIEL"), nullptr);
    EXPECT_NE(textLabel(*view, "Kapitel 3 des Berichts schreiben"), nullptr);
    EXPECT_EQ(textLabel(*view, "Woran lag es?"), nullptr);
    for (const char* text : {"Erledigt", "Teilweise", "Nicht geschafft", "Ja", "Etwas", "Nein"})
        EXPECT_NE(chip(*view, text), nullptr) << text;
    EXPECT_NE(button(*view, "Notiz hinzufügen"), nullptr);
    ASSERT_NE(button(*view, "Speichern"), nullptr);
    EXPECT_FALSE(button(*view, "Speichern")->isEnabled());
    EXPECT_EQ(view->card()->width(), SessionReflectionView::cardWidth);
    EXPECT_LE(view->card()->height(), SessionReflectionView::cardMaximumHeight);
    EXPECT_EQ(view->card()->geometry().center(), view->rect().center());
}

TEST_F(SessionReflectionViewTest, ChosenAnswersReasonAndNoteAreWhatSpeichernHandsOn)
{
    auto view = make(SessionEndReason::manualStop, 3600, 725, QStringLiteral("Inbox leeren"));
    // 725 seconds ran, shown as 12:05, against a planned 3600 seconds, shown as 60:00.
    EXPECT_NE(textLabel(*view, "SESSION VORBEI · 12:05 / 60:00"), nullptr);
    click(chip(*view, "Teilweise"));
    click(chip(*view, "Etwas"));
    ASSERT_NE(textLabel(*view, "Woran lag es?"), nullptr);
    click(chip(*view, "Ablenkung kam trotzdem durch"));
    click(button(*view, "Notiz hinzufügen"));
    auto* editor = view->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor && editor->isVisibleTo(view));
    QTest::keyClicks(editor, QStringLiteral("Mails kamen durch"));
    // "Mails kamen durch" is 17 characters, counted against the 280 limit.
    EXPECT_NE(textLabel(*view, "17 / 280"), nullptr);
    EXPECT_TRUE(chip(*view, "Teilweise")->isSelected());
    render(*view, "answered");

    click(button(*view, "Speichern"));
    EXPECT_EQ(saveCount, 1);
    EXPECT_EQ(savedGoal, GoalStatus::partial);
    EXPECT_EQ(savedHelpful, VeskHelpful::somewhat);
    EXPECT_EQ(savedReason, ReflectionReasonCategory::distractionGotThrough);
    EXPECT_EQ(savedNote, QStringLiteral("Mails kamen durch"));
    EXPECT_EQ(laterCount, 0);
}

// Half the card is narrow for a whole reason: where one line would cut it,
// the reason takes a second one, in every language.
TEST_F(SessionReflectionViewTest, EveryReasonShowsWholeInEveryLanguage)
{
    // For each locale the chip texts are looked up through the same localizer, so the test finds
    // them in that language.
    for (const char* code : {"de", "en", "it", "fr", "es"}) {
        const Localizer localizer{QLocale(QString::fromLatin1(code))};
        auto view = make(SessionEndReason::manualStop, 1800, 600, std::nullopt, localizer);
        click(chip(*view, localizer.translate("SessionReflectionView", "Etwas")));
        // processEvents lets the layout settle after the transition so the chips have their final
        // widths.
        scheduler.advance(1); // the reasons come in
        QApplication::processEvents();
        const auto reasons = view->findChildren<ReflectionChip*>();
        // findChildren also counts hidden chips, so with no goal the view holds eight reflection
        // chips in all.
        ASSERT_EQ(reasons.size(), 8u) << code;
        for (const ReflectionChip* reason : reasons)
            EXPECT_TRUE(reason->showsWholeText()) << code << ": " << reason->text().toStdString();
        render(*view, QStringLiteral("reasons-%1").arg(QString::fromLatin1(code)));
    }
}

TEST_F(SessionReflectionViewTest, WithoutAGoalOnlyHelpfulnessEnablesSavingAndTheReasonsComeAndGo)
{
    // An emergency exit colours the header in the danger colour. With no goal there are no goal
    // chips, so helpfulness alone enables saving.
    auto view = make(SessionEndReason::emergencyExit, 0, 5400, std::nullopt);
    EXPECT_NE(textLabel(*view, "NOTAUSGANG · 90:00 / 00:00"), nullptr);
    EXPECT_EQ(textLabel(*view, "NOTAUSGANG · 90:00 / 00:00")->color(), VeskTheme::shared().danger);
    EXPECT_EQ(chip(*view, "Erledigt"), nullptr);
    EXPECT_EQ(textLabel(*view, "ZIEL"), nullptr);
    click(chip(*view, "Nein"));
    EXPECT_TRUE(button(*view, "Speichern")->isEnabled());
    click(chip(*view, "Anderes"));
    render(*view, "emergency-reasons");
    // Ja hides the reasons at once for chip(), as it skips hidden chips. A second Ja clears
    // helpfulness, so saving is disabled again.
    click(chip(*view, "Ja"));
    EXPECT_EQ(chip(*view, "Anderes"), nullptr);
    click(chip(*view, "Ja"));
    EXPECT_FALSE(button(*view, "Speichern")->isEnabled());
}

TEST_F(SessionReflectionViewTest, APastedTextIsCutAtOnceAndTheCounterShowsTheLimit)
{
    auto view = make(SessionEndReason::manualStop, 1800, 60, std::nullopt);
    click(button(*view, "Notiz hinzufügen"));
    auto* editor = view->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // 300 pasted characters are cut to 280 in the editor itself, not only when the note is saved.
    editor->insertPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(editor->toPlainText(), QString(280, QLatin1Char('x')));
    EXPECT_NE(textLabel(*view, "280 / 280"), nullptr);
    render(*view, "note-full");
}

TEST_F(SessionReflectionViewTest, AnOpenedNoteTakesWhatIsTypedNext)
{
    auto view = make(SessionEndReason::manualStop, 1800, 60, QStringLiteral("Ziel"));
    click(button(*view, "Notiz hinzufügen"));
    auto* editor = view->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // Opening the note gives the editor focus, so keys sent to the focus widget land in it.
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "Guter Tag");
    EXPECT_EQ(editor->toPlainText(), "Guter Tag");
}

TEST_F(SessionReflectionViewTest, EscapeAndTheBackdropDismissButTheCardDoesNot)
{
    auto view = make(SessionEndReason::manualStop, 1800, 60, QStringLiteral("Ziel"));
    // (150, 8) lies within the card's top and must not dismiss; (5, 5) in the view lies outside
    // the card on the backdrop.
    QTest::mouseClick(view->card(), Qt::LeftButton, {}, QPoint(150, 8));
    EXPECT_EQ(laterCount, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(laterCount, 1);
    click(button(*view, "Notiz hinzufügen"));
    // Escape also dismisses while the note editor has focus.
    QTest::keyClick(view->findChild<QPlainTextEdit*>(), Qt::Key_Escape);
    EXPECT_EQ(laterCount, 2);
    click(button(*view, "Später"));
    EXPECT_EQ(laterCount, 3);
    EXPECT_EQ(saveCount, 0);
}

TEST_F(SessionReflectionViewTest, TheCardEntersAndLeavesFadingAndScalingFrom096AboutItsCentre)
{
    // At half the 0.24 s the curve has come 0.685 of its way, so the scale is 0.96 + 0.04 × 0.685
    // = 0.9874. Leaving mirrors this: opacity 0.315 and scale 0.96 + 0.04 × 0.315 = 0.9726.
    const TransitionInstant entering[] = {
        {"reflection-enter-0", 0, 0, 0.96},
        {"reflection-enter-mid", 0.12, 0.685, 0.9874},
        {"reflection-enter-end", 0.24, 1, 1},
    };
    const TransitionInstant leaving[] = {
        {"reflection-leave-0", 0, 1, 1},
        {"reflection-leave-mid", 0.12, 0.315, 0.9726},
        {"reflection-leave-end", 0.24, 0, 0.96},
    };
    auto* view = makeEntering(SessionEndReason::timerExpired, 1800, 1800, QStringLiteral("Bericht gliedern"));
    int leftCount = 0;
    QObject::connect(view, &SessionReflectionView::left, [&] { ++leftCount; });
    // Pixel (5, 5) lies outside the card, so its lightness shows only the backdrop over the host's
    // colour.
    const auto backdropLightness = [this] { return host->grab().toImage().pixelColor(5, 5).lightness(); };
    const int windowLightness = VeskTheme::shared().bgTop.lightness();
    const auto shownAndBackdrop = [&](const TransitionInstant&) {
        EXPECT_TRUE(view->isVisible());
        return backdropLightness();
    };

    const std::vector<int> entered = play(entering, view->cardTransition(), shownAndBackdrop);
    EXPECT_EQ(entered[0], windowLightness) << "nothing of the card or its backdrop at the start";
    EXPECT_LT(entered[1], entered[0]);
    EXPECT_LT(entered[2], entered[1]) << "the backdrop darkens as the card comes";
    // 0.05 s past the last instant the entrance is over, and its effect is turned off.
    scheduler.advance(0.05);
    EXPECT_FALSE(view->card()->graphicsEffect()->isEnabled()) << "a card at rest is drawn as it is";

    view->leave();
    EXPECT_TRUE(view->isLeaving());
    const std::vector<int> left = play(leaving, view->cardTransition(), shownAndBackdrop);
    EXPECT_GT(left[1], left[0]);
    EXPECT_EQ(leftCount, 0) << "gone only after its last frame";
    // While leaving, clicks on the backdrop and Escape must not reach the later callback.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(host.get(), Qt::Key_Escape);
    EXPECT_EQ(laterCount, 0) << "a leaving card takes no input";
    // Past the last frame, left is emitted exactly once and the backdrop is gone; a further second
    // emits nothing more.
    scheduler.advance(0.05);
    EXPECT_EQ(leftCount, 1);
    EXPECT_EQ(backdropLightness(), windowLightness);
    scheduler.advance(1);
    EXPECT_EQ(leftCount, 1);
}

TEST_F(SessionReflectionViewTest, TheReasonSectionComesAndGoesFadingAndScalingFrom098WhileTheCardFollowsItsHeight)
{
    // The reason section takes 0.2 s: at 0.1 s the scale is 0.98 + 0.02 × 0.685 = 0.9937, and on
    // the way out 0.98 + 0.02 × 0.315 = 0.9863.
    const TransitionInstant coming[] = {
        {"reflection-reason-enter-0", 0, 0, 0.98},
        {"reflection-reason-enter-mid", 0.1, 0.685, 0.9937},
        {"reflection-reason-enter-end", 0.2, 1, 1},
    };
    const TransitionInstant going[] = {
        {"reflection-reason-leave-0", 0, 1, 1},
        {"reflection-reason-leave-mid", 0.1, 0.315, 0.9863},
        {"reflection-reason-leave-end", 0.2, 0, 0.98},
    };
    auto* view = make(SessionEndReason::manualStop, 3600, 725, std::nullopt);
    QWidget* note = button(*view, "Notiz hinzufügen");
    ASSERT_NE(note, nullptr);
    // The note button's top in view coordinates shows how far the growing section pushes what lies
    // below it.
    const auto noteTop = [&] { return note->mapTo(view, QPoint()).y(); };
    const int cardHeightBefore = view->card()->height();
    const int noteTopBefore = noteTop();

    const auto cardHeightAndNoteTop = [&](const TransitionInstant& instant) {
        // Visibility is checked only between the first and last frames, when the section is
        // part-way in or out.
        if (instant.opacity > 0 && instant.opacity < 1) {
            EXPECT_TRUE(view->reasonSection()->isVisibleTo(view)) << "on its way";
        }
        EXPECT_FALSE(view->findChild<QScrollArea*>()->verticalScrollBar()->isVisible())
            << "the card grows with its sections, which never need to scroll here";
        return std::pair(view->card()->height(), noteTop());
    };

    // press, not click, so no time passes and the transition is still at its start when play
    // begins.
    press(chip(*view, "Etwas"));
    EXPECT_TRUE(view->reasonSection()->isVisibleTo(view)) << "there at once, if not yet seen";
    const auto came = play(coming, view->reasonTransition(), cardHeightAndNoteTop);
    EXPECT_EQ(came[0], std::pair(cardHeightBefore, noteTopBefore));
    EXPECT_GT(came[1].first, cardHeightBefore);
    EXPECT_GT(came[2].first, came[1].first) << "the card grows with the section";
    EXPECT_GT(came[1].second, noteTopBefore);
    EXPECT_GT(came[2].second, came[1].second) << "the note moves down with it";
    EXPECT_TRUE(view->reasonSection()->isVisibleTo(view));
    scheduler.advance(0.05);
    EXPECT_FALSE(view->reasonSection()->graphicsEffect()->isEnabled());
    // After growing, the card is still centred in the view.
    EXPECT_EQ(view->card()->geometry().center(), view->rect().center());

    press(chip(*view, "Ja"));
    const auto went = play(going, view->reasonTransition(), cardHeightAndNoteTop);
    // Going starts where coming ended, with the same card height and note position.
    EXPECT_EQ(went[0], came[2]);
    scheduler.advance(0.05);
    EXPECT_FALSE(view->reasonSection()->isVisibleTo(view));
    EXPECT_EQ(view->card()->height(), cardHeightBefore);
    EXPECT_EQ(noteTop(), noteTopBefore);
}

TEST_F(SessionReflectionViewTest, UnderReducedMotionTheCardAndTheReasonsComeAndGoAtOnce)
{
    // Under reduced motion the card is at rest as it enters, with its effect off, and the reasons
    // show and hide at once.
    settings.setReducedMotion(true);
    auto* view = makeEntering(SessionEndReason::manualStop, 3600, 725, std::nullopt);
    EXPECT_DOUBLE_EQ(view->cardTransition().opacity(), 1);
    EXPECT_DOUBLE_EQ(view->cardTransition().scale(), 1);
    EXPECT_FALSE(view->card()->graphicsEffect()->isEnabled());
    const int cardHeightBefore = view->card()->height();

    press(chip(*view, "Nein"));
    EXPECT_DOUBLE_EQ(view->reasonTransition().opacity(), 1);
    EXPECT_TRUE(view->reasonSection()->isVisibleTo(view));
    EXPECT_GT(view->card()->height(), cardHeightBefore);
    press(chip(*view, "Nein"));
    EXPECT_FALSE(view->reasonSection()->isVisibleTo(view));
    EXPECT_EQ(view->card()->height(), cardHeightBefore);

    int leftCount = 0;
    QObject::connect(view, &SessionReflectionView::left, [&] { ++leftCount; });
    // A leave under reduced motion emits left synchronously, with opacity already at 0.
    view->leave();
    EXPECT_EQ(leftCount, 1);
    EXPECT_DOUBLE_EQ(view->cardTransition().opacity(), 0);
}

} // namespace
} // namespace vesk::test
