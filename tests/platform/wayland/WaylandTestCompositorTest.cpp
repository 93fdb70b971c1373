// SPDX-License-Identifier: GPL-3.0-or-later
// The test beds themselves, under each compositor: a client's window shows
// in the screenshot at its colour and place, and the bed's pointer and keys
// reach it.
#include "WaylandTestCompositor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int timeoutMs = 20000;
constexpr QRgb windowColour = qRgb(0x20, 0xa0, 0x60);
constexpr QRgb popupColour = qRgb(0xc0, 0x30, 0x90);

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

// The smallest rectangle holding every pixel of exactly that colour.
QRect rectOfColour(const QImage& image, QRgb colour)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == (colour & 0xffffff))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

class WaylandTestCompositorTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(compositor_.start(GetParam(), {{QSize(800, 600)}, {}})) << compositor_.error().toStdString();
        ASSERT_TRUE(logFolder_.isValid());
    }

    QString logPath() const { return logFolder_.filePath(QStringLiteral("client.log")); }

    // The window's place once the screenshot shows it whole at the size it has.
    QRect shownRect(QRgb colour)
    {
        QRect rect;
        const bool shown = waitUntil([&] {
            const QImage shot = compositor_.screenshot();
            const QRect previous = rect;
            rect = rectOfColour(shot, colour);
            return !rect.isEmpty() && rect == previous;
        });
        return shown ? rect : QRect();
    }

    bool logHolds(const QString& line)
    {
        return waitUntil([&] {
            QFile log(logPath());
            return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).split('\n').contains(line);
        });
    }

    WaylandTestCompositor compositor_;
    QTemporaryDir logFolder_;
};

TEST_P(WaylandTestCompositorTest, AWindowShowsAtItsColourAndTakesClicks)
{
    ASSERT_NE(compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-bed"), QStringLiteral("--size"),
                                       QStringLiteral("300x200"), QStringLiteral("--color"), QStringLiteral("20a060"),
                                       QStringLiteral("--log"), logPath()}),
              0);
    const QImage shot = compositor_.screenshot();
    EXPECT_EQ(shot.size(), QSize(800, 600));
    const QRect window = shownRect(windowColour);
    ASSERT_FALSE(window.isEmpty()) << "the window's colour never showed";

    const QPoint inside(window.width() / 3, window.height() / 2);
    ASSERT_TRUE(compositor_.click(window.topLeft() + inside, 1));
    EXPECT_TRUE(logHolds(QStringLiteral("button 1 %1 %2").arg(inside.x()).arg(inside.y())));
    const QPoint elsewhere(window.width() * 2 / 3, window.height() / 4);
    ASSERT_TRUE(compositor_.click(window.topLeft() + elsewhere, 3));
    EXPECT_TRUE(logHolds(QStringLiteral("button 3 %1 %2").arg(elsewhere.x()).arg(elsewhere.y())));
}

TEST_P(WaylandTestCompositorTest, KeysReachTheFocusedWindow)
{
    ASSERT_NE(compositor_.startClient(
                  {QStringLiteral("--color"), QStringLiteral("20a060"), QStringLiteral("--log"), logPath()}),
              0);
    const QRect window = shownRect(windowColour);
    ASSERT_FALSE(window.isEmpty());
    // A click gives the window the keyboard where the compositor does not already.
    ASSERT_TRUE(compositor_.click(window.center()));
    ASSERT_TRUE(logHolds(
        QStringLiteral("button 1 %1 %2").arg(window.center().x() - window.x()).arg(window.center().y() - window.y())));
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("q")));
    EXPECT_TRUE(logHolds(QStringLiteral("key q")));
    ASSERT_TRUE(compositor_.key(QStringLiteral("Return")));
    EXPECT_TRUE(logHolds(QStringLiteral("key Return")));
}

TEST_P(WaylandTestCompositorTest, APopupShowsAtItsPlaceOnItsWindow)
{
    ASSERT_NE(compositor_.startClient({QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("--color"),
                                       QStringLiteral("20a060"), QStringLiteral("--popup"),
                                       QStringLiteral("120x40+30+50"), QStringLiteral("--popup-color"),
                                       QStringLiteral("c03090"), QStringLiteral("--log"), logPath()}),
              0);
    const QRect window = shownRect(windowColour);
    const QRect popup = shownRect(popupColour);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(popup, QRect(window.topLeft() + QPoint(30, 50), QSize(120, 40)));
    ASSERT_TRUE(compositor_.click(popup.topLeft() + QPoint(5, 6)));
    EXPECT_TRUE(logHolds(QStringLiteral("popup button 1 5 6")));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandTestCompositorTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace
