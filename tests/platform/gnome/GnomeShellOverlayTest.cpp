// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's black, its own panels, the held desktop and the emergency hotkey on
// GNOME Shell 48, through Vesk's extension: a Vesk process (this test's
// executable again, GnomeShellVeskProcess below) owns org.vesk.Vesk on the
// shell's bus and shows its windows through Qt's Wayland platform; the test
// reads the shell's own screenshots and gives input as the seat's own.
#include "WaylandTestCompositor.h"

#include "overlay/OwnWindowRegistration.h"
#include "platform/ScreenLayout.h"
#include "platform/gnome/GnomeShellExtension.h"
#include "platform/gnome/GnomeShellOwnWindows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using vesk::platform::GnomeShellExtension;
using vesk::platform::GnomeShellOwnWindows;
using vesk::platform::OwnWindowSpec;
using vesk::platform::ScreenLayout;

namespace {

const QByteArray answerPrefix = "vesk-gnome: ";
constexpr int answerTimeoutMs = 30000;

constexpr QRgb black = 0x000000;
constexpr QRgb red = 0xff0000;
constexpr QRgb green = 0x00ff00;

void say(const QByteArray& answer)
{
    std::printf("%s%s\n", answerPrefix.constData(), answer.constData());
    std::fflush(stdout);
}

// Turns the second monitor a quarter round through mutter's own display
// configuration, as the display settings do; true once it is asked.
const char* const turnSecondMonitor = R"js((async () => {
    const {default: Gio} = await import('gi://Gio');
    const {default: GLib} = await import('gi://GLib');
    const call = (method, parameters) => new Promise((resolve, reject) => Gio.DBus.session.call(
        'org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig', 'org.gnome.Mutter.DisplayConfig',
        method, parameters, null, Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
            try {
                resolve(bus.call_finish(result).recursiveUnpack());
            } catch (e) {
                reject(e);
            }
        }));
    const [serial, monitors, logicalMonitors] = await call('GetCurrentState', null);
    const currentMode = connector => monitors.find(([[name]]) => name === connector)[1]
        .find(mode => mode[6]['is-current'])[0];
    const config = logicalMonitors.map(([x, y, scale, transform, primary, shown]) =>
        [x, y, scale, primary ? transform : 1, primary, shown.map(([connector]) => [connector, currentMode(connector), {}])]);
    await call('ApplyMonitorsConfig', new GLib.Variant('(uua(iiduba(ssa{sv}))a{sv})', [serial, 1, config, {}]));
    return true;
})())js";

// The pixels of the screenshot that are not as `expected` says (colour by point).
int pixelsAmiss(const QImage& shot, const std::function<QRgb(QPoint)>& expected)
{
    if (shot.isNull())
        return -1;
    int amiss = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            amiss += (shot.pixel(x, y) & 0xffffff) != expected(QPoint(x, y));
    }
    return amiss;
}

// The Vesk process on the shell, driven a line at a time; it may be killed.
class VeskProcess {
public:
    explicit VeskProcess(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=GnomeShellVeskProcess.DISABLED_DrivesTheExtension")});
        process_.waitForStarted(answerTimeoutMs);
    }
    ~VeskProcess() { kill(); }

    // The next answer that starts with `prefix` (answers that come on their
    // own, a press say, wait their turn); empty when none came.
    QString awaitAnswer(const QString& prefix)
    {
        return awaitAnswer([&](const QString& answer) { return answer.startsWith(prefix); });
    }
    QString awaitAnswer(const std::function<bool(const QString&)>& wanted)
    {
        for (;;) {
            for (auto it = answers_.begin(); it != answers_.end(); ++it) {
                if (wanted(*it)) {
                    const QString answer = *it;
                    answers_.erase(it);
                    return answer;
                }
            }
            if (!readAnswer())
                return {};
        }
    }
    // True when the command was carried out.
    bool send(const QString& command)
    {
        process_.write(command.toUtf8() + '\n');
        process_.waitForBytesWritten();
        const QString name = command.section(QLatin1Char(' '), 0, 0);
        return awaitAnswer([&](const QString& answer) { return answer.section(QLatin1Char(' '), 1) == name; })
            .startsWith(QStringLiteral("done"));
    }
    qint64 processId() const { return process_.processId(); }
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(answerTimeoutMs);
    }

private:
    bool readAnswer()
    {
        while (!process_.canReadLine()) {
            if (process_.state() != QProcess::Running || !process_.waitForReadyRead(answerTimeoutMs)) {
                std::fprintf(stderr, "%s\n", process_.readAll().constData());
                return false;
            }
        }
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith(answerPrefix))
            answers_.append(QString::fromUtf8(line.mid(answerPrefix.size())));
        return true;
    }

    QProcess process_;
    QStringList answers_;
};

class GnomeShellOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(WaylandCompositor::gnome_shell_48);
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        // Two monitors of different sizes: the black covers each.
        ASSERT_TRUE(bed_.start(WaylandCompositor::gnome_shell_48, {{QSize(1280, 720), QSize(800, 600)}, {}}))
            << bed_.error().toStdString();
    }

    QString eval(const QString& code) const { return bed_.shellEval(code); }
    QString workspace() const { return eval(QStringLiteral("global.workspace_manager.get_active_workspace_index()")); }
    QString focusedTitle() const { return eval(QStringLiteral("global.display.focus_window?.get_title() ?? ''")); }
    bool overviewShown() const { return eval(QStringLiteral("Main.overview.visible")) == QStringLiteral("true"); }
    // Shown or shut, and no longer on its way: only then does its key turn it round.
    bool overviewSettled(bool shown) const
    {
        return eval(QStringLiteral("Main.overview.visible === %1 && !Main.overview.animationInProgress")
                        .arg(shown ? QStringLiteral("true") : QStringLiteral("false")))
               == QStringLiteral("true");
    }
    QRgb pixelAt(QPoint point) const
    {
        const QImage shot = bed_.screenshot();
        return shot.isNull() ? 0xdeadbeef : shot.pixel(point) & 0xffffff;
    }
    bool screenShows(const std::function<QRgb(QPoint)>& expected, int* amiss) const
    {
        return WaylandTestCompositor::waitUntil(
            [&] { return (*amiss = pixelsAmiss(bed_.screenshot(), expected)) == 0; });
    }
    static QString lines(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    WaylandTestCompositor bed_;
};

// One shell start for the whole scenario: each start costs seconds.
TEST_F(GnomeShellOverlayTest, BlackHolesPanelsHoldAndHotkeyHoldUntilVeskGoes)
{
    const QString clientLog = bed_.writeSharedFile(QStringLiteral("client.log"), {});
    ASSERT_GT(bed_.startClient({QStringLiteral("--title"), QStringLiteral("Other"), QStringLiteral("--color"),
                                QStringLiteral("ff0000"), QStringLiteral("--size"), QStringLiteral("400x300"),
                                QStringLiteral("--log"), clientLog}),
              0);
    QRect window;
    ASSERT_TRUE(WaylandTestCompositor::waitUntil(
        [&] { return (window = WaylandTestCompositor::rectOfColour(bed_.screenshot(), red)).width() == 400; }));

    VeskProcess vesk(bed_.environment());
    ASSERT_EQ(vesk.awaitAnswer(QStringLiteral("ready")), QStringLiteral("ready"));

    // The black covers everything but the hole, exact to the pixel.
    const QRect hole(window.x() + 20, window.y() + 10, 201, 151);
    ASSERT_TRUE(vesk.send(
        QStringLiteral("black %1 %2 %3 %4").arg(hole.x()).arg(hole.y()).arg(hole.width()).arg(hole.height())));
    int amiss = 0;
    EXPECT_TRUE(screenShows([&](QPoint p) { return hole.contains(p) ? red : black; }, &amiss))
        << amiss << " pixels amiss";

    // A press on the black is swallowed and told; one in the hole reaches the window.
    const QPoint onBlack(window.right() - 10, window.bottom() - 10);
    ASSERT_TRUE(bed_.click(onBlack, 3));
    EXPECT_EQ(vesk.awaitAnswer(QStringLiteral("overlay-pressed")),
              QStringLiteral("overlay-pressed %1 %2 3").arg(onBlack.x()).arg(onBlack.y()));
    ASSERT_TRUE(bed_.click(hole.center()));
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return !lines(clientLog).isEmpty(); }));
    EXPECT_EQ(
        lines(clientLog),
        QStringLiteral("button 1 %1 %2\n").arg(hole.center().x() - window.x()).arg(hole.center().y() - window.y()));

    // Vesk's panel shows above the black and the window, at its frame, and takes a click.
    const QRect panel(hole.right() - 50, hole.bottom() - 40, 160, 90);
    ASSERT_TRUE(vesk.send(
        QStringLiteral("panel %1 %2 %3 %4").arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));
    const auto showsPanel = [&](QPoint p) { return panel.contains(p) ? green : hole.contains(p) ? red : black; };
    EXPECT_TRUE(screenShows(showsPanel, &amiss)) << amiss << " pixels amiss";
    // The window clicked is raised, the panel stays above it.
    ASSERT_TRUE(bed_.click(hole.topLeft() + QPoint(5, 5)));
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return lines(clientLog).count(QLatin1Char('\n')) == 2; }));
    EXPECT_TRUE(screenShows(showsPanel, &amiss)) << amiss << " pixels amiss";
    ASSERT_TRUE(bed_.click(panel.center()));
    EXPECT_EQ(vesk.awaitAnswer(QStringLiteral("panel-pressed")), QStringLiteral("panel-pressed"));

    // A panel Vesk makes key takes the keyboard: the keys typed reach it.
    const QRect keyPanel(panel.right() + 20, panel.top(), 120, 60);
    ASSERT_TRUE(vesk.send(QStringLiteral("keypanel %1 %2 %3 %4")
                              .arg(keyPanel.x())
                              .arg(keyPanel.y())
                              .arg(keyPanel.width())
                              .arg(keyPanel.height())));
    const QString keyTitle = vesk.awaitAnswer(QStringLiteral("keypanel-title")).section(QLatin1Char(' '), 1);
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
        return focusedTitle() == QStringLiteral("\"%1\"").arg(keyTitle);
    })) << focusedTitle().toStdString()
        << " has the keyboard, not " << keyTitle.toStdString();
    ASSERT_TRUE(bed_.typeText(QStringLiteral("v")));
    EXPECT_EQ(vesk.awaitAnswer(QStringLiteral("panel-key")), QStringLiteral("panel-key v"));

    // While the desktop is held, the workspace keys, the switcher and the
    // overview key do nothing; the emergency hotkey, pressed after them, is
    // heard once they are all done.
    ASSERT_TRUE(vesk.send(QStringLiteral("hotkey <Control><Shift>Escape")));
    ASSERT_TRUE(vesk.send(QStringLiteral("hold 1")));
    const QString focused = focusedTitle();
    ASSERT_TRUE(bed_.key(QStringLiteral("super+Page_Down")));
    ASSERT_TRUE(bed_.key(QStringLiteral("ctrl+shift+Escape")));
    EXPECT_EQ(vesk.awaitAnswer(QStringLiteral("hotkey-pressed")), QStringLiteral("hotkey-pressed"));
    EXPECT_EQ(workspace(), QStringLiteral("0"));
    // (Alt+Tab after it would bring the workspace of the window it activates back.)
    ASSERT_TRUE(bed_.key(QStringLiteral("alt+Tab")));
    ASSERT_TRUE(bed_.key(QStringLiteral("super")));
    ASSERT_TRUE(bed_.key(QStringLiteral("ctrl+shift+Escape")));
    EXPECT_EQ(vesk.awaitAnswer(QStringLiteral("hotkey-pressed")), QStringLiteral("hotkey-pressed"));
    EXPECT_EQ(focusedTitle(), focused);
    EXPECT_FALSE(overviewShown());
    eval(QStringLiteral("global.workspace_manager.get_workspace_by_index(1).activate(global.get_current_time())"));
    EXPECT_EQ(workspace(), QStringLiteral("0"));
    // A window sent to another workspace comes back.
    const QString other = QStringLiteral("global.get_window_actors().map(a => a.meta_window)"
                                         ".find(w => w.get_title() === 'Other')");
    EXPECT_EQ(eval(QStringLiteral(
                       "(w => { w.change_workspace_by_index(1, false); return w.get_workspace().index(); })(%1)")
                       .arg(other)),
              QStringLiteral("1"));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil(
        [&] { return eval(other + QStringLiteral(".get_workspace().index()")) == QStringLiteral("0"); }));

    // Let go, they work again.
    ASSERT_TRUE(vesk.send(QStringLiteral("hold 0")));
    ASSERT_TRUE(bed_.key(QStringLiteral("alt+Tab")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return focusedTitle() != focused; }));
    ASSERT_TRUE(bed_.key(QStringLiteral("super")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return overviewSettled(true); }));
    eval(QStringLiteral("Main.overview.hide()"));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return overviewSettled(false); }));
    ASSERT_TRUE(bed_.key(QStringLiteral("super+Page_Down")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return workspace() == QStringLiteral("1"); }));
    ASSERT_TRUE(bed_.key(QStringLiteral("super+Page_Up")));
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return workspace() == QStringLiteral("0"); }));

    // The second monitor turned on its side: the black follows it.
    EXPECT_EQ(eval(QString::fromLatin1(turnSecondMonitor)), QStringLiteral("true"));
    const QRect turned(1280, 0, 600, 800);
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
        const QImage shot = bed_.screenshot();
        return shot.size() == QSize(1880, 800) && pixelsAmiss(shot.copy(turned), [](QPoint) { return black; }) == 0;
    }));

    // A Vesk that dies mid-session leaves the desktop usable: no black, the keys work.
    ASSERT_TRUE(vesk.send(QStringLiteral("hold 1")));
    vesk.kill();
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return pixelAt(onBlack) == red; }));
    EXPECT_NE(pixelAt(QPoint(5, 700)), black);
    ASSERT_TRUE(bed_.key(QStringLiteral("super+Page_Down")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return workspace() == QStringLiteral("1"); }));
}

class PanelPresses : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            say("panel-pressed");
        return false;
    }
};

class PanelKeys : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            say("panel-key " + static_cast<QKeyEvent*>(event)->text().toUtf8());
        return false;
    }
};

// Run by the test above as a process of its own on the shell's Wayland
// socket and bus, one command a line: "black X Y W H" (the black with that
// hole), "panel X Y W H" (a green panel there), "keypanel X Y W H" (a
// panel there that is made key), "hold 0|1", "hotkey ACCEL".
TEST(GnomeShellVeskProcess, DISABLED_DrivesTheExtension)
{
    GnomeShellExtension extension(QDBusConnection::sessionBus());
    ASSERT_TRUE(extension.registerVesk());
    QObject::connect(&extension, &GnomeShellExtension::overlayPressed, [](QPoint at, int button) {
        say(QStringLiteral("overlay-pressed %1 %2 %3").arg(at.x()).arg(at.y()).arg(button).toUtf8());
    });
    QObject::connect(&extension, &GnomeShellExtension::emergencyHotkeyPressed, [] { say("hotkey-pressed"); });
    ScreenLayout screens;
    std::vector<ScreenLayout::Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back({screen->name(), screen->geometry(), screen->availableGeometry(), 1.0});
    screens.setDisplays(displays);
    GnomeShellOwnWindows ownWindows(extension, screens);

    // One black panel a screen, as Vesk's overlay has.
    std::vector<std::unique_ptr<QWidget>> blackPanels;
    QWidget greenPanel(nullptr, vesk::panelWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                           | Qt::WindowDoesNotAcceptFocus,
                                                       &ownWindows));
    QPalette palette = greenPanel.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(green));
    greenPanel.setPalette(palette);
    greenPanel.setAutoFillBackground(true);
    PanelPresses presses;
    QWidget keyPanel(nullptr, vesk::panelWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint,
                                                     &ownWindows));
    PanelKeys keys;

    // The extension answers a call after it has carried out the requests before it.
    const auto carriedOut = [&] {
        extension.pointer();
        return true;
    };
    const auto show = [&](QWidget& widget, const QRect& geometry, OwnWindowSpec spec) {
        widget.setGeometry(geometry);
        widget.show();
        spec.frame = screens.bottomLeftRect(QRectF(geometry).translated(-screens.primaryOrigin()));
        const auto number = ownWindows.addOwnWindow(spec);
        ownWindows.setOwnWindowHandle(number, widget.windowHandle());
        return number;
    };

    QEventLoop loop;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &loop, [&] {
        char buffer[256] = {};
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            loop.quit();
            return;
        }
        const QStringList words = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
        const QString& command = words.front();
        const QRect rect =
            words.size() == 5 ? QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()) : QRect();
        bool done = true;
        if (command == QStringLiteral("black")) {
            OwnWindowSpec spec;
            spec.blackBackground = true;
            spec.ignoresMouseEvents = true;
            for (const QScreen* screen : QGuiApplication::screens()) {
                auto& panel =
                    blackPanels.emplace_back(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint));
                const auto number = show(*panel, screen->geometry(), spec);
                ownWindows.setOwnWindowShape(number,
                                             QRegion(panel->rect()) - rect.translated(-screen->geometry().topLeft()));
            }
        } else if (command == QStringLiteral("panel")) {
            show(greenPanel, rect, OwnWindowSpec{});
            greenPanel.windowHandle()->installEventFilter(&presses);
        } else if (command == QStringLiteral("keypanel")) {
            OwnWindowSpec spec;
            spec.canBecomeKey = true;
            const auto number = show(keyPanel, rect, spec);
            keyPanel.windowHandle()->installEventFilter(&keys);
            ownWindows.makeOwnWindowKey(number);
            say("keypanel-title " + GnomeShellOwnWindows::panelTitle(number).toUtf8());
        } else if (command == QStringLiteral("hold")) {
            extension.holdDesktop(words.value(1) == QStringLiteral("1"));
            done = carriedOut();
        } else if (command == QStringLiteral("hotkey")) {
            extension.setEmergencyHotkey(words.value(1));
            done = carriedOut();
        }
        say((done ? "done " : "failed ") + command.toUtf8());
    });
    say("ready");
    loop.exec();
}

} // namespace
