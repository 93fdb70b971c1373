// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11TitleBarButtons.h"

#include <algorithm>
#include <optional>

namespace vesk::platform {

namespace {

using Button = TitleBarButtonLayout::Button;

// Any entry but Button::other counts as a control, so adjacent controls join into one zone in
// controlZones.
bool isControl(Button button)
{
    return button != Button::other;
}

// Only the close, minimise and zoom kinds map to a layout button; any other kind gets nullopt,
// which buttonFrame answers with an empty rect.
std::optional<Button> layoutButton(AXElement::Kind kind)
{
    switch (kind) {
    case AXElement::Kind::closeButton:
        return Button::close;
    case AXElement::Kind::minimizeButton:
        return Button::minimize;
    case AXElement::Kind::zoomButton:
        return Button::zoom;
    default:
        return std::nullopt;
    }
}

} // namespace

struct X11TitleBarButtons::TitleBarMetrics {
    QRect bounds;
    int border = 0;
    int titleHeight = 0;
    int padding = 0;
    int side = 0;
};

X11TitleBarButtons::X11TitleBarButtons(TitleBarButtonLayout layout)
    : layout_(std::move(layout))
{
}

X11TitleBarButtons::TitleBarMetrics X11TitleBarButtons::metricsOf(const X11ManagedWindow& window)
{
    TitleBarMetrics metrics;
    metrics.bounds = window.bounds();
    metrics.border = window.frameExtents.right();
    const int top = window.frameExtents.top();
    // The bar is the top extent less the side border, or the whole top when it is no wider than
    // that border. E.g. top 25, right 1: titleHeight 24, padding qRound(4.0) = 4, side 16.
    metrics.titleHeight = top > metrics.border ? top - metrics.border : top;
    metrics.padding = qRound(metrics.titleHeight / 6.0);
    // At least 1, so a bar too thin for its padding still yields a square.
    metrics.side = std::max(1, metrics.titleHeight - 2 * metrics.padding);
    return metrics;
}

// The button at `index` from the bar's left or right end.
QRect X11TitleBarButtons::slotFrame(const TitleBarMetrics& metrics, bool onLeft, std::size_t index)
{
    // Slots count every layout entry, others included, so an unknown button keeps its place. With
    // side 16 and padding 4, index 1 on the left starts 24 past the border; on the right it ends
    // 24 before it.
    const int step = metrics.side + metrics.padding;
    const int offset = metrics.padding + int(index) * step;
    const int left = onLeft ? metrics.bounds.x() + metrics.border + offset
                            : metrics.bounds.x() + metrics.bounds.width() - metrics.border - offset - metrics.side;
    return QRect(left, metrics.bounds.y() + metrics.border + metrics.padding, metrics.side, metrics.side);
}

QRect X11TitleBarButtons::buttonFrame(AXElement::Kind kind, const X11ManagedWindow& window) const
{
    const std::optional<Button> wanted = layoutButton(kind);
    if (window.frameExtents.top() <= 0 || !wanted)
        return {};
    const TitleBarMetrics metrics = metricsOf(window);
    // The left list is searched first, so a button listed on both sides gets its left slot.
    for (const bool onLeft : {true, false}) {
        const std::vector<Button>& side = onLeft ? layout_.left : layout_.right;
        if (const auto it = std::find(side.begin(), side.end(), *wanted); it != side.end())
            return slotFrame(metrics, onLeft, std::size_t(it - side.begin()));
    }
    return {};
}

std::vector<QRect> X11TitleBarButtons::controlZones(const X11ManagedWindow& window) const
{
    if (window.frameExtents.top() <= 0)
        return {};
    const TitleBarMetrics metrics = metricsOf(window);
    const QRect& bounds = metrics.bounds;
    const int top = bounds.top();
    // Each zone covers the whole top extent, border included, starting at the bounds' top.
    const int bottom = bounds.top() + window.frameExtents.top() - 1;
    std::vector<QRect> zones;
    for (const bool onLeft : {true, false}) {
        const std::vector<Button>& side = onLeft ? layout_.left : layout_.right;
        // Each pass takes one run of adjacent controls and then jumps past it.
        for (std::size_t first = 0; first < side.size();) {
            if (!isControl(side[first])) {
                ++first;
                continue;
            }
            std::size_t last = first;
            while (last + 1 < side.size() && isControl(side[last + 1]))
                ++last;
            const QRect inner = slotFrame(metrics, onLeft, first);
            const QRect outer = slotFrame(metrics, onLeft, last);
            // Only a run starting at index 0 reaches out to the window's edge; a run after another
            // entry stops at the padding.
            const bool atEnd = first == 0;
            int left = 0;
            int right = 0;
            if (onLeft) {
                left = atEnd ? bounds.left() : inner.left() - metrics.padding;
                right = outer.right() + metrics.padding;
            } else {
                // On the right, first is the slot nearest the edge and last the innermost, so
                // outer gives the zone's left edge.
                left = outer.left() - metrics.padding;
                right = atEnd ? bounds.right() : inner.right() + metrics.padding;
            }
            // Clipped to the bounds so padding never reaches past the window; a zone left empty is
            // dropped.
            const QRect zone = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(bounds);
            if (!zone.isEmpty())
                zones.push_back(zone);
            first = last + 1;
        }
    }
    return zones;
}

} // namespace vesk::platform
