// SPDX-License-Identifier: GPL-3.0-or-later
// The layer-shell overlay on the real compositors: black over every output to
// the pixel but for the holes, which show what is beneath and let the clicks
// through; the clicks on the black are the overlay's. The outputs as the
// connection sees them, a lost compositor, a crashed overlay.
#include "WaylandTestCompositor.h"

#include "LogCapture.h"
#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

using vesk::platform::LayerShellOverlay;
using vesk::platform::WaylandConnection;
using vesk::platform::WaylandOutput;

namespace {

constexpr int timeoutMs = 20000;
constexpr QRgb windowColour = qRgb(0x20, 0xa0, 0x60);
constexpr QRgb desktopColour = qRgb(0x30, 0x50, 0x70);
constexpr auto overlayChildSocket = "VESK_TEST_OVERLAY_SOCKET";

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool sameColour(QRgb a, QRgb b)
{
    return (a & 0xffffff) == (b & 0xffffff);
}

// The first pixel that is not what the overlay shows: black outside the
// holes, inside them what `beneath` shows; the pointer's box aside. Empty
// when every pixel is right.
QString firstWrongPixel(const QImage& shot, const QImage& beneath, const std::vector<QRect>& holes,
                        const QRect& pointerBox)
{
    if (shot.size() != beneath.size())
        return QStringLiteral("a screenshot of %1x%2").arg(shot.width()).arg(shot.height());
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const bool inHole =
                std::any_of(holes.begin(), holes.end(), [&](const QRect& hole) { return hole.contains(x, y); });
            const QRgb expected = inHole ? beneath.pixel(x, y) : qRgb(0, 0, 0);
            if (!pointerBox.contains(x, y) && !sameColour(shot.pixel(x, y), expected))
                return QStringLiteral("%1,%2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(shot.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(expected & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

long long median(std::vector<qint64> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

class LayerShellOverlayTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(logFolder_.isValid());
    }

    void TearDown() override
    {
        overlay_.reset();
        connection_.reset();
        compositor_.reset();
    }

    // `parking`: where the pointer waits between clicks, away from the
    // holes' edges. sway draws the pointer into its screenshots, above the
    // overlay too: the pixels under it are not compared.
    bool start(const WaylandTestCompositor::Layout& layout = {}, std::optional<QPoint> parking = {})
    {
        compositor_ = std::make_unique<WaylandTestCompositor>();
        if (!compositor_->start(GetParam(), layout)) {
            ADD_FAILURE() << compositor_->error().toStdString();
            return false;
        }
        parking_ = parking.value_or(compositor_->outputArea().bottomRight() - QPoint(60, 60));
        pointerBox_ = QRect(parking_ - QPoint(8, 8), QSize(48, 48));
        return compositor_->pointerMove(parking_);
    }

    bool click(QPoint point) { return compositor_->click(point) && compositor_->pointerMove(parking_); }

    // The test client's window, once the screenshot shows it whole and still.
    QRect openWindow()
    {
        if (!compositor_->startClient({QStringLiteral("--size"), QStringLiteral("600x400"), QStringLiteral("--color"),
                                       QStringLiteral("20a060"), QStringLiteral("--log"), clientLog()}))
            return {};
        QRect rect;
        const bool shown = waitFor([&] {
            const QRect previous = rect;
            rect = WaylandTestCompositor::rectOfColour(compositor_->screenshot(), windowColour);
            return !rect.isEmpty() && rect == previous;
        });
        return shown ? rect : QRect();
    }

    // What the outputs show once two screenshots in a row agree.
    QImage stillScreenshot()
    {
        QImage shot;
        waitFor([&] {
            const QImage previous = shot;
            shot = compositor_->screenshot();
            return !shot.isNull() && shot == previous;
        });
        return shot;
    }

    bool connectOverlay()
    {
        connection_ = WaylandConnection::open(compositor_->waylandSocket());
        if (!connection_ || !waitFor([&] { return connection_->isReady(); }))
            return false;
        overlay_ = std::make_unique<LayerShellOverlay>(*connection_);
        QObject::connect(overlay_.get(), &LayerShellOverlay::holesShown, [this] { ++shownCount_; });
        QObject::connect(overlay_.get(), &LayerShellOverlay::clickSwallowed,
                         [this](QPointF point) { swallowed_.push_back(point); });
        QObject::connect(connection_.get(), &WaylandConnection::lost, [this] { ++lostCount_; });
        return true;
    }

    // Sets the holes and runs the event loop until the compositor reports
    // them shown (not a polling wait: the times measured here are exact).
    bool setHoles(const std::vector<QRect>& holes)
    {
        const int shownBefore = shownCount_;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(overlay_.get(), &LayerShellOverlay::holesShown, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        overlay_->setHoles(holes);
        if (shownCount_ == shownBefore)
            loop.exec();
        return shownCount_ > shownBefore;
    }

    // Waits until the outputs show the overlay with those holes over `beneath`.
    ::testing::AssertionResult showsOverlay(const QImage& beneath, const std::vector<QRect>& holes)
    {
        QString wrong;
        if (waitFor([&] {
                wrong = firstWrongPixel(compositor_->screenshot(), beneath, holes, pointerBox_);
                return wrong.isEmpty();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.toStdString();
    }

    QString clientLog() const { return logFolder_.filePath(QStringLiteral("client.log")); }
    QStringList clientLogLines() const
    {
        QFile log(clientLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir logFolder_;
    std::unique_ptr<WaylandTestCompositor> compositor_;
    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<LayerShellOverlay> overlay_;
    int shownCount_ = 0;
    int lostCount_ = 0;
    std::vector<QPointF> swallowed_;
    QPoint parking_;
    QRect pointerBox_;
};

// One hole over a window: the black is exact to the pixel around it, a click
// on the black is the overlay's and never reaches the window, one in the hole
// does; the hole follows as it moves, with the buffers made once; a lost
// compositor is said once.
TEST_P(LayerShellOverlayTest, TheBlackCoversAllButTheHoleWhichTakesTheClicksThrough)
{
    vesk::test::LogCapture logs;
    ASSERT_TRUE(start());
    const QRect window = openWindow();
    ASSERT_FALSE(window.isEmpty()) << "the window's colour never showed";
    const QImage beneath = stillScreenshot();
    ASSERT_TRUE(connectOverlay());
    ASSERT_EQ(connection_->outputs().size(), 1u);
    EXPECT_EQ(connection_->outputs().front()->logicalGeometry(), compositor_->outputArea());

    const QRect hole = window.adjusted(60, 40, -60, -40);
    ASSERT_TRUE(setHoles({hole}));
    EXPECT_TRUE(showsOverlay(beneath, {hole}));

    const QPoint onTheBlack(hole.left() - 20, hole.center().y());
    ASSERT_TRUE(window.contains(onTheBlack));
    ASSERT_TRUE(click(onTheBlack));
    ASSERT_TRUE(waitFor([&] { return !swallowed_.empty(); }));
    // In that pixel (sway 1.10 places the virtual pointer a 256th short of it).
    ASSERT_EQ(swallowed_.size(), 1u);
    EXPECT_EQ(swallowed_.front().toPoint(), onTheBlack);
    const QPoint inTheHole = hole.topLeft() + QPoint(7, 5);
    ASSERT_TRUE(click(inTheHole));
    const QPoint inWindow = inTheHole - window.topLeft();
    // The click on the black would have come first.
    EXPECT_TRUE(waitFor([&] { return !clientLogLines().isEmpty(); }));
    EXPECT_EQ(clientLogLines(), QStringList{QStringLiteral("button 1 %1 %2").arg(inWindow.x()).arg(inWindow.y())});
    EXPECT_EQ(swallowed_.size(), 1u);

    // Each change goes out by itself (no roundtrip asked to carry it) and is
    // shown; the buffers are made once.
    QRect moved = hole;
    std::vector<qint64> shown;
    for (int step = 1; step <= 40; ++step) {
        moved = hole.translated(step % 2 ? 3 * step : -2 * step, step % 3);
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(setHoles({moved}));
        shown.push_back(timer.nsecsElapsed() / 1000);
    }
    EXPECT_TRUE(showsOverlay(beneath, {moved}));
    EXPECT_LE(overlay_->bufferCount(), 3);
    // Until the compositor has taken the commit: a roundtrip asked right after it.
    std::vector<qint64> taken;
    for (int step = 1; step <= 40; ++step) {
        QElapsedTimer timer;
        timer.start();
        overlay_->setHoles({hole.translated(step % 2, 0)});
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        connection_->sync([&] {
            taken.push_back(timer.nsecsElapsed() / 1000);
            loop.quit();
        });
        loop.exec();
        ASSERT_EQ(taken.size(), std::size_t(step));
    }
    std::printf("%s: a moved hole taken by the compositor after %lld us, shown after %lld us (medians of 40)\n",
                qPrintable(compositor_->name()), median(taken), median(shown));

    compositor_.reset();
    ASSERT_TRUE(waitFor([&] { return lostCount_ > 0; }));
    overlay_->setHoles({moved});
    connection_->flush();
    // The closed socket stays readable: a turn of the event loop would hear it again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(lostCount_, 1);
    EXPECT_EQ(logs.count(QStringLiteral("The connection to the Wayland compositor is lost")), 1);
}

// A Vesk that dies with its overlay up leaves the desktop as it was: the
// compositor drops the surfaces of a client that is gone.
TEST_P(LayerShellOverlayTest, AKilledOverlayLeavesAUsableDesktop)
{
    ASSERT_TRUE(start());
    const QRect window = openWindow();
    ASSERT_FALSE(window.isEmpty());
    const QImage beneath = stillScreenshot();

    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(overlayChildSocket), compositor_->waylandSocket());
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LayerShellOverlayHolder.*")});
    ASSERT_TRUE(waitFor([&] {
        holder.waitForReadyRead(10);
        return holder.peek(4096).contains("covered");
    })) << holder.readAll().toStdString();
    EXPECT_TRUE(showsOverlay(beneath, {}));

    ::kill(pid_t(holder.processId()), SIGKILL);
    holder.waitForFinished();
    EXPECT_TRUE(showsOverlay(beneath, {compositor_->outputArea()}));
    // Away from where the pointer was: sway 1.10 gives the window the
    // pointer only once it moves.
    const QPoint inWindow(window.width() / 3, window.height() / 4);
    ASSERT_TRUE(click(window.topLeft() + inWindow));
    EXPECT_TRUE(waitFor([&] {
        return clientLogLines().contains(QStringLiteral("button 1 %1 %2").arg(inWindow.x()).arg(inWindow.y()));
    }));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, LayerShellOverlayTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

// sway with two outputs side by side: the outputs' names and places as the
// connection sees them, one hole across their seam exact on both, a click
// on the second output reported where it is in the whole space; an output
// scaled 2 black but for its part of the hole, at its pixels; an output
// made at run time covered, one removed given up.
class LayerShellOverlayOutputsTest : public LayerShellOverlayTest { };

QImage outputShot(const WaylandTestCompositor& compositor, const QString& output)
{
    QByteArray png;
    if (!compositor.runTool(QStringLiteral("grim"), {QStringLiteral("-o"), output, QStringLiteral("-")}, &png))
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

std::vector<QString> names(const std::vector<const WaylandOutput*>& outputs)
{
    std::vector<QString> names;
    for (const WaylandOutput* output : outputs)
        names.push_back(output->name());
    return names;
}

TEST_P(LayerShellOverlayOutputsTest, TheOverlayCoversEveryOutputAsTheyCome)
{
    ASSERT_TRUE(start({{QSize(800, 600), QSize(640, 480)}, QStringLiteral("output * background #305070 solid_color")},
                      QPoint(740, 540)));
    ASSERT_TRUE(waitFor([&] { return sameColour(compositor_->screenshot().pixel(850, 150), desktopColour); }));
    const QImage beneath = stillScreenshot();
    ASSERT_TRUE(connectOverlay());
    const auto outputs = connection_->outputs();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(overlay_->coveredOutputs(), names(outputs));
    // In the order the compositor announced them (sway 1.10: the last first).
    const auto first = std::find_if(outputs.begin(), outputs.end(), [](const WaylandOutput* output) {
        return output->name() == QStringLiteral("HEADLESS-1");
    });
    const auto second = std::find_if(outputs.begin(), outputs.end(), [](const WaylandOutput* output) {
        return output->name() == QStringLiteral("HEADLESS-2");
    });
    ASSERT_TRUE(first != outputs.end() && second != outputs.end());
    EXPECT_EQ((*first)->logicalGeometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ((*second)->logicalGeometry(), QRect(800, 0, 640, 480));

    const QRect hole(700, 100, 200, 150);
    ASSERT_TRUE(setHoles({hole}));
    EXPECT_TRUE(showsOverlay(beneath, {hole}));
    ASSERT_TRUE(click(QPoint(1000, 300)));
    ASSERT_TRUE(waitFor([&] { return !swallowed_.empty(); }));
    EXPECT_EQ(swallowed_.front().toPoint(), QPoint(1000, 300));

    // Its part of the hole, (0,100 100x150) on the output, is 200x300 of its
    // pixels at scale 2 (cut at its 480 pixels' height).
    ASSERT_TRUE(compositor_->runTool(QStringLiteral("swaymsg"), {QStringLiteral("output HEADLESS-2 scale 2")}));
    ASSERT_TRUE(waitFor([&] { return (*second)->scale() == 2; }));
    EXPECT_EQ((*second)->logicalGeometry(), QRect(800, 0, 320, 240));
    const QRect scaledHole(0, 200, 200, 280);
    QString wrong;
    EXPECT_TRUE(waitFor([&] {
        const QImage shot = outputShot(*compositor_, QStringLiteral("HEADLESS-2"));
        wrong = shot.size() == QSize(640, 480) ? QString() : QStringLiteral("a screenshot of another size");
        for (int y = 0; y < shot.height() && wrong.isEmpty(); ++y) {
            for (int x = 0; x < shot.width() && wrong.isEmpty(); ++x) {
                if (!sameColour(shot.pixel(x, y), scaledHole.contains(x, y) ? desktopColour : qRgb(0, 0, 0)))
                    wrong = QStringLiteral("%1,%2").arg(x).arg(y);
            }
        }
        return wrong.isEmpty();
    })) << wrong.toStdString();

    ASSERT_TRUE(compositor_->runTool(QStringLiteral("swaymsg"), {QStringLiteral("create_output")}));
    ASSERT_TRUE(waitFor([&] { return overlay_->coveredOutputs().size() == 3; }));
    const QString added = overlay_->coveredOutputs().back();
    EXPECT_EQ(added, QStringLiteral("HEADLESS-3"));
    EXPECT_TRUE(waitFor([&] {
        const QImage shot = outputShot(*compositor_, added);
        return !shot.isNull() && WaylandTestCompositor::rectOfColour(shot, qRgb(0, 0, 0)) == shot.rect()
               && shot.size() == connection_->outputs().back()->logicalGeometry().size();
    }));

    if (GetParam() == WaylandCompositor::sway_1_7) {
        std::printf("sway 1.7 removes no headless output at run time (no \"output unplug\")\n");
        return;
    }
    ASSERT_TRUE(compositor_->runTool(QStringLiteral("swaymsg"), {QStringLiteral("output %1 unplug").arg(added)}));
    EXPECT_TRUE(waitFor([&] { return overlay_->coveredOutputs().size() == 2 && connection_->outputs().size() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, LayerShellOverlayOutputsTest,
                         ::testing::Values(WaylandCompositor::sway_1_7, WaylandCompositor::sway_1_10),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

// The overlay of AKilledOverlayLeavesAUsableDesktop, in a process of its own:
// black over every output until it is killed.
TEST(LayerShellOverlayHolder, CoversTheOutputsUntilKilled)
{
    const QString socket = qEnvironmentVariable(overlayChildSocket);
    if (socket.isEmpty())
        GTEST_SKIP() << "started by AKilledOverlayLeavesAUsableDesktop";
    const auto connection = WaylandConnection::open(socket);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(waitFor([&] { return connection->isReady(); }));
    LayerShellOverlay overlay(*connection);
    bool shown = false;
    QObject::connect(&overlay, &LayerShellOverlay::holesShown, [&] { shown = true; });
    ASSERT_TRUE(waitFor([&] { return shown; }));
    std::printf("covered\n");
    std::fflush(stdout);
    QEventLoop().exec();
}

} // namespace
