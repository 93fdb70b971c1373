// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every compositor's `CompositorWindows` must hold, against the real
// compositor of the test beds with the test client's windows, their pixels
// read from the compositor's output. Written once; each compositor's test
// binary instantiates it with a bed that makes its implementation:
//   INSTANTIATE_TEST_SUITE_P(EverySway, CompositorWindowsContract, ::testing::ValuesIn(cases), caseName);
#include "WaylandTestCompositor.h"
#include "platform/wayland/CompositorWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Waits (bounded) for the condition, handling events meanwhile.
inline bool waitUntilBounded(const std::function<bool()>& condition, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    // Wakes the wait now and then to look again at what tells no event (the screen).
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One compositor's implementation on a started compositor, with what the
// contract needs of the compositor's side.
class CompositorWindowsBed {
public:
    virtual ~CompositorWindowsBed() = default;
    virtual vesk::platform::CompositorWindows& windows() = 0;
    // Blocks the compositor's own shortcuts as a session's settings commands
    // do (sway's binding mode, kglobalaccel's block).
    virtual bool blockShortcuts() = 0;
    // The compositor's own key (xdotool's notation) that shows another workspace.
    virtual QString switchKey() const = 0;
    // How many switches the held workspace has taken back (or, where the
    // compositor lets it, stopped before they happened) so far.
    virtual int switchesTakenBack() const = 0;
};

struct CompositorWindowsCase {
    WaylandCompositor compositor;
    WaylandTestCompositor::Layout layout;
    // The implementation on the started compositor; null when it cannot be made.
    std::function<std::unique_ptr<CompositorWindowsBed>(WaylandTestCompositor&)> makeBed;
};

inline void PrintTo(const CompositorWindowsCase& testCase, std::ostream* stream)
{
    *stream << WaylandTestCompositor::name(testCase.compositor).toStdString();
}

inline std::string compositorWindowsCaseName(const ::testing::TestParamInfo<CompositorWindowsCase>& testCase)
{
    return WaylandTestCompositor::name(testCase.param.compositor).toStdString();
}

class CompositorWindowsContract : public ::testing::TestWithParam<CompositorWindowsCase> {
protected:
    static constexpr QRgb red = 0xd02020;
    static constexpr QRgb green = 0x20b040;
    // The most a compositor's title bar and borders take from a frame.
    static constexpr int decorationWidth = 20;
    static constexpr int decorationHeight = 60;

    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam().compositor);
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(compositor_.start(GetParam().compositor, GetParam().layout)) << compositor_.error().toStdString();
        bed_ = GetParam().makeBed(compositor_);
        ASSERT_TRUE(bed_);
    }

    void TearDown() override { bed_.reset(); }

    vesk::platform::CompositorWindows& windows() { return bed_->windows(); }

    static bool waitUntil(const std::function<bool()>& condition) { return waitUntilBounded(condition); }

    qint64 startClient(const QString& appId, QRgb colour, const QStringList& more = {})
    {
        return compositor_.startClient(QStringList{QStringLiteral("--app-id"), appId, QStringLiteral("--color"),
                                                   QString::number(colour, 16).rightJustified(6, QLatin1Char('0'))}
                                       + more);
    }

    // The process's windows that are not popups, front to back.
    std::vector<vesk::platform::CompositorWindow> windowsOf(qint64 pid)
    {
        std::vector<vesk::platform::CompositorWindow> found;
        for (const vesk::platform::CompositorWindow& window : windows().windows()) {
            if (window.pid == pid && !window.popup)
                found.push_back(window);
        }
        return found;
    }

    std::optional<vesk::platform::CompositorWindow> windowOf(qint64 pid)
    {
        const auto found = windowsOf(pid);
        return found.empty() ? std::nullopt : std::optional(found.front());
    }

    // The front window that is no popup.
    std::optional<vesk::platform::CompositorWindow> frontWindow()
    {
        for (const vesk::platform::CompositorWindow& window : windows().windows()) {
            if (!window.popup && !window.hidden)
                return window;
        }
        return std::nullopt;
    }

    // The smallest rectangle of the screen holding every pixel of exactly that colour.
    QRect shownRectOf(QRgb colour) const
    {
        const QImage shot = compositor_.screenshot();
        int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
                if ((line[x] & 0xffffff) == (colour & 0xffffff)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    static std::string describe(const QRect& rect)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .toStdString();
    }

    // What the program draws fills the frame but for the decorations.
    static bool drawnInFrame(const QRect& drawn, const QRect& frame)
    {
        return !drawn.isEmpty() && frame.contains(drawn) && frame.width() - drawn.width() <= decorationWidth
               && frame.height() - drawn.height() <= decorationHeight;
    }

    // Waits until the screen shows the process's windows (of that colour) in
    // their listed frames (side by side); those frames together, empty when
    // they did not come.
    QRect waitUntilShownInItsFrame(qint64 pid, QRgb colour)
    {
        QRect frames;
        const auto shownInFrames = [&] {
            frames = QRect();
            for (const vesk::platform::CompositorWindow& window : windowsOf(pid))
                frames |= window.frame;
            return drawnInFrame(shownRectOf(colour), frames);
        };
        if (waitUntil(shownInFrames))
            return frames;
        const QRect drawn = shownRectOf(colour);
        ADD_FAILURE() << "listed at " << describe(frames) << ", drawn at " << describe(drawn);
        return {};
    }

    WaylandTestCompositor compositor_;
    std::unique_ptr<CompositorWindowsBed> bed_;
};

// Each window with its pid, app id and frame where its pixels are, the
// focused one in front.
TEST_P(CompositorWindowsContract, ListsTheWindowsFrontToBackWhereTheyAre)
{
    const qint64 first = startClient(QStringLiteral("vesk-red"), red);
    ASSERT_GT(first, 0);
    ASSERT_FALSE(waitUntilShownInItsFrame(first, red).isEmpty());
    const qint64 second = startClient(QStringLiteral("vesk-green"), green);
    ASSERT_GT(second, 0);
    EXPECT_FALSE(waitUntilShownInItsFrame(second, green).isEmpty());
    EXPECT_FALSE(waitUntilShownInItsFrame(first, red).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return frontWindow() && frontWindow()->pid == second; }));
    const auto front = windowOf(second);
    const auto back = windowOf(first);
    ASSERT_TRUE(front && back);
    EXPECT_EQ(front->appId, QStringLiteral("vesk-green"));
    EXPECT_EQ(back->appId, QStringLiteral("vesk-red"));
    EXPECT_TRUE(front->focused);
    EXPECT_FALSE(back->focused);
    EXPECT_TRUE(front->onShownWorkspace && back->onShownWorkspace);
    EXPECT_FALSE(front->hidden || back->hidden);
    EXPECT_NE(front->id, back->id);
    // "sway_1_10" runs sway 1.10.x, "kwin_6_3" KWin 6.3.x, "gnome_shell_48" GNOME Shell 48.x.
    QString release = compositor_.name()
                          .replace(QStringLiteral("kwin"), QStringLiteral("KWin"))
                          .replace(QStringLiteral("gnome_shell"), QStringLiteral("GNOME Shell"));
    release = release.section(QLatin1Char('_'), 0, 0) + QLatin1Char(' ')
              + release.section(QLatin1Char('_'), 1).replace(QLatin1Char('_'), QLatin1Char('.'));
    const QString name = windows().compositorName();
    EXPECT_TRUE(name == release || name.startsWith(release + QLatin1Char('.'))) << name.toStdString();
}

// Every window of the process goes from the screen and comes back where it was.
TEST_P(CompositorWindowsContract, HidesAProcessAndShowsItAgainInItsPlace)
{
    const qint64 other = startClient(QStringLiteral("vesk-green"), green);
    const qint64 pid = startClient(QStringLiteral("vesk-red"), red, {QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_TRUE(other > 0 && pid > 0);
    ASSERT_TRUE(waitUntil([&] { return windowsOf(pid).size() == 2; }));
    ASSERT_FALSE(waitUntilShownInItsFrame(other, green).isEmpty());
    ASSERT_FALSE(waitUntilShownInItsFrame(pid, red).isEmpty());
    const QRect before = shownRectOf(red);

    windows().hideProcess(pid);
    EXPECT_TRUE(waitUntil([&] {
        const auto hidden = windowsOf(pid);
        return hidden.size() == 2 && std::all_of(hidden.begin(), hidden.end(), [](const auto& w) { return w.hidden; })
               && shownRectOf(red).isEmpty();
    })) << "shown at "
        << shownRectOf(red).x() << "," << shownRectOf(red).y();
    EXPECT_FALSE(windowOf(other)->hidden);

    windows().showProcess(pid);
    EXPECT_TRUE(waitUntil([&] {
        const auto shown = windowsOf(pid);
        return shown.size() == 2 && std::none_of(shown.begin(), shown.end(), [](const auto& w) { return w.hidden; })
               && shownRectOf(red) == before;
    }));
}

// The frame goes where it is asked, decorations included, and the program
// draws inside it; the last is a move alone.
TEST_P(CompositorWindowsContract, PlacesAWindowsFrame)
{
    const qint64 pid = startClient(QStringLiteral("vesk-red"), red);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(waitUntilShownInItsFrame(pid, red).isEmpty());
    const QString id = windowOf(pid)->id;
    for (const QRect& frame : {QRect(200, 150, 500, 340), QRect(40, 60, 300, 420), QRect(90, 100, 300, 420)}) {
        windows().place(id, frame);
        EXPECT_TRUE(waitUntil([&] { return windowOf(pid)->frame == frame && drawnInFrame(shownRectOf(red), frame); }))
            << "listed at " << windowOf(pid)->frame.x() << "," << windowOf(pid)->frame.y() << " "
            << windowOf(pid)->frame.width() << "x" << windowOf(pid)->frame.height();
    }
}

// Activated, it has the focus and is in front; closed, it goes as by its own close button.
TEST_P(CompositorWindowsContract, ActivatesAndClosesAWindow)
{
    const qint64 first = startClient(QStringLiteral("vesk-red"), red);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitUntil([&] { return windowOf(first) && windowOf(first)->focused; }));
    const qint64 second = startClient(QStringLiteral("vesk-green"), green);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitUntil([&] { return windowOf(second) && windowOf(second)->focused; }));

    windows().activate(windowOf(first)->id);
    EXPECT_TRUE(waitUntil(
        [&] { return windowOf(first)->focused && !windowOf(second)->focused && frontWindow()->pid == first; }));

    windows().close(windowOf(first)->id);
    EXPECT_TRUE(waitUntil([&] { return !windowOf(first) && shownRectOf(red).isEmpty(); }));
    EXPECT_TRUE(windowOf(second).has_value());
}

// A switch by the compositor's own key is taken back while held, and shows
// the other workspace once let go.
TEST_P(CompositorWindowsContract, TakesBackASwitchOfWorkspaceWhileHeld)
{
    const qint64 pid = startClient(QStringLiteral("vesk-red"), red);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(waitUntilShownInItsFrame(pid, red).isEmpty());

    windows().holdWorkspace(true);
    ASSERT_TRUE(compositor_.key(bed_->switchKey()));
    EXPECT_TRUE(waitUntil([&] { return bed_->switchesTakenBack() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return windowOf(pid)->onShownWorkspace; }));
    EXPECT_FALSE(waitUntilShownInItsFrame(pid, red).isEmpty());

    windows().holdWorkspace(false);
    ASSERT_TRUE(compositor_.key(bed_->switchKey()));
    EXPECT_TRUE(waitUntil([&] { return !windowOf(pid)->onShownWorkspace && shownRectOf(red).isEmpty(); }));
    EXPECT_EQ(bed_->switchesTakenBack(), 1);
}

// Heard through the compositor while its own shortcuts are blocked for the session.
TEST_P(CompositorWindowsContract, HearsTheEmergencyHotkey)
{
    int pressed = 0;
    ASSERT_TRUE(bed_->blockShortcuts());
    windows().setEmergencyHotkeyHandler([&pressed] { ++pressed; });
    // KWin's script registers the key a moment after it is loaded.
    EXPECT_TRUE(waitUntil([&] {
        if (pressed == 0)
            compositor_.key(QStringLiteral("super+shift+Escape"));
        return pressed > 0;
    }));
}

// KWin lists a popup where it shows; sway lists none and says so.
TEST_P(CompositorWindowsContract, ListsPopupsWhereTheCompositorDoes)
{
    const QRgb popupColour = 0xffffff ^ red;
    const qint64 pid =
        startClient(QStringLiteral("vesk-red"), red, {QStringLiteral("--popup"), QStringLiteral("120x80+30+40")});
    ASSERT_GT(pid, 0);
    QRect shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = shownRectOf(popupColour)).size() == QSize(120, 80); }));
    const auto listedPopup = [&]() -> std::optional<QRect> {
        for (const vesk::platform::CompositorWindow& window : windows().windows()) {
            if (window.pid == pid && window.popup)
                return window.frame;
        }
        return std::nullopt;
    };
    if (windows().listsPopups()) {
        EXPECT_TRUE(waitUntil([&] { return listedPopup() == shown; }));
        ASSERT_FALSE(windows().windows().empty());
        EXPECT_TRUE(windows().windows().front().popup);
    } else {
        ASSERT_TRUE(waitUntil([&] { return windowOf(pid).has_value(); }));
        EXPECT_FALSE(listedPopup());
    }
}
