// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandOwnWindowSurface.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <wayland-client.h>

#include <algorithm>
#include <utility>

namespace vesk::platform {

namespace {

// Marks the surfaces of Vesk's own windows among the connection's surfaces.
const char* const ownWindowTag = "vesk-own-window";

// The tag is compared by the address of `ownWindowTag`, not by its text, so only surfaces tagged
// by map() here pass in widgetOf.
WaylandOwnWindowSurface* self(void* data)
{
    return static_cast<WaylandOwnWindowSurface*>(data);
}

} // namespace

// A retired surface has no owner any more: its events are ignored.
const zwlr_layer_surface_v1_listener WaylandOwnWindowSurface::layerSurfaceListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t, uint32_t) {
            // A null data pointer means the surface was retired by raise(); its configure is not
            // acknowledged.
            if (data)
                self(data)->configure(serial);
        },
    .closed =
        [](void* data, zwlr_layer_surface_v1*) {
            // When the compositor closes the surface, it is unmapped. A later Show event maps it
            // again.
            if (data)
                self(data)->unmap();
        },
};

WaylandOwnWindowSurface::WaylandOwnWindowSurface(WaylandConnection& connection, QWidget& widget)
    : connection_(connection)
    , widget_(&widget)
{
    // Qt shows no window of its own for the widget; the layer surface here draws it instead, from
    // paint events.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    watchTree(widget);
    // A widget that is already visible gets no further Show event, so it is mapped here.
    if (widget.isVisible())
        map();
}

WaylandOwnWindowSurface::~WaylandOwnWindowSurface()
{
    unmap();
}

QWidget* WaylandOwnWindowSurface::widgetOf(wl_surface* surface)
{
    auto* proxy = reinterpret_cast<wl_proxy*>(surface);
    // A null surface, or one without this tag, returns null before its user data is read, since
    // that data belongs to some other owner.
    if (!surface || wl_proxy_get_tag(proxy) != &ownWindowTag)
        return nullptr;
    WaylandOwnWindowSurface* owner = self(wl_proxy_get_user_data(proxy));
    return owner ? owner->widget() : nullptr;
}

void WaylandOwnWindowSurface::raise()
{
    if (!layerSurface_)
        return;
    dropRetired();
    // The retired surface keeps showing the last frame, but its events no longer reach this
    // object, and widgetOf no longer finds the widget.
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(layerSurface_), nullptr);
    wl_surface_set_user_data(surface_, nullptr);
    // Any earlier retired surface is dropped first, so at most one is kept. Its buffers go with
    // it, since it may still be showing one of them.
    retired_ = Retired{surface_, layerSurface_, std::move(buffers_)};
    layerSurface_ = nullptr;
    surface_ = nullptr;
    buffers_.clear();
    front_ = nullptr;
    isConfigured_ = false;
    redrawWhenReleased_ = false;
    hasCommittedFrame_ = false;
    // The new surface is drawn from scratch. The retired one disappears only when this one commits
    // its first frame (in redraw).
    map();
}

void WaylandOwnWindowSurface::dropRetired()
{
    if (!retired_.layerSurface)
        return;
    zwlr_layer_surface_v1_destroy(retired_.layerSurface);
    wl_surface_destroy(retired_.surface);
    retired_ = Retired{};
    connection_.flush();
}

void WaylandOwnWindowSurface::setTakesKeyboard(bool takes)
{
    // An unchanged value skips the commit. When the surface is unmapped, the value is only stored,
    // and map() applies it.
    if (takesKeyboard_ == takes)
        return;
    takesKeyboard_ = takes;
    if (!layerSurface_)
        return;
    setKeyboardInteractivity();
    wl_surface_commit(surface_);
    connection_.flush();
}

void WaylandOwnWindowSurface::setHoldsKeyboard(bool holds)
{
    if (holdsKeyboard_ == holds)
        return;
    holdsKeyboard_ = holds;
    if (!layerSurface_)
        return;
    setKeyboardInteractivity();
    wl_surface_commit(surface_);
    connection_.flush();
}

void WaylandOwnWindowSurface::setIgnoresPointer(bool ignores)
{
    // The input region belongs to the wl_surface, so the check here is on `surface_`.
    if (ignoresPointer_ == ignores)
        return;
    ignoresPointer_ = ignores;
    if (!surface_)
        return;
    setInputRegion();
    wl_surface_commit(surface_);
    connection_.flush();
}

void WaylandOwnWindowSurface::setShadowMargins(const QMargins& margins)
{
    if (shadowMargins_ == margins)
        return;
    shadowMargins_ = margins;
    if (!surface_)
        return;
    setInputRegion();
    wl_surface_commit(surface_);
    connection_.flush();
}

// The widget and each widget within it: what Qt repaints of them, and the
// widgets added to them later.
void WaylandOwnWindowSurface::watchTree(QWidget& root)
{
    root.installEventFilter(this);
    // Only the widgets that exist now are watched here; ChildPolished in eventFilter adds later
    // ones.
    for (QWidget* child : root.findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool WaylandOwnWindowSurface::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // Paint events from any watched widget count; noteRepainted itself keeps only those inside
        // `widget_`.
        noteRepainted(static_cast<QWidget&>(*watched), static_cast<QPaintEvent*>(event)->region());
        return false;
    case QEvent::ChildPolished:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watchTree(*child);
        return false;
    default:
        break;
    }
    // Show, Hide, Move and Resize matter only for the root widget; any child's own are ignored.
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        map();
        break;
    case QEvent::Hide:
        unmap();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        followWidget();
        break;
    default:
        break;
    }
    // Every event passes on to Qt, so the widgets behave as they would without the filter.
    return false;
}

// Qt repaints its own backing store of the widget where it changed: the
// surface is drawn anew there, once Qt is through.
void WaylandOwnWindowSurface::noteRepainted(QWidget& painted, const QRegion& region)
{
    // Rendering sends paint events itself; without `isRendering_`, each redraw would add its own
    // damage and post another redraw, without end.
    if (isRendering_ || !widget_ || (&painted != widget_ && !widget_->isAncestorOf(&painted)))
        return;
    // The region arrives in the painted widget's coordinates; it is moved into the root's. For
    // example, (0, 0, 10, 10) in a child at (40, 20) becomes (40, 20, 10, 10).
    damage_ += region.translated(painted.mapTo(widget_, QPoint()));
    // Many paints before the event loop runs add to one damage region, and cause a single queued
    // redraw.
    if (!std::exchange(redrawPosted_, true))
        QMetaObject::invokeMethod(this, &WaylandOwnWindowSurface::redraw, Qt::QueuedConnection);
}

const WaylandOutput* WaylandOwnWindowSurface::outputAt(QPoint point) const
{
    const std::vector<const WaylandOutput*> outputs = connection_.outputs();
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const WaylandOutput* o) { return o->logicalGeometry().contains(point); });
    if (it != outputs.end())
        return *it;
    // A point on no output falls back to the first output; only an empty output list gives null.
    return outputs.empty() ? nullptr : outputs.front();
}

void WaylandOwnWindowSurface::map()
{
    // Without layer-shell, the widget stays undrawn, since Qt was told not to show it.
    if (layerSurface_ || !connection_.layerShell() || !widget_)
        return;
    const WaylandOutput* output = outputAt(widget_->pos());
    // A null output lets the compositor choose the output.
    output_ = output ? output->output() : nullptr;
    outputOrigin_ = output ? output->logicalGeometry().topLeft() : QPoint();
    // The scale is at least 1, so the buffer size and damage never collapse to zero.
    scale_ = output ? std::max(1, output->scale()) : 1;
    surface_ = wl_compositor_create_surface(connection_.compositor());
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface_), &ownWindowTag);
    // The tag and user data let widgetOf find the widget from input events on this surface.
    wl_surface_set_user_data(surface_, this);
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), surface_, output_,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vesk-own-window");
    zwlr_layer_surface_v1_add_listener(layerSurface_, &layerSurfaceListener, this);
    zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's edges, whatever room panels of other clients reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
    // All of the surface's state goes out before the first commit; the first commit carries no
    // buffer, and the compositor answers with configure.
    place();
    setKeyboardInteractivity();
    setInputRegion();
    wl_surface_commit(surface_);
    connection_.flush();
}

void WaylandOwnWindowSurface::unmap()
{
    // Unmapping removes the retired surface too, so nothing of the window stays on screen.
    dropRetired();
    if (!layerSurface_)
        return;
    zwlr_layer_surface_v1_destroy(layerSurface_);
    // The role object is destroyed before the surface it was made from.
    wl_surface_destroy(surface_);
    connection_.flush();
    layerSurface_ = nullptr;
    surface_ = nullptr;
    isConfigured_ = false;
    redrawWhenReleased_ = false;
    hasCommittedFrame_ = false;
    buffers_.clear();
    front_ = nullptr;
}

void WaylandOwnWindowSurface::followWidget()
{
    if (!layerSurface_)
        return;
    const WaylandOutput* output = outputAt(widget_->pos());
    // A move to another output builds a new surface there; staying on the same output only moves
    // the current one.
    if ((output ? output->output() : nullptr) != output_) {
        // A layer surface stays on the output it was made for: the window
        // gets a new one there, and leaves this one once that shows.
        raise();
        return;
    }
    place();
    setInputRegion();
    wl_surface_commit(surface_);
    connection_.flush();
}

void WaylandOwnWindowSurface::place()
{
    const QRect geometry = widget_->geometry();
    // The surface is anchored top-left, so its margins place it. For example, a widget at (2020,
    // 50) on an output at (1920, 0) gets a top margin of 50 and a left margin of 100.
    const QPoint offset = geometry.topLeft() - outputOrigin_;
    zwlr_layer_surface_v1_set_margin(layerSurface_, offset.y(), 0, 0, offset.x());
    zwlr_layer_surface_v1_set_size(layerSurface_, uint32_t(geometry.width()), uint32_t(geometry.height()));
}

void WaylandOwnWindowSurface::setKeyboardInteractivity()
{
    // On-demand focus exists only from a certain protocol version; older compositors get exclusive
    // focus instead, when the surface takes the keyboard.
    const bool knowsOnDemand = zwlr_layer_surface_v1_get_version(layerSurface_)
                               >= ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION;
    uint32_t interactivity = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    // Holding the keyboard wins over taking it; with neither set, the surface takes no keys.
    if (holdsKeyboard_)
        interactivity = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    else if (takesKeyboard_)
        interactivity = knowsOnDemand ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                      : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, interactivity);
}

// The pointer lands on the window's frame, its shadow aside; nowhere when it ignores the pointer.
void WaylandOwnWindowSurface::setInputRegion()
{
    wl_region* region = wl_compositor_create_region(connection_.compositor());
    if (!ignoresPointer_) {
        // Surface coordinates are logical, so the widget's size is used as it is, not scaled.
        const QRect frame = QRect(QPoint(0, 0), widget_->size()).marginsRemoved(shadowMargins_);
        wl_region_add(region, frame.x(), frame.y(), frame.width(), frame.height());
    }
    wl_surface_set_input_region(surface_, region);
    wl_region_destroy(region);
}

void WaylandOwnWindowSurface::configure(uint32_t serial)
{
    // The configure is acknowledged before any buffer is attached, since the first draw needs it.
    zwlr_layer_surface_v1_ack_configure(layerSurface_, serial);
    isConfigured_ = true;
    // Each configure redraws the whole widget.
    damage_ = widget_ ? QRegion(widget_->rect()) : QRegion();
    redraw();
}

void WaylandOwnWindowSurface::redraw()
{
    // The flag is cleared first, so paints during this redraw can post the next one.
    redrawPosted_ = false;
    if (!isConfigured_ || !widget_)
        return;
    const QSize pixelSize = widget_->size() * scale_;
    WaylandShmBuffer* buffer = freeBuffer(pixelSize);
    if (!buffer) {
        // Both buffers are busy; the release callback in freeBuffer queues the redraw again.
        redrawWhenReleased_ = true;
        return;
    }
    redrawWhenReleased_ = false;
    // With no front buffer, as after a resize or a fresh surface, nothing can be copied, so the
    // whole widget is drawn.
    const QRegion region = front_ ? damage_.intersected(widget_->rect()) : QRegion(widget_->rect());
    if (region.isEmpty())
        return;
    // The new buffer gets the shown frame's pixels, so only the damaged part needs rendering.
    if (front_ && front_ != buffer)
        buffer->copyPixelsOf(*front_);
    render(*buffer, region);
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer->buffer(), 0, 0);
    // Damage is given in buffer pixels. For example, a rectangle of (10, 10, 20, 20) at scale 2 is
    // sent as (20, 20, 40, 40).
    for (const QRect& rect : region)
        wl_surface_damage_buffer(surface_, rect.x() * scale_, rect.y() * scale_, rect.width() * scale_,
                                 rect.height() * scale_);
    buffer->markBusy();
    front_ = buffer;
    damage_ = QRegion();
    wl_surface_commit(surface_);
    connection_.flush();
    // Only the first frame of a surface drops the retired one and emits shown(), so the window
    // never disappears between the two surfaces.
    if (!std::exchange(hasCommittedFrame_, true)) {
        dropRetired();
        emit shown();
    }
}

// The widget's pixels within the region, the rest of the buffer as it is.
void WaylandOwnWindowSurface::render(WaylandShmBuffer& buffer, const QRegion& region)
{
    QImage image = buffer.image();
    // The painter works in logical coordinates, and Qt scales them to the buffer's pixels.
    image.setDevicePixelRatio(scale_);
    QPainter painter(&image);
    // Source mode clears the region to transparent; source-over then draws the widget on top, so
    // stale pixels never blend in.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : region)
        painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    isRendering_ = true;
    // The region is drawn at its own place, because its bounding rectangle's top-left is both the
    // target offset and the source origin.
    widget_->render(&painter, region.boundingRect().topLeft(), region,
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
    isRendering_ = false;
}

WaylandShmBuffer* WaylandOwnWindowSurface::freeBuffer(QSize pixelSize)
{
    // After a resize, the old front buffer can't be copied from; dropping it makes redraw draw
    // everything.
    if (front_ && front_->size() != pixelSize)
        front_ = nullptr;
    // Idle buffers of the wrong size are dropped. Busy ones stay until the compositor releases
    // them, and they count toward the limit of two.
    std::erase_if(buffers_, [&](const auto& b) { return b->size() != pixelSize && !b->isBusy(); });
    for (const auto& buffer : buffers_) {
        if (!buffer->isBusy() && buffer->size() == pixelSize)
            return buffer.get();
    }
    // Two at most: one the compositor shows, one to draw the next frame into.
    if (buffers_.size() >= 2)
        return nullptr;
    // The redraw waits for the release to be over: it may drop the buffer.
    auto buffer = WaylandShmBuffer::create(connection_.shm(), pixelSize, [this] {
        // A release only causes a redraw when a redraw was held back for lack of a buffer.
        if (redrawWhenReleased_)
            QMetaObject::invokeMethod(this, &WaylandOwnWindowSurface::redraw, Qt::QueuedConnection);
    });
    // When no buffer can be made, null is returned; redraw then waits for a release that may never
    // come.
    if (!buffer)
        return nullptr;
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

} // namespace vesk::platform
