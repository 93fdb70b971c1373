// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopScene.h"

#include "LogCapture.h"
#include "ShippedFailOpenTime.h"
#include "core/ManualScheduler.h"
#include "core/UserDefaults.h"
#include "enforcement/DockCommandRunning.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/EmergencyHotkeyService.h"
#include "enforcement/GestureBlockerService.h"
#include "enforcement/SpaceBlockerService.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11EventTaps.h"
#include "platform/x11/X11InputWatchdog.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Reply.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vesk::platform::testing {
namespace {

constexpr const char* unboundTheme = "Onyx";

QString systemWindowManagerConfig()
{
    QFile file(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The system's configuration without the window manager's own bindings of
// these chords, and with a theme of its own that tells when it is in force.
QString configWithout(const QStringList& keys)
{
    QString config = systemWindowManagerConfig();
    for (const QString& key : keys)
        config.remove(QRegularExpression(QStringLiteral("<keybind key=\"%1\">.*?</keybind>").arg(key),
                                         QRegularExpression::DotMatchesEverythingOption));
    config.replace(QStringLiteral("<name>Clearlooks</name>"), QStringLiteral("<name>%1</name>").arg(unboundTheme));
    return config;
}

const QStringList switchingChords{"A-Tab", "A-S-Tab", "C-A-Left", "C-A-Right", "C-A-Up", "C-A-Down"};

// The theme openbox names on the root window.
QString windowManagerTheme(X11Connection& connection)
{
    xcb_connection_t* c = connection.xcb();
    const QByteArray name("_OB_THEME");
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, connection.root(), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr);
    std::free(atom);
    QString theme;
    if (reply)
        theme = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    std::free(reply);
    return theme;
}

// The Dock's settings stand for the window manager's here, as GNOME's window
// manager follows its GSettings: the session's values take openbox's
// switching chords away when it next reads its configuration (the test says
// when), the user's values give them back at once.
class WindowManagerSettings final : public DockCommandRunning {
public:
    WindowManagerSettings(X11TestServer& server, X11Connection& connection) : server_(server), connection_(connection)
    {
    }

    DockCommandResult run(const QString& executable, const QStringList& arguments) override
    {
        if (arguments.value(0) == QStringLiteral("read"))
            return {1, {}, QStringLiteral("The domain/default pair does not exist")};
        if (!executable.endsWith(QStringLiteral("killall")))
            return {0, {}, {}};
        sessionValues_ = !sessionValues_;
        if (sessionValues_)
            return {server_.setWindowManagerConfig(configWithout(switchingChords)) ? 0 : 1, {}, {}};
        const bool applied =
            server_.setWindowManagerConfig(systemWindowManagerConfig()) && server_.reconfigureWindowManager()
            && QTest::qWaitFor([&] { return windowManagerTheme(connection_) == QStringLiteral("Clearlooks"); }, 15000);
        EXPECT_TRUE(applied);
        return {applied ? 0 : 1, {}, {}};
    }

private:
    X11TestServer& server_;
    X11Connection& connection_;
    bool sessionValues_ = false;
};

// The emergency hotkey and the Space blocker (with its Dock fallback and
// gesture blocker) over the X11 desktop's taps, started and stopped in a
// session's order, and a client window in front that logs the keys it gets.
class X11KeyTapTest : public X11DesktopScene {
protected:
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
        ASSERT_TRUE(folder.isValid());
        desktop = X11Desktop::open(server.display(), QStringLiteral("Vesk"));
        ASSERT_TRUE(desktop);
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.path());
    }

    void TearDown() override
    {
        spaceBlocker.reset();
        hotkey.reset();
        gestureBlocker.reset();
        dockFallback.reset();
        desktop.reset();
        X11DesktopScene::TearDown();
    }

    void buildServices(std::unique_ptr<DockCommandRunning> settings)
    {
        PlatformInterfaces platform = desktop->interfaces();
        dockFallback = std::make_unique<DockMissionControlFallbackService>(std::move(settings), *defaults);
        gestureBlocker = std::make_unique<GestureBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                                 platform.workspace, QStringLiteral("vesk"));
        hotkey =
            std::make_unique<EmergencyHotkeyService>(scheduler, scheduler, platform.eventTaps, platform.permissions);
        spaceBlocker = std::make_unique<SpaceBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                             *dockFallback, *gestureBlocker);
    }

    void startSession(bool hardcore)
    {
        hotkey->activate([this] { ++hotkeyTriggers; });
        spaceBlocker->activate({}, hardcore);
    }

    void stopSession()
    {
        spaceBlocker->deactivate();
        hotkey->deactivate();
    }

    // Opens the client's window and waits until it has the keyboard.
    void openFocusedWindow()
    {
        // The first key xdotool sends switches the server to its keyboard
        // device, which tells every client of a new keyboard: the window
        // manager grabs its keys anew, and a chord pressed or grabbed
        // meanwhile slips past it. A plain key first, then: the window
        // manager has grabbed anew before it takes in the window.
        ASSERT_TRUE(press(QStringLiteral("x")));
        window = openWindow({"--geometry", "400x300+100+100", "--log", logPath});
        ASSERT_NE(window, XCB_WINDOW_NONE);
        ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == window; }));
    }

    bool press(const QString& chord)
    {
        return server.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), chord});
    }

    // Presses the keys in order and lets go of them the other way round, by
    // keycode (xdotool names keys by symbol, and picks which key of a symbol).
    bool pressKeycodes(const QStringList& keycodes)
    {
        xcb_connection_t* c = connection->xcb();
        for (const QString& keycode : keycodes)
            xcb_test_fake_input(c, XCB_KEY_PRESS, std::uint8_t(keycode.toUInt()), XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0,
                                0, 0);
        for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode)
            xcb_test_fake_input(c, XCB_KEY_RELEASE, std::uint8_t(keycode->toUInt()), XCB_CURRENT_TIME, XCB_WINDOW_NONE,
                                0, 0, 0);
        // A round trip: the server has taken them before anything xdotool sends next.
        return X11Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr))
               != nullptr;
    }

    // What the window got (its log's "key N" and "release N" lines) for
    // what `send` sends, followed by a plain key that nothing grabs: once
    // that key's release arrived, what was sent before has been decided.
    QStringList windowKeysAfter(const std::function<bool()>& send, const std::string& what)
    {
        const qsizetype before = clientKeys().size();
        EXPECT_TRUE(send() && press(QStringLiteral("x"))) << what;
        const QString marker = QStringLiteral("release ") + keycodeText(0x78);
        EXPECT_TRUE(waitFor([&] { return clientKeys().mid(before).contains(marker); })) << what;
        return clientKeys().mid(before);
    }

    QStringList windowKeysFor(const QStringList& chords)
    {
        QStringList received;
        for (const QString& chord : chords)
            received << windowKeysAfter([&] { return pressAsAPerson(chord); }, chord.toStdString());
        return received;
    }

    // A Super chord as a person types it: Super first, the key once Vesk has
    // let go of the keyboard it took with Super's press (xdotool presses both
    // at once, faster than any hand).
    bool pressAsAPerson(const QString& chord)
    {
        if (!chord.startsWith(QStringLiteral("super+")))
            return press(chord);
        return server.runTool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("super")})
               && waitFor([&] { return keyboardIsFree(); })
               && press(chord.mid(int(std::strlen("super+"))))
               && server.runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("super")});
    }

    // Whether another client can take the keyboard now (and lets it go).
    bool keyboardIsFree() const
    {
        xcb_connection_t* other = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const X11Reply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
            other,
            xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        const bool free = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
        xcb_disconnect(other);
        return free;
    }

    QString logOf() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList clientKeys() const
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList keys;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("key ")) || line.startsWith(QStringLiteral("release ")))
                keys << line;
        }
        return keys;
    }

    // The presses and releases of the key among the window's keys.
    static QStringList eventsOfKey(const QStringList& keys, const QString& keycode)
    {
        return keys.filter(QRegularExpression(QStringLiteral("^(key|release) %1$").arg(keycode)));
    }

    // The keycode of a keysym in its first column, as text.
    QString keycodeText(std::uint32_t keysym) const
    {
        xcb_connection_t* c = connection->xcb();
        const xcb_setup_t* setup = xcb_get_setup(c);
        const X11Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            c,
            xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!reply)
            return {};
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int count = xcb_get_keyboard_mapping_keysyms_length(reply.get());
        for (int i = 0; i < count; i += reply->keysyms_per_keycode) {
            if (keysyms[i] == keysym)
                return QString::number(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
        return {};
    }

    // The modifier bits the keyboard holds now (the locks that are on among them).
    std::uint16_t modifierState() const
    {
        xcb_connection_t* c = connection->xcb();
        const X11Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->root()), nullptr));
        return reply ? reply->mask : 0;
    }

    // Whether another client could grab the key with exactly these modifiers
    // now (it lets go at once when it could).
    bool anotherClientCanGrab(const QString& keycode, std::uint16_t modifiers) const
    {
        xcb_connection_t* other = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const X11Reply<xcb_generic_error_t> error(
            xcb_request_check(other, xcb_grab_key_checked(other, 0, root, modifiers, std::uint8_t(keycode.toUInt()),
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        xcb_disconnect(other);
        return error == nullptr;
    }

    bool runXmodmap(const QStringList& expressions)
    {
        QStringList arguments;
        for (const QString& expression : expressions)
            arguments << QStringLiteral("-e") << expression;
        return server.runTool(QStringLiteral("xmodmap"), arguments);
    }

    // How often the Space blocker dropped a chord that is this key where the services were written.
    qsizetype blockedTimes(std::int64_t keyCode) const
    {
        return logs.messages(QStringLiteral("SpaceBlockerService"))
            .filter(QStringLiteral("Blocked session shortcut — keyCode=%1,").arg(keyCode))
            .size();
    }

    QStringList grabbed() { return desktop->eventTaps().keyTap().grabs().grabbedChords(); }

    // The services' health checks, every 2 s, until the condition holds.
    bool healthChecksUntil(const std::function<bool()>& condition)
    {
        return waitFor([&] {
            scheduler.advance(2.0);
            return condition();
        });
    }

    QTemporaryDir folder;
    const QString logPath = folder.filePath(QStringLiteral("keys.log"));
    test::LogCapture logs;
    ManualScheduler scheduler;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DockMissionControlFallbackService> dockFallback;
    std::unique_ptr<GestureBlockerService> gestureBlocker;
    std::unique_ptr<EmergencyHotkeyService> hotkey;
    std::unique_ptr<SpaceBlockerService> spaceBlocker;
    xcb_window_t window = XCB_WINDOW_NONE;
    int hotkeyTriggers = 0;
};

// Does nothing with the Dock's settings: the window manager keeps what it has.
class NoSettings final : public DockCommandRunning {
public:
    DockCommandResult run(const QString&, const QStringList&) override
    {
        return {1, {}, QStringLiteral("The domain/default pair does not exist")};
    }
};

constexpr const char* keyTapHolderDisplay = "VESK_KEY_TAP_HOLDER_DISPLAY";

// The Vesk process of AStoppedVeskHoldsNoKeyBackAfterAChordItAlwaysSwallows:
// a normal session's key taps over the desktop on the display it names, held
// until the process is killed (or a minute passes).
TEST(X11KeyTapHolder, HoldsANormalSessionsChords)
{
    const QString display = qEnvironmentVariable(keyTapHolderDisplay);
    if (display.isEmpty())
        GTEST_SKIP() << "Run by X11KeyTapTest.AStoppedVeskHoldsNoKeyBackAfterAChordItAlwaysSwallows";
    QTemporaryDir folder;
    ManualScheduler scheduler;
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::open(display, QStringLiteral("Vesk"));
    ASSERT_TRUE(desktop);
    const PlatformInterfaces platform = desktop->interfaces();
    UserDefaults defaults(QStringLiteral("standard"), folder.path());
    DockMissionControlFallbackService dockFallback(std::make_unique<NoSettings>(), defaults);
    GestureBlockerService gestureBlocker(scheduler, platform.eventTaps, platform.permissions, platform.workspace,
                                         QStringLiteral("vesk"));
    EmergencyHotkeyService hotkey(scheduler, scheduler, platform.eventTaps, platform.permissions);
    SpaceBlockerService spaceBlocker(scheduler, platform.eventTaps, platform.permissions, dockFallback, gestureBlocker);
    hotkey.activate([] {});
    spaceBlocker.activate({}, false);
    ASSERT_TRUE(desktop->eventTaps().keyTap().grabs().grabbedChords().contains(QStringLiteral("Super+Tab")));
    std::printf("holding the chords\n");
    std::fflush(stdout);
    QTest::qWait(60000);
}

constexpr std::uint32_t tabKeysym = 0xff09;
constexpr std::uint32_t rightKeysym = 0xff53;
constexpr std::uint32_t escapeKeysym = 0xff1b;
constexpr std::uint32_t graveKeysym = 0x60;
constexpr std::uint32_t deadCircumflexKeysym = 0xfe52;
constexpr std::uint32_t altLKeysym = 0xffe9;
constexpr std::uint32_t superLKeysym = 0xffeb;

// openbox without its switching chords, so that the taps can have them.
void unbindSwitchingChords(X11TestServer& server, X11Connection& connection)
{
    ASSERT_TRUE(server.setWindowManagerConfig(configWithout(switchingChords)));
    ASSERT_TRUE(server.reconfigureWindowManager());
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowManagerTheme(connection) == QLatin1String(unboundTheme); }, 15000));
}

// The lock keys a keyboard has, each alone and all together, with the
// modifier bits each sets here: ScrollLock is made one (on Mod3), as some
// keymaps have it.
struct LockCase {
    QStringList keys;
    std::uint16_t bits;
};
const LockCase lockCases[] = {
    {{"Caps_Lock"}, XCB_MOD_MASK_LOCK},
    {{"Num_Lock"}, XCB_MOD_MASK_2},
    {{"Scroll_Lock"}, XCB_MOD_MASK_3},
    {{"Caps_Lock", "Num_Lock", "Scroll_Lock"}, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_3},
};

TEST_F(X11KeyTapTest, SwitchingChordsDoNothingDuringASessionWithAnyLockOnAndWorkAgainAfterIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmodmap")).isEmpty())
        GTEST_SKIP() << "Missing xmodmap (scripts/deps.sh installs it)";
    unbindSwitchingChords(server, *connection);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runXmodmap({"add mod3 = Scroll_Lock"}));
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    const QString tab = keycodeText(tabKeysym);
    const QString right = keycodeText(rightKeysym);
    const QStringList chords{"alt+Tab", "alt+shift+Tab", "ctrl+alt+Right"};
    const auto chordKeys = [&](const QStringList& keys) { return eventsOfKey(keys, tab) + eventsOfKey(keys, right); };

    EXPECT_EQ(chordKeys(windowKeysFor(chords)).size(), 6); // pressed and released

    startSession(false);
    EXPECT_TRUE(grabbed().contains(QStringLiteral("Alt+Tab")));
    EXPECT_EQ(chordKeys(windowKeysFor(chords)), QStringList());
    for (const LockCase& locks : lockCases) {
        SCOPED_TRACE(locks.keys.join(u'+').toStdString());
        for (const QString& key : locks.keys)
            ASSERT_TRUE(press(key));
        ASSERT_EQ(modifierState() & locks.bits, locks.bits);
        EXPECT_EQ(chordKeys(windowKeysFor(chords)), QStringList());
        for (const QString& key : locks.keys)
            ASSERT_TRUE(press(key));
        ASSERT_EQ(modifierState() & locks.bits, 0);
    }
    EXPECT_EQ(cache->currentDesktop(), 0u);
    EXPECT_EQ(cache->activeWindow(), window);
    EXPECT_EQ(
        logs.messages(QStringLiteral("SpaceBlockerService")).filter(QStringLiteral("Blocked session shortcut")).size(),
        3 * (1 + int(std::size(lockCases))));

    stopSession();
    EXPECT_TRUE(grabbed().isEmpty());
    EXPECT_EQ(chordKeys(windowKeysFor(chords)).size(), 6);
}

// The watchdog's own test, at the fail-open time Vesk ships with.
class X11KeyTapFailOpenTest : public X11KeyTapTest {
    const ShippedFailOpenTime shipped;
};

// A main thread that is busy (a long paint, a settings command) reads no
// input: a click and a chord that wait for the session's taps (Ctrl+Shift+Escape
// passes a normal session) still reach their window once the watchdog's time
// is up, long before the thread is back.
TEST_F(X11KeyTapFailOpenTest, ABusyMainThreadFreezesNeitherThePointerNorTheKeyboard)
{
    ASSERT_TRUE(server.setWindowManagerConfig(configWithout(switchingChords)));
    ASSERT_TRUE(server.reconfigureWindowManager());
    ASSERT_TRUE(waitFor([&] { return windowManagerTheme(*connection) == QLatin1String(unboundTheme); }));
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    startSession(false);
    ASSERT_TRUE(grabbed().contains(QStringLiteral("Alt+Tab")));
    ASSERT_TRUE(desktop->eventTaps().createTap(TapLocation::session, TapPlacement::headInsert,
                                               TapOptions::defaultFilter, X11PointerTap::kinds,
                                               [](int, const InputEvent&) { return std::optional<InputEvent>(); }));
    const QPoint centre = windowOf(window).clientGeometry.center();
    const QString escape = keycodeText(escapeKeysym);

    // Another thread clicks into the window, and once the click has arrived
    // presses Ctrl+Shift+Escape, while this one sleeps (longer than the watchdog waits
    // for both), and times how long each took to arrive.
    const std::chrono::milliseconds watchdog = X11InputWatchdog::longestFreeze();
    const std::chrono::milliseconds busyTime = 2 * watchdog + std::chrono::seconds(2);
    const auto arrival = [&](const QStringList& xdotool, const std::function<bool()>& arrived) {
        QElapsedTimer sent;
        if (!server.runTool(QStringLiteral("xdotool"), xdotool))
            return std::optional<qint64>();
        sent.start();
        while (!arrived() && sent.elapsed() < watchdog.count() + 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return arrived() ? std::optional(sent.elapsed()) : std::nullopt;
    };
    std::optional<qint64> clickAfter;
    std::optional<qint64> chordAfter;
    QElapsedTimer busy;
    busy.start();
    std::thread user([&] {
        clickAfter = arrival({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"},
                             [&] { return logOf().contains(QStringLiteral("button 1")); });
        chordAfter = arrival({"key", "ctrl+shift+Escape"}, [&] { return clientKeys().contains("key " + escape); });
    });
    std::this_thread::sleep_for(busyTime);
    const qint64 busyFor = busy.elapsed();
    user.join();

    EXPECT_TRUE(clickAfter && *clickAfter < watchdog.count() + 1000)
        << "the click arrived after " << clickAfter.value_or(-1) << " ms of a main thread busy for " << busyFor
        << " ms";
    EXPECT_TRUE(chordAfter && *chordAfter < watchdog.count() + 1000)
        << "the chord arrived after " << chordAfter.value_or(-1) << " ms of a main thread busy for " << busyFor
        << " ms";
    std::printf("A click arrived after %lld ms, a chord after %lld ms, of a main thread busy for %lld ms\n",
                static_cast<long long>(clickAfter.value_or(-1)), static_cast<long long>(chordAfter.value_or(-1)),
                static_cast<long long>(busyFor));
    EXPECT_TRUE(waitFor([&] {
        return logs.messages(QStringLiteral("X11EventTaps"))
                   .filter(QStringLiteral("ms for Vesk's main thread — it went on to its window (fail-open)"))
                   .size()
               == 1;
    }));
}

// A Vesk stopped as a whole (SIGSTOP, a debugger) answers nothing, its
// watchdog included: a chord every session swallows (Super+Tab) does not
// reach the window, and the keys typed after it do, at once.
TEST_F(X11KeyTapTest, AStoppedVeskHoldsNoKeyBackAfterAChordItAlwaysSwallows)
{
    openFocusedWindow();
    const QString tab = keycodeText(tabKeysym);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(keyTapHolderDisplay), server.display());
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11KeyTapHolder.*"});
    ASSERT_TRUE(waitFor([&] {
        holder.waitForReadyRead(10);
        return holder.peek(4096).contains("holding the chords");
    })) << holder.readAll().toStdString();
    ASSERT_FALSE(anotherClientCanGrab(tab, desktop->eventTaps().keyTap().modifiers().super));

    ASSERT_EQ(::kill(pid_t(holder.processId()), SIGSTOP), 0);
    // At once: the stopped holder lets go of nothing.
    const QStringList keys = windowKeysAfter([&] { return press(QStringLiteral("super+Tab")); }, "super+Tab");
    // (xdotool lets go of Super first, which ends the grab before Tab's release.)
    EXPECT_FALSE(keys.contains("key " + tab)) << keys.join(u',').toStdString();
    EXPECT_TRUE(keys.contains("key " + keycodeText(0x78))) << keys.join(u',').toStdString();

    ::kill(pid_t(holder.processId()), SIGCONT);
    holder.kill();
    holder.waitForFinished();
}

TEST_F(X11KeyTapTest, AChordTheWindowManagerHoldsIsLoggedOnceAndPasses)
{
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    startSession(false);
    scheduler.advance(4.0); // two rounds of health checks try again
    EXPECT_FALSE(grabbed().contains(QStringLiteral("Ctrl+Alt+Right")));
    EXPECT_TRUE(grabbed().contains(QStringLiteral("Super+Shift+Escape")));
    EXPECT_EQ(logs.messages(QStringLiteral("X11KeyTap"))
                  .filter(QStringLiteral("Ctrl+Alt+Right is held by another client — it passes"))
                  .size(),
              1);

    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+Right")));
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 1; }));
    stopSession();
}

// A chord the server refuses with one lock on (another client holds
// Super+Tab with NumLock) is not held with the locks it could get either:
// Super+Tab passes with NumLock off too.
TEST_F(X11KeyTapTest, AChordRefusedWithOneLockIsHeldWithNone)
{
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    const QString tab = keycodeText(tabKeysym);
    const std::uint16_t super = desktop->eventTaps().keyTap().modifiers().super;
    const std::uint16_t numLock = desktop->eventTaps().keyTap().modifiers().numLock;
    ASSERT_NE(super, 0);
    ASSERT_NE(numLock, 0);
    xcb_connection_t* other = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    ASSERT_EQ(X11Reply<xcb_generic_error_t>(
                  xcb_request_check(other, xcb_grab_key_checked(other, 0, root, std::uint16_t(super | numLock),
                                                                std::uint8_t(tab.toUInt()), XCB_GRAB_MODE_ASYNC,
                                                                XCB_GRAB_MODE_ASYNC))),
              nullptr);

    startSession(false);
    EXPECT_FALSE(grabbed().contains(QStringLiteral("Super+Tab")));
    EXPECT_TRUE(grabbed().contains(QStringLiteral("Super+Shift+Tab")));
    for (const int locks : {0, int(XCB_MOD_MASK_LOCK), XCB_MOD_MASK_LOCK | numLock})
        EXPECT_TRUE(anotherClientCanGrab(tab, std::uint16_t(super | locks))) << "with locks " << locks;
    EXPECT_EQ(eventsOfKey(windowKeysFor({"super+Tab"}), tab), QStringList({"key " + tab, "release " + tab}));
    stopSession();
    xcb_disconnect(other);
}

// Each try is a round trip per chord and lock: a chord that stays held is
// tried on the first health checks, then on fewer and fewer of them.
TEST_F(X11KeyTapTest, AChordAnotherClientKeepsIsTriedAgainLessAndLessOften)
{
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    startSession(false);
    const X11ChordGrabs& grabs = desktop->eventTaps().keyTap().grabs();
    const int before = grabs.refusedGrabRetries();
    constexpr int rounds = 60;
    scheduler.advance(rounds * 2.0);
    const int retries = grabs.refusedGrabRetries() - before;
    EXPECT_GT(retries, 0);
    // The first five asks and one in 16 after them, of one to four asks (one a
    // service) a round; every ask would be 60 to 240.
    EXPECT_LE(retries, 5 + rounds * 4 / X11ChordGrabs::retryBackOffLimit);
    EXPECT_FALSE(grabbed().contains(QStringLiteral("Ctrl+Alt+Right")));
    stopSession();
}

// The window manager lets go of its chords only once the session's settings
// are in, after the first key tap; it takes them back when the user's settings
// return, while the emergency hotkey still has its tap.
TEST_F(X11KeyTapTest, ChordsTheWindowManagerLetsGoOfAreTakenForTheSessionAndGivenBack)
{
    buildServices(std::make_unique<WindowManagerSettings>(server, *connection));
    openFocusedWindow();
    startSession(false);
    EXPECT_FALSE(grabbed().contains(QStringLiteral("Ctrl+Alt+Right")));
    ASSERT_TRUE(server.reconfigureWindowManager());
    ASSERT_TRUE(waitFor([&] { return windowManagerTheme(*connection) == QLatin1String(unboundTheme); }));
    ASSERT_TRUE(healthChecksUntil([&] {
        return grabbed().contains(QStringLiteral("Ctrl+Alt+Right")) && grabbed().contains(QStringLiteral("Alt+Tab"));
    }));

    const QStringList during = windowKeysFor({"ctrl+alt+Right", "alt+Tab"});
    EXPECT_EQ(eventsOfKey(during, keycodeText(rightKeysym)), QStringList());
    EXPECT_EQ(eventsOfKey(during, keycodeText(tabKeysym)), QStringList());
    EXPECT_EQ(cache->currentDesktop(), 0u);

    spaceBlocker->deactivate();
    hotkey->deactivate();
    EXPECT_TRUE(grabbed().isEmpty());
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+Right")));
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 1; }));
}

// The emergency chord ends a normal session; the force-quit chords (the
// platform's, and Ctrl+Alt+Escape and Ctrl+Shift+Escape, which end a program
// or the session on X11 desktops) pass it untouched and are dropped in a
// hardcore one, as the emergency chord is.
TEST_F(X11KeyTapTest, TheEmergencyChordEndsANormalSessionButNotAHardcoreOneWhereForceQuitIsDropped)
{
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    const QString escape = keycodeText(escapeKeysym);
    const QStringList forceQuit{"super+alt+Escape", "ctrl+alt+Escape", "ctrl+shift+Escape"};
    for (const bool hardcore : {false, true}) {
        SCOPED_TRACE(hardcore ? "hardcore" : "normal");
        hotkeyTriggers = 0;
        logs.clear();
        startSession(hardcore);
        std::vector<std::int64_t> seenElsewhere;
        const EventMonitorID monitor =
            desktop->eventTaps().addGlobalMonitor(eventMaskBit(EventType::keyDown), [&](const InputEvent& event) {
                seenElsewhere.push_back(event.keyCode());
            });

        EXPECT_EQ(eventsOfKey(windowKeysFor({"super+shift+Escape"}), escape), QStringList());
        scheduler.runPending();
        EXPECT_EQ(hotkeyTriggers, hardcore ? 0 : 1);
        EXPECT_EQ(logs.messages(QStringLiteral("EmergencyHotkeyService"))
                      .filter(QStringLiteral("Emergency hotkey triggered via CGEventTap"))
                      .size(),
                  hardcore ? 0 : 1);
        EXPECT_EQ(logs.contains(QStringLiteral("Emergency exit shortcut BLOCKED")), hardcore);

        for (const QString& chord : forceQuit) {
            SCOPED_TRACE(chord.toStdString());
            const QStringList reached = eventsOfKey(windowKeysFor({chord}), escape);
            EXPECT_EQ(reached, hardcore ? QStringList() : QStringList({"key " + escape, "release " + escape}));
        }
        scheduler.runPending();
        EXPECT_EQ(hotkeyTriggers, hardcore ? 0 : 1);
        EXPECT_EQ(blockedTimes(KeyCode::escape), hardcore ? forceQuit.size() : 0);
        // What a tap swallowed no monitor sees; the plain keys after them and
        // what passed, they do.
        const std::int64_t x = 7;
        const std::vector<std::int64_t> seen =
            hardcore ? std::vector<std::int64_t>{x, x, x, x}
                     : std::vector<std::int64_t>{x, KeyCode::escape, x, KeyCode::escape, x, KeyCode::escape, x};
        EXPECT_EQ(seenElsewhere, seen);

        desktop->eventTaps().removeMonitor(monitor);
        stopSession();
    }
}

// A new layout (setxkbmap, which says so through XKB) moves keys: the chords
// are taken where the keys are now, the key above Tab by its place whatever
// the layout calls it (dead_circumflex on a German keyboard), Super where
// the swapped Alt and Super keys put it.
TEST_F(X11KeyTapTest, ANewLayoutsKeysAreTakenWhereTheyAreTheKeyAboveTabByItsPlace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        GTEST_SKIP() << "Missing setxkbmap (scripts/deps.sh installs it)";
    unbindSwitchingChords(server, *connection);
    ASSERT_FALSE(HasFatalFailure());
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    startSession(false);
    const QString aboveTab = keycodeText(graveKeysym);
    const QString leftAltKey = keycodeText(altLKeysym);
    const QString tab = keycodeText(tabKeysym);
    const auto altAboveTab = [&] {
        return windowKeysAfter([&] { return pressKeycodes({keycodeText(altLKeysym), aboveTab}); }, "Alt+above Tab");
    };
    EXPECT_EQ(eventsOfKey(altAboveTab(), aboveTab), QStringList());

    ASSERT_TRUE(server.runTool(QStringLiteral("setxkbmap"), {"-layout", "de", "-option", "altwin:swap_alt_win"}));
    ASSERT_EQ(keycodeText(deadCircumflexKeysym), aboveTab);
    ASSERT_EQ(keycodeText(superLKeysym), leftAltKey);
    // Super alone is taken on the key that has it now.
    ASSERT_TRUE(waitFor([&] { return !anotherClientCanGrab(leftAltKey, 0); }));

    EXPECT_EQ(eventsOfKey(altAboveTab(), aboveTab), QStringList());
    EXPECT_EQ(eventsOfKey(windowKeysFor({"alt+Tab", "super+Tab"}), tab), QStringList());
    EXPECT_FALSE(windowKeysFor({"Super_L"}).contains("key " + leftAltKey));
    EXPECT_TRUE(grabbed().contains(QStringLiteral("Alt+grave")));
    // Super's own press, with Tab and alone, is the overview's chord (F3 there).
    const std::pair<std::int64_t, int> blocked[] = {{KeyCode::grave, 2}, {KeyCode::tab, 2}, {KeyCode::f3, 2}};
    for (const auto& [keyCode, times] : blocked)
        EXPECT_EQ(blockedTimes(keyCode), times) << keyCode;
    EXPECT_FALSE(logs.contains(QStringLiteral("cannot be grabbed")));
    stopSession();
}

// A modifier map that puts Super and NumLock on each other's bits and
// ScrollLock on one (xmodmap): the chords are taken with the bits the
// modifiers have now, with every lock on or off.
TEST_F(X11KeyTapTest, ChordsAreTakenWithTheBitsANewModifierMapGives)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmodmap")).isEmpty())
        GTEST_SKIP() << "Missing xmodmap (scripts/deps.sh installs it)";
    unbindSwitchingChords(server, *connection);
    ASSERT_FALSE(HasFatalFailure());
    buildServices(std::make_unique<NoSettings>());
    openFocusedWindow();
    startSession(false);
    const QString tab = keycodeText(tabKeysym);
    const QStringList chords{"super+Tab", "alt+Tab"};

    ASSERT_TRUE(runXmodmap(
        {"clear mod2", "clear mod4", "add mod2 = Super_L Super_R", "add mod4 = Num_Lock", "add mod3 = Scroll_Lock"}));
    // Both chords are taken with the bits the new map gives, the moved locks'
    // too: the map comes in more than one change, and the chords are taken
    // anew after each.
    ASSERT_TRUE(waitFor([&] {
        for (const int locks : {0, int(XCB_MOD_MASK_4), int(XCB_MOD_MASK_3), XCB_MOD_MASK_4 | XCB_MOD_MASK_3}) {
            if (anotherClientCanGrab(tab, std::uint16_t(XCB_MOD_MASK_2 | locks))
                || anotherClientCanGrab(tab, std::uint16_t(XCB_MOD_MASK_1 | locks)))
                return false;
        }
        return true;
    }));
    EXPECT_EQ(eventsOfKey(windowKeysFor(chords), tab), QStringList());
    const LockCase movedLocks[] = {{{"Num_Lock"}, XCB_MOD_MASK_4}, {{"Scroll_Lock"}, XCB_MOD_MASK_3}};
    for (const LockCase& locks : movedLocks) {
        SCOPED_TRACE(locks.keys.join(u'+').toStdString());
        ASSERT_TRUE(press(locks.keys.front()));
        ASSERT_EQ(modifierState() & locks.bits, locks.bits);
        EXPECT_EQ(eventsOfKey(windowKeysFor(chords), tab), QStringList());
        ASSERT_TRUE(press(locks.keys.front()));
        ASSERT_EQ(modifierState() & locks.bits, 0);
    }
    EXPECT_EQ(blockedTimes(KeyCode::tab), 3 * chords.size());
    stopSession();
}

} // namespace
} // namespace vesk::platform::testing
