// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Symbol.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>

namespace vesk {

namespace {

// Symbols are designed on a 24-unit grid. Outlines are built ten times
// larger, so that the boolean operations flatten curves finely enough for
// large sizes, and scaled down at the end.
constexpr double grid = 24;
// Every builder multiplies grid coordinates by this; symbolPath divides it back out.
constexpr double fine = 10;

// Grid point to fine coordinates: (12, 12) becomes (120, 120).
QPointF at(double x, double y)
{
    return {x * fine, y * fine};
}

// Stroke width, in grid units, of a weight's lines.
double lineWidth(QFont::Weight weight)
{
    // Weights are ordered numbers, so each threshold takes every weight up to it: ExtraLight gives
    // 1.45, and anything heavier than DemiBold gives 2.55.
    if (weight <= QFont::Light)
        return 1.45;
    if (weight <= QFont::Normal)
        return 1.75;
    if (weight <= QFont::Medium)
        return 2.0;
    if (weight <= QFont::DemiBold)
        return 2.25;
    return 2.55;
}

// Points are in grid units; an empty list yields an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path;
    // The first point starts the subpath and each later one extends it.
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point * fine);
        else
            path.lineTo(point * fine);
        first = false;
    }
    // Closing joins the last point to the first, so stroking makes a join there instead of two
    // caps.
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath circle(double x, double y, double radius)
{
    QPainterPath path;
    // addEllipse takes radii, so the circle spans 2 × radius grid units.
    path.addEllipse(at(x, y), radius * fine, radius * fine);
    return path;
}

QPainterPath roundedRect(double x, double y, double width, double height, double radius)
{
    QPainterPath path;
    // The corner radius is absolute, in the same fine units as the rectangle.
    path.addRoundedRect(QRectF(at(x, y), QSizeF(width * fine, height * fine)), radius * fine, radius * fine);
    return path;
}

QPointF onCircle(double x, double y, double radius, double degrees)
{
    // y grows downward on screen, so angles turn clockwise: 90° points straight down.
    const double angle = degrees * std::numbers::pi / 180;
    return {x + radius * std::cos(angle), y + radius * std::sin(angle)};
}

// An arc of a circle; angles in degrees clockwise on screen from 3 o'clock.
QPainterPath arc(double x, double y, double radius, double startDegrees, double sweepDegrees)
{
    QPainterPath path;
    // The circle's bounding square, in fine units.
    const QRectF box(at(x - radius, y - radius), QSizeF(2 * radius * fine, 2 * radius * fine));
    // Qt's arc angles run counter-clockwise, so both are negated to make start and sweep
    // clockwise; arcMoveTo puts the pen at the start so no line runs in from the origin.
    path.arcMoveTo(box, -startDegrees);
    path.arcTo(box, -startDegrees, -sweepDegrees);
    return path;
}

// An open arrowhead with its tip at `tip`, pointing along `direction` (degrees).
QPainterPath chevron(const QPointF& tip, double directionDegrees, double length)
{
    // The barbs leave the tip backwards, 42° either side of the reversed direction: pointing down
    // (90°) puts them at 228° and 312°, up-left and up-right of the tip.
    const QPointF left = onCircle(tip.x(), tip.y(), length, directionDegrees + 180 - 42);
    const QPointF right = onCircle(tip.x(), tip.y(), length, directionDegrees + 180 + 42);
    // One open polyline through the tip, so the tip gets a join rather than two caps.
    return polyline({left, tip, right});
}

QPainterPath stroke(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap,
                    Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPainterPathStroker stroker;
    // The width comes in grid units while the path is already in fine units, hence the scaling.
    stroker.setWidth(width * fine);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(join);
    // simplified() merges the stroke's overlapping parts into one outline before it enters the
    // boolean operations.
    return stroker.createStroke(path).simplified();
}

// The union of filled outlines (not of centre lines: those have no area).
QPainterPath unite(std::initializer_list<QPainterPath> paths)
{
    // Starts empty, and each united() adds one outline; an empty list gives an empty path.
    QPainterPath result;
    for (const QPainterPath& path : paths)
        result = result.united(path);
    return result;
}

QPainterPath cameraFill(double w)
{
    // The body and the raised top plate merge into one silhouette.
    const QPainterPath body = unite({roundedRect(2, 7, 20, 13.4, 3.2), roundedRect(7.8, 4.4, 8.4, 5, 1.6)});
    const double lens = 4.7;
    // The lens disc is cut out and a disc w smaller is put back, leaving a clear ring w wide: at
    // Normal weight (1.75) from radius 2.95 to 4.7.
    return body.subtracted(circle(12, 13.7, lens)).united(circle(12, 13.7, lens - w));
}

// The two strokes of a cross, as centre lines.
QPainterPath xmarkLines(double inset)
{
    // Both diagonals of the grid, inset on every side: an inset of 6.4 spans 6.4 to 17.6 on each
    // axis.
    QPainterPath lines = polyline({{inset, inset}, {grid - inset, grid - inset}});
    lines.addPath(polyline({{grid - inset, inset}, {inset, grid - inset}}));
    return lines;
}

QPainterPath exclamation(double top, double bottom, double dot, double w)
{
    // A bar at x = 12 plus a dot whose radius, 0.68 w, is a little more than the bar's half width
    // of 0.5 w.
    return unite({stroke(polyline({{12, top}, {12, bottom}}), w), circle(12, dot, w * 0.68)});
}

QPainterPath roundedTriangle()
{
    // Sharp-cornered; any rounding comes from the round joins of a stroke laid over it.
    return polyline({{12, 3.4}, {21.6, 20.1}, {2.4, 20.1}}, true);
}

QPainterPath exclamationmarkTriangleFill(double w)
{
    // The fill plus a 2.4-wide stroke grows the triangle by 1.2 on every side and rounds its
    // corners; the exclamation is then punched out as a hole.
    const QPainterPath triangle = unite({roundedTriangle(), stroke(roundedTriangle(), 2.4)});
    return triangle.subtracted(exclamation(9.2, 13.9, 16.9, w * 1.05));
}

QPainterPath exclamationmarkBubble(double w)
{
    // The tail triangle overlaps the bubble's lower edge, so their union is one outline to stroke.
    const QPainterPath bubble =
        unite({roundedRect(2.6, 3.4, 18.8, 13.6, 4.4), polyline({{6, 15}, {5.2, 20.8}, {11.5, 16.4}}, true)});
    // Only the bubble's outline is stroked, so its inside stays open around the exclamation.
    return unite({stroke(bubble, w), exclamation(7.2, 10.9, 13.7, w)});
}

QPainterPath clockArrowCirclepath(double w)
{
    const double cx = 13, cy = 12, r = 8.2;
    // At 190° the start lies left of the centre and slightly above it, since y grows downward.
    const QPointF start = onCircle(cx, cy, r, 190);
    // Counter-clockwise travel at the arc's start points down the left side.
    const QPointF tip = start + QPointF(0, 1.4);
    // The arc sweeps 300° clockwise from 190° to 130°, leaving a 60° gap on the left where the
    // arrowhead sits; the hands run down from (13, 7.6) to the centre and then to the lower right.
    return unite({stroke(arc(cx, cy, r, 190, 300), w), stroke(chevron(tip, 90, 3.3), w),
                  stroke(polyline({{cx, 7.6}, {cx, 12}, {16.2, 14}}), w)});
}

QPainterPath gearshape(double w)
{
    QPainterPath teeth;
    // Eight teeth 45° apart.
    constexpr int count = 8;
    constexpr double outer = 9.7, root = 7.5;
    for (int i = 0; i < count; ++i) {
        const double a = i * 360.0 / count;
        // Each tooth adds four points: root-circle points at ±13° and outer-circle points at
        // ±7.5°, so neighbouring teeth meet along the root between 13° and 32°.
        for (const auto& [offset, radius] : {std::pair{-13.0, root}, {-7.5, outer}, {7.5, outer}, {13.0, root}}) {
            const QPointF point = onCircle(12, 12, radius, a + offset) * fine;
            // Only the very first point starts the path; every later point, across all teeth,
            // continues the same single outline.
            if (teeth.elementCount() == 0)
                teeth.moveTo(point);
            else
                teeth.lineTo(point);
        }
    }
    // Closes from the last root point at 328° back to the first at −13°.
    teeth.closeSubpath();
    // The zigzag and a hub circle are both stroked, leaving the gear hollow.
    return unite({stroke(teeth, w), stroke(circle(12, 12, 3.2), w)});
}

// A padlock's shackle: legs from `legBottom` up to the arc's centre height `arcY`.
QPainterPath shackle(double cx, double arcY, double radius, double legBottom)
{
    QPainterPath path = polyline({{cx - radius, legBottom}, {cx - radius, arcY}});
    // The arc runs 180° clockwise from 9 o'clock over the top to 3 o'clock, and connectPath joins
    // it to the left leg.
    path.connectPath(arc(cx, arcY, radius, 180, 180));
    // A raw lineTo bypasses polyline's scaling, so at() converts here.
    path.lineTo(at(cx + radius, legBottom));
    return path;
}

QPainterPath lockShield(double w)
{
    QPainterPath shield;
    // The shield outline runs clockwise from its top point, down the right side to the bottom
    // point and back up the left.
    shield.moveTo(at(12, 2.3));
    shield.cubicTo(at(14.8, 3.8), at(17.5, 4.6), at(20, 4.8));
    shield.lineTo(at(20, 11));
    shield.cubicTo(at(20, 16), at(16.6, 19.6), at(12, 21.7));
    shield.cubicTo(at(7.4, 19.6), at(4, 16), at(4, 11));
    shield.lineTo(at(4, 4.8));
    shield.cubicTo(at(6.5, 4.6), at(9.2, 3.8), at(12, 2.3));
    shield.closeSubpath();
    // The lock body is filled; the shackle's legs end at 11.4, just inside the body's top at 11,
    // where their flat caps cannot poke out below.
    return unite({stroke(shield, w), roundedRect(8.9, 11, 6.2, 5, 1),
                  stroke(shackle(12, 10, 1.9, 11.4), w * 0.85, Qt::FlatCap)});
}

QPainterPath lockFill(double w)
{
    // The shackle's legs end at 11, below the body's top at 10.4, and are stroked 1.25 times
    // heavier than w.
    return unite({roundedRect(5, 10.4, 14, 10.6, 2.6), stroke(shackle(12, 8.1, 3.9, 11), w * 1.25, Qt::FlatCap)});
}

QPainterPath eyeSlash(double w)
{
    // A one-point polyline is just a moveTo to the eye's left corner at (2, 12).
    QPainterPath eye = polyline({{2, 12}});
    // Upper and lower quadratic curves with control points 10.6 above and below the middle line
    // make an almond.
    eye.quadTo(at(12, 1.4), at(22, 12));
    eye.quadTo(at(12, 22.6), at(2, 12));
    const QPainterPath slash = polyline({{4.4, 3.4}, {19.6, 20.6}});
    const QPainterPath drawn = unite({stroke(eye, w), stroke(circle(12, 12, 3.3), w)});
    // A slash 3.2 w wide is carved out first and the slash itself put back, leaving a clear gap of
    // 1.1 w on each side of it.
    return drawn.subtracted(stroke(slash, w * 3.2)).united(stroke(slash, w));
}

QPainterPath folder(double w)
{
    QPainterPath outline;
    // Clockwise from the left edge over the tab, which steps down to the body's top at 6.8;
    // quadratic curves round the corners.
    outline.moveTo(at(2.8, 6.6));
    outline.quadTo(at(2.8, 4.8), at(4.6, 4.8));
    outline.lineTo(at(9.2, 4.8));
    outline.quadTo(at(9.9, 4.8), at(10.4, 5.3));
    outline.lineTo(at(11.8, 6.8));
    outline.lineTo(at(19.4, 6.8));
    outline.quadTo(at(21.2, 6.8), at(21.2, 8.6));
    outline.lineTo(at(21.2, 17.6));
    outline.quadTo(at(21.2, 19.4), at(19.4, 19.4));
    outline.lineTo(at(4.6, 19.4));
    outline.quadTo(at(2.8, 19.4), at(2.8, 17.6));
    outline.closeSubpath();
    // A line across the full width at y 9.6 sets off the strip below the tab from the rest of the
    // body.
    return unite({stroke(outline, w), stroke(polyline({{2.8, 9.6}, {21.2, 9.6}}), w)});
}

QPainterPath arrowClockwise(double w)
{
    const double cx = 12, cy = 13, r = 7.8;
    const double end = 250;
    // The arc ends at 250°, where clockwise travel heads at 250 + 90 = 340°, that is −20°, the
    // chevron's direction; the tip sits 1.2 right of and 0.3 above that end.
    const QPointF tip = onCircle(cx, cy, r, end) + QPointF(1.2, -0.3);
    // The arc starts at −70° and sweeps 320° clockwise to 250°, leaving a 40° gap centred on the
    // top.
    return unite({stroke(arc(cx, cy, r, end - 320, 320), w), stroke(chevron(tip, -20, 3.4), w)});
}

QPainterPath paintbrush(double w)
{
    QPainterPath head;
    // The brush head is a closed teardrop with its point at (3.4, 20.4), filled rather than
    // stroked.
    head.moveTo(at(12.2, 12.1));
    head.cubicTo(at(13.9, 13.5), at(14.1, 15.9), at(12.5, 17.6));
    head.cubicTo(at(10.8, 19.6), at(7.6, 20.6), at(3.4, 20.4));
    head.cubicTo(at(5, 19.3), at(5.5, 17.8), at(6, 16.3));
    head.cubicTo(at(6.8, 13.9), at(9.3, 11.6), at(12.2, 12.1));
    head.closeSubpath();
    // The handle is stroked 1.5 times heavier than w, from (20, 4) down toward the head's top.
    return unite({head, stroke(polyline({{20, 4}, {13.6, 11.2}}), w * 1.5)});
}

QPainterPath rectangleOnRectangle(double w)
{
    const QPainterPath front = roundedRect(2.8, 8.4, 14.4, 11.4, 2.2);
    // The filled front rectangle cuts away the part of the back card's stroke that lies behind it,
    // while the front keeps its own stroke.
    const QPainterPath back = stroke(roundedRect(6.8, 4.2, 14.4, 11.4, 2.2), w).subtracted(front);
    return unite({back, stroke(front, w)});
}

QPainterPath speakerWave2(double w)
{
    // The six-point speaker outline is both filled and stroked at 0.8 w, which rounds its corners
    // and thickens it.
    const QPainterPath body = polyline({{3, 9.3}, {7, 9.3}, {12, 4.9}, {12, 19.1}, {7, 14.7}, {3, 14.7}}, true);
    // Both arcs are centred just right of the cone's tip and lie symmetric about 3 o'clock, from
    // −42° to 42° and from −44° to 44°.
    return unite(
        {body, stroke(body, w * 0.8), stroke(arc(12.6, 12, 4.4, -42, 84), w), stroke(arc(12.6, 12, 8, -44, 88), w)});
}

QPainterPath buildOutline(Symbol symbol, double w)
{
    // w is the line width in grid units; a value no case handles falls through to an empty path.
    switch (symbol) {
    case Symbol::cameraFill:
        return cameraFill(w);
    case Symbol::xmarkCircleFill:
        // The cross is subtracted from a solid disc of radius 10, leaving clear strokes inside a
        // filled circle.
        return circle(12, 12, 10).subtracted(stroke(xmarkLines(8.6), w));
    case Symbol::xmark:
        return stroke(xmarkLines(6.4), w);
    case Symbol::plus:
        return unite({stroke(polyline({{12, 4.8}, {12, 19.2}}), w), stroke(polyline({{4.8, 12}, {19.2, 12}}), w)});
    case Symbol::magnifyingglass:
        // The handle is stroked 1.35 times heavier than the ring.
        return unite({stroke(circle(10.2, 10.2, 6.3), w), stroke(polyline({{14.9, 14.9}, {20.2, 20.2}}), w * 1.35)});
    case Symbol::exclamationmarkTriangleFill:
        return exclamationmarkTriangleFill(w);
    case Symbol::exclamationmarkTriangle:
        return unite({stroke(roundedTriangle(), w), exclamation(9.4, 13.8, 16.8, w)});
    case Symbol::exclamationmarkBubble:
        return exclamationmarkBubble(w);
    case Symbol::clockArrowCirclepath:
        return clockArrowCirclepath(w);
    case Symbol::gearshape:
        return gearshape(w);
    case Symbol::lockShield:
        return lockShield(w);
    case Symbol::lockFill:
        return lockFill(w);
    case Symbol::checkmark:
        return stroke(polyline({{4.8, 12.6}, {9.8, 17.6}, {19.4, 6.4}}), w * 1.1);
    case Symbol::checkmarkCircle:
        return unite({stroke(circle(12, 12, 9.6), w), stroke(polyline({{8, 12.3}, {11, 15.3}, {16.3, 8.9}}), w)});
    case Symbol::eyeSlash:
        return eyeSlash(w);
    case Symbol::folder:
        return folder(w);
    case Symbol::arrowDownCircle:
        return unite({stroke(circle(12, 12, 9.6), w), stroke(polyline({{12, 7}, {12, 16.4}}), w),
                      stroke(chevron({12, 16.6}, 90, 5), w)});
    case Symbol::arrowClockwise:
        return arrowClockwise(w);
    case Symbol::paintbrush:
        return paintbrush(w);
    case Symbol::rectangle3Group:
        return unite({stroke(roundedRect(2.6, 5, 9.4, 14, 2.2), w), stroke(roundedRect(13.8, 5, 7.6, 6.1, 2), w),
                      stroke(roundedRect(13.8, 12.9, 7.6, 6.1, 2), w)});
    case Symbol::rectangleOnRectangle:
        return rectangleOnRectangle(w);
    case Symbol::speakerWave2:
        return speakerWave2(w);
    }
    return {};
}

// Pairs each symbol with its dotted name; the table below drives listing and both lookups.
struct NamedSymbol {
    Symbol symbol;
    const char* name;
};

// Sets the order of allSymbols(); a symbol left out of it gets an empty name and is not listed.
constexpr NamedSymbol symbolNames[] = {
    {Symbol::cameraFill, "camera.fill"},
    {Symbol::xmarkCircleFill, "xmark.circle.fill"},
    {Symbol::xmark, "xmark"},
    {Symbol::plus, "plus"},
    {Symbol::magnifyingglass, "magnifyingglass"},
    {Symbol::exclamationmarkTriangleFill, "exclamationmark.triangle.fill"},
    {Symbol::exclamationmarkTriangle, "exclamationmark.triangle"},
    {Symbol::exclamationmarkBubble, "exclamationmark.bubble"},
    {Symbol::clockArrowCirclepath, "clock.arrow.circlepath"},
    {Symbol::gearshape, "gearshape"},
    {Symbol::lockShield, "lock.shield"},
    {Symbol::lockFill, "lock.fill"},
    {Symbol::checkmark, "checkmark"},
    {Symbol::checkmarkCircle, "checkmark.circle"},
    {Symbol::eyeSlash, "eye.slash"},
    {Symbol::folder, "folder"},
    {Symbol::arrowDownCircle, "arrow.down.circle"},
    {Symbol::arrowClockwise, "arrow.clockwise"},
    {Symbol::paintbrush, "paintbrush"},
    {Symbol::rectangle3Group, "rectangle.3.group"},
    {Symbol::rectangleOnRectangle, "rectangle.on.rectangle"},
    {Symbol::speakerWave2, "speaker.wave.2"},
};

} // namespace

const std::vector<Symbol>& allSymbols()
{
    // Built once on the first call, in table order.
    static const std::vector<Symbol> symbols = [] {
        std::vector<Symbol> list;
        for (const NamedSymbol& named : symbolNames)
            list.push_back(named.symbol);
        return list;
    }();
    return symbols;
}

QString symbolName(Symbol symbol)
{
    // A linear scan; a symbol missing from the table yields an empty string.
    for (const NamedSymbol& named : symbolNames) {
        if (named.symbol == symbol)
            return QString::fromLatin1(named.name);
    }
    return {};
}

std::optional<Symbol> symbolNamed(const QString& name)
{
    for (const NamedSymbol& named : symbolNames) {
        // The comparison is exact and case-sensitive; an unknown name yields nullopt.
        if (name == QLatin1String(named.name))
            return named.symbol;
    }
    return std::nullopt;
}

double symbolSide(double pointSize)
{
    // A 20-point symbol takes a 24-point square, one grid unit per point.
    return pointSize * 1.2;
}

QPainterPath symbolPath(Symbol symbol, QFont::Weight weight)
{
    // Outlining the strokes costs far more than filling the outline, and a
    // button draws its symbol at every repaint of the window around it.
    static std::map<std::pair<Symbol, QFont::Weight>, QPainterPath> outlines;
    // Keyed by symbol and weight; try_emplace adds an empty path only on the first request for
    // that pair, and isNew says it still has to be built.
    const auto [outline, isNew] = outlines.try_emplace({symbol, weight});
    if (isNew)
        outline->second = QTransform::fromScale(1 / fine, 1 / fine).map(buildOutline(symbol, lineWidth(weight)));
    return outline->second;
}

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color, QFont::Weight weight)
{
    // The symbol fills the largest square centred in the box: a 40 × 24 box gives a 24-unit square
    // offset 8 from the left.
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    // Scaling by side / 24 maps the 24-unit grid onto that square.
    painter.scale(side / grid, side / grid);
    painter.fillPath(symbolPath(symbol, weight), color);
    painter.restore();
}

QPixmap symbolPixmap(Symbol symbol, double pointSize, const QColor& color, QFont::Weight weight,
                     double devicePixelRatio)
{
    const double side = symbolSide(pointSize);
    // Rounded up so the symbol is never cut: 17 points at ratio 1.5 is a 20.4-point side, 30.6
    // pixels, so 31.
    const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // With the ratio set, the painter below works in points, so the box is side × side points.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, symbol, QRectF(0, 0, side, side), color, weight);
    return pixmap;
}

} // namespace vesk
