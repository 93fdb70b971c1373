// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandAccessibility.h"
#include "FixtureCompositorWindows.h"
#include "platform/WindowAccessibility.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

using testing::FixtureCompositorWindows;
using testing::shownWindow;

// Fixture that gives each test a fake compositor whose window list the test sets, and a
// WaylandAccessibility built over it.
class WaylandAccessibilityTest : public ::testing::Test {
protected:
    // This test process: an application that runs.
    const qint64 pid = QCoreApplication::applicationPid();
    // A process ID that differs from this test's own. The minimise test expects the compositor
    // requests "hide 5000001" and "show 5000001" for it.
    const qint64 otherPID = 5000001;

    // Every window made here belongs to this process and the "editor" application. By default its
    // frame is 400x300 at the origin.
    CompositorWindow window(const QString& id, QRect frame = {0, 0, 400, 300}) const
    {
        return shownWindow(id, pid, QStringLiteral("editor"), frame);
    }

    // Reads each number back as the window's title, so the result matches the ids only where the
    // test copied each id into the title.
    QStringList idsOf(const std::vector<WindowNumber>& numbers) const
    {
        QStringList ids;
        for (const WindowNumber number : numbers)
            ids << accessibility.window(number).title;
        return ids;
    }

    FixtureCompositorWindows compositor;
    // Declared after compositor because members are built in declaration order. The compositor
    // must exist before accessibility takes it.
    WaylandAccessibility accessibility{compositor};
};

// Front to back: the windows on the workspace shown and those put away; not
// the popups, nor those on another workspace, nor another process's.
TEST_F(WaylandAccessibilityTest, AnApplicationsWindowsAreItsWindowsInSightOrPutAwayWithNumbersOfTheirOwn)
{
    CompositorWindow popup = window(QStringLiteral("popup"));
    popup.popup = true;
    CompositorWindow elsewhere = window(QStringLiteral("elsewhere"));
    elsewhere.onShownWorkspace = false;
    CompositorWindow putAway = window(QStringLiteral("away"));
    putAway.onShownWorkspace = false;
    putAway.hidden = true;
    // Copies the id into the title because idsOf reads titles, not ids.
    const auto titled = [](CompositorWindow w) {
        w.title = w.id;
        return w;
    };
    compositor.set({titled(window(QStringLiteral("front"))), titled(popup), titled(elsewhere), titled(putAway),
                    titled(shownWindow(QStringLiteral("other"), otherPID, QStringLiteral("viewer"))),
                    titled(window(QStringLiteral("back")))});
    // Only the popup, "elsewhere" and "other" are dropped. "elsewhere" is on another workspace and
    // not hidden, while "away" is kept though off the workspace because it is hidden. The
    // compositor's front-to-back order is kept.
    const std::vector<WindowNumber> numbers = accessibility.windows(ProcessID(pid));
    EXPECT_EQ(idsOf(numbers), (QStringList{QStringLiteral("front"), QStringLiteral("away"), QStringLiteral("back")}));

    // The order changes; each window keeps its number.
    compositor.set({titled(window(QStringLiteral("back"))), titled(window(QStringLiteral("front")))});
    // numbers[2] was "back" and numbers[0] was "front". A window keeps its number across set()
    // while its id stays listed.
    EXPECT_EQ(accessibility.windows(ProcessID(pid)), (std::vector<WindowNumber>{numbers[2], numbers[0]}));
    EXPECT_EQ(accessibility.windowStatus(ProcessID(pid), numbers[0]), AXError::success);
    EXPECT_EQ(accessibility.windowStatus(ProcessID(otherPID), numbers[0]), AXError::invalidUIElement);
    // numbers[1] was "away", which the second set() left out.
    EXPECT_EQ(accessibility.windowStatus(ProcessID(pid), numbers[1]), AXError::invalidUIElement) << "gone";
}

TEST_F(WaylandAccessibilityTest, TheMainWindowIsTheFocusedOneElseTheFrontOneInSight)
{
    CompositorWindow away = window(QStringLiteral("away"));
    away.hidden = true;
    CompositorWindow focused = window(QStringLiteral("focused"));
    focused.focused = true;
    compositor.set({away, window(QStringLiteral("shown")), focused});
    const std::vector<WindowNumber> numbers = accessibility.windows(ProcessID(pid));
    // windows() lists front to back, giving away, shown, focused. The focused window wins even
    // though it is last.
    EXPECT_EQ(accessibility.mainWindow(ProcessID(pid)), numbers[2]);
    EXPECT_TRUE(accessibility.isFrontmost(ProcessID(pid)));
    compositor.change(QStringLiteral("focused"), [](CompositorWindow& w) { w.focused = false; });
    // With nothing focused, the main window is the front one in sight. "away" is hidden, so
    // "shown" at numbers[1] is chosen.
    EXPECT_EQ(accessibility.mainWindow(ProcessID(pid)), numbers[1]);
    EXPECT_FALSE(accessibility.isFrontmost(ProcessID(pid)));
    EXPECT_FALSE(accessibility.isHidden(ProcessID(pid)));
    EXPECT_TRUE(accessibility.setHidden(ProcessID(pid), true));
    EXPECT_TRUE(accessibility.isHidden(ProcessID(pid)));
    // Once the whole process is hidden, no window is in sight and there is no main window.
    EXPECT_EQ(accessibility.mainWindow(ProcessID(pid)), std::nullopt);
}

// The compositor may not have placed the window yet when the size follows
// the position: the size builds on the position asked for.
TEST_F(WaylandAccessibilityTest, APositionOrASizeAloneKeepsTheOtherAndBuildsOnAPlacementNotCarriedOutYet)
{
    // The compositor records place requests but keeps reporting the old frames.
    compositor.placesAtOnce = false;
    compositor.set({window(QStringLiteral("w"), {10, 20, 400, 300})});
    const WindowNumber number = accessibility.windows(ProcessID(pid)).front();
    EXPECT_EQ(accessibility.setFrame(number, QPointF(100, 50), std::nullopt), AXError::success);
    // The size-only call takes the position 100,50 from the earlier request, not the reported
    // 10,20. So the request reads "100,50 640x480".
    EXPECT_EQ(accessibility.setFrame(number, std::nullopt, QSizeF(640, 480)), AXError::success);
    // A zero width is rejected before any request goes out, which is why the request list below
    // has only two entries.
    EXPECT_EQ(accessibility.setFrame(number, std::nullopt, QSizeF(0, 480)), AXError::illegalArgument);
    EXPECT_EQ(compositor.requests,
              (QStringList{QStringLiteral("place w 100,50 400x300"), QStringLiteral("place w 100,50 640x480")}));
    EXPECT_EQ(accessibility.window(number).frame, QRectF(10, 20, 400, 300)) << "as the compositor reports it";
}

// The compositor puts away whole processes: a window is minimised only where
// that puts away no other window of its process.
TEST_F(WaylandAccessibilityTest, MinimisesOnlyAProcesssSingleWindowAndRefusesFullScreen)
{
    CompositorWindow popup = shownWindow(QStringLiteral("menu"), otherPID, QStringLiteral("viewer"));
    popup.popup = true;
    compositor.set({window(QStringLiteral("a")), window(QStringLiteral("b")),
                    shownWindow(QStringLiteral("single"), otherPID, QStringLiteral("viewer")), popup});
    const WindowNumber first = accessibility.windows(ProcessID(pid)).front();
    const WindowNumber single = accessibility.windows(ProcessID(otherPID)).front();
    const AXElement firstElement{AXElement::Kind::window, ProcessID(pid), first};
    const AXElement singleElement{AXElement::Kind::window, ProcessID(otherPID), single};

    // This process has two windows, a and b. Minimising would hide both, so it is refused.
    EXPECT_EQ(accessibility.refusal(firstElement, AXName::minimized), AXError::cannotComplete);
    EXPECT_FALSE(accessibility.setMinimized(first, true));
    // The other process's popup does not count, so "single" is its only window and may be
    // minimised.
    EXPECT_EQ(accessibility.refusal(singleElement, AXName::minimized), std::nullopt);
    // Minimising hides the whole process: the request is "hide" with the process ID, not the
    // window id.
    EXPECT_TRUE(accessibility.setMinimized(single, true));
    EXPECT_TRUE(accessibility.window(single).minimized);
    // While the process is hidden, raise fails and sends no request.
    EXPECT_FALSE(accessibility.raise(single)) << "put away";
    EXPECT_TRUE(accessibility.setMinimized(single, false));
    EXPECT_TRUE(accessibility.raise(single));
    EXPECT_EQ(accessibility.refusal(singleElement, AXName::fullScreen), AXError::attributeUnsupported);
    // Cancel sends "close" with the window's id, as the last entry of the request list shows.
    EXPECT_TRUE(accessibility.cancel(first));
    EXPECT_EQ(compositor.requests, (QStringList{QStringLiteral("hide 5000001"), QStringLiteral("show 5000001"),
                                                QStringLiteral("activate single"), QStringLiteral("close a")}));
}

// As the stage writes a window through the accessibility API.
TEST_F(WaylandAccessibilityTest, TheAccessibilityAPIPlacesAWindowAndAnswersWhatTheCompositorCannotDo)
{
    compositor.placesAtOnce = false;
    compositor.set({window(QStringLiteral("a"), {10, 20, 400, 300}), window(QStringLiteral("b"))});
    // The API wraps the platform object and answers through its setFrame and refusal checks.
    WindowAccessibility api(accessibility);
    const AXElement element{AXElement::Kind::window, ProcessID(pid), accessibility.windows(ProcessID(pid)).front()};
    EXPECT_EQ(api.setAttributeValue(element, AXName::position, QPointF(0, 0)), AXError::success);
    // The size builds on the 0,0 just asked for, because the compositor has not yet placed the
    // window.
    EXPECT_EQ(api.setAttributeValue(element, AXName::size, QSizeF(1280, 720)), AXError::success);
    EXPECT_EQ(api.setAttributeValue(element, AXName::fullScreen, true), AXError::attributeUnsupported);
    // Window a shares its process with b, so minimising is refused before any request, leaving
    // just the two place requests.
    EXPECT_EQ(api.setAttributeValue(element, AXName::minimized, true), AXError::cannotComplete);
    EXPECT_EQ(compositor.requests,
              (QStringList{QStringLiteral("place a 0,0 400x300"), QStringLiteral("place a 0,0 1280x720")}));
}

} // namespace
} // namespace vesk::platform
