// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupModelScene.h"

#include "setup/MetaPopoverView.h"
#include "setup/MetaPopoverWindow.h"
#include "setup/SessionSummaryLine.h"
#include "ui/ToggleSwitch.h"

#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace vesk::test {
namespace {

TEST(SessionSummaryText, SumsUpAppsDurationHardcoreAndGoal)
{
    struct Case {
        int apps;
        qint64 seconds;
        bool hardcore;
        QString goal;
        QString expected;
    };
    // Seconds become whole minutes rounded down (2700 → 45, 90 → 1, 59 → 0), and 7200 stays 120
    // Min. Zero reads "Unbegrenzt", one app takes "App", and hardcore goes before the goal. Goals
    // are trimmed and cut at 18 characters: "Kapitel drei ferti" (18) stays whole, while "Kapitel
    // drei fertig" (19) keeps its first 17 and gains "…".
    const std::vector<Case> cases{
        {0, 0, false, "", "0 Apps · Unbegrenzt · Ziel setzen"},
        {1, 2700, false, "", "1 App · 45 Min · Ziel setzen"},
        {2, 1800, true, "", "2 Apps · 30 Min · Hardcore · Ziel setzen"},
        {3, 90, false, "   \n\t ", "3 Apps · 1 Min · Ziel setzen"},
        {5, 7200, false, "Kapitel drei fertig", "5 Apps · 120 Min · Ziel: Kapitel drei fert…"},
        {5, 900, false, "Kapitel drei ferti", "5 Apps · 15 Min · Ziel: Kapitel drei ferti"},
        {5, 900, false, "  Kapitel drei ferti \n", "5 Apps · 15 Min · Ziel: Kapitel drei ferti"},
        {4, 59, true, "Lesen", "4 Apps · 0 Min · Hardcore · Ziel: Lesen"},
    };
    for (const Case& testCase : cases) {
        const auto text = SessionSummaryLine::text(testCase.apps, testCase.seconds, testCase.hardcore, testCase.goal);
        EXPECT_EQ(text.whole(), testCase.expected);
        // asksForGoal must be true exactly when the trimmed goal is empty; the expected string is
        // streamed so that a failure names its row.
        EXPECT_EQ(text.asksForGoal, testCase.goal.trimmed().isEmpty()) << testCase.expected.toStdString();
    }
}

// The cutoff counts user characters, not UTF-16 units. The expected values treat the multi-unit
// sequence in family as one character. So 17 'x' plus it (18) stays whole, while 16 'x', it and
// "yz" (19) keep the first 17 and end in "…".
TEST(SessionSummaryText, ShortensByUserCharactersAndShowsTheWholeGoalAsTooltip)
{
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString eighteen = QString(17, 'x') + family;
    EXPECT_EQ(SessionSummaryLine::text(1, 900, false, eighteen).goal, " · Ziel: " + eighteen);
    const QString nineteen = QString(16, 'x') + family + "yz";
    EXPECT_EQ(SessionSummaryLine::text(1, 900, false, nineteen).goal, " · Ziel: " + QString(16, 'x') + family + "…");

    // The tooltip holds the trimmed goal, cut to 80 characters without an ellipsis: 100 'g' after
    // two spaces give 80 'g'. A blank goal gives the prompt "Ziel setzen".
    const QString long100 = QString(100, 'g');
    EXPECT_EQ(SessionSummaryLine::text(1, 900, false, "  " + long100).tooltip, QString(80, 'g'));
    EXPECT_EQ(SessionSummaryLine::text(1, 900, false, " ").tooltip, "Ziel setzen");
}

// The window the line sits in, counting the presses that reach it: a press
// there starts a move of the main window.
class PressCountingHost final : public QWidget {
public:
    // Raised only by presses that the line lets through to its parent.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Passing the event on keeps the widget's normal handling of the press.
        QWidget::mousePressEvent(event);
    }
};

class SessionSummaryLineTest : public SetupModelScene {
protected:
    void SetUp() override
    {
        SetupModelScene::SetUp();
        host.resize(360, 60);
        host.setAttribute(Qt::WA_StyledBackground);
        // The dark styled background gives grabs of the host a known backdrop, which the hover
        // test's gray thresholds rely on.
        host.setStyleSheet("background: rgb(10, 10, 12);");
        line = new SessionSummaryLine(*model, scheduler, scheduler, {}, &host);
        // The line spans the host's full 360-pixel width at y 20, at its own preferred height; the
        // popover test's arrow at x 180 follows from this width.
        line->setGeometry(0, 20, 360, line->sizeHint().height());
        host.show();
        // Lets the show take effect before any test presses or grabs.
        QCoreApplication::processEvents();
    }

    // Destroys objects queued with deleteLater, so a closed popover is really gone before the
    // model opens a new one.
    void closePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    PressCountingHost host;
    SessionSummaryLine* line = nullptr;
};

TEST_F(SessionSummaryLineTest, FollowsTheModel)
{
    model->setSelectedBundleIDs({editor, browser});
    model->setSessionDuration(2700);
    model->setSessionGoalText("Kapitel drei fertig");
    // The shown text is cut while the tooltip keeps the whole goal.
    EXPECT_EQ(line->currentText().whole(), "2 Apps · 45 Min · Ziel: Kapitel drei fert…");
    EXPECT_EQ(line->toolTip(), "Kapitel drei fertig");
}

TEST_F(SessionSummaryLineTest, ALineChangedInPlaceDrawsAsANewLineWithItsText)
{
    // Builds a second line over the same, already changed model, with the same geometry and hover
    // state, and lets half a second of virtual time pass before grabbing it.
    const auto drawnAsNew = [&] {
        SessionSummaryLine fresh(*model, scheduler, scheduler, {}, &host);
        fresh.setGeometry(line->geometry());
        fresh.setHovered(line->isHovered());
        scheduler.advance(0.5);
        return fresh.grab().toImage();
    };
    const QImage before = line->grab().toImage();
    model->setSelectedBundleIDs({editor, browser});
    model->setSessionGoalText("Kapitel drei");
    // The change must show at all, or the next comparison would pass without testing anything.
    EXPECT_NE(line->grab().toImage(), before);
    // Pixel equality means that a text changed in place leaves nothing of the old drawing behind.
    EXPECT_EQ(line->grab().toImage(), drawnAsNew());
}

TEST_F(SessionSummaryLineTest, PressingOpensThePopoverUnderTheLineAndEscapeClosesIt)
{
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    EXPECT_TRUE(model->isMetaPopoverShown());
    MetaPopoverWindow* popover = line->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // The arrow tip lands on the middle of the line's bottom edge: half of the 360-pixel width
    // gives x 180.
    EXPECT_EQ(popover->mapToGlobal(popover->arrowTip().toPoint()), line->mapToGlobal(QPoint(180, line->height())));
    // Zero-delay work runs first, since the goal field holds the focus only after it.
    scheduler.advance(0);
    EXPECT_TRUE(popover->view()->goalField()->hasFocus()) << "the goal field takes the focus";

    // Escape closes through the model: its flag clears, the line drops its pointer and the window
    // hides.
    QTest::keyClick(popover->view(), Qt::Key_Escape);
    EXPECT_FALSE(model->isMetaPopoverShown());
    EXPECT_EQ(line->popover(), nullptr);
    EXPECT_FALSE(popover->isVisible());
    closePending();

    // Setting the model flag alone, without a click, builds a fresh popover.
    model->setMetaPopoverShown(true);
    ASSERT_NE(line->popover(), nullptr) << "it opens again at once";
    EXPECT_TRUE(line->popover()->isVisible());
}

// A tap releases the button the moment it presses it.
TEST_F(SessionSummaryLineTest, AQuickClickIsTheLinesOwnAndOpensThePopover)
{
    // Press and release are sent separately so that the press's propagation can be checked on its
    // own.
    QTest::mousePress(line, Qt::LeftButton, {}, line->rect().center());
    QTest::mouseRelease(line, Qt::LeftButton, {}, line->rect().center());
    EXPECT_EQ(host.presses, 0) << "the press never reaches the window, where it would start a move";
    EXPECT_TRUE(model->isMetaPopoverShown());
    ASSERT_NE(line->popover(), nullptr);
    EXPECT_TRUE(line->popover()->isVisible());

    // Other buttons are not the line's.
    QTest::mouseClick(line, Qt::RightButton, {}, line->rect().center());
    // The right button's press passes through to the host, raising its count from 0 to 1.
    EXPECT_EQ(host.presses, 1);
}

// The popover follows the model without writing back into it: a switch that
// echoed the hardcore flag made the line build popovers within popovers.
TEST_F(SessionSummaryLineTest, OpensOnePopoverOverAHardcoreSessionAndLeavesTheModelAlone)
{
    // Set before the spy exists, so this change is not counted.
    model->setSessionHardcore(true);
    QSignalSpy changes(model.get(), &SessionSetupModel::changed);
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    ASSERT_NE(line->popover(), nullptr);
    EXPECT_TRUE(line->popover()->view()->hardcoreSwitch()->isChecked());
    EXPECT_EQ(changes.count(), 1) << "only the popover's own flag changed";
    // The popover window is a child of the line, and exactly one exists.
    EXPECT_EQ(line->findChildren<MetaPopoverWindow*>().size(), 1);

    // A click on the switch, unlike its initial checked state, does write to the model and turns
    // hardcore off.
    line->popover()->view()->hardcoreSwitch()->click();
    EXPECT_FALSE(model->sessionHardcore());
}

TEST_F(SessionSummaryLineTest, AClickOutsideClosesThePopoverThroughTheModel)
{
    model->setMetaPopoverShown(true);
    MetaPopoverWindow* popover = line->popover();
    ASSERT_NE(popover, nullptr);
    popover->close(); // what the window system does on a click outside a popup
    // close() alone, without Escape, clears the model flag and the line's pointer.
    EXPECT_FALSE(model->isMetaPopoverShown());
    EXPECT_EQ(line->popover(), nullptr);
    closePending();
    model->setMetaPopoverShown(true);
    ASSERT_NE(line->popover(), nullptr);
}

TEST_F(SessionSummaryLineTest, HoveringUnderlinesAndBrightensTheLine)
{
    model->setSelectedBundleIDs({editor});
    // The gallery folder must exist before save() can write into it.
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    const QImage quiet = host.grab().toImage();
    EXPECT_TRUE(quiet.save(QStringLiteral(VESK_GALLERY_DIR "/summary-line.png")));
    line->setHovered(true);
    // 0.2 s of virtual time lets the hover transition run before the grab.
    scheduler.advance(0.2);
    EXPECT_TRUE(line->isHovered());
    const QImage hovered = host.grab().toImage();
    EXPECT_TRUE(hovered.save(QStringLiteral(VESK_GALLERY_DIR "/summary-line-hovered.png")));
    // The leading pieces brighten from textSecondary towards textPrimary.
    const auto brightest = [](const QImage& image, int fromX, int toX) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    // The leading 150 pixels must gain more than 40 gray levels on hover.
    EXPECT_GT(brightest(hovered, 0, 150), brightest(quiet, 0, 150) + 40);
    // The underline: one lit run along the text, longer than any letter.
    const auto longestRun = [](const QImage& image) {
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = qGray(image.pixel(x, y)) > 60 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    // While quiet, no run reaches 20 pixels; once hovered, the underline exceeds 50.
    EXPECT_LT(longestRun(quiet), 20);
    EXPECT_GT(longestRun(hovered), 50);
}

} // namespace
} // namespace vesk::test
