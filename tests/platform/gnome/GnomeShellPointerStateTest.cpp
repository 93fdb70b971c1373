// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer's buttons on GNOME Shell 48, as Vesk's extension tells them:
// each press and each release, wherever it goes (the shell's top bar, a
// client's window, the black), reaches the observer, which reads the
// buttons as they are after it. Real input, as the seat's own.
#include "WaylandTestCompositor.h"

#include "platform/ScreenLayout.h"
#include "platform/gnome/GnomeShellExtension.h"
#include "platform/gnome/GnomeShellPointerState.h"

#include <QDBusConnection>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using vesk::platform::GnomeShellExtension;
using vesk::platform::GnomeShellExtensionState;
using vesk::platform::GnomeShellPointerState;
using vesk::platform::ScreenLayout;

namespace {

// Clicks through a GNOME Shell 48 test bed and checks that GnomeShellPointerState calls its
// observer once per press and once per release, each time reading the buttons as they stand after
// the event. The fixture starts the shell, or skips the test when tools are missing, and opens a
// uniquely named D-Bus connection to the shell's bus. The test opens a client window, registers
// the extension and waits for it to be ready, then builds the pointer state from the extension and
// a one-display layout. clickCalls drives each click and compares the observer's readings, and the
// client's log shows which clicks reached the window itself.
constexpr QRgb red = 0xff0000;
constexpr QRgb black = 0x000000;

// The left, right and middle buttons held, as the pointer says.
using Buttons = std::array<bool, 3>;
constexpr Buttons none{false, false, false};

// "left, none": the buttons each call read.
std::string described(const std::vector<Buttons>& calls)
{
    static const char* const names[] = {"left", "right", "middle"};
    // Held buttons are joined with "+" and calls with ", ", and a call with none held reads
    // "none": calls {left} then {} give "left, none", one call {left, middle} gives "left+middle",
    // and no calls at all give "no call".
    std::string text;
    for (const Buttons& buttons : calls) {
        std::string held;
        for (size_t button = 0; button < buttons.size(); ++button) {
            if (buttons[button])
                held += (held.empty() ? "" : "+") + std::string(names[button]);
        }
        text += (text.empty() ? "" : ", ") + (held.empty() ? std::string("none") : held);
    }
    return text.empty() ? "no call" : text;
}

// Returns the file's whole text, or an empty string when the file cannot be opened, so a wait for
// a non-empty log also covers a log that cannot be read yet.
QString lines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class GnomeShellPointerStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(WaylandCompositor::gnome_shell_48);
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(shell_.start(WaylandCompositor::gnome_shell_48)) << shell_.error().toStdString();
    }

    // Drops the connection that bus() opened under this fixture's name; the name is a fresh UUID,
    // so each test has a connection of its own.
    void TearDown() override { QDBusConnection::disconnectFromBus(connectionName_); }

    // Qt returns the connection already open under this name when there is one, so repeated calls
    // share a single connection.
    QDBusConnection bus() { return QDBusConnection::connectToBus(shell_.dbusAddress(), connectionName_); }

    WaylandTestCompositor shell_;
    QString connectionName_ = QUuid::createUuid().toString();
};

TEST_F(GnomeShellPointerStateTest, EachPressAndReleaseAnywhereCallsTheObserver)
{
    const QString clientLog = shell_.writeSharedFile(QStringLiteral("client.log"), {});
    // The client paints itself in the colour that red stands for, at 400x300, and writes the
    // clicks it receives to clientLog; the test only goes on when startClient returns a positive
    // result.
    ASSERT_GT(shell_.startClient({QStringLiteral("--title"), QStringLiteral("Other"), QStringLiteral("--color"),
                                  QStringLiteral("ff0000"), QStringLiteral("--size"), QStringLiteral("400x300"),
                                  QStringLiteral("--log"), clientLog}),
              0);
    QRect window;
    // Takes screenshots until the red rectangle is the full 400 wide, leaving its bounds in window
    // for the clicks below.
    ASSERT_TRUE(WaylandTestCompositor::waitUntil(
        [&] { return (window = WaylandTestCompositor::rectOfColour(shell_.screenshot(), red)).width() == 400; }));

    GnomeShellExtension extension(bus());
    ASSERT_TRUE(extension.registerVesk());
    // The pointer state is built only after the extension reports ready.
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return extension.state() == GnomeShellExtensionState::ready; }));
    ScreenLayout screens;
    screens.setDisplays({{QStringLiteral("shell"), shell_.outputArea(), shell_.outputArea(), 1.0}});
    const GnomeShellPointerState pointer(extension, screens);
    std::vector<Buttons> seen;
    // It is declared after seen and pointer, so it is destroyed before them, while the callback
    // below reads both by reference.
    QObject observer;
    ASSERT_TRUE(pointer.observeButtonChanges(&observer, [&] {
        seen.push_back({pointer.isMouseButtonDown(0), pointer.isMouseButtonDown(1), pointer.isMouseButtonDown(2)});
    }));
    // Each click must give exactly two calls: the press, reading the button in down, then the
    // release, reading none. Clutter numbers the buttons 1 left, 2 middle, 3 right, so
    // clutterButton 3 expects {false, true, false}. The wait's result is not checked, because too
    // few calls already fail the comparison.
    const auto clickCalls = [&](QPoint at, int clutterButton, Buttons down) {
        seen.clear();
        if (!shell_.click(at, clutterButton))
            return ::testing::AssertionFailure() << "the bed could not click";
        WaylandTestCompositor::waitUntil([&] { return seen.size() >= 2; });
        const std::vector<Buttons> expected{down, none};
        if (seen != expected)
            return ::testing::AssertionFailure()
                   << "the observer's calls read " << described(seen) << ", not " << described(expected);
        return ::testing::AssertionSuccess();
    };

    // The top bar's empty middle, left of the clock.
    EXPECT_TRUE(clickCalls(QPoint(300, 10), 1, {true, false, false})) << "on the top bar";
    EXPECT_TRUE(clickCalls(window.center(), 1, {true, false, false})) << "in the client's window";
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return !lines(clientLog).isEmpty(); }));
    EXPECT_EQ(
        lines(clientLog),
        QStringLiteral("button 1 %1 %2\n").arg(window.center().x() - window.x()).arg(window.center().y() - window.y()));

    // Black covers the output except the window's rectangle, which stays a hole through which the
    // later click reaches the client.
    extension.setOverlay(true, {window});
    const QPoint onBlack(window.right() + 40, window.bottom() + 40);
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] {
        const QImage shot = shell_.screenshot();
        // QImage::pixel carries alpha in the top byte, so the mask compares only the colour.
        return !shot.isNull() && (shot.pixel(onBlack) & 0xffffff) == black;
    }));
    EXPECT_TRUE(clickCalls(onBlack, 3, {false, true, false})) << "right button on the black";
    EXPECT_TRUE(clickCalls(onBlack, 2, {false, false, true})) << "middle button on the black";
    EXPECT_TRUE(clickCalls(window.center() + QPoint(10, 10), 1, {true, false, false})) << "in the hole";
    // The log's second line comes from the click through the hole; the first came from the click
    // made before the overlay.
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return lines(clientLog).count(QLatin1Char('\n')) == 2; }));
}

} // namespace
