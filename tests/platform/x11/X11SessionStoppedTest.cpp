// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"
#include "platform/x11/X11Reply.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace vesk::platform::testing {
namespace {

// The session asks its driver on this line to stop it (SIGSTOP), to type a
// chord the session swallows and then a plain key into the window that has
// the keyboard, and to let it go on; the driver writes what reached the
// window into the file of this name in the session root.
const char* const stopRequest = "vesk-e2e: stop the session and type into";
const QString typedMarker = QStringLiteral("typed-while-stopped");

class X11SessionStoppedRun : public X11SessionScene { };

TEST_F(X11SessionStoppedRun, AStoppedVeskHoldsNoKeyBack)
{
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* active = desktop->windowCache().window(desktop->windowCache().activeWindow());
        return active && screen->inputFocus() == active->id
               && (active->className == QStringLiteral("VeskE2EEditor")
                   || active->className == QStringLiteral("VeskE2ENotes"));
    })) << "no allowed window has the keyboard";

    std::printf("%s %u\n", stopRequest, screen->inputFocus());
    std::fflush(stdout);
    const QString marker = root.filePath(typedMarker);
    ASSERT_TRUE(runUntil([&] { return QFile::exists(marker); }, 60000));
    QFile typed(marker);
    ASSERT_TRUE(typed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(typed.readAll()), QStringLiteral("x"));
    EXPECT_TRUE(app->sessionManager().isSessionActive());
}

// What reached the window, by keysym-free name: "x" for the plain key, "tab"
// for the chord's key; empty when nothing came within `timeoutMs`.
QString keysReaching(xcb_connection_t* c, xcb_keycode_t x, xcb_keycode_t tab, int timeoutMs)
{
    QString seen;
    QDeadlineTimer deadline(timeoutMs);
    while (!seen.contains(u'x') && !deadline.hasExpired()) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            QThread::msleep(5);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const xcb_keycode_t key = reinterpret_cast<xcb_key_press_event_t*>(event)->detail;
            seen += key == x ? QStringLiteral("x") : key == tab ? QStringLiteral("tab,") : QString();
        }
        std::free(event);
    }
    return seen;
}

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const X11Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply.get()); i += reply->keysyms_per_keycode) {
        if (keysyms[i] == keysym)
            return xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
    }
    return 0;
}

// Stops the session, types Super+Tab and x into the window, lets the session
// go on, and writes what the window got.
void typeIntoWhileStopped(X11TestServer& server, QProcess& session, xcb_window_t window, const QString& marker)
{
    xcb_connection_t* c = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    const std::uint32_t keys = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &keys);
    // A round trip: the selection holds before the keys come.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const pid_t pid = pid_t(session.processId());
    ::kill(pid, SIGSTOP);
    server.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+Tab")});
    server.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("x")});
    // Long enough for a loaded machine; a frozen keyboard stays frozen.
    const QString seen = keysReaching(c, keycodeOf(c, 0x78), keycodeOf(c, 0xff09), 5000);
    ::kill(pid, SIGCONT);
    xcb_disconnect(c);
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly))
        file.write(seen.toUtf8());
}

// The session under each window manager, with the display the driver's.
class X11SessionStoppedTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11SessionStoppedTest, TypesIntoTheAllowedWindowWhileVeskIsStopped)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11SessionStoppedRun.*"), 1,
                              [](const QString& line, X11TestServer& server, QProcess& session, const QDir& root) {
                                  if (line.startsWith(QString::fromLatin1(stopRequest)))
                                      typeIntoWhileStopped(server, session, line.section(u' ', -1).trimmed().toUInt(),
                                                           root.filePath(typedMarker));
                              });
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11SessionStoppedTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
