// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/VeskTheme.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

QColor opaque(const QColor& color)
{
    // QColor equality also compares alpha, so the colour is set to full opacity first; only red,
    // green and blue are compared.
    return withOpacity(color, 1);
}

TEST(VeskTheme, SharedIsTheWholePaletteEvenWhenReadFirst)
{
    // CTest runs each test in a process of its own: here shared() is the
    // first read of the theme, and it must already hold every colour.
    const VeskTheme& shared = VeskTheme::shared();
    // The accent's value is checked directly: if shared() were read before the palette was filled
    // in, it would differ from this.
    EXPECT_EQ(shared.accent, QColor(217, 210, 196));
    // Equal in value to palette(), yet held in an object of its own. Repeated calls to shared()
    // return that same object.
    EXPECT_EQ(shared, VeskTheme::palette());
    EXPECT_NE(&shared, &VeskTheme::palette());
    EXPECT_EQ(&shared, &VeskTheme::shared());
}

TEST(VeskTheme, MembersHoldTheirColours)
{
    const VeskTheme& theme = VeskTheme::shared();
    // Expected red, green, blue and opacity are kept apart. QColor keeps alpha in steps of
    // 1/65535, so an opacity such as 0.045 comes back only near its value, hence the 1e-4
    // tolerance below.
    struct Case {
        const char* name;
        QColor actual;
        int red, green, blue;
        double opacity;
    };
    const Case cases[] = {
        {"bgTop", theme.bgTop, 14, 14, 16, 1},
        {"bgBottom", theme.bgBottom, 6, 6, 8, 1},
        {"panelTop", theme.panelTop, 15, 15, 18, 1},
        {"panelBottom", theme.panelBottom, 10, 10, 12, 1},
        {"accent", theme.accent, 217, 210, 196, 1},
        {"accentSoft", theme.accentSoft, 237, 232, 220, 1},
        {"accentDeep", theme.accentDeep, 168, 159, 140, 1},
        {"accentTint", theme.accentTint, 217, 210, 196, 0.1},
        {"accentBorder", theme.accentBorder, 217, 210, 196, 0.34},
        {"accentText", theme.accentText, 16, 16, 16, 1},
        {"ok", theme.ok, 156, 194, 166, 1},
        {"warn", theme.warn, 205, 190, 147, 1},
        {"danger", theme.danger, 217, 138, 130, 1},
        {"textPrimary", theme.textPrimary, 236, 234, 227, 1},
        {"textSecondary", theme.textSecondary, 134, 131, 123, 1},
        {"textMuted", theme.textMuted, 162, 158, 148, 1},
        {"textTitle", theme.textTitle, 216, 213, 204, 1},
        {"textDim", theme.textDim, 84, 81, 74, 1},
        {"textStrong", theme.textStrong, 251, 249, 243, 1},
        {"hairline", theme.hairline, 236, 234, 227, 0.08},
        {"hairlineStrong", theme.hairlineStrong, 236, 234, 227, 0.15},
        {"inset", theme.inset, 236, 234, 227, 0.045},
        {"insetStrong", theme.insetStrong, 236, 234, 227, 0.07},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opaque(c.actual), QColor(c.red, c.green, c.blue)) << c.name;
        EXPECT_NEAR(c.actual.alphaF(), c.opacity, 1e-4) << c.name;
    }
}

TEST(VeskTheme, DerivedColoursKeepTheirRelations)
{
    const VeskTheme& theme = VeskTheme::shared();
    // The tint and the border are the accent at reduced opacity, and the four lines and insets are
    // textPrimary at reduced opacity. Changing the base colour moves them with it.
    for (const QColor& tinted : {theme.accentTint, theme.accentBorder})
        EXPECT_EQ(opaque(tinted), theme.accent);
    for (const QColor& line : {theme.hairline, theme.hairlineStrong, theme.inset, theme.insetStrong})
        EXPECT_EQ(opaque(line), theme.textPrimary);
    // Secondary text must be darker than muted text, whatever their exact values.
    EXPECT_LT(theme.textSecondary.lightness(), theme.textMuted.lightness());

    ASSERT_EQ(theme.windowGradient.stops.size(), 2u);
    EXPECT_EQ(theme.windowGradient.stops.front().color, theme.panelTop);
    EXPECT_EQ(theme.windowGradient.stops.back().color, theme.panelBottom);
    EXPECT_EQ(theme.windowGradient.startPoint, QPointF(0.5, 0));
    EXPECT_EQ(theme.windowGradient.endPoint, QPointF(0.5, 1));

    // Per nebula, its centre opacity and its end radius. The first is the accent at 5% reaching
    // radius 270, the second at 4% reaching 180; both fade to full transparency.
    const std::array<std::pair<double, double>, 2> nebula{{{0.05, 270}, {0.04, 180}}};
    for (std::size_t i = 0; i < nebula.size(); ++i) {
        const RadialGradient& gradient = theme.nebula[i];
        EXPECT_EQ(opaque(gradient.stops.front().color), theme.accent);
        EXPECT_NEAR(gradient.stops.front().color.alphaF(), nebula[i].first, 1e-4);
        EXPECT_EQ(gradient.stops.back().color.alpha(), 0);
        EXPECT_EQ(gradient.center, QPointF(0.5, 0.5));
        EXPECT_EQ(gradient.startRadius, 0);
        EXPECT_EQ(gradient.endRadius, nebula[i].second);
    }
}

TEST(Gradient, RadialStopsStartAtTheStartRadius)
{
    // Stops white at 0 and black at 1, centre at the rect's middle, from radius 50 to radius 100.
    const RadialGradient ring{{{0, Qt::white}, {1, Qt::black}}, {0.5, 0.5}, 50, 100};
    // The centre is a fraction of the rect: (0.5, 0.5) of 400×200 gives (200, 100). The radius is
    // not scaled by the rect.
    const QRadialGradient qt = ring.in(QRectF(0, 0, 400, 200));
    EXPECT_EQ(qt.center(), QPointF(200, 100));
    EXPECT_EQ(qt.radius(), 100);
    const QGradientStops stops = qt.stops();
    // The ring's stops are moved into the start-to-end span: 0 lands at 50/100 = 0.5 and 1 stays
    // at 1. An extra white stop at 0 fills the disc inside the start radius. A ring stop at 0.5
    // would land at 0.75.
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0], QGradientStop(0, QColor(Qt::white)));
    EXPECT_EQ(stops[1], QGradientStop(0.5, QColor(Qt::white)));
    EXPECT_EQ(stops[2], QGradientStop(1, QColor(Qt::black)));
}

} // namespace
} // namespace vesk
