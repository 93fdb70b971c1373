// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"
#include "X11DesktopScene.h"
#include "X11RandrMonitors.h"
#include "core/QtScheduler.h"
#include "core/UserDefaults.h"
#include "enforcement/DesktopIsolationService.h"
#include "platform/x11/X11Desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace vesk::platform::testing {
namespace {

constexpr quint32 white = 0xFFFFFF;

// One pixel of the root window as the screen shows it.
std::optional<quint32> rootPixel(X11Connection& connection, int x, int y)
{
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection.xcb(),
                            xcb_get_image(connection.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), int16_t(x),
                                          int16_t(y), 1, 1, ~0u),
                            nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<quint32> pixel;
    if (xcb_get_image_data_length(reply) >= 4) {
        quint32 value = 0;
        std::memcpy(&value, xcb_get_image_data(reply), 4);
        pixel = value & 0xFFFFFF;
    }
    free(reply);
    return pixel;
}

// Returns once the window manager has handled every request the connection
// sent before (false when it has not within 15 s): it answers a request for
// a window's frame extents, sent after them, in its turn.
bool windowManagerHasHandledAllBefore(X11Connection& connection)
{
    xcb_connection_t* c = connection.xcb();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = connection.ewmh()->_NET_REQUEST_FRAME_EXTENTS;
    xcb_send_event(c, 0, connection.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    const bool answered = QTest::qWaitFor(
        [&] {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, probe, connection.ewmh()->_NET_FRAME_EXTENTS,
                                                        XCB_ATOM_CARDINAL, 0, 4),
                                       nullptr);
            const bool set = reply && reply->value_len == 4;
            std::free(reply);
            return set;
        },
        15000);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// No black desktop panel goes over a desktop window (a file manager's icons,
// say: white here) on the X11 desktop: no window of Vesk's stays below the
// applications' windows there (a compositing manager paints every unmanaged
// window above them), and the session's overlay covers the desktop instead.
// The isolation says so once and shows nothing, on either display. Started
// on a test server by the test below under the xcb platform; skipped
// anywhere else.
TEST(X11DesktopIsolationTest, ShowsNoPanelThatWouldCoverTheApplicationsAndSaysSoOnce)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "Runs under the xcb platform (CoversTheDesktopWindow starts it so)";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const auto desktop = X11Desktop::create("Vesk");
    ASSERT_TRUE(desktop);
    X11Connection& connection = desktop->connection();
    const X11WindowCache& cache = desktop->windowCache();
    QProcess desktopClient;
    QProcess otherClient;
    std::vector<xcb_window_t> ids;
    for (auto [client, arguments] :
         {std::pair{&desktopClient,
                    QStringList{"--type", "desktop", "--title", "Desktop", "--geometry", "1280x800+0+0"}},
          std::pair{&otherClient, QStringList{"--title", "other", "--geometry", "300x200+100+100"}}}) {
        client->start(VESK_X11_TEST_CLIENT, arguments);
        ASSERT_TRUE(client->waitForReadyRead(10000));
        ids.push_back(xcb_window_t(client->readLine().trimmed().toUInt()));
    }
    const auto shown = [&] {
        return std::all_of(ids.begin(), ids.end(),
                           [&](xcb_window_t id) { return cache.window(id) && cache.window(id)->mapped; });
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 10000));
    // The desktop window on each display, and the other window on the left one.
    const std::vector<QPoint> onDesktop{QPoint(500, 600), QPoint(900, 600)};
    const QPoint onOther(200, 200);
    const auto shows = [&](quint32 desktopColour, quint32 otherColour) {
        return std::all_of(onDesktop.begin(), onDesktop.end(),
                           [&](QPoint point) { return rootPixel(connection, point.x(), point.y()) == desktopColour; })
               && rootPixel(connection, onOther.x(), onOther.y()) == otherColour;
    };
    const auto seen = [&] {
        QStringList colours;
        for (const QPoint& point : onDesktop)
            colours << QStringLiteral("%1").arg(rootPixel(connection, point.x(), point.y()).value_or(1), 6, 16,
                                                QChar('0'));
        return QStringLiteral("desktop %1, other %2")
            .arg(colours.join(", "))
            .arg(rootPixel(connection, onOther.x(), onOther.y()).value_or(1), 6, 16, QChar('0'))
            .toStdString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(white, white); }, 5000)) << seen();

    QTemporaryDir defaultsFolder;
    UserDefaults defaults("org.vesk.test", defaultsFolder.path());
    QtScheduler scheduler;
    DesktopIsolationService isolation(scheduler, desktop->screens(), desktop->screens(), desktop->ownWindows(),
                                      defaults);
    vesk::test::LogCapture log;
    isolation.activate();
    // What the isolation asked of the server and the window manager is done,
    // and what Qt was given to paint since is painted.
    ASSERT_TRUE(windowManagerHasHandledAllBefore(connection));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(white, white)) << seen();
    EXPECT_TRUE(std::none_of(QGuiApplication::topLevelWindows().begin(), QGuiApplication::topLevelWindows().end(),
                             [](QWindow* window) { return window->isVisible(); }));
    EXPECT_EQ(log.count(QStringLiteral("No black desktop panels")), 1);

    isolation.deactivate();
    EXPECT_TRUE(shows(white, white)) << seen();
    for (QProcess* client : {&desktopClient, &otherClient}) {
        client->kill();
        client->waitForFinished();
    }
}

class X11DesktopIsolationRunTest : public X11DesktopScene { };

TEST_F(X11DesktopIsolationRunTest, CoversTheDesktopWindow)
{
    // Two displays side by side: RandR monitors over the one screen, as Qt sees them.
    ASSERT_TRUE(setRandrMonitors(*connection, {QRect(0, 0, screenWidth / 2, screenHeight),
                                               QRect(screenWidth / 2, 0, screenWidth / 2, screenHeight)}));
    runUnderQtsConnection("X11DesktopIsolationTest.*", 1);
}

} // namespace
} // namespace vesk::platform::testing
