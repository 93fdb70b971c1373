// SPDX-License-Identifier: GPL-3.0-or-later
// The event taps on the real compositors: the mouse blocker's tap, installed
// as the blocker installs it, hears each real click on the black at its
// point and button, and none in a hole, to the pixel of the overlay's input
// region; its answer changes nothing. Key taps install.
#include "WaylandTestCompositor.h"

#include "LogCapture.h"
#include "enforcement/MouseBlockerService.h"
#include "enforcement/SystemMouseBlockerEventTapInstaller.h"
#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandEventTaps.h"
#include "platform/wayland/WaylandOwnWindowSurface.h"
#include "platform/wayland/WaylandPointerState.h"
#include "platform/wayland/WaylandScreenProvider.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

constexpr int timeoutMs = 20000;
constexpr QRgb windowColour = qRgb(0x20, 0xa0, 0x60);

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

class WaylandEventTapsTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(logFolder_.isValid());
        ASSERT_TRUE(compositor_.start(GetParam()));
    }

    // The test client's window, once the screenshot shows it whole and still.
    QRect openWindow()
    {
        if (!compositor_.startClient({QStringLiteral("--size"), QStringLiteral("600x400"), QStringLiteral("--color"),
                                      QStringLiteral("20a060"), QStringLiteral("--log"), clientLog()}))
            return {};
        QRect rect;
        const bool shown = waitFor([&] {
            const QRect previous = rect;
            rect = WaylandTestCompositor::rectOfColour(compositor_.screenshot(), windowColour);
            return !rect.isEmpty() && rect == previous;
        });
        return shown ? rect : QRect();
    }

    bool setHoles(LayerShellOverlay& overlay, const std::vector<QRect>& holes)
    {
        bool shown = false;
        const auto connection = QObject::connect(&overlay, &LayerShellOverlay::holesShown, [&] { shown = true; });
        overlay.setHoles(holes);
        const bool result = waitFor([&] { return shown; });
        QObject::disconnect(connection);
        return result;
    }

    // Every event the compositor sent before now is handled.
    bool roundtrip(WaylandConnection& connection)
    {
        bool done = false;
        connection.sync([&] { done = true; });
        return waitFor([&] { return done; });
    }

    QString clientLog() const { return logFolder_.filePath(QStringLiteral("client.log")); }
    QStringList clientLogLines() const
    {
        QFile log(clientLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The left clicks the window got, at their points in it (whole pixels:
    // sway 1.10's a 256th short of the pixel falls in the one before).
    std::vector<QPoint> clicksInWindow() const
    {
        std::vector<QPoint> points;
        for (const QString& line : clientLogLines()) {
            const QStringList words = line.split(u' ');
            if (words.size() == 4 && words[0] == QStringLiteral("button") && words[1] == QStringLiteral("1"))
                points.emplace_back(words[2].toInt(), words[3].toInt());
        }
        return points;
    }

    QTemporaryDir logFolder_;
    WaylandTestCompositor compositor_;
};

struct HeardClick {
    int type;
    QPoint point;
    std::int64_t button;
};

// Clicks on either side of each edge of a hole over a window: those outside
// are the tap's at their point (the window beneath never gets them, though
// the tap passes them on), those inside the window's.
TEST_P(WaylandEventTapsTest, TheMouseBlockersTapHearsTheClicksOnTheBlackAndNoneInTheHoles)
{
    vesk::test::LogCapture logs;
    const QRect window = openWindow();
    ASSERT_FALSE(window.isEmpty()) << "the window's colour never showed";
    const auto connection = WaylandConnection::open(compositor_.waylandSocket());
    ASSERT_TRUE(connection && waitFor([&] { return connection->isReady(); }));
    LayerShellOverlay overlay(*connection);
    // One output at the origin: the compositor's space is the top-left system.
    ASSERT_EQ(compositor_.outputArea().topLeft(), QPoint(0, 0));
    WaylandScreenProvider screens(*connection);
    WaylandEventTaps taps(screens);
    QObject::connect(&overlay, &LayerShellOverlay::clickSwallowed, &taps, &WaylandEventTaps::hearSwallowedClick);

    std::vector<HeardClick> heard;
    SystemMouseBlockerEventTapInstaller installer(taps);
    const auto tap = installer.install(
        [&](int type, const InputEvent& event) -> std::optional<InputEvent> {
            heard.push_back({type, event.location.toPoint(), event.integerField(EventField::mouseEventButtonNumber)});
            return event;
        },
        MouseBlockerService::eventMask);
    ASSERT_TRUE(tap);
    ASSERT_TRUE(installer.isEnabled(*tap));

    const QRect hole = window.adjusted(100, 80, -100, -80);
    ASSERT_TRUE(setHoles(overlay, {hole}));
    const int middleX = hole.center().x();
    const int middleY = hole.center().y();
    // A pointer placed on a pixel lands within it (sway 1.10: a 256th short
    // of it): one pixel off the edge either side.
    struct Case {
        QPoint point;
        bool inHole;
    };
    const std::vector<Case> cases{
        {{hole.left() - 2, middleY}, false},   {{hole.left() + 1, middleY}, true},
        {{hole.right() + 2, middleY}, false},  {{hole.right() - 1, middleY}, true},
        {{middleX, hole.top() - 2}, false},    {{middleX, hole.top() + 1}, true},
        {{middleX, hole.bottom() + 2}, false}, {{middleX, hole.bottom() - 1}, true},
    };
    std::size_t expectedHeard = 0;
    std::vector<QPoint> expectedInWindow;
    for (const Case& click : cases) {
        SCOPED_TRACE(QStringLiteral("at %1,%2").arg(click.point.x()).arg(click.point.y()).toStdString());
        ASSERT_TRUE(window.contains(click.point));
        ASSERT_TRUE(compositor_.click(click.point));
        if (click.inHole) {
            expectedInWindow.push_back(click.point - window.topLeft());
            ASSERT_TRUE(waitFor([&] { return clicksInWindow().size() == expectedInWindow.size(); }));
            // Had the black taken it too, the compositor would have said so before this answer.
            ASSERT_TRUE(roundtrip(*connection));
            EXPECT_EQ(heard.size(), expectedHeard);
        } else {
            ++expectedHeard;
            ASSERT_TRUE(waitFor([&] { return heard.size() == expectedHeard; }));
            EXPECT_EQ(heard.back().type, EventType::leftMouseDown);
            EXPECT_EQ(heard.back().point, click.point);
            EXPECT_EQ(heard.back().button, 0);
        }
    }
    EXPECT_EQ(clientLogLines().size(), expectedInWindow.size());
    for (std::size_t i = 0; i < std::min(expectedInWindow.size(), clicksInWindow().size()); ++i)
        EXPECT_LE((clicksInWindow()[i] - expectedInWindow[i]).manhattanLength(), 2);

    // A click zone in the hole (where an allowed window's title-bar buttons
    // are) shows the window but its clicks are the tap's; the rest of the hole
    // is the window's.
    const QRect zone(hole.right() - 59, hole.top(), 60, 24);
    overlay.setHoles({hole}, {zone});
    ASSERT_TRUE(roundtrip(*connection));
    ASSERT_TRUE(compositor_.click(zone.center()));
    ASSERT_TRUE(waitFor([&] { return heard.size() == expectedHeard + 1; }));
    ++expectedHeard;
    EXPECT_EQ(heard.back().point, zone.center());
    ASSERT_TRUE(compositor_.click(QPoint(zone.left() - 3, zone.center().y())));
    expectedInWindow.push_back(QPoint(zone.left() - 3, zone.center().y()) - window.topLeft());
    ASSERT_TRUE(waitFor([&] { return clicksInWindow().size() == expectedInWindow.size(); }));
    ASSERT_TRUE(roundtrip(*connection));
    EXPECT_EQ(heard.size(), expectedHeard);
    EXPECT_EQ(compositor_.screenshot().pixel(zone.topLeft() + QPoint(2, 2)) & 0xffffff, windowColour & 0xffffff);

    // The other buttons by their kinds and numbers.
    const QPoint onTheBlack(hole.left() - 30, middleY);
    ASSERT_TRUE(compositor_.click(onTheBlack, 3));
    ASSERT_TRUE(compositor_.click(onTheBlack, 2));
    ASSERT_TRUE(waitFor([&] { return heard.size() == expectedHeard + 2; }));
    EXPECT_EQ(heard[heard.size() - 2].type, EventType::rightMouseDown);
    EXPECT_EQ(heard[heard.size() - 2].button, 1);
    EXPECT_EQ(heard.back().type, EventType::otherMouseDown);
    EXPECT_EQ(heard.back().button, 2);
    EXPECT_EQ(heard.back().point, onTheBlack);

    // Switched off, then removed, the tap hears no more clicks.
    installer.remove(*tap);
    const std::size_t heardBefore = heard.size();
    ASSERT_TRUE(compositor_.click(onTheBlack));
    ASSERT_TRUE(roundtrip(*connection));
    EXPECT_EQ(heard.size(), heardBefore);
    EXPECT_EQ(clientLogLines().size(), expectedInWindow.size());

    // Key taps install and hear only the emergency hotkey; gesture taps install and hear nothing, so that
    // their service's health check finds them in place; the log says each once.
    const auto pass = [](int, const InputEvent& event) { return std::optional(event); };
    EXPECT_TRUE(taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                               eventMaskBit(EventType::keyDown), pass));
    EXPECT_TRUE(taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly,
                               eventMaskBit(EventType::keyDown), pass));
    EXPECT_EQ(logs.count(QStringLiteral("Key taps hear only the emergency hotkey on Wayland")), 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<EventTapID> gestures =
            taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                           eventMaskBit(EventType::magnify) | eventMaskBit(EventType::gesture), pass);
        ASSERT_TRUE(gestures);
        EXPECT_TRUE(taps.isTapEnabled(*gestures));
    }
    EXPECT_EQ(logs.count(QStringLiteral("Event taps hear no gestures, wheel or other input on Wayland")), 1);
    EXPECT_FALSE(taps.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter, 0, pass));
}

// The pointer as far as the compositor shows it: over the black and over
// Vesk's own windows where it is, with the buttons of a click there going
// down and up; in a hole where it left Vesk's surfaces, no button down.
TEST_P(WaylandEventTapsTest, ThePointerIsKnownOverTheBlackAndWhereItLeftIt)
{
    const QRect window = openWindow();
    ASSERT_FALSE(window.isEmpty()) << "the window's colour never showed";
    const auto connection = WaylandConnection::open(compositor_.waylandSocket());
    ASSERT_TRUE(connection && waitFor([&] { return connection->isReady(); }));
    LayerShellOverlay overlay(*connection);
    // One output at the origin: the bottom-left system is its flip.
    const int height = compositor_.outputArea().height();
    const auto bottomLeft = [height](QPointF point) { return QPointF(point.x(), height - point.y()); };
    WaylandScreenProvider screens(*connection);
    WaylandPointerState pointer(
        *connection, [&] { return &overlay; }, screens);
    std::vector<bool> leftDownAtChanges;
    QObject receiver;
    ASSERT_TRUE(
        pointer.observeButtonChanges(&receiver, [&] { leftDownAtChanges.push_back(pointer.isMouseButtonDown(0)); }));
    const QRect hole = window.adjusted(100, 80, -100, -80);
    ASSERT_TRUE(setHoles(overlay, {hole}));

    const QPoint onTheBlack(hole.left() - 40, hole.center().y());
    ASSERT_TRUE(compositor_.pointerMove(onTheBlack));
    EXPECT_TRUE(waitFor([&] { return pointer.mouseLocation().toPoint() == bottomLeft(onTheBlack).toPoint(); }));
    ASSERT_TRUE(compositor_.pointerMove(hole.center()));
    ASSERT_TRUE(roundtrip(*connection));
    EXPECT_EQ(pointer.mouseLocation().toPoint(), bottomLeft(onTheBlack).toPoint());

    // One of Vesk's own windows above the black, over the window's edge.
    QWidget panel;
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.setStyleSheet(QStringLiteral("background: #c04020"));
    panel.setGeometry(QRect(hole.left(), window.top() + 10, 160, 50));
    WaylandOwnWindowSurface panelSurface(*connection, panel);
    if (GetParam() == WaylandCompositor::sway_1_7)
        QObject::connect(&panelSurface, &WaylandOwnWindowSurface::shown, &overlay,
                         &LayerShellOverlay::sinkBelowLaterSurfaces);
    panel.show();
    const QPoint onThePanel = panel.geometry().center();
    ASSERT_TRUE(waitFor([&] {
        return (compositor_.screenshot().pixel(panel.geometry().topLeft() + QPoint(4, 4)) & 0xffffff) == 0xc04020;
    }));
    ASSERT_TRUE(compositor_.pointerMove(onThePanel));
    EXPECT_TRUE(waitFor([&] { return pointer.mouseLocation().toPoint() == bottomLeft(onThePanel).toPoint(); }));

    const QPoint clicked(hole.center().x(), hole.bottom() + 30);
    ASSERT_TRUE(compositor_.click(clicked));
    ASSERT_TRUE(waitFor([&] { return leftDownAtChanges.size() == 2; }));
    EXPECT_EQ(leftDownAtChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(pointer.mouseLocation().toPoint(), bottomLeft(clicked).toPoint());
    ASSERT_TRUE(compositor_.click(hole.center()));
    ASSERT_TRUE(waitFor([&] { return clicksInWindow().size() == 1; }));
    ASSERT_TRUE(roundtrip(*connection));
    EXPECT_EQ(leftDownAtChanges.size(), 2u);
    EXPECT_FALSE(pointer.isMouseButtonDown(0));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandEventTapsTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace
} // namespace vesk::platform
