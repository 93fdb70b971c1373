// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupModelScene.h"

#include "setup/DurationPill.h"
#include "setup/MetaPopoverView.h"
#include "setup/MetaPopoverWindow.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

namespace vesk::test {
namespace {

// Builds popover views against the scene's model and scheduler, and counts how often a view asks
// its owner to close.
class MetaPopoverViewTest : public SetupModelScene {
protected:
    std::unique_ptr<MetaPopoverView> makeView(bool focusGoal = true, const Localizer& localizer = Localizer())
    {
        // The dismiss callback only increments the counter, so tests can check that closing is
        // left to the owner.
        auto view = std::make_unique<MetaPopoverView>(
            *model, scheduler, focusGoal, [this] { ++dismissals; }, localizer);
        return view;
    }

    std::vector<QString> labels(const MetaPopoverView& view) const
    {
        std::vector<QString> texts;
        for (DurationPill* pill : view.pills())
            texts.push_back(pill->text());
        return texts;
    }

    // Lists only the pills that show as selected, so an empty result means no duration option
    // matched.
    std::vector<QString> selectedLabels(const MetaPopoverView& view) const
    {
        std::vector<QString> texts;
        for (DurationPill* pill : view.pills()) {
            if (pill->isSelected())
                texts.push_back(pill->text());
        }
        return texts;
    }

    int dismissals = 0;
};

TEST_F(MetaPopoverViewTest, OnePillPerDurationOptionSelectedBySecondsOnly)
{
    auto view = makeView();
    EXPECT_EQ(labels(*view), (std::vector<QString>{"15", "30", "60", "120", "∞"}));
    const std::vector<std::pair<qint64, std::vector<QString>>> cases{{0, {"∞"}},      {1800, {"30"}}, {900, {"15"}},
                                                                     {7200, {"120"}}, {2700, {}},     {-1, {}}};
    for (const auto& [seconds, selected] : cases) {
        model->setSessionDuration(seconds);
        EXPECT_EQ(selectedLabels(*view), selected) << seconds;
    }
    // Pill 3 is "120", which sets 7200 seconds. The ∞ pill sets 0.
    view->pills()[3]->click();
    EXPECT_EQ(model->sessionDuration(), 7200);
    view->pills()[4]->click();
    EXPECT_EQ(model->sessionDuration(), 0);
}

TEST_F(MetaPopoverViewTest, PillsShareTheRowEquallyAndShowTheirSelection)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* wide = new DurationPill("120", false);
    auto* narrow = new DurationPill("∞", true);
    int clicks = 0;
    QObject::connect(narrow, &QAbstractButton::clicked, [&] { ++clicks; });
    layout->addWidget(wide, 1);
    layout->addWidget(narrow, 1);
    // 206 minus the spacing of 6 leaves 200, which is split into two widths of 100 despite the
    // labels' different lengths.
    row.resize(206, 30);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wide->width(), 100);
    EXPECT_EQ(narrow->width(), 100);
    // x 95 lies near the right end of the 100-wide pill, so the whole capsule takes the click.
    QTest::mouseClick(narrow, Qt::LeftButton, {}, QPoint(95, narrow->height() / 2));
    EXPECT_EQ(clicks, 1);

    const VeskTheme& theme = VeskTheme::shared();
    const QImage image = row.grab().toImage();
    const auto near = [](const QColor& a, const QColor& b) {
        // A tolerance of under 3 per channel allows for rounding in the grabbed image.
        return std::abs(a.red() - b.red()) < 3 && std::abs(a.green() - b.green()) < 3
               && std::abs(a.blue() - b.blue()) < 3;
    };
    // The capsule's fill just inside its left end, clear of the label.
    EXPECT_TRUE(near(image.pixelColor(narrow->x() + 12, narrow->height() / 2), theme.accent));
    EXPECT_FALSE(near(image.pixelColor(wide->x() + 12, wide->height() / 2), theme.accent));
}

TEST_F(MetaPopoverViewTest, TheCounterTurnsAccentAtSixtyAndRedAtSeventySix)
{
    const VeskTheme& theme = VeskTheme::shared();
    const QColor red = QColor::fromRgbF(1.0F, 69.0F / 255, 58.0F / 255);
    // The cases pin both thresholds from each side: 59 and 60 for the accent, and 75 and 76 for
    // red.
    const std::vector<std::pair<int, QColor>> cases{{0, theme.textSecondary},
                                                    {59, theme.textSecondary},
                                                    {60, theme.accent},
                                                    {75, theme.accent},
                                                    {76, red},
                                                    {80, red}};
    auto view = makeView();
    for (const auto& [count, color] : cases) {
        EXPECT_EQ(MetaPopoverView::counterColor(count), color) << count;
        // A goal of count characters must show "count / 80" in the colour counterColor gives for
        // that count.
        model->setSessionGoalText(QString(count, 'g'));
        EXPECT_EQ(view->counter()->text(), QString("%1 / 80").arg(count));
        EXPECT_EQ(view->counter()->color(), color) << count;
    }
}

TEST_F(MetaPopoverViewTest, TheGoalStopsAtEightyCharactersTypedOrPasted)
{
    auto view = makeView();
    view->show();
    view->goalField()->setFocus();
    // Typing 81 characters keeps 80 in both the model and the field.
    QTest::keyClicks(view->goalField(), QString(81, 'a'));
    EXPECT_EQ(model->sessionGoalText(), QString(80, 'a'));
    EXPECT_EQ(view->goalField()->toPlainText(), QString(80, 'a'));
    EXPECT_EQ(view->counter()->text(), "80 / 80");

    view->goalField()->clear();
    QString paste;
    // The pasted text cycles through the alphabet, so a cut at the wrong position would show in
    // the content and not only in the length.
    for (int i = 0; i < 200; ++i)
        paste += QChar('a' + i % 26);
    view->goalField()->insertPlainText(paste);
    EXPECT_EQ(model->sessionGoalText(), paste.left(80));
    EXPECT_EQ(view->goalField()->toPlainText(), paste.left(80));
}

TEST_F(MetaPopoverViewTest, ReturnTrimsTheGoal)
{
    auto view = makeView();
    view->show();
    view->goalField()->setFocus();
    // Whitespace is kept while typing and is only trimmed when Return commits the goal.
    QTest::keyClicks(view->goalField(), "  \t ");
    EXPECT_EQ(model->sessionGoalText(), "  \t ");
    QTest::keyClick(view->goalField(), Qt::Key_Return);
    EXPECT_EQ(model->sessionGoalText(), "");
    EXPECT_EQ(view->goalField()->toPlainText(), "");

    QTest::keyClicks(view->goalField(), " Kapitel 3 ");
    // Whatever Shift+Return adds, the plain Return that follows leaves only the trimmed words.
    QTest::keyClick(view->goalField(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(view->goalField(), Qt::Key_Return);
    EXPECT_EQ(model->sessionGoalText(), "Kapitel 3");
}

TEST_F(MetaPopoverViewTest, EscapeAndTheCloseButtonOnlyAskTheOwnerToClose)
{
    auto view = makeView();
    view->show();
    view->activateWindow();
    view->goalField()->setFocus();
    // Escape in the goal field asks once to close, but the view stays visible until its owner
    // acts.
    QTest::keyClick(view->goalField(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(view->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 2);
    // Escape with Shift held is not counted as a request to close.
    QTest::keyClick(view.get(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(MetaPopoverViewTest, TheGoalFieldTakesTheFocusOnAppearQueuedOnTheMainQueue)
{
    // On show the focus is not taken directly. It waits for a task on the scheduler, which
    // advance(0) runs, and even then only when focusGoal is true.
    for (const bool focusGoal : {true, false}) {
        auto view = makeView(focusGoal);
        view->show();
        QApplication::setActiveWindow(view.get());
        EXPECT_FALSE(view->goalField()->hasFocus());
        scheduler.advance(0);
        EXPECT_EQ(view->goalField()->hasFocus(), focusGoal) << focusGoal;
    }
}

TEST_F(MetaPopoverViewTest, TheGoalFieldIsOneLineHighUntilTheGoalNeedsTwo)
{
    auto view = makeView();
    view->show();
    view->goalField()->setFocus();
    // The empty field's height is the one-line height the later heights are measured against.
    const int empty = view->goalField()->height();
    QTest::keyClicks(view->goalField(), "Lesen");
    EXPECT_EQ(view->goalField()->height(), empty) << "an empty field is as high as one line";
    QTest::keyClicks(view->goalField(), " und dann die Quellen im Anhang sauber ordnen, alle");
    const int twoLines = view->goalField()->height();
    EXPECT_GT(twoLines, empty);
    QTest::keyClicks(view->goalField(), " und noch mehr Text fuer eine dritte Zeile");
    EXPECT_EQ(view->goalField()->height(), twoLines) << "at most two lines";
}

TEST_F(MetaPopoverViewTest, TheSwitchSetsHardcore)
{
    auto view = makeView();
    EXPECT_FALSE(view->hardcoreSwitch()->isChecked());
    // Checks both directions: the switch writes the model, and a model change moves the switch.
    view->hardcoreSwitch()->click();
    EXPECT_TRUE(model->sessionHardcore());
    model->setSessionHardcore(false);
    EXPECT_FALSE(view->hardcoreSwitch()->isChecked());
}

TEST_F(MetaPopoverViewTest, RendersWithFortyFiveMinutesHardcoreAndARedCounter)
{
    // 2700 seconds matches no pill, and 76 characters put the counter into red.
    model->setSessionDuration(2700);
    model->setSessionHardcore(true);
    model->setSessionGoalText(
        QString("Kapitel drei der Arbeit fertig schreiben und die Quellen im Anhang sauber ordnen").left(76));
    ASSERT_EQ(model->sessionGoalText().size(), 76);
    QWidget anchor;
    anchor.setGeometry(200, 300, 240, 18);
    anchor.show();
    MetaPopoverWindow window(makeView().release(), [] {});
    window.present(anchor);
    // The arrow tip points at the anchor's bottom centre, with 120 being half of the 240 width and
    // 18 its height.
    EXPECT_EQ(window.mapToGlobal(window.arrowTip().toPoint()), anchor.mapToGlobal(QPoint(120, 18)));
    EXPECT_TRUE(selectedLabels(*window.view()).empty());
    EXPECT_TRUE(window.view()->hardcoreSwitch()->isChecked());
    EXPECT_EQ(window.view()->counter()->text(), "76 / 80");
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    EXPECT_TRUE(window.grab().save(QStringLiteral(VESK_GALLERY_DIR "/meta-popover-2700-hardcore-76.png")));
}

// Under a control at the bottom of the screen there is no room: the popover
// is lifted to stay on the screen, also when a goal's second line makes it
// taller.
TEST_F(MetaPopoverViewTest, StaysOnTheScreenUnderAControlAtItsBottom)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    // The anchor sits 40 above the bottom of the available area, which leaves too little room
    // below it for the popover.
    anchor.setGeometry(area.left() + 200, area.bottom() - 40, 240, 18);
    anchor.show();
    MetaPopoverWindow window(makeView().release(), [] {});
    window.present(anchor);
    // Only the body is lifted, so the arrow stays horizontally on the anchor's centre.
    EXPECT_EQ(window.mapToGlobal(window.arrowTip().toPoint()).x(), anchor.mapToGlobal(QPoint(120, 0)).x());
    EXPECT_EQ(window.frameGeometry().bottom(), area.bottom() - MetaPopoverWindow::screenMargin);
    const int oneLine = window.height();
    window.view()->goalField()->setFocus();
    QTest::keyClicks(window.view()->goalField(), "Die Quellen im Anhang sauber ordnen und das Kapitel fertig");
    QApplication::processEvents(); // the layout's new size
    EXPECT_GT(window.height(), oneLine) << "a second line of the goal";
    EXPECT_EQ(window.frameGeometry().bottom(), area.bottom() - MetaPopoverWindow::screenMargin) << "still on it";
}

TEST_F(MetaPopoverViewTest, RendersInEveryLanguage)
{
    model->setSessionDuration(900);
    QWidget anchor;
    anchor.setGeometry(200, 300, 240, 18);
    anchor.show();
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    for (const char* code : {"en", "it", "fr", "es"}) {
        // Each language gets its own window without focusing the goal, and one gallery image is
        // saved per language code.
        MetaPopoverWindow window(makeView(false, Localizer(QLocale(QString::fromLatin1(code)))).release(), [] {});
        window.present(anchor);
        EXPECT_TRUE(window.grab().save(QStringLiteral(VESK_GALLERY_DIR "/meta-popover-%1.png").arg(code)));
    }
}

} // namespace
} // namespace vesk::test
