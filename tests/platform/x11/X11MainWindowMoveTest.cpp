#include "X11DesktopScene.h"
#include "app/MainWindow.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11ScreenProvider.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

namespace vesk::platform::testing {
namespace {

// Counts the releases of the left button that reach the window.
class ReleaseCounter final : public QObject {
public:
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ++releases;
        return false;
    }
};

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Where the server has the window now: a window manager moving a window
// tells its client only when the move ends.
QPoint onScreen(X11Connection& connection, const QWidget& window)
{
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection.xcb(), xcb_translate_coordinates(connection.xcb(), xcb_window_t(window.winId()), connection.root(), 0, 0),
        nullptr);
    if (!reply)
        return {};
    const QPoint position(reply->dst_x, reply->dst_y);
    free(reply);
    return position;
}

QStringList point(QPoint global)
{
    return {QString::number(global.x()), QString::number(global.y())};
}

// The main window on a real window manager (openbox): a click on its content
// (a press that the content leaves to the window, released at once, as a
// touchpad tap is) leaves the window where it is, and a drag moves it through
// the window manager's move, started once the pointer has moved. Started on
// a test server by the test below; skipped anywhere else.
TEST(X11MainWindowMoveTest, AQuickClickLeavesTheWindowWhereItIsAndADragMovesIt)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "Runs under the xcb platform (RunsOnARealWindowManager starts it so)";
    const auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    MainWindow window(screens, ownWindows);
    window.setContent(new QWidget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    ReleaseCounter counter;
    window.installEventFilter(&counter);
    const QPoint start = onScreen(*connection, window);
    const QPoint centre = window.geometry().center();

    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre) + QStringList{"click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.releases == 1; }, 5000));
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre + QPoint(30, 20)) + QStringList{"mousemove"}
                        + point(centre + QPoint(150, 100))));
    // Nothing is to happen: the wait runs out unless the window follows the pointer.
    EXPECT_FALSE(QTest::qWaitFor([&] { return onScreen(*connection, window) != start; }, 2000))
        << "the window moved to " << onScreen(*connection, window).x() << "," << onScreen(*connection, window).y();

    // The pointer moves with the button held, in steps the window manager
    // sees one by one: the window follows.
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre) + QStringList{"mousedown", "1"}));
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre + QPoint(12 * step, 8 * step))));
        QTest::qWait(20);
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (onScreen(*connection, window) - start).manhattanLength() > 100; }, 5000))
        << "the window stayed at " << onScreen(*connection, window).x() << "," << onScreen(*connection, window).y();
}

class X11MainWindowMoveRunTest : public X11DesktopScene { };

TEST_F(X11MainWindowMoveRunTest, RunsOnARealWindowManager)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    runUnderQtsConnection("X11MainWindowMoveTest.*", 1);
}

} // namespace
} // namespace vesk::platform::testing
