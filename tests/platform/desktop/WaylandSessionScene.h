// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QtPrinters.h"
#include "SessionChild.h"
#include "WaylandTestCompositor.h"
#include "app/MainWindow.h"
#include "app/SessionManagerComposition.h"
#include "app/SessionSetupView.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "platform/desktop/RealDesktop.h"
#include "platform/wayland/CompositorWindows.h"
#include "platform/wayland/LayerShellOverlay.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "setup/AnalyticsNoticeCard.h"
#include "setup/SessionSetupModel.h"
#include "setup/SetupColumnView.h"
#include "setup/StartControl.h"
#include "ui/FilledButton.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::platform::testing {

// The folder the driver hands the session run: its store, settings, the
// programs' logs and the screenshots the bed took for it.
inline const char* const waylandSessionRootVariable = "VESK_WAYLAND_SESSION_ROOT";
// The compositor of the bed the session runs on ("sway_1_7", "kwin_6_3").
inline const char* const waylandCompositorVariable = "VESK_WAYLAND_COMPOSITOR";
// A line of the session asking the bed for real input or a screenshot:
// "PREFIX SERIAL VERB ARGUMENTS"; the driver answers in the file "answer-SERIAL"
// of the session's root ("ok" or "failed"), a screenshot in "screen-SERIAL.png" first.
inline const char* const bedRequestPrefix = "vesk-wayland-e2e: ";
// A line of the session's output that the test's own output repeats.
inline const char* const waylandFigurePrefix = "vesk-wayland-e2e figure: ";

inline const QString waylandEditorID = QStringLiteral("org.vesk.e2e.Editor");
inline const QString waylandNotesID = QStringLiteral("org.vesk.e2e.Notes");
inline const QString waylandChatID = QStringLiteral("org.vesk.e2e.Chat");
inline constexpr QRgb waylandEditorColour = 0x30c040;
inline constexpr QRgb waylandNotesColour = 0x4060e0;
inline constexpr QRgb waylandChatColour = 0xc03030;

inline std::string rectString(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// The same colour, but for a compositor's rounding.
inline bool nearlyColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
           && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// The test client's arguments for a window of that program: its app id, title,
// size and colour, its presses and keys logged in `log`.
inline QStringList waylandClientArguments(const QString& appId, const QString& title, QSize size, QRgb colour,
                                          const QString& log)
{
    return {QStringLiteral("--app-id"), appId,
            QStringLiteral("--title"),  title,
            QStringLiteral("--size"),   QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
            QStringLiteral("--color"),  QStringLiteral("%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0')),
            QStringLiteral("--log"),    log};
}

// Installs a desktop entry (`id`.desktop) in the data folder that starts the test client with these arguments.
inline void writeWaylandEntry(const QString& dataHome, const QString& id, const QString& name,
                              const QStringList& arguments)
{
    QString exec = QStringLiteral("\"%1\"").arg(QStringLiteral(VESK_WAYLAND_TEST_CLIENT));
    for (const QString& argument : arguments)
        exec += QStringLiteral(" \"%1\"").arg(argument);
    test::writeEntry(dataHome, id, name, id, "Exec=" + exec.toUtf8() + "\n");
}

// A session of the whole application, composed as the program composes it,
// on the Wayland desktop of a real compositor (sway or KWin of a test bed),
// with the editor, the notes and the chat installed and the chat running.
// The setup screen is a window of the compositor: Qt runs on its Wayland
// platform. Real input and screenshots come from the bed, which the driver
// (`runSessionOnTheCompositor`) holds: the session asks for them on its
// output. A test's fixture derives from it and runs in the child of the
// test program that the driver starts; anywhere else it skips.
class WaylandSessionScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("wayland")
            || qEnvironmentVariableIsEmpty(waylandSessionRootVariable))
            GTEST_SKIP() << "Runs under the wayland platform on a test bed (runSessionOnTheCompositor starts it so)";
        root = QDir(qEnvironmentVariable(waylandSessionRootVariable));
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        writeWaylandEntry(dataHome, waylandEditorID, QStringLiteral("Editor"),
                          waylandClientArguments(waylandEditorID, QStringLiteral("Editor"), QSize(400, 300),
                                                 waylandEditorColour, logOf(waylandEditorID)));
        writeWaylandEntry(dataHome, waylandNotesID, QStringLiteral("Notes"),
                          waylandClientArguments(waylandNotesID, QStringLiteral("Notes"), QSize(360, 280),
                                                 waylandNotesColour, logOf(waylandNotesID)));
        writeWaylandEntry(dataHome, waylandChatID, QStringLiteral("Chat"),
                          waylandClientArguments(waylandChatID, QStringLiteral("Chat"), QSize(480, 360),
                                                 waylandChatColour, logOf(waylandChatID)));
        // The chat runs before the session; the session launches the others from their entries.
        chat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        chat.start(QStringLiteral(VESK_WAYLAND_TEST_CLIENT),
                   waylandClientArguments(waylandChatID, QStringLiteral("Chat"), QSize(480, 360), waylandChatColour,
                                          logOf(waylandChatID)));
        ASSERT_TRUE(chat.waitForReadyRead(20000));

        ASSERT_NO_FATAL_FAILURE(openTheDesktop());
        ASSERT_TRUE(runUntil([&] { return windowOf(waylandChatID).has_value(); })) << "the chat is not listed";

        app = test::composeVeskApp(desktop->interfaces(), scheduler, root);
        ASSERT_TRUE(app->isReady());
        app->launch();
        qApp->installEventFilter(&pointerWatch);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&pointerWatch);
        app.reset();
        if (desktop) {
            for (const QString& id : {waylandEditorID, waylandNotesID}) {
                if (const std::optional<CompositorWindow> window = windowOf(id); window && window->pid > 0)
                    ::kill(pid_t(window->pid), SIGTERM);
            }
        }
        desktop.reset();
        chat.kill();
        chat.waitForFinished();
    }

    // The desktop as the program opens it over the bed's compositor: sway's
    // IPC, KWin's session bus with the script in a folder KWin can read, or
    // GNOME Shell's session bus with Vesk's extension.
    void openTheDesktop()
    {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (sway) {
            desktop = RealDesktop::openSway(qEnvironmentVariable("SWAYSOCK"), socket);
        } else if (gnomeShell) {
            desktop = RealDesktop::openGnomeShell(QDBusConnection::sessionBus(), socket);
        } else {
            ASSERT_TRUE(scriptFolder.isValid());
            ASSERT_TRUE(QFile::setPermissions(scriptFolder.path(), QFile::ReadOwner | QFile::WriteOwner
                                                                       | QFile::ExeOwner | QFile::ReadOther
                                                                       | QFile::ExeOther));
            desktop = RealDesktop::openKWin(QDBusConnection::sessionBus(), scriptFolder.path(), socket);
        }
        ASSERT_TRUE(desktop) << "no Wayland desktop on " << socket.toStdString();
    }

    QString logOf(const QString& id) const { return root.filePath(id + QStringLiteral(".log")); }
    // What the program's test client logged: its presses and keys.
    QByteArray logged(const QString& id) const
    {
        QFile log(logOf(id));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // The user picks the editor and the notes from the setup screen's list,
    // chooses an hour, types the goal, acknowledges the analytics notice and
    // clicks the start control, both through the compositor; the start
    // animation's end starts the session. With a name, the setup screen's
    // picture before the click goes into the gallery under it.
    void startTheSession(const QString& setupPicture = {})
    {
        SessionSetupModel& setup = app->setupView()->model();
        ASSERT_NO_FATAL_FAILURE(test::pickAnHourOfWriting(setup, {waylandEditorID, waylandNotesID}));
        ASSERT_TRUE(runUntil([&] {
            return setup.isStartReady() && app->mainWindow()->windowHandle()->isExposed() && ownToplevel();
        })) << "the setup screen is not a window of the compositor";
        const QWidget* acknowledge = app->setupView()->analyticsNotice()->acknowledgeButton();
        ASSERT_TRUE(clickOn(acknowledge, acknowledge->rect().center())) << pointerTrouble;
        ASSERT_TRUE(runUntil([&] { return !acknowledge->isVisible(); }));
        const StartControl* start = app->setupView()->column()->startControl();
        const QPoint symbol = start->symbolSquare().center().toPoint();
        if (!setupPicture.isEmpty()) {
            ASSERT_TRUE(pointAt(start, symbol));
            keepScreenshot(screenshot(), setupPicture);
        }
        SessionManager& session = app->sessionManager();
        ASSERT_FALSE(session.isSessionActive());
        QElapsedTimer sinceTheClick;
        sinceTheClick.start();
        ASSERT_TRUE(clickOn(start, symbol)) << pointerTrouble;
        ASSERT_TRUE(runUntil([&] { return session.isSessionActive(); }))
            << "animation " << toRaw(setup.animator().phase()).toStdString();
        sayFigure(QStringLiteral("the session started %1 ms after the click on the start control")
                      .arg(sinceTheClick.elapsed()));
    }

    // Waits until the session has launched the two allowed programs, the
    // compositor shows their windows and the chat is put away.
    void waitForTheAllowedWindows()
    {
        const bool shown = runUntil([&] {
            const std::optional<CompositorWindow> editor = windowOf(waylandEditorID);
            const std::optional<CompositorWindow> notes = windowOf(waylandNotesID);
            const std::optional<CompositorWindow> chatWindow = windowOf(waylandChatID);
            return editor && !editor->hidden && notes && !notes->hidden && chatWindow && chatWindow->hidden;
        });
        ASSERT_TRUE(shown) << listText();
    }

    // The compositor's list: the program's window (not a popup); none when it has none.
    std::optional<CompositorWindow> windowOf(const QString& appId) const
    {
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (window.appId == appId && !window.popup)
                return window;
        }
        return std::nullopt;
    }
    // Vesk's own toplevel (the main window) as the compositor lists it. KWin
    // lists Vesk's panels and the black too, as windows without an app id;
    // GNOME Shell lists Vesk's panels as Qt's windows, by their titles.
    std::optional<CompositorWindow> ownToplevel() const
    {
        static const QRegularExpression panelTitle(QStringLiteral("^Vesk [0-9a-f]{8}$"));
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (window.pid == QCoreApplication::applicationPid() && !window.appId.isEmpty() && !window.popup
                && !window.hidden && !panelTitle.match(window.title).hasMatch())
                return window;
        }
        return std::nullopt;
    }
    std::string listText() const
    {
        std::string text = "the compositor lists:";
        for (const CompositorWindow& window : desktop->compositor().windows().windows())
            text += " [" + window.appId.toStdString() + " " + window.title.toStdString() + " pid "
                    + std::to_string(window.pid) + " " + rectString(window.frame) + (window.hidden ? " hidden" : "")
                    + (window.popup ? " popup" : "") + "]";
        return text;
    }

    // Vesk's panels on the screen (its bars, the HUD), top-left, the black aside.
    std::vector<QRect> veskPanels() const
    {
        const QRect output = QGuiApplication::primaryScreen()->geometry();
        std::vector<QRect> panels;
        for (const OwnWindowInfo& own : desktop->ownWindows().ownWindows()) {
            const QRect frame = own.frame.toAlignedRect();
            if (!own.isPanel || !own.visible || frame.size() == output.size())
                continue;
            panels.emplace_back(frame.x(), output.height() - frame.y() - frame.height(), frame.width(), frame.height());
        }
        return panels;
    }

    // Whether one of Vesk's panels as large as the output (the black) is shown.
    bool blackShows() const
    {
        const QSize output = QGuiApplication::primaryScreen()->geometry().size();
        const std::vector<OwnWindowInfo> own = desktop->ownWindows().ownWindows();
        return std::any_of(own.begin(), own.end(), [&](const OwnWindowInfo& window) {
            return window.isPanel && window.visible && window.frame.toAlignedRect().size() == output;
        });
    }

    // Pixels outside the allowed windows' frames and Vesk's panels (each
    // widened by its shadow's room) that are not black, and where they lie.
    struct WrongPixels {
        int count = 0;
        QRect where;
        std::string samples;
        std::string text() const
        {
            return std::to_string(count) + " pixels differ, within " + rectString(where) + ":" + samples;
        }
    };
    static WrongPixels notBlackAround(const QImage& image, const std::vector<QRect>& allowed,
                                      const std::vector<QRect>& panels)
    {
        if (image.isNull())
            return {-1, {}, " no screenshot"};
        WrongPixels wrong;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QPoint point(x, y);
                const auto within = [&](const std::vector<QRect>& rects, int margin) {
                    return std::any_of(rects.begin(), rects.end(), [&](const QRect& rect) {
                        return rect.adjusted(-margin, -margin, margin, margin).contains(point);
                    });
                };
                if ((line[x] & 0xffffff) == 0 || within(allowed, 1) || within(panels, panelShadow))
                    continue;
                if (wrong.count < 8)
                    wrong.samples += QStringLiteral(" %1,%2=%3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(line[x] & 0xffffff, 6, 16, QLatin1Char('0'))
                                         .toStdString();
                ++wrong.count;
                wrong.where |= QRect(point, QSize(1, 1));
            }
        }
        return wrong;
    }

    // The frames of the allowed windows the compositor stacks in front of `id`'s.
    QRegion allowedInFrontOf(const QString& id) const
    {
        QRegion inFront;
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (window.popup || window.hidden)
                continue;
            if (window.appId == id)
                break;
            if (window.appId == waylandEditorID || window.appId == waylandNotesID)
                inFront += window.frame;
        }
        return inFront;
    }

    // Waits (bounded) until the screen shows the allowed windows in their
    // holes, each its colour over most of what the other leaves in sight of
    // its frame and nowhere else, Vesk's panels above the black and black
    // everywhere else; keeps the screenshot and says what differs when it
    // does not come to that.
    void expectOnlyTheAllowedWindowsShow(const QString& name)
    {
        QImage shot;
        WrongPixels wrong;
        std::string windows;
        const bool shows = runUntil(
            [&] {
                windows.clear();
                std::vector<QRect> allowed;
                for (const auto& [id, colour] :
                     {std::pair(waylandEditorID, waylandEditorColour), std::pair(waylandNotesID, waylandNotesColour)}) {
                    const std::optional<CompositorWindow> window = windowOf(id);
                    if (!window || window->hidden) {
                        windows += " " + id.toStdString() + " not shown;";
                        continue;
                    }
                    allowed.push_back(window->frame);
                    shot = shot.isNull() ? screenshot() : shot;
                    const QRect coloured = WaylandTestCompositor::rectOfColour(shot, colour);
                    // The hole keeps the frame's edge black; the compositor's decorations take a title's height.
                    // A window reaching past the output's edge shows its part on the output, and one the
                    // stage placed partly or wholly behind the other allowed window shows what that leaves.
                    const QRect inSight = (QRegion(window->frame & shot.rect()) - allowedInFrontOf(id)).boundingRect();
                    const bool inItsHole = inSight.isEmpty()
                                               ? coloured.isEmpty()
                                               : inSight.contains(coloured) && coloured.width() >= inSight.width() - 16
                                                     && coloured.height() >= inSight.height() - 48;
                    if (!inItsHole)
                        windows += " " + id.toStdString() + " in " + rectString(window->frame) + " shows its colour in "
                                   + rectString(coloured) + ";";
                }
                const std::vector<QRect> panels = veskPanels();
                if (panels.empty())
                    windows += " no panel of Vesk's shows;";
                shot = shot.isNull() ? screenshot() : shot;
                for (const QRect& panel : panels) {
                    if (!drawsSomething(shot, panel))
                        windows += " the panel at " + rectString(panel) + " shows black;";
                }
                wrong = notBlackAround(shot, allowed, panels);
                const bool asExpected = windows.empty() && wrong.count == 0;
                if (!asExpected)
                    shot = QImage();
                return asExpected;
            },
            30000);
        if (shot.isNull())
            shot = screenshot();
        keepScreenshot(shot, name);
        EXPECT_TRUE(shows) << windows << " " << wrong.text() << " (gallery: " << name.toStdString() << "-"
                           << compositorName.toStdString() << ".png) " << listText();
    }

    // Whether the screenshot shows anything but black there.
    static bool drawsSomething(const QImage& shot, const QRect& rect)
    {
        const QRect inside = rect & shot.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if ((shot.pixel(x, y) & 0xffffff) != 0)
                    return true;
            }
        }
        return false;
    }

    // A point of the output clear of Vesk's panels (and their shadows) and
    // of the allowed windows: only the black lies there.
    QPoint clearOfTheWindows() const
    {
        std::vector<QRect> taken = veskPanels();
        for (QRect& panel : taken)
            panel.adjust(-panelShadow, -panelShadow, panelShadow, panelShadow);
        for (const QString& id : {waylandEditorID, waylandNotesID}) {
            if (const std::optional<CompositorWindow> window = windowOf(id))
                taken.push_back(window->frame.adjusted(-8, -8, 8, 8));
        }
        const QRect output = QGuiApplication::primaryScreen()->geometry();
        for (int y = 8; y < output.height() - 8; y += 8) {
            for (int x = 8; x < output.width() - 8; x += 8) {
                if (std::none_of(taken.begin(), taken.end(), [&](const QRect& rect) { return rect.contains(x, y); }))
                    return {x, y};
            }
        }
        return {};
    }

    // Where a widget of one of Vesk's panels lies on the output: the panel's
    // surface follows its window's geometry. Qt's Wayland platform knows no
    // toplevel's place: on GNOME Shell the panel is a window the shell lists by its title.
    QPoint onTheOutput(const QWidget* widget, QPoint point) const
    {
        QPoint origin = widget->window()->geometry().topLeft();
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (gnomeShell && window.pid == QCoreApplication::applicationPid()
                && window.title == widget->window()->windowTitle())
                origin = window.frame.topLeft();
        }
        return origin + widget->mapTo(widget->window(), point);
    }

    // Moves the pointer onto the widget of one of Vesk's panels at `point`
    // (its own coordinates) and, once the widget has it, clicks there. sway
    // looks for the surface under the pointer only when the pointer moves:
    // one that came or went up since shows after a move, so the pointer
    // moves on by a pixel while the widget does not have it, as a user's hand does.
    bool clickOnPanel(const QWidget* widget, QPoint point)
    {
        QPoint onOutput = onTheOutput(widget, point);
        for (int step = 0; step < 10; ++step) {
            onOutput = onTheOutput(widget, point + QPoint(step % 2, 0));
            if (!movePointer(onOutput))
                return false;
            if (runUntil([&] { return widget->underMouse(); }, 2000))
                return click(onOutput);
        }
        return false;
    }

    void keepScreenshot(const QImage& image, const QString& name) const
    {
        test::keepScreenshot(image, name, compositorName);
    }

    // Moves the pointer through the compositor onto the widget at `point`
    // (its own coordinates) and waits until the widget has it: false when
    // another surface lies over it there. Where the compositor put the
    // window's content is read from the pointer: moved into the window's
    // frame, it is at a known place of the output and at the place the
    // window's own events give.
    bool pointAt(const QWidget* widget, QPoint point)
    {
        const std::optional<CompositorWindow> toplevel = ownToplevel();
        QWindow* window = widget->window()->windowHandle();
        if (!toplevel || !window) {
            pointerTrouble = "Vesk's window is not listed: " + listText();
            return false;
        }
        // A window the user started last may lie over it (KWin 6 gives a
        // window started without an activation token no focus): brought
        // forward, as from a task bar.
        if (!toplevel->focused) {
            desktop->compositor().windows().activate(toplevel->id);
            if (!runUntil([&] { return ownToplevel() && ownToplevel()->focused; })) {
                pointerTrouble = "Vesk's window does not come forward: " + listText();
                return false;
            }
        }
        // A pointer already at the probe's place moves no more: the next probe is a step aside.
        pointerWatch.window = window;
        pointerWatch.position.reset();
        QPoint probe;
        // The frame is read anew at each probe: a window just mapped may not be placed yet (GNOME Shell).
        for (int step = 0; step < 3 && !pointerWatch.position; ++step) {
            probe = ownToplevel().value_or(*toplevel).frame.center() + QPoint(8 * step + probes++ % 4, 8 * step);
            if (!movePointer(probe))
                break;
            runUntil([&] { return pointerWatch.position.has_value(); }, 3000);
        }
        if (!pointerWatch.position) {
            pointerTrouble =
                "no pointer event in Vesk's window at " + rectString(QRect(probe, QSize(1, 1))) + "; " + listText();
            return false;
        }
        const QPoint origin = probe - *pointerWatch.position;
        pointedAt = origin + widget->mapTo(widget->window(), point);
        pointerTrouble = "the widget at " + rectString(QRect(pointedAt, QSize(1, 1))) + " (the window at "
                         + rectString(QRect(origin, window->size())) + ") does not have the pointer";
        return movePointer(pointedAt) && runUntil([&] { return widget->underMouse(); });
    }
    bool clickOn(const QWidget* widget, QPoint point) { return pointAt(widget, point) && click(pointedAt); }

    // Real input through the bed, as the user's.
    bool movePointer(QPoint point) { return askTheBed(QStringLiteral("move %1 %2").arg(point.x()).arg(point.y())); }
    bool click(QPoint point) { return askTheBed(QStringLiteral("click %1 %2").arg(point.x()).arg(point.y())); }
    bool key(const QString& chord) { return askTheBed(QStringLiteral("key ") + chord); }
    bool typeText(const QString& text) { return askTheBed(QStringLiteral("type ") + text); }
    // What the compositor's outputs show; null when the bed could not read it.
    QImage screenshot()
    {
        int serial = 0;
        if (!askTheBed(QStringLiteral("screenshot"), &serial))
            return {};
        const QString path = root.filePath(QStringLiteral("screen-%1.png").arg(serial));
        QImage image(path);
        QFile::remove(path);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Asks the driver to carry out the request with its bed and waits (the
    // session going on) for its answer.
    bool askTheBed(const QString& request, int* serialOut = nullptr)
    {
        const int serial = ++requests;
        if (serialOut)
            *serialOut = serial;
        std::printf("%s%d %s\n", bedRequestPrefix, serial, qPrintable(request));
        std::fflush(stdout);
        const QString answer = root.filePath(QStringLiteral("answer-%1").arg(serial));
        if (!runUntil([&] { return QFile::exists(answer); }, 60000))
            return false;
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "ok";
    }

    static void sayFigure(const QString& figure)
    {
        std::printf("%s%s\n", waylandFigurePrefix, qPrintable(figure));
        std::fflush(stdout);
    }

    // Turns of the event loop, each with a frame of the session's time, until
    // the condition holds (bounded).
    bool runUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return test::runFramesUntil(scheduler, condition, timeoutMs);
    }
    // Turns of the event loop, frame by frame, for that much of the session's time.
    void runFor(double seconds)
    {
        const double until = scheduler.uptime() + seconds;
        ASSERT_TRUE(runUntil([&] { return scheduler.uptime() >= until; }, 60000));
    }

    // Where the pointer last moved in a window of Vesk's, in its own coordinates.
    class PointerWatch : public QObject {
    public:
        QWindow* window = nullptr;
        std::optional<QPoint> position;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == window && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
                position = static_cast<QSinglePointEvent*>(event)->position().toPoint();
            return false;
        }
    };

    // Room a panel's shadow may take around its frame.
    static constexpr int panelShadow = 32;

    QDir root;
    QString compositorName = qEnvironmentVariable(waylandCompositorVariable);
    bool sway = compositorName.startsWith(QStringLiteral("sway"));
    bool gnomeShell = compositorName.startsWith(QStringLiteral("gnome"));
    QTemporaryDir scriptFolder{QStringLiteral("/tmp/vesk-kwin-e2e-XXXXXX")};
    QProcess chat;
    ManualScheduler scheduler;
    std::unique_ptr<WaylandDesktop> desktop;
    std::unique_ptr<VeskApp> app;
    PointerWatch pointerWatch;
    QPoint pointedAt;
    // Why the pointer did not reach a widget.
    std::string pointerTrouble;
    int probes = 0;
    int requests = 0;
};

inline std::string compositorTestName(const ::testing::TestParamInfo<WaylandCompositor>& parameter)
{
    return WaylandTestCompositor::name(parameter.param).toStdString();
}

// Carries out a session's request with the bed; false when it could not.
inline bool answerBedRequest(WaylandTestCompositor& bed, const QString& request, const QDir& root, int serial)
{
    const QString verb = request.section(QLatin1Char(' '), 0, 0);
    const QString rest = request.section(QLatin1Char(' '), 1);
    const QStringList numbers = rest.split(QLatin1Char(' '));
    const auto point = [&] { return QPoint(numbers.value(0).toInt(), numbers.value(1).toInt()); };
    if (verb == QStringLiteral("move"))
        return bed.pointerMove(point());
    if (verb == QStringLiteral("click"))
        return bed.click(point());
    if (verb == QStringLiteral("key"))
        return bed.key(rest);
    if (verb == QStringLiteral("type"))
        return bed.typeText(rest);
    if (verb == QStringLiteral("screenshot")) {
        const QImage shot = bed.screenshot();
        // Written unpressed: the session waits for it.
        return !shot.isNull() && shot.save(root.filePath(QStringLiteral("screen-%1.png").arg(serial)), "PNG", 100);
    }
    return false;
}

// Runs the tests of a session fixture (`fixtureFilter`, "WaylandSessionRun.*")
// in a child of this test program under Qt's Wayland platform on a bed of
// its own with `compositor`, answers its requests for input and screenshots
// with the bed, and expects `passed` of them to pass. `layout` adds to the bed's own (sway's bindings).
inline void runSessionOnTheCompositor(WaylandCompositor compositor, const QString& fixtureFilter, int passed = 1,
                                      const WaylandTestCompositor::Layout& layout = {})
{
    if (const QString missing = WaylandTestCompositor::missingTools(compositor); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    QElapsedTimer wall;
    wall.start();
    WaylandTestCompositor bed;
    ASSERT_TRUE(bed.start(compositor, layout)) << bed.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir root(folder.path());
    QProcessEnvironment environment = bed.environment();
    for (const auto& [variable, name] : {std::pair("HOME", "home"), std::pair("XDG_DATA_HOME", "data"),
                                         std::pair("XDG_DATA_DIRS", "system"), std::pair("XDG_CONFIG_HOME", "config"),
                                         std::pair("XDG_CACHE_HOME", "cache"), std::pair("VESK_LOGS_DIR", "logs")})
        environment.insert(QString::fromLatin1(variable), root.filePath(QString::fromLatin1(name)));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), WaylandTestCompositor::currentDesktop(compositor));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), QStringLiteral("/usr/share/glib-2.0/schemas"));
    environment.insert(QString::fromLatin1(waylandSessionRootVariable), root.path());
    environment.insert(QString::fromLatin1(waylandCompositorVariable), bed.name());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + fixtureFilter});
    ASSERT_TRUE(child.waitForStarted());

    QString output;
    const QDeadlineTimer deadline(240000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(100);
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine());
            output += line;
            if (!line.startsWith(QLatin1String(bedRequestPrefix)))
                continue;
            const QString request = line.mid(int(std::strlen(bedRequestPrefix))).trimmed();
            const int serial = request.section(QLatin1Char(' '), 0, 0).toInt();
            const bool done = answerBedRequest(bed, request.section(QLatin1Char(' '), 1), root, serial);
            QSaveFile answer(root.filePath(QStringLiteral("answer-%1").arg(serial)));
            EXPECT_TRUE(answer.open(QIODevice::WriteOnly));
            answer.write(done ? "ok" : "failed");
            EXPECT_TRUE(answer.commit());
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the session did not end in time:\n" << output.toStdString();
    }
    output += QString::fromUtf8(child.readAll());
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(waylandFigurePrefix)))
            std::printf("%s (%s)\n", qPrintable(line), qPrintable(bed.name()));
    }
    std::printf("%sthe session's test took %lld ms of wall time on %s\n", waylandFigurePrefix,
                static_cast<long long>(wall.elapsed()), qPrintable(bed.name()));
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test%2").arg(passed).arg(passed == 1 ? "" : "s")))
        << output.toStdString();
}

} // namespace vesk::platform::testing
