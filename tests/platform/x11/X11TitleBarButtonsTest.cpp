// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11TitleBarButtons.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::platform::testing {
namespace {

using Kind = AXElement::Kind;

// A framed window: a 4-pixel border and a title bar 24 pixels high, so that
// each button is a 16-pixel square with 4 pixels around it. Its bounds run
// from x 96 to 503 and y 72 to 403; the title bar from y 72 to 99.
X11ManagedWindow framedWindow()
{
    X11ManagedWindow window;
    window.id = 7;
    window.clientGeometry = QRect(100, 100, 400, 300);
    // The top extent of 28 is the 4-pixel border plus the 24-pixel bar; QRect's right is
    // inclusive, so the right bound is 100 + 400 - 1 + 4 = 503.
    window.frameExtents = QMargins(4, 28, 4, 4);
    return window;
}

// The buttons' squares, counted from either end of the title bar.
QRect fromLeft(int index)
{
    // x 104 is the left bound 96 plus the 4-pixel border and the 4-pixel gap, and y 80 is 72 plus
    // the same 8; each next button lies 16 + 4 = 20 pixels further in.
    return QRect(104 + 20 * index, 80, 16, 16);
}
QRect fromRight(int index)
{
    // x 480 leaves the square 480 to 495, then the 4-pixel gap and the 4-pixel border run up to
    // 503.
    return QRect(480 - 20 * index, 80, 16, 16);
}
QRect titleBarColumns(int left, int right)
{
    // A zone spans every row of the title bar, 72 to 99, between two inclusive columns.
    return QRect(QPoint(left, 72), QPoint(right, 99));
}

TEST(X11TitleBarButtonsTest, TheButtonsAndTheirZonesAreWhereTheManagersLayoutPutsThem)
{
    struct Case {
        const char* name;
        TitleBarButtonLayout layout;
        QRect close;
        QRect minimize;
        QRect zoom;
        // Empty rects mean the layout has no such button; zones cover runs of control buttons
        // widened by 4 pixels on each side, so three at the right run from 440 - 4 = 436 to the
        // edge 503.
        std::vector<QRect> zones;
    } const cases[] = {
        {"GNOME's default, a close button alone", TitleBarButtonLayout::fromGnome("appmenu:close"), fromRight(0), {},
         {}, {titleBarColumns(476, 503)}},
        {"GNOME, all three at the right", TitleBarButtonLayout::fromGnome(":minimize,maximize,close"), fromRight(0),
         fromRight(2), fromRight(1), {titleBarColumns(436, 503)}},
        {"GNOME, all three at the left", TitleBarButtonLayout::fromGnome("close,minimize,maximize:"), fromLeft(0),
         fromLeft(1), fromLeft(2), {titleBarColumns(96, 163)}},
        {"GNOME, one at each end", TitleBarButtonLayout::fromGnome("close:minimize"), fromLeft(0), fromRight(0), {},
         {titleBarColumns(96, 123), titleBarColumns(476, 503)}},
        {"xfwm4's default, shade beside them", TitleBarButtonLayout::fromXfwm4("O|SHMC"), fromRight(0), fromRight(2),
         fromRight(1), {titleBarColumns(436, 503)}},
        {"xfwm4, buttons at the left", TitleBarButtonLayout::fromXfwm4("CMH|O"), fromLeft(0), fromLeft(2), fromLeft(1),
         {titleBarColumns(96, 163)}},
        {"xfwm4, shade between close and minimise", TitleBarButtonLayout::fromXfwm4("O|HSC"), fromRight(0),
         fromRight(2), {}, {titleBarColumns(476, 503), titleBarColumns(436, 459)}},
        {"openbox's default", TitleBarButtonLayout::fromOpenbox("NLIMC"), fromRight(0), fromRight(2), fromRight(1),
         {titleBarColumns(436, 503)}},
        {"KWin's default (context help only where a window offers it)",
         TitleBarButtonLayout::fromKWin("MS", "HIAX"), fromRight(0), fromRight(2), fromRight(1),
         {titleBarColumns(436, 503)}},
        {"i3, no buttons", TitleBarButtonLayout::withoutButtons(), {}, {}, {}, {}},
        {"a manager whose layout nobody gave", TitleBarButtonLayout::unknown(), {}, {}, {}, {}},
    };
    const X11ManagedWindow window = framedWindow();
    // xfwm4's "O|SHMC" is read from the right end inward: C at 0, M at 1, H at 2, and the shade S
    // further in, outside the zone 436 to 503.
    for (const Case& c : cases) {
        const X11TitleBarButtons buttons(c.layout);
        EXPECT_EQ(buttons.buttonFrame(Kind::closeButton, window), c.close) << c.name;
        EXPECT_EQ(buttons.buttonFrame(Kind::minimizeButton, window), c.minimize) << c.name;
        EXPECT_EQ(buttons.buttonFrame(Kind::zoomButton, window), c.zoom) << c.name;
        // Zones compare as a vector, so their order counts; in "O|HSC" the shade splits the run,
        // and the close zone comes before the minimise zone 436 to 459.
        EXPECT_EQ(buttons.controlZones(window), c.zones) << c.name;
    }
}

TEST(X11TitleBarButtonsTest, OnGnomesDefaultTheTitleBarLeftOfTheCloseButtonIsNoControl)
{
    const X11TitleBarButtons buttons(TitleBarButtonLayout::fromGnome("appmenu:close"));
    const X11ManagedWindow window = framedWindow();
    // Asks the window's zones whether any of them contains the point.
    const auto inAZone = [&](QPoint point) {
        const auto zones = buttons.controlZones(window);
        return std::any_of(zones.begin(), zones.end(), [point](const QRect& zone) { return zone.contains(point); });
    };
    // The points 463, 443 and 413 at y 85 all lie left of the close zone's first column 476, where
    // appmenu has no zone.
    for (int fromRightEdge : {40, 60, 90})
        EXPECT_FALSE(inAZone(QPoint(503 - fromRightEdge, 85))) << fromRightEdge << " px left of the right edge";
    // The close square's centre falls inside 476 to 503.
    EXPECT_TRUE(inAZone(fromRight(0).center()));
}

TEST(X11TitleBarButtonsTest, AWindowWithoutATitleBarHasNoButtons)
{
    X11ManagedWindow window = framedWindow();
    // Zero extents leave no rows above the client, so not even openbox's full layout places a
    // button.
    window.frameExtents = QMargins();
    const X11TitleBarButtons buttons(TitleBarButtonLayout::fromOpenbox("NLIMC"));
    EXPECT_TRUE(buttons.buttonFrame(Kind::closeButton, window).isEmpty());
    EXPECT_TRUE(buttons.controlZones(window).empty());
}

TEST(X11TitleBarButtonsTest, LayoutsReadAsTheirManagersReadThem)
{
    using Button = TitleBarButtonLayout::Button;
    struct Case {
        const char* name;
        TitleBarButtonLayout layout;
        // Left lists run left to right; buttons that are no close, minimise or zoom read as other,
        // while GNOME drops a name it does not know.
        std::vector<Button> left;
        // Right lists run from the right edge inward, so openbox's "nlimc" gives close, zoom,
        // minimise.
        std::vector<Button> right;
    } const cases[] = {
        {"GNOME, unknown names left out", TitleBarButtonLayout::fromGnome("appmenu,bogus:minimize,close"),
         {Button::other}, {Button::close, Button::minimize}},
        {"GNOME without a colon: all at the left", TitleBarButtonLayout::fromGnome("close,maximize"),
         {Button::close, Button::zoom}, {}},
        {"xfwm4, only the first bar is the title", TitleBarButtonLayout::fromXfwm4("H|C|M"), {Button::minimize},
         {Button::zoom, Button::close}},
        {"openbox, lower case letters", TitleBarButtonLayout::fromOpenbox("nlimc"), {Button::other},
         {Button::close, Button::zoom, Button::minimize}},
        {"openbox without a label: all at the left", TitleBarButtonLayout::fromOpenbox("CI"),
         {Button::close, Button::minimize}, {}},
        {"KWin", TitleBarButtonLayout::fromKWin("XIA", "_M"), {Button::close, Button::minimize, Button::zoom},
         {Button::other, Button::other}},
    };
    for (const Case& c : cases) {
        // Every parsed case counts as known, against unknown(), checked after the loop.
        EXPECT_TRUE(c.layout.known) << c.name;
        EXPECT_EQ(c.layout.left, c.left) << c.name;
        EXPECT_EQ(c.layout.right, c.right) << c.name;
    }
    EXPECT_FALSE(TitleBarButtonLayout::unknown().known);
}

} // namespace
} // namespace vesk::platform::testing
