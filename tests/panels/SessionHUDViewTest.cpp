// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelsFixture.h"

#include "panels/SessionHUDAppChip.h"
#include "panels/SessionHUDAppStrip.h"
#include "panels/SessionHUDExitConfirmation.h"
#include "panels/SessionHUDGoalBanner.h"
#include "panels/SessionHUDView.h"
#include "panels/SystemColor.h"
#include "ui/FilledButton.h"
#include "ui/HardcoreLockBadge.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <memory>

namespace vesk::test {
namespace {

using Visibility = AllowedAppVisibility;

// 32 characters as the user sees them, the last an emoji of several code
// points (a family: four people joined), and one more letter for 33.
const QString goal32 =
    QStringLiteral("Kapitel drei zu Ende schreiben ") + QString::fromUtf8("👨‍👩‍👧‍👦");
// One more visible character past goal32 makes the goal 33 characters long.
const QString goal33 = goal32 + QStringLiteral("!");

// Builds a HUD over the fixture's session and reads back chip names and the HUD's log lines.
class SessionHUDViewTest : public PanelsFixture {
protected:
    SessionHUDView& makeView(const Localizer& localizer = Localizer())
    {
        view = std::make_unique<SessionHUDView>(session, installedApps(), scheduler, scheduler, localizer);
        view->show();
        return *view;
    }

    QStringList chipNames() const
    {
        QStringList names;
        for (SessionHUDAppChip* chip : view->strip()->chips())
            names << chip->display().name;
        return names;
    }

    // Only log messages recorded under the "SessionHUDView" category are returned.
    QStringList hudLog() const { return log.messages("SessionHUDView"); }

    std::unique_ptr<SessionHUDView> view;
};

// The heights checked are 184 with no goal or a dismissed banner, 216 with the banner collapsed
// and 234 with it expanded.
TEST_F(SessionHUDViewTest, HeightFollowsTheFirstRuleThatApplies)
{
    SessionHUDView& hud = makeView();
    EXPECT_EQ(hud.height(), 184) << "no goal";
    EXPECT_FALSE(hud.goalBanner()->isVisible());

    session.setGoal(goal33);
    EXPECT_EQ(hud.height(), 216) << "collapsed banner";
    click(hud.goalBanner());
    EXPECT_TRUE(hud.isGoalBannerExpanded());
    EXPECT_EQ(hud.height(), 234) << "expanded banner";
    EXPECT_EQ(hud.goalBanner()->height(), SessionHUDGoalBanner::expandedHeight);

    click(hud.goalBanner()->closeButton()); // collapses first
    EXPECT_EQ(hud.height(), 216);
    click(hud.goalBanner()->closeButton()); // then dismisses
    EXPECT_TRUE(hud.isGoalBannerDismissed());
    EXPECT_EQ(hud.height(), 184) << "dismissed banner";
    EXPECT_FALSE(hud.goalBanner()->isVisible());
    // Once the banner is dismissed, the goal stays reachable through a pill whose tooltip holds
    // the full text.
    EXPECT_TRUE(hud.goalPill()->isVisible());
    EXPECT_EQ(hud.goalPill()->toolTip(), goal33);

    click(hud.goalPill());
    EXPECT_EQ(hud.height(), 216) << "the pill brings the collapsed banner back";
    EXPECT_FALSE(hud.goalPill()->isVisible());

    // Each banner transition and the pill tap leave exactly one log line, in the order they
    // happened.
    EXPECT_EQ(hudLog(), QStringList({"HUD goal banner expanded", "HUD goal banner collapsed",
                                     "HUD goal banner dismissed", "HUD goal pill tapped — showing goal banner"}));
}

TEST_F(SessionHUDViewTest, OnlyAGoalLongerThanThirtyTwoCharactersExpands)
{
    EXPECT_FALSE(SessionHUDGoalBanner::canExpand(goal32));
    EXPECT_TRUE(SessionHUDGoalBanner::canExpand(goal33));
    // The expansion check counts what the user sees, not UTF-16 code units. goal32 has more than
    // 32 code units because of the joined emoji, yet it still may not expand.
    EXPECT_GT(goal32.size(), 32) << "the emoji is several code units, yet one character";

    session.setGoal(goal32);
    SessionHUDView& hud = makeView();
    click(hud.goalBanner());
    EXPECT_FALSE(hud.isGoalBannerExpanded());
    EXPECT_EQ(hud.height(), 216);
    // A click on a banner that cannot expand changes nothing and logs nothing.
    EXPECT_TRUE(hudLog().isEmpty());
}

TEST_F(SessionHUDViewTest, ANewGoalBringsTheCollapsedBannerBack)
{
    session.setGoal(goal33);
    SessionHUDView& hud = makeView();
    click(hud.goalBanner());
    click(hud.goalBanner()->closeButton());
    click(hud.goalBanner()->closeButton());
    ASSERT_TRUE(hud.isGoalBannerDismissed());

    session.setGoal(QStringLiteral("Steuererklärung"));
    // Setting a different goal clears both the dismissed and the expanded flags.
    EXPECT_FALSE(hud.isGoalBannerDismissed());
    EXPECT_FALSE(hud.isGoalBannerExpanded());
    EXPECT_EQ(hud.goalBanner()->goal(), QStringLiteral("Steuererklärung"));
    EXPECT_EQ(hud.height(), 216);

    // Another change that leaves the goal as it was keeps the flags.
    click(hud.goalBanner()->closeButton());
    // Changing hardcore updates the session but leaves the goal as it was, so the dismissal holds.
    session.setHardcore(true);
    EXPECT_TRUE(hud.isGoalBannerDismissed());
}

TEST_F(SessionHUDViewTest, StatusLineByPriority)
{
    struct Case {
        std::optional<SessionStatusFeedback> status;
        std::optional<SessionScreenshotFeedback> screenshot;
        QString text;
        QColor color;
    };
    // The app-on-other-space status outranks any screenshot feedback. A saved screenshot outranks
    // nothing, and with neither, the line reads "VESK aktiv" in white at 40 % alpha.
    const std::vector<Case> cases = {
        {SessionStatusFeedback::appOnOtherSpace, SessionScreenshotFeedback::saved, "App ist auf anderem Schreibtisch",
         systemColor(SystemColor::cyan, 0.85)},
        {std::nullopt, SessionScreenshotFeedback::saved, "Screenshot gespeichert",
         systemColor(SystemColor::green, 0.85)},
        {std::nullopt, SessionScreenshotFeedback::failed, "Screenshot fehlgeschlagen",
         systemColor(SystemColor::red, 0.85)},
        {std::nullopt, std::nullopt, "VESK aktiv", QColor::fromRgbF(1, 1, 1, 0.4f)},
    };
    SessionHUDView& hud = makeView();
    for (const Case& c : cases) {
        session.setStatusFeedback(c.status);
        session.setScreenshotFeedback(c.screenshot);
        EXPECT_EQ(hud.statusLine()->text(), c.text);
        // Comparing rgba() values compares only the 8-bit channels, whatever colour spec each
        // QColor carries.
        EXPECT_EQ(hud.statusLine()->color().rgba(), c.color.rgba()) << c.text.toStdString();
    }
}

TEST_F(SessionHUDViewTest, TheTimelineRereadsTimeAndStripEveryHalfSecond)
{
    const QDateTime end = scheduler.now().addSecs(25 * 60);
    session.timeText = [end](const QDateTime& now) {
        // Remaining seconds are rounded up. At the start 1,500,000 ms gives 1500 s, which reads
        // 25:00. After 0.5 s, (1,499,500 + 999) / 1000 is still 1500. After 1 s it is 1499, which
        // reads 24:59, and after 61 s it is 1439, which reads 23:59.
        const qint64 left = (now.msecsTo(end) + 999) / 1000;
        return QString::asprintf("%02lld:%02lld", left / 60, left % 60);
    };
    SessionHUDView& hud = makeView();
    EXPECT_EQ(hud.timeText()->text(), "25:00");

    // Neither changes with a signal: the timeline finds them.
    session.visibilities = {{"com.example.notes", Visibility::visible}};
    // One tick picks up the new visibilities while the time still rounds to 25:00.
    scheduler.advance(0.5);
    EXPECT_EQ(hud.timeText()->text(), "25:00");
    EXPECT_EQ(chipNames(), QStringList({"Notes"}));
    scheduler.advance(0.5);
    EXPECT_EQ(hud.timeText()->text(), "24:59");
    scheduler.advance(60);
    EXPECT_EQ(hud.timeText()->text(), "23:59");
}

TEST_F(SessionHUDViewTest, StripShowsThreeChipsByRankAndCountsTheRest)
{
    session.visibilities = {{"com.a", Visibility::visible},
                            {"com.z", Visibility::occluded},
                            {"com.b", Visibility::minimized},
                            {"com.c", Visibility::occluded},
                            {"com.example.notes", Visibility::notRunning}};
    SessionHUDView& hud = makeView();
    // The top three by rank are c and z (occluded), then b (minimized). Visible a and not-running
    // notes make the +2. None of the com.* apps is installed, so the chips show their last
    // identifier component.
    EXPECT_EQ(chipNames(), QStringList({"c", "z", "b"})) << "fallback names of unknown applications";
    EXPECT_TRUE(hud.strip()->overflowButton()->isVisible());
    EXPECT_EQ(hud.strip()->overflowButton()->text(), "+2");
    EXPECT_EQ(hud.strip()->overflowButton()->toolTip(), "Weitere erlaubte Apps anzeigen");
    EXPECT_FALSE(hud.strip()->emptyText()->isVisible());

    click(hud.strip()->overflowButton());
    click(hud.appsButton());
    // Both the overflow button and the apps button toggle the quick-access panel with no target
    // screen.
    EXPECT_EQ(session.calls, QStringList({"toggleQuickAccessPanel(none)", "toggleQuickAccessPanel(none)"}));

    session.visibilities = {};
    // Clearing the visibilities shows the empty text and hides the overflow button after the next
    // tick.
    scheduler.advance(0.5);
    EXPECT_TRUE(chipNames().isEmpty());
    EXPECT_TRUE(hud.strip()->emptyText()->isVisible());
    EXPECT_EQ(hud.strip()->emptyText()->text(), "Keine App offen");
    EXPECT_FALSE(hud.strip()->overflowButton()->isVisible());
}

TEST_F(SessionHUDViewTest, OneAppLeftOverAlreadyGetsTheOverflowButton)
{
    session.visibilities = {{"com.a", Visibility::visible},
                            {"com.b", Visibility::visible},
                            {"com.c", Visibility::visible}};
    SessionHUDView& hud = makeView();
    EXPECT_EQ(chipNames(), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(hud.strip()->overflowButton()->isVisible()) << "three apps fit";

    // A fourth visible app leaves the first three chips in place and shows "+1".
    session.visibilities.push_back({"com.d", Visibility::visible});
    scheduler.advance(0.5);
    EXPECT_EQ(chipNames(), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(hud.strip()->overflowButton()->isVisible());
    EXPECT_EQ(hud.strip()->overflowButton()->text(), "+1");
}

TEST_F(SessionHUDViewTest, AChipRestoresItsAppUnlessItIsVisible)
{
    session.visibilities = {{"com.example.notes", Visibility::visible}, {"com.example.mail", Visibility::onOtherSpace}};
    SessionHUDView& hud = makeView();
    const std::vector<SessionHUDAppChip*> chips = hud.strip()->chips();
    ASSERT_EQ(chips.size(), 2u);
    // Mail comes first because onOtherSpace ranks ahead of visible, whatever the identifiers.
    SessionHUDAppChip* mail = chips[0];
    SessionHUDAppChip* notes = chips[1];
    EXPECT_EQ(mail->stateLabel(), "Auf anderem Schreibtisch");
    EXPECT_EQ(SessionHUDAppChip::labelColor(Visibility::onOtherSpace).rgba(),
              systemColor(SystemColor::cyan, 0.82).rgba());
    EXPECT_EQ(mail->toolTip(), "Mail öffnen");
    // A visible app's chip has no tooltip, and a click on it makes no session call.
    EXPECT_TRUE(notes->toolTip().isEmpty());

    click(notes);
    EXPECT_TRUE(session.calls.isEmpty());
    click(mail);
    EXPECT_EQ(session.calls, QStringList({"restoreAllowedApp(com.example.mail)"}));
}

// Every state's label reads in full inside its 80 × 30 chip in every
// language; the chips are drawn into the gallery to look at.
TEST_F(SessionHUDViewTest, EveryChipLabelFitsItsChipInEveryLanguage)
{
    const QLocale::Language languages[] = {QLocale::German, QLocale::English, QLocale::French, QLocale::Spanish,
                                           QLocale::Italian};
    const Visibility states[] = {Visibility::visible, Visibility::occluded, Visibility::minimized,
                                 Visibility::onOtherSpace, Visibility::notRunning};
    // The gallery is drawn at two pixels per point, and each cell is the chip plus a 6-point gap.
    const double scale = 2;
    const int gap = 6;
    // Five states across by five languages down. For example, the width is
    // (SessionHUDAppChip::width + 6) × 5 points, doubled into pixels.
    QImage gallery(QSize((SessionHUDAppChip::width + gap) * 5, (SessionHUDAppChip::height + gap) * 5) * scale,
                   QImage::Format_ARGB32_Premultiplied);
    gallery.setDevicePixelRatio(scale);
    gallery.fill(QColor(20, 22, 30));
    QPainter painter(&gallery);
    for (int row = 0; row < 5; ++row) {
        const Localizer localizer{QLocale(languages[row])};
        for (int column = 0; column < 5; ++column) {
            SessionHUDAppChip chip(
                {"com.example.notes", "Notes", {}, states[column]}, [] {}, localizer);
            // The label layout is checked for truncation, line count, font size and height before
            // the chip is drawn.
            const FittedText label = chip.fittedLabel();
            SCOPED_TRACE(chip.stateLabel().toStdString());
            EXPECT_FALSE(label.truncated) << label.lines.join(" | ").toStdString();
            EXPECT_LE(label.lines.size(), 2);
            EXPECT_GE(VeskFont::pointSize(label.font), 5.5) << "still readable";
            // 13 points of the chip's height stay free for the 10 pt app name above the label.
            EXPECT_LE(label.size.height(), SessionHUDAppChip::height - 13) << "beneath a 10 pt name";
            // Offsetting by half the gap centres each chip within its cell.
            chip.render(&painter,
                        QPoint(column * (SessionHUDAppChip::width + gap) + gap / 2,
                               row * (SessionHUDAppChip::height + gap) + gap / 2),
                        QRegion(), QWidget::DrawChildren);
        }
    }
    painter.end();
    // The gallery directory comes from the build and is created if absent.
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    EXPECT_TRUE(gallery.save(QStringLiteral(VESK_GALLERY_DIR "/hud-chips-by-language.png")));
}

TEST_F(SessionHUDViewTest, LeavingTakesTwoStepsWithItsLogLines)
{
    session.setGoal(goal33);
    SessionHUDView& hud = makeView();
    click(hud.leaveButton());
    EXPECT_TRUE(hud.isShowingExitConfirmation());
    // The first click only asks the session for confirmation and swaps the strip and the leave
    // button for the inline confirmation.
    EXPECT_EQ(session.calls, QStringList({"requestManualExitConfirmation"}));
    EXPECT_TRUE(hud.exitConfirmation()->isVisible());
    EXPECT_FALSE(hud.strip()->isVisible());
    EXPECT_FALSE(hud.leaveButton()->isVisible());
    EXPECT_TRUE(hud.goalBanner()->isVisible()) << "the banner stays above the time";
    // 184 is the least; the banner and the confirmation need more and get it.
    EXPECT_EQ(hud.panelHeight(), 184);
    // The requested panel height stays 184, but the widget grows to at least its size hint to fit
    // the banner and the confirmation.
    EXPECT_GT(hud.height(), 184);
    EXPECT_GE(hud.height(), hud.sizeHint().height());

    click(hud.exitConfirmation()->cancelButton());
    EXPECT_FALSE(hud.isShowingExitConfirmation());
    EXPECT_TRUE(hud.strip()->isVisible());
    // Cancelling brings back the strip and the collapsed-banner height of 216.
    EXPECT_EQ(hud.height(), 216);

    click(hud.leaveButton());
    click(hud.exitConfirmation()->leaveAppsOpenButton());
    click(hud.exitConfirmation()->closeAppsButton());
    EXPECT_TRUE(hud.isShowingExitConfirmation()) << "the stop closes the HUD, not the view";
    EXPECT_EQ(session.calls, QStringList({"requestManualExitConfirmation", "logManualExitConfirmationCanceled",
                                          "requestManualExitConfirmation", "confirmManualExit(leaveOpen)",
                                          "confirmManualExit(terminateAllowedApps)"}));
    // Every confirmation step leaves its own log line, alongside the matching session call.
    EXPECT_EQ(hudLog(),
              QStringList({"HUD exit button tapped — showing inline confirmation", "HUD exit confirmation canceled",
                           "HUD exit button tapped — showing inline confirmation",
                           "HUD exit confirmation tapped — leaving apps open",
                           "HUD exit confirmation tapped — terminating VESK apps"}));
}

TEST_F(SessionHUDViewTest, WithoutAGoalTheConfirmationFitsTheShortCard)
{
    SessionHUDView& hud = makeView();
    click(hud.leaveButton());
    // With no banner, the confirmation fits within the base height of 184.
    EXPECT_EQ(hud.height(), 184);
}

TEST_F(SessionHUDViewTest, HardcoreShowsTheBadgeInsteadOfTheWayOut)
{
    session.setHardcore(true);
    SessionHUDView& hud = makeView();
    EXPECT_FALSE(hud.leaveButton()->isVisible());
    EXPECT_TRUE(hud.hardcoreBadge()->isVisible());
    EXPECT_EQ(hud.hardcoreBadge()->title(), "Hardcore");

    // Turning hardcore off brings the leave button back on the live view, with no rebuild.
    session.setHardcore(false);
    EXPECT_TRUE(hud.leaveButton()->isVisible());
    EXPECT_FALSE(hud.hardcoreBadge()->isVisible());
}

TEST_F(SessionHUDViewTest, TheCameraAsksForAScreenshotNow)
{
    SessionHUDView& hud = makeView();
    EXPECT_EQ(hud.screenshotButton()->toolTip(), "Screenshot auf Desktop speichern");
    click(hud.screenshotButton());
    // The screenshot request carries the scheduler's current time, so the expected string uses the
    // same clock.
    EXPECT_EQ(session.calls, QStringList({"requestScreenshot(" + scheduler.now().toString(Qt::ISODate) + ")"}));
}

TEST_F(SessionHUDViewTest, RendersInEveryLanguage)
{
    session.visibilities = {{"com.example.notes", Visibility::visible},
                            {"com.example.mail", Visibility::onOtherSpace},
                            {"com.example.writer", Visibility::occluded},
                            {"com.example.browser", Visibility::minimized}};
    session.setGoal(QStringLiteral("Kapitel drei zu Ende schreiben und die Quellen im Anhang prüfen"));
    for (const char* code : {"en", "it", "fr", "es"}) {
        SessionHUDView& hud = makeView(Localizer(QLocale(QString::fromLatin1(code))));
        // Each language's leave button must differ from the German text, which shows that the
        // localizer was applied.
        EXPECT_NE(hud.leaveButton()->text(), "VESK verlassen") << code;
        session.setStatusFeedback(SessionStatusFeedback::appOnOtherSpace);
        render(hud, QStringLiteral("hud-goal-collapsed-%1").arg(code));
        session.setStatusFeedback(std::nullopt);
        click(hud.leaveButton());
        render(hud, QStringLiteral("hud-exit-confirmation-%1").arg(code));
        // Each view is destroyed before the next language's view is built.
        view.reset();
    }
}

TEST_F(SessionHUDViewTest, RendersItsStates)
{
    session.visibilities = {{"com.example.notes", Visibility::visible},
                            {"com.example.mail", Visibility::onOtherSpace},
                            {"com.example.writer", Visibility::occluded},
                            {"com.example.browser", Visibility::minimized},
                            {"org.example.editor", Visibility::notRunning}};
    // Every rendered step reuses one view, and each call changes the session or clicks just before
    // its snapshot.
    SessionHUDView& hud = makeView();
    render(hud, "hud-no-goal");

    session.setGoal(QStringLiteral("Kapitel drei zu Ende schreiben und die Quellen im Anhang prüfen"));
    session.setScreenshotFeedback(SessionScreenshotFeedback::saved);
    render(hud, "hud-goal-collapsed");
    click(hud.goalBanner());
    session.setScreenshotFeedback(std::nullopt);
    session.setStatusFeedback(SessionStatusFeedback::appOnOtherSpace);
    render(hud, "hud-goal-expanded");
    click(hud.goalBanner()->closeButton());
    click(hud.goalBanner()->closeButton());
    session.setStatusFeedback(std::nullopt);
    render(hud, "hud-goal-dismissed");
    click(hud.leaveButton());
    render(hud, "hud-exit-confirmation");
    click(hud.exitConfirmation()->cancelButton());
    // After cancelling, tapping the pill brings the banner back, so the next confirmation renders
    // together with the banner.
    click(hud.goalPill());
    click(hud.leaveButton());
    render(hud, "hud-exit-confirmation-with-banner");

    session.setHardcore(true);
    // Hardcore is set before the new view is built, so that view starts with the badge instead of
    // the leave button.
    view.reset();
    SessionHUDView& hardcore = makeView();
    session.setScreenshotFeedback(SessionScreenshotFeedback::failed);
    render(hardcore, "hud-hardcore");
}

} // namespace
} // namespace vesk::test
