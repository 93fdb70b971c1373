// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "TestDesktop.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "ui/AppliedApplicationLook.h"
#include "ui/VeskTheme.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The fixture is a one-display simulated desktop with the main window shown. Members are destroyed
// in reverse order, so window_ goes before desktop_, and desktop_ goes before the scheduler and
// directory it was built on.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty result from applyScenario means the scenario was applied without complaint.
        ASSERT_TRUE(desktop_.applyScenario(test::oneDisplayScenario()).isEmpty());
        window_ = std::make_unique<MainWindow>(desktop_.interfaces().screens, desktop_);
        window_->show();
    }

    // The window as the desktop lists it.
    platform::OwnWindowInfo listed() const
    {
        // The window is matched by its number. If it is missing, a failure is recorded and a
        // default info is returned, so later checks fail instead of crashing.
        for (const platform::OwnWindowInfo& window : desktop_.ownWindows()) {
            if (window.number == window_->windowNumber())
                return window;
        }
        ADD_FAILURE() << "the main window is not listed";
        return {};
    }

    void sendMouse(QEvent::Type type, QPoint globalPoint, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The event is sent straight to the widget, not through the platform's pointer. Its local
        // position is therefore worked out here from the global one.
        const QPointF local = window_->mapFromGlobal(QPointF(globalPoint));
        QMouseEvent event(type, local, QPointF(globalPoint), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &event);
    }

    QTemporaryDir directory_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, HasNoTitleBarAndStartsAtItsDefaultSizeCentredOnTheMainDisplay)
{
    EXPECT_TRUE(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window_->size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
    const platform::OwnWindowInfo window = listed();
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.isPanel);
    EXPECT_EQ(window.frame.size(), QSizeF(MainWindow::defaultWidth, MainWindow::defaultHeight));
    // The frame's centre must equal the centre of the visible frame of display 0.
    EXPECT_EQ(window.frame.center(), desktop_.displays().at(0).visibleFrame.center());
    // Widget positions are top-left; the desktop lists bottom-left frames.
    EXPECT_EQ(desktop_.quartzRect(window.frame), QRectF(window_->geometry()));
}

TEST_F(MainWindowTest, ADragOnTheBackgroundMovesTheWindowAndTheDesktopFollows)
{
    const QPoint start = window_->geometry().center();
    const QPoint topLeft = window_->pos();
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A shift of (40, 25) with the left button held is taken to go past the drag distance, and the
    // window follows by the same offset.
    sendMouse(QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, start + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(window_->pos(), topLeft + QPoint(40, 25));
    // After the drag, the frame the desktop lists still matches the widget's geometry.
    EXPECT_EQ(desktop_.quartzRect(listed().frame), QRectF(window_->geometry()));

    // Moving the pointer without a button held moves nothing.
    sendMouse(QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window_->pos(), topLeft + QPoint(40, 25));
}

// A move starts only once the pointer has gone the drag distance with the
// button held: a click, and the small shift of a tap, move nothing.
TEST_F(MainWindowTest, AClickOrAShiftShorterThanTheDragDistanceLeavesTheWindowWhereItIs)
{
    const QPoint start = window_->geometry().center();
    const QPoint topLeft = window_->pos();
    // One less than the drag distance: if the distance were 10, shifts of 9 along one axis would
    // still count as a click.
    const int below = QApplication::startDragDistance() - 1;
    for (const QPoint shift : {QPoint(0, 0), QPoint(1, 1), QPoint(below, 0), QPoint(0, -below)}) {
        sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(QEvent::MouseMove, start + shift, Qt::NoButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, start + shift, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(window_->pos(), topLeft) << shift.x() << "," << shift.y();
        // After the release, motion moves nothing.
        sendMouse(QEvent::MouseMove, start + QPoint(80, 60), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(window_->pos(), topLeft) << shift.x() << "," << shift.y();
    }
}

TEST_F(MainWindowTest, TheKeyboardClosesAndMinimisesTheWindow)
{
    // Closing uses the platform's standard Close sequence, and minimising uses Ctrl+M.
    EXPECT_EQ(window_->closeAction()->shortcut(), QKeySequence(QKeySequence::Close));
    EXPECT_EQ(window_->minimizeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));

    window_->minimizeAction()->trigger();
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_FALSE(listed().visible) << "a minimised window is off screen";

    window_->showNormal();
    EXPECT_TRUE(listed().visible);
    window_->closeAction()->trigger();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(listed().visible);
}

// Without the desktop's own menu bar the menus are a right click away.
TEST_F(MainWindowTest, ARightClickOnTheBackgroundShowsTheMenusWithoutAMenuBar)
{
    // The menu texts are set by retranslate before the menu is opened.
    window_->retranslate(Localizer());
    QStringList shown;
    // sendEvent is expected not to return while the menu is open. This zero timer, queued first,
    // runs inside the menu's loop, reads the open popup's actions and closes it, which lets
    // sendEvent return.
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions())
                shown << action->text();
            menu->close();
        }
    });
    const QPoint point(20, 200);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, window_->mapToGlobal(point));
    QApplication::sendEvent(window_.get(), &event);
    // Only presence is checked, not the order of the items.
    for (const char* text : {"Über VESK", "Nach Updates suchen…", "Einstellungen…", "VESK beenden", "Schließen"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}

// The menu a right click opens is the toolkit's, drawn in Vesk's dark look.
TEST_F(MainWindowTest, TheRightClickMenuIsDark)
{
    // The look applies Vesk's application look for the lifetime of this test.
    const test::AppliedApplicationLook look;
    const VeskTheme& theme = VeskTheme::shared();
    window_->retranslate(Localizer());
    QImage shown;
    QRect firstItem;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Making the first item active draws it as the item under the pointer, so its
            // highlight colour can be sampled.
            menu->setActiveAction(menu->actions().at(0));
            firstItem = menu->actionGeometry(menu->actions().at(0));
            shown = menu->grab().toImage();
            menu->close();
        }
    });
    const QPoint point(20, 200);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, window_->mapToGlobal(point));
    QApplication::sendEvent(window_.get(), &event);
    ASSERT_FALSE(shown.isNull());
    // The grabbed menu is also saved as a picture in VESK_GALLERY_DIR.
    QDir().mkpath(VESK_GALLERY_DIR);
    EXPECT_TRUE(shown.save(QDir(VESK_GALLERY_DIR).filePath("main-window-menu.png")));

    // One sample is taken 3 pixels above the bottom edge at mid-width, on the background. The
    // other is taken 3 pixels inside the right end of the active item.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() - 3), theme.panelTop);
    EXPECT_EQ(shown.pixelColor(firstItem.right() - 3, firstItem.center().y()), theme.accent)
        << "the item under the pointer";
}

} // namespace
