// SPDX-License-Identifier: GPL-3.0-or-later
// The test beds themselves, under each compositor: a client's window shows
// in the screenshot at its colour and place, and the bed's pointer and keys
// reach it.
#include "WaylandTestCompositor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both colours are the hex values the tests pass to the client with --color and --popup-color, so
// a screenshot pixel of either colour is known to come from that client's surface.
constexpr QRgb windowColour = qRgb(0x20, 0xa0, 0x60);
constexpr QRgb popupColour = qRgb(0xc0, 0x30, 0x90);

// Checks every pixel inside rect, edges included, against colour. For an empty rect the loops
// never run, so the answer is true.
bool wholeOfColour(const QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Masking with 0xffffff compares only red, green and blue, so a screenshot's alpha
            // byte cannot make a match fail.
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff))
                return false;
        }
    }
    return true;
}

// The output the compositor takes for the active one: sway's focused output,
// KWin's active output (the pointer's), GNOME Shell's current monitor (its index).
QString activeOutput(const WaylandTestCompositor& compositor)
{
    // GNOME Shell answers with the monitor's index as text, so the caller compares it against a
    // string such as "1", not an output name.
    if (WaylandTestCompositor::isGnomeShell(compositor.compositor()))
        return compositor.shellEval(QStringLiteral("global.display.get_current_monitor()"));
    QByteArray reply;
    // swaymsg -r prints the outputs as a raw JSON array. The first entry marked focused gives the
    // name. A failed tool run or no focused output gives an empty string.
    if (WaylandTestCompositor::isSway(compositor.compositor())) {
        if (!compositor.runTool(QStringLiteral("swaymsg"),
                                {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")}, &reply))
            return {};
        for (const QJsonValue output : QJsonDocument::fromJson(reply).array()) {
            if (output[QStringLiteral("focused")].toBool())
                return output[QStringLiteral("name")].toString();
        }
        return {};
    }
    // KWin is asked over the compositor's own D-Bus address, through a named connection.
    // Disconnecting it by that name right after the call means each call opens a fresh connection.
    QDBusConnection bus = QDBusConnection::connectToBus(compositor.dbusAddress(), QStringLiteral("activeOutput"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                       QStringLiteral("org.kde.KWin"), QStringLiteral("activeOutputName"));
    const QDBusMessage answer = bus.call(call);
    QDBusConnection::disconnectFromBus(QStringLiteral("activeOutput"));
    // A reply with no arguments gives an empty string, which never equals an expected output name.
    return answer.arguments().isEmpty() ? QString() : answer.arguments().constFirst().toString();
}

// Every test runs once per compositor parameter and starts its own compositor, so no state carries
// from one test to the next.
class WaylandTestCompositorTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        // A compositor whose tools are absent skips the test rather than failing it. GTEST_SKIP in
        // SetUp also skips the body.
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        // The client writes its log into this folder, and every log check reads from there.
        ASSERT_TRUE(logFolder_.isValid());
    }

    ::testing::AssertionResult start(std::vector<QSize> outputs = {QSize(800, 600)})
    {
        // Outputs are given as sizes in order. On failure the compositor's own error text becomes
        // the assertion message.
        if (compositor_.start(GetParam(), {std::move(outputs), {}}))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << compositor_.error().toStdString();
    }

    QString logPath() const { return logFolder_.filePath(QStringLiteral("client.log")); }

    // The window's place once the screenshot shows it whole at the size it has.
    QRect shownRect(QRgb colour)
    {
        // Polls screenshots until two in a row give the same non-empty rect, so a window still
        // growing or moving is not taken. For example, 300x150 and then 300x200 keeps waiting, and
        // a second 300x200 is accepted. On timeout the result is an empty QRect.
        QRect rect;
        const bool shown = WaylandTestCompositor::waitUntil([&] {
            const QImage shot = compositor_.screenshot();
            // The previous rect has to be saved before rect is overwritten, or the comparison
            // below would always hold.
            const QRect previous = rect;
            rect = WaylandTestCompositor::rectOfColour(shot, colour);
            return !rect.isEmpty() && rect == previous;
        });
        return shown ? rect : QRect();
    }

    // Reads the whole log at each call and drops empty lines. A log not yet written gives an empty
    // list.
    QStringList logLines() const
    {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }

    // Waits until some whole line of the log equals line. A line that only contains it does not
    // count.
    bool logHolds(const QString& line)
    {
        return WaylandTestCompositor::waitUntil([&] {
            QFile log(logPath());
            return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).split('\n').contains(line);
        });
    }

    WaylandTestCompositor compositor_;
    QTemporaryDir logFolder_;
};

TEST_P(WaylandTestCompositorTest, AWindowShowsAtItsColourAndTakesClicks)
{
    ASSERT_TRUE(start());
    // startClient returning 0 counts as failure. Any other value lets the test go on.
    ASSERT_NE(compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-bed"), QStringLiteral("--size"),
                                       QStringLiteral("300x200"), QStringLiteral("--color"), QStringLiteral("20a060"),
                                       QStringLiteral("--log"), logPath()}),
              0);
    // With one 800x600 output, the screenshot covers exactly that output.
    EXPECT_EQ(compositor_.screenshot().size(), QSize(800, 600));
    const QRect window = shownRect(windowColour);
    ASSERT_FALSE(window.isEmpty()) << "the window's colour never showed";

    // The client logs positions relative to its window, so the expected line uses the offset, not
    // the screen point. For a 300x200 window the offset is (100, 100), and the one for button 3
    // below is (200, 50).
    const QPoint inside(window.width() / 3, window.height() / 2);
    ASSERT_TRUE(compositor_.click(window.topLeft() + inside, 1));
    EXPECT_TRUE(logHolds(QStringLiteral("button 1 %1 %2").arg(inside.x()).arg(inside.y())));
    const QPoint elsewhere(window.width() * 2 / 3, window.height() / 4);
    ASSERT_TRUE(compositor_.click(window.topLeft() + elsewhere, 3));
    EXPECT_TRUE(logHolds(QStringLiteral("button 3 %1 %2").arg(elsewhere.x()).arg(elsewhere.y())));
    // The pointer, over the window now, is not in the screenshot.
    EXPECT_TRUE(wholeOfColour(compositor_.screenshot(), window, windowColour));
}

TEST_P(WaylandTestCompositorTest, KeysReachTheFocusedWindow)
{
    ASSERT_TRUE(start());
    // No --size is passed, so the client takes whatever size it has by default.
    ASSERT_NE(compositor_.startClient(
                  {QStringLiteral("--color"), QStringLiteral("20a060"), QStringLiteral("--log"), logPath()}),
              0);
    const QRect window = shownRect(windowColour);
    ASSERT_FALSE(window.isEmpty());
    // A click gives the window the keyboard where the compositor does not already.
    ASSERT_TRUE(compositor_.click(window.center()));
    // Waiting for the click's line makes sure focus has moved before any key is sent. The expected
    // position is the centre minus the window's origin.
    ASSERT_TRUE(logHolds(
        QStringLiteral("button 1 %1 %2").arg(window.center().x() - window.x()).arg(window.center().y() - window.y())));
    // typeText sends text and key sends a named key or combination. The client logs either one
    // under the same name it was sent with.
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("q")));
    EXPECT_TRUE(logHolds(QStringLiteral("key q")));
    ASSERT_TRUE(compositor_.key(QStringLiteral("Return")));
    EXPECT_TRUE(logHolds(QStringLiteral("key Return")));
    ASSERT_TRUE(compositor_.key(QStringLiteral("ctrl+alt+x")));
    EXPECT_TRUE(logHolds(QStringLiteral("key ctrl+alt+x")));
}

TEST_P(WaylandTestCompositorTest, APopupShowsAtItsPlaceOnItsWindow)
{
    ASSERT_TRUE(start());
    // --popup 120x40+30+50 asks for a 120x40 popup placed 30 right and 50 down from the window's
    // top left. That is the rect checked below.
    ASSERT_NE(compositor_.startClient({QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("--color"),
                                       QStringLiteral("20a060"), QStringLiteral("--popup"),
                                       QStringLiteral("120x40+30+50"), QStringLiteral("--popup-color"),
                                       QStringLiteral("c03090"), QStringLiteral("--log"), logPath()}),
              0);
    const QRect window = shownRect(windowColour);
    const QRect popup = shownRect(popupColour);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(popup, QRect(window.topLeft() + QPoint(30, 50), QSize(120, 40)));
    // The popup logs its clicks relative to itself, so a point 5 right and 6 down reads as "popup
    // button 1 5 6".
    ASSERT_TRUE(compositor_.click(popup.topLeft() + QPoint(5, 6)));
    EXPECT_TRUE(logHolds(QStringLiteral("popup button 1 5 6")));
}

// One client's two windows, each shown: a click at the far corners of
// where they show reaches one and the other (sway tiles them side by side;
// KWin places the second beside or over the first, never over its top left).
TEST_P(WaylandTestCompositorTest, OneClientShowsSeveralWindows)
{
    ASSERT_TRUE(start());
    ASSERT_NE(compositor_.startClient({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--size"),
                                       QStringLiteral("200x150"), QStringLiteral("--color"), QStringLiteral("20a060"),
                                       QStringLiteral("--log"), logPath()}),
              0);
    // Both windows have the same colour, so the one rect found for it is taken as spanning the
    // two. The clicks go 5 pixels in from its opposite corners.
    const QRect both = shownRect(windowColour);
    ASSERT_FALSE(both.isEmpty());
    std::vector<int> clicked;
    for (const QPoint corner : {both.topLeft() + QPoint(5, 5), both.bottomRight() - QPoint(5, 5)}) {
        ASSERT_TRUE(compositor_.click(corner));
        // Waits for one more line than the clicks counted so far: at least 1 after the first
        // click, 2 after the second. That way the last line always belongs to the click just made.
        ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return logLines().size() > qsizetype(clicked.size()); }));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^window (\\d) button 1 ")).match(logLines().back());
        ASSERT_TRUE(match.hasMatch()) << logLines().back().toStdString();
        clicked.push_back(match.captured(1).toInt());
    }
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
}

// Two outputs side by side (of different sizes where the compositor allows):
// the screenshot holds both, and a window opened where the pointer is, on
// the second, shows there and takes a click.
TEST_P(WaylandTestCompositorTest, TwoOutputsShowSideBySide)
{
    // Any compositor that is neither sway nor GNOME Shell is taken as KWin here. Only KWin is
    // given a second output of a different size.
    const bool kwin = !WaylandTestCompositor::isSway(GetParam()) && !WaylandTestCompositor::isGnomeShell(GetParam());
    const QSize secondSize = kwin ? QSize(640, 480) : QSize(800, 600);
    ASSERT_TRUE(start({QSize(640, 480), secondSize}));
    // The second output is expected right of the first, at x 640. The screenshot is then 1280x480
    // under KWin and 1440x600 elsewhere, as high as the taller output.
    const QRect second(QPoint(640, 0), secondSize);
    EXPECT_EQ(compositor_.screenshot().size(), QSize(640 + secondSize.width(), secondSize.height()));
    // Moving the pointer to the second output's centre makes that output the active one. Under
    // KWin that is (960, 240); elsewhere it is (1040, 300).
    ASSERT_TRUE(compositor_.pointerMove(second.center()));
    // Each compositor names the second output its own way: sway by output name, KWin by its output
    // name, GNOME Shell by index.
    const QString secondName = WaylandTestCompositor::isSway(GetParam()) ? QStringLiteral("HEADLESS-2")
                               : kwin                                    ? QStringLiteral("X11-1")
                                                                         : QStringLiteral("1");
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return activeOutput(compositor_) == secondName; }))
        << activeOutput(compositor_).toStdString();
    ASSERT_NE(compositor_.startClient(
                  {QStringLiteral("--color"), QStringLiteral("20a060"), QStringLiteral("--log"), logPath()}),
              0);
    QRect window;
    // Unlike shownRect, the first sighting is accepted, because only where the window is placed
    // and that it takes a click are checked.
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] {
        window = WaylandTestCompositor::rectOfColour(compositor_.screenshot(), windowColour);
        return !window.isEmpty();
    }));
    EXPECT_TRUE(second.contains(window)) << window.x() << "," << window.y();
    ASSERT_TRUE(compositor_.click(window.topLeft() + QPoint(7, 9)));
    EXPECT_TRUE(logHolds(QStringLiteral("button 1 7 9")));
}

// Names each instantiated test by the compositor's name rather than by an index.
INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandTestCompositorTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });
// GNOME Shell 48 gets its own suite next to the one built from everyCompositor().
INSTANTIATE_TEST_SUITE_P(GnomeShell, WaylandTestCompositorTest, ::testing::Values(WaylandCompositor::gnome_shell_48),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace

// The compositor's name in the tests' parameters.
static void PrintTo(WaylandCompositor compositor, std::ostream* out)
{
    *out << WaylandTestCompositor::name(compositor).toStdString();
}
