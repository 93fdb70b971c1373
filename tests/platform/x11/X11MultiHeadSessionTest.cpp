// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11RandrMonitors.h"
#include "X11SessionChild.h"
#include "X11TestServer.h"
#include "XvfbFramebuffer.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "platform/x11/X11Desktop.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace vesk::platform::testing {
namespace {

// What the test below hands the session run: its folder, Xvfb's framebuffer
// folder, and the heads' places in screen 0's framebuffer ("x,y,w,h;...").
const char* const sessionRootVariable = "VESK_X11_MULTIHEAD_ROOT";
const char* const framebufferVariable = "VESK_X11_MULTIHEAD_FRAMEBUFFERS";
const char* const headsVariable = "VESK_X11_MULTIHEAD_HEADS";

// What one step of the run may take (a window coming up, the session
// starting, the heads covered) on a loaded machine: a build with sanitizers
// with many tests at once. Steps that go well end as soon as they hold.
constexpr int stepTimeoutMs = 60000;
// The whole run in its process, which reports its own failure well before:
// its steps at most, its start and its end.
constexpr int runTimeoutMs = 8 * stepTimeoutMs;

const QString editorID = QStringLiteral("org.vesk.heads.Editor");
constexpr QRgb editorColour = 0x30c040;
constexpr QRgb otherColour = 0xc03030;
constexpr QRgb rootColour = 0x2060a0;
constexpr QSize headSize(1280, 800);

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

std::vector<QRect> rectsFromText(const QString& text)
{
    std::vector<QRect> rects;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList numbers = part.split(u',');
        if (numbers.size() == 4)
            rects.emplace_back(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
    }
    return rects;
}

// Paints the root window's background, over a connection of the test's own.
bool paintRoot(QRgb colour)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool open = !xcb_connection_has_error(c);
    if (open) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::uint32_t pixel = colour & 0xffffff;
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c, 0, root, 0, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    xcb_disconnect(c);
    return open;
}

// How a head looks against what it should: the pixels that do not show the
// colour expected there (a rect of the head's own coordinates), and the
// pixels anywhere on the head that show a colour none of Vesk's windows shows
// (the root's, the other application's).
struct HeadCheck {
    int wrong = 0;
    int leaks = 0;
    QString samples;

    bool passes() const { return wrong == 0 && leaks == 0; }
    std::string text() const
    {
        return std::to_string(wrong) + " pixels wrong, " + std::to_string(leaks) + " leaking:" + samples.toStdString();
    }
};

struct Expectation {
    QRect rect;
    QRgb colour;
};

// One of Vesk's shown top-level windows, where the server has it (the heads
// are at scale 1: Qt's global coordinates are the root's pixels).
struct ShownWindow {
    QString title;
    QRect frame;
};

std::vector<ShownWindow> shownWindows()
{
    std::vector<ShownWindow> shown;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            shown.push_back({window->title(), window->frameGeometry()});
    }
    return shown;
}

std::string windowsText(const std::vector<ShownWindow>& windows)
{
    QString text;
    for (const ShownWindow& window : windows)
        text += QStringLiteral(" \"%1\" %2;").arg(window.title, rectText(window.frame));
    return text.toStdString();
}

// Whether the screen shows anything but black within the rect: a bar draws
// its card there, where the overlay alone would be black.
bool showsSomething(const QImage& screen, const QRect& rect)
{
    const QRect inside = rect & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if ((screen.pixel(x, y) & 0xffffff) != 0)
                return true;
        }
    }
    return false;
}

HeadCheck checkHead(const QImage& head, const std::vector<Expectation>& expectations)
{
    HeadCheck check;
    if (head.isNull()) {
        check.wrong = -1;
        return check;
    }
    for (int y = 0; y < head.height(); ++y) {
        for (int x = 0; x < head.width(); ++x) {
            const QRgb pixel = head.pixel(x, y) & 0xffffff;
            const bool wrong = std::any_of(expectations.begin(), expectations.end(), [&](const Expectation& e) {
                return e.rect.contains(x, y) && pixel != e.colour;
            });
            const bool leak = pixel == rootColour || pixel == otherColour;
            if ((wrong || leak) && check.samples.size() < 200)
                check.samples += QStringLiteral(" %1,%2=%3").arg(x).arg(y).arg(colourText(pixel));
            check.wrong += wrong;
            check.leaks += leak;
        }
    }
    return check;
}

// A session of the whole application over two heads, started by the test
// below under the xcb platform on its test server, skipped anywhere else. The
// allowed editor is on the first head, another application's window on the
// second: both heads are black but for the editor's hole.
class X11MultiHeadSessionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")
            || qEnvironmentVariableIsEmpty(sessionRootVariable))
            GTEST_SKIP() << "Runs under the xcb platform on a test server (X11MultiHeadSessionTest starts it so)";
        root = QDir(qEnvironmentVariable(sessionRootVariable));
        heads = rectsFromText(qEnvironmentVariable(headsVariable));
        ASSERT_EQ(heads.size(), 2u);
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applications);
        QFile entry(applications + QStringLiteral("/") + editorID + QStringLiteral(".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Editor\nStartupWMClass=VeskHeadsEditor\n"
                                   "Exec=\"%1\" --class veskheadseditor,VeskHeadsEditor --title Editor "
                                   "--geometry 400x300+%2+%3 --background %4\n")
                        .arg(QStringLiteral(VESK_X11_TEST_CLIENT))
                        .arg(heads[0].x() + 100)
                        .arg(heads[0].y() + 150)
                        .arg(colourText(editorColour))
                        .toUtf8());
        entry.close();
        ASSERT_TRUE(paintRoot(rootColour));

        // Another application, on the second head, runs before the session.
        other.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                    {"--class", "veskheadsother,VeskHeadsOther", "--title", "Other", "--geometry",
                     QStringLiteral("400x300+%1+%2").arg(heads[1].x() + 200).arg(heads[1].y() + 150), "--background",
                     colourText(otherColour)});
        // Its window's id, on a line of its own once the window manager has taken the window in.
        const QDeadlineTimer named(stepTimeoutMs);
        while (!other.canReadLine() && !named.hasExpired()) {
            if (!other.waitForReadyRead(int(named.remainingTime())))
                break;
        }
        ASSERT_TRUE(other.canReadLine()) << "the other application named no window";
        otherWindow = other.readLine().trimmed().toUInt();
        ASSERT_NE(otherWindow, xcb_window_t(XCB_WINDOW_NONE));

        desktop = X11Desktop::create(QStringLiteral("Vesk"));
        ASSERT_TRUE(desktop) << "no X11 desktop on " << qgetenv("DISPLAY").constData();
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* window = desktop->windowCache().window(otherWindow);
            return window && window->mapped;
        }));
        otherRect = desktop->windowCache().window(otherWindow)->clientGeometry;

        app = composeVeskApp(desktop->interfaces(), scheduler, root);
        ASSERT_TRUE(app->isReady());
        app->launch();
    }

    void TearDown() override
    {
        app.reset();
        if (const X11ManagedWindow* editor = editorWindow(); editor && editor->pid)
            ::kill(pid_t(*editor->pid), SIGTERM);
        desktop.reset();
        other.kill();
        other.waitForFinished();
    }

    bool runUntil(const std::function<bool()>& condition, int timeoutMs = stepTimeoutMs)
    {
        return runFramesUntil(scheduler, condition, timeoutMs);
    }

    const X11ManagedWindow* editorWindow() const
    {
        if (!desktop)
            return nullptr;
        for (const X11ManagedWindow& window : desktop->windowCache().windows()) {
            if (window.className == QStringLiteral("VeskHeadsEditor"))
                return &window;
        }
        return nullptr;
    }

    QImage head(const QImage& screen, std::size_t index) const { return screen.copy(heads[index]); }

    QDir root;
    std::vector<QRect> heads;
    QProcess other;
    xcb_window_t otherWindow = XCB_WINDOW_NONE;
    // Where the other application's window is, as the cache last listed it.
    QRect otherRect;
    ManualScheduler scheduler;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<VeskApp> app;
};

TEST_F(X11MultiHeadSessionRun, EveryHeadIsBlackButTheAllowedWindowsHoleAndHasBarsOfItsOwn)
{
    SessionManager& session = app->sessionManager();
    const std::optional<QUrl> editorURL = desktop->workspace().urlForApplication(editorID);
    ASSERT_TRUE(editorURL);
    session.startSession(3600, {editorID}, {{editorID, *editorURL}}, QStringLiteral("Write"), false, 0);
    ASSERT_TRUE(runUntil([&] { return session.isSessionActive() && editorWindow() && editorWindow()->mapped; }));

    // The middle of the editor shows through its hole, on whichever head the
    // window manager put it; the other application's window is black, and no
    // head shows the root or that window anywhere. Each head shows bars of
    // the session's own (its apps bar at least): a window that is not the
    // full-screen black, within the head, drawn there over the black.
    const QString folder = qEnvironmentVariable(framebufferVariable);
    QImage screen;
    QRect editorRect;
    std::vector<HeadCheck> checks(heads.size());
    std::vector<ShownWindow> shown;
    std::vector<int> bars(heads.size());
    const bool covered = runUntil([&] {
        const X11ManagedWindow* editor = editorWindow();
        if (!editor)
            return false;
        editorRect = editor->clientGeometry;
        if (const X11ManagedWindow* otherApplication = desktop->windowCache().window(otherWindow))
            otherRect = otherApplication->clientGeometry;
        const std::vector<Expectation> expectations{
            {QRect(editorRect.center() - QPoint(20, 20), QSize(40, 40)), editorColour}, {otherRect, 0x000000}};
        screen = vesk::testing::readXvfbFramebuffer(folder, 0);
        if (screen.isNull())
            return false;
        shown = shownWindows();
        for (std::size_t i = 0; i < heads.size(); ++i) {
            std::vector<Expectation> onHead;
            for (const Expectation& expectation : expectations)
                onHead.push_back({expectation.rect.translated(-heads[i].topLeft()), expectation.colour});
            checks[i] = checkHead(head(screen, i), onHead);
            bars[i] = int(std::count_if(shown.begin(), shown.end(), [&](const ShownWindow& window) {
                return heads[i].contains(window.frame) && window.frame != heads[i]
                       && showsSomething(screen, window.frame);
            }));
        }
        return std::all_of(checks.begin(), checks.end(), [](const HeadCheck& check) { return check.passes(); })
               && std::all_of(bars.begin(), bars.end(), [](int count) { return count > 0; });
    });
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    screen.save(QStringLiteral(VESK_GALLERY_DIR "/x11-heads-%1.png").arg(qEnvironmentVariable("VESK_X11_LAYOUT")));
    EXPECT_TRUE(covered) << "editor " << rectText(editorRect).toStdString() << ", other "
                         << rectText(otherRect).toStdString() << "; first head: " << checks[0].text() << ", "
                         << bars[0] << " bars; second head: " << checks[1].text() << ", " << bars[1]
                         << " bars; Vesk's windows:" << windowsText(shown);
    // Each of Vesk's windows belongs to one head: none, the full-screen black
    // least of all, reaches over both.
    shown = shownWindows();
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [&](const ShownWindow& window) {
        return window.frame.intersects(heads[0]) && window.frame.intersects(heads[1]);
    })) << "Vesk's windows:" << windowsText(shown);

    session.confirmManualExit(SessionExitAppDisposition::leaveOpen);
    EXPECT_TRUE(runUntil([&] { return !session.isSessionActive(); }));
}

// Two heads side by side, as the desktop may get them: RandR monitors over
// one wide screen (the usual case), or Xinerama joining two screens.
struct HeadsLayout {
    const char* name;
    X11TestServer::Layout server;
    bool randrMonitors;
};

const HeadsLayout headsLayouts[] = {
    {"RandrMonitors", {{QSize(headSize.width() * 2, headSize.height())}, false}, true},
    {"Xinerama", {{headSize, headSize}, true}, false},
};

class X11MultiHeadSessionTest : public ::testing::TestWithParam<HeadsLayout> { };

TEST_P(X11MultiHeadSessionTest, RunsASessionOverBothHeads)
{
    const HeadsLayout& layout = GetParam();
    if (const QString missing = X11TestServer::missingTools(X11WindowManager::openbox, layout.server.xinerama);
        !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    X11TestServer server;
    ASSERT_TRUE(server.start(layout.server)) << server.error().toStdString();
    const std::vector<QRect> heads{QRect(QPoint(0, 0), headSize), QRect(QPoint(headSize.width(), 0), headSize)};
    std::unique_ptr<X11Connection> connection = X11Connection::open(server.display());
    ASSERT_TRUE(connection);
    if (layout.randrMonitors) {
        ASSERT_TRUE(setRandrMonitors(*connection, heads));
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = sessionChildEnvironment(server, QDir(folder.path()));
    environment.insert(QString::fromLatin1(sessionRootVariable), folder.path());
    environment.insert(QString::fromLatin1(framebufferVariable), server.framebufferFolder());
    environment.insert(QString::fromLatin1(headsVariable), rectText(heads[0]) + u';' + rectText(heads[1]));
    environment.insert(QStringLiteral("VESK_X11_LAYOUT"), QString::fromLatin1(layout.name));
    runTestChild(environment, QStringLiteral("X11MultiHeadSessionRun.*"), 1, runTimeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11MultiHeadSessionTest, ::testing::ValuesIn(headsLayouts),
                         [](const auto& layoutInfo) { return std::string(layoutInfo.param.name); });

} // namespace
} // namespace vesk::platform::testing
