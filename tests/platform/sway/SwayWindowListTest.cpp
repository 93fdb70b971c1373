// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayFixture.h"
#include "platform/sway/SwayWindowControl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace vesk::platform;

using SwayWindowListTest = SwayFixture;

namespace {

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Two tiled windows share the output: each listed with its process, app id,
// title and place, their frames (title bars included) filling the output;
// placed, a window's frame is exactly where it was put. The output is not at
// the layout's corner, so that the places are told in layout coordinates.
TEST_P(SwayWindowListTest, ListsEveryWindowWithItsPlace)
{
    ASSERT_TRUE(ipc_.runCommand(QStringLiteral("output HEADLESS-1 position 100 50")));
    const SwayWindow* first = openWindow(QStringLiteral("vesk-a"));
    ASSERT_TRUE(first);
    const qint64 firstId = first->id;
    const SwayWindow* second = openWindow(QStringLiteral("vesk-b"));
    ASSERT_TRUE(second);
    const qint64 secondId = second->id;
    ASSERT_TRUE(waitUntil(firstId, [](const SwayWindow& window) { return !window.focused; }));

    const SwayWindow a = *windows_.window(firstId);
    const SwayWindow b = *windows_.window(secondId);
    EXPECT_EQ(a.appId.toStdString(), "vesk-a");
    EXPECT_EQ(a.title.toStdString(), "vesk-a title");
    EXPECT_GT(a.pid, 0);
    EXPECT_NE(a.pid, b.pid);
    EXPECT_FALSE(a.xwayland);
    EXPECT_TRUE(b.focused);
    for (const SwayWindow& window : {a, b}) {
        EXPECT_EQ(window.workspace.toStdString(), "1");
        EXPECT_EQ(window.output.toStdString(), "HEADLESS-1");
        EXPECT_TRUE(window.visible);
        EXPECT_FALSE(window.floating || window.fullscreen || window.inScratchpad);
        // The title bar above the content, borders of one width on the other sides.
        const int border = window.content.left() - window.frame.left();
        EXPECT_GT(border, 0);
        EXPECT_EQ(window.frame.right() - window.content.right(), border);
        EXPECT_EQ(window.frame.bottom() - window.content.bottom(), border);
        EXPECT_GT(window.content.top() - window.frame.top(), border);
    }
    EXPECT_FALSE(a.frame.intersects(b.frame));
    EXPECT_EQ(a.frame.united(b.frame), QRect(100, 50, 1280, 720));

    // Placed with a title bar of sway's (the test client draws none of its own
    // and takes sway's only when told), the frame holds it.
    const QRect placed(200, 130, 400, 300);
    ASSERT_TRUE(ipc_.runCommand(QStringLiteral("[con_id=%1] border normal").arg(firstId)));
    ASSERT_TRUE(SwayWindowControl(ipc_).place(firstId, placed));
    EXPECT_TRUE(waitUntil(firstId,
                          [&](const SwayWindow& window) {
                              return window.floating && window.frame == placed
                                     && window.content.top() > placed.top() + 2;
                          }))
        << "frame " << windows_.window(firstId)->frame.x() << "," << windows_.window(firstId)->frame.y() << " "
        << windows_.window(firstId)->frame.width() << "x" << windows_.window(firstId)->frame.height();
}

// An Xwayland window is listed by its X11 class, with its process. sway's
// Xwayland takes clients of sway's own user only, so the client runs as that
// user (a copy of it where that user can run it), on the display sway gives
// the programs it starts.
TEST_P(SwayWindowListTest, ListsAnXwaylandWindowByItsClass)
{
    QTemporaryDir folder(QStringLiteral("/tmp/vesk-xwayland-XXXXXX"));
    const QString client = folder.filePath(QStringLiteral("client"));
    const QString displayFile = folder.filePath(QStringLiteral("display"));
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), everyone));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_X11_TEST_CLIENT), client));
    ASSERT_TRUE(ipc_.runCommand(QStringLiteral("exec echo $DISPLAY > %1").arg(displayFile)));
    QString display;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(displayFile);
            display = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
            return !display.isEmpty();
        },
        10000));

    QProcess x11Client;
    x11Client.start(QStringLiteral("setpriv"),
                    {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "DISPLAY=" + display, client,
                     "--class", "vesk-x,VeskX", "--title", "x title"});
    ASSERT_TRUE(x11Client.waitForStarted());
    const qint64 pid = x11Client.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows_.windowsOf(pid).empty(); }, 20000));
    const SwayWindow window = windows_.windowsOf(pid).front();
    EXPECT_TRUE(window.xwayland);
    EXPECT_EQ(window.appId.toStdString(), "VeskX");
    EXPECT_EQ(window.title.toStdString(), "x title");
    EXPECT_EQ(window.workspace.toStdString(), "1");
    x11Client.kill();
    x11Client.waitForFinished();
}

// A popup (an xdg popup: a menu, a tooltip) is not in sway's tree: a window
// with a popup larger than itself is listed alone, at its own frame.
TEST_P(SwayWindowListTest, APopupIsNotListed)
{
    ASSERT_TRUE(ipc_.runCommand(QStringLiteral("for_window [app_id=\"menu\"] floating enable")));
    const qint64 pid = sway_.startClient({QStringLiteral("--app-id"), QStringLiteral("menu"), QStringLiteral("--popup"),
                                          QStringLiteral("600x500+10+10")});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(windows_.refresh());
    ASSERT_EQ(windows_.windowsOf(pid).size(), 1u);
    EXPECT_LT(windows_.windowsOf(pid).front().frame.width(), 600);
    EXPECT_EQ(windows_.windows().size(), 1u);
}

// What sway reports of a window reaches the list by itself, each change
// from the event it brings, without asking again.
TEST_P(SwayWindowListTest, FollowsTheWindowEvents)
{
    const SwayWindow* opened = openWindow(QStringLiteral("vesk-a"));
    ASSERT_TRUE(opened);
    const qint64 id = opened->id;
    struct Step {
        const char* command;
        std::function<bool(const SwayWindow*)> holds;
    };
    const std::vector<Step> steps{
        {"move container to workspace 2", [](auto* w) { return w && w->workspace == "2" && !w->visible; }},
        {"fullscreen enable", [](auto* w) { return w && w->fullscreen; }},
        {"move scratchpad", [](auto* w) { return w && w->inScratchpad && w->workspace.isEmpty() && !w->visible; }},
        {"kill", [](auto* w) { return w == nullptr; }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(ipc_.runCommand(QStringLiteral("[con_id=%1] %2").arg(id).arg(QLatin1String(step.command))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return step.holds(windows_.window(id)); }, 10000)) << step.command;
    }
}

// The time from a change to the window list: to sway's event, and to the
// list read again after it, over a few dozen moves between workspaces. The
// wait is the event loop's own, woken by the list (qWaitFor's naps would
// round the times up to theirs).
TEST_P(SwayWindowListTest, MeasuresTheTimeFromAMoveToTheList)
{
    const SwayWindow* opened = openWindow(QStringLiteral("vesk-a"));
    ASSERT_TRUE(opened);
    const qint64 id = opened->id;
    std::vector<qint64> toEvent;
    std::vector<qint64> toList;
    QElapsedTimer timer;
    QEventLoop loop;
    QString workspace;
    QObject::connect(&ipc_, &SwayIpc::event, &loop, [&](SwayIpc::Event type, const QJsonObject& payload) {
        if (type == SwayIpc::Event::window && payload.value(QStringLiteral("change")).toString() == "move")
            toEvent.push_back(timer.nsecsElapsed() / 1000);
    });
    QObject::connect(&windows_, &SwayWindowList::changed, &loop, [&] {
        if (windows_.window(id)->workspace == workspace) {
            toList.push_back(timer.nsecsElapsed() / 1000);
            loop.quit();
        }
    });
    for (int round = 0; round < 30; ++round) {
        workspace = round % 2 ? QStringLiteral("1") : QStringLiteral("2");
        timer.start();
        ipc_.send(SwayIpc::Message::runCommand,
                  QStringLiteral("[con_id=%1] move container to workspace %2").arg(id).arg(workspace).toUtf8());
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(toList.size(), size_t(round + 1));
    }
    ASSERT_EQ(toEvent.size(), toList.size());
    std::cout << releaseName().toStdString() << ": a move to another workspace heard " << median(toEvent)
              << " us after the command (median), in the list " << median(toList) << " us after" << std::endl;
}

// sway sends nothing for a floating window moved within its workspace: its
// tick, sent after the move, comes with no window event before it. The list
// has the new place once it reads the tree again. (The size stays the
// client's own: a floating window's size is the one it draws, and a client
// that draws its old size after sway asked for another keeps it.)
TEST_P(SwayWindowListTest, AMoveWithinTheWorkspaceComesWithoutAnEvent)
{
    const SwayWindow* opened = openWindow(QStringLiteral("vesk-a"));
    ASSERT_TRUE(opened);
    const qint64 id = opened->id;
    SwayWindowControl control(ipc_);
    ASSERT_TRUE(control.place(id, QRect(100, 80, 400, 300)));
    ASSERT_TRUE(waitUntil(id, [](const SwayWindow& window) { return window.frame == QRect(100, 80, 400, 300); }));
    ASSERT_TRUE(ipc_.subscribe({SwayIpc::Event::tick}));

    QStringList heard;
    QObject::connect(&ipc_, &SwayIpc::event, &windows_, [&](SwayIpc::Event type, const QJsonObject& payload) {
        heard << (type == SwayIpc::Event::tick ? payload.value(QStringLiteral("payload")).toString()
                                               : payload.value(QStringLiteral("change")).toString());
    });
    ASSERT_TRUE(control.place(id, QRect(300, 200, 400, 300)));
    ASSERT_TRUE(ipc_.call(SwayIpc::Message::sendTick, "after the move"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains("after the move"); }, 5000));
    EXPECT_EQ(heard.join(", ").toStdString(), "after the move");
    EXPECT_TRUE(waitUntil(id, [](const SwayWindow& window) { return window.frame == QRect(300, 200, 400, 300); }))
        << "frame " << windows_.window(id)->frame.x() << "," << windows_.window(id)->frame.y() << " "
        << windows_.window(id)->frame.width() << "x" << windows_.window(id)->frame.height();
}

INSTANTIATE_FOR_EVERY_SWAY(SwayWindowListTest);
