// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellOverlaySurface.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <wayland-client-protocol.h>

#include <utility>

namespace vesk::platform {

namespace {

// Opaque black and full transparency as 32-bit pixels with alpha in the top byte.
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kTransparent = 0x00000000;
// One on screen, one waiting to be shown, one to draw into.
constexpr size_t kMostBuffers = 3;
// Layer-shell keyboard interactivity none: the overlay never takes keyboard focus.
constexpr uint32_t kNoKeyboard = 0;
// An exclusive zone of -1 asks not to be moved or shrunk by other surfaces' exclusive zones.
constexpr int32_t kIgnoreOtherExclusiveZones = -1;

// Recovers the surface from the user data given to each listener.
LayerShellOverlaySurface* self(void* data)
{
    return static_cast<LayerShellOverlaySurface*>(data);
}

} // namespace

// configure is forwarded with its size; closed hands this surface to the owner's callback.
const zwlr_layer_surface_v1_listener LayerShellOverlaySurface::layerSurfaceListener = {
    .configure = [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                    uint32_t height) { self(data)->configure(serial, QSize(int(width), int(height))); },
    .closed = [](void* data, zwlr_layer_surface_v1*) { self(data)->closed_(*self(data)); },
};

const wl_callback_listener LayerShellOverlaySurface::frameListener = {
    .done = [](void* data, wl_callback*, uint32_t) { self(data)->frameDone(); },
};

LayerShellOverlaySurface::LayerShellOverlaySurface(WaylandConnection& connection, const WaylandOutput& output,
                                                   std::function<void()> frameShown,
                                                   std::function<void(const LayerShellOverlaySurface& surface)> closed)
    : connection_(connection)
    , output_(output)
    , frameShown_(std::move(frameShown))
    , closed_(std::move(closed))
{
    // Order matters: the wl_surface must exist before the layer surface role is given to it on the
    // chosen output.
    surface_ = wl_compositor_create_surface(connection_.compositor());
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), surface_, output_.output(),
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vesk-overlay");
    zwlr_layer_surface_v1_add_listener(layerSurface_, &layerSurfaceListener, this);
    // Anchored on all edges with no size of its own: the compositor gives it
    // the whole output, over any panel's exclusive zone.
    zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                         | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layerSurface_, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, kIgnoreOtherExclusiveZones);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, kNoKeyboard);
    // The first commit carries no buffer; the compositor answers with the size.
    wl_surface_commit(surface_);
}

LayerShellOverlaySurface::~LayerShellOverlaySurface()
{
    // The pending frame callback is destroyed first, so its done event cannot reach a destroyed
    // object.
    if (frame_)
        wl_callback_destroy(frame_);
    zwlr_layer_surface_v1_destroy(layerSurface_);
    wl_surface_destroy(surface_);
    // The buffers go after the surface that showed them.
    slots_.clear();
}

void LayerShellOverlaySurface::sinkInLayer()
{
    // set_layer is missing from older layer-surface versions; there, nothing changes.
    if (zwlr_layer_surface_v1_get_version(layerSurface_) < ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        return;
    // Leaving the overlay layer and rejoining it, each with its own commit, makes the compositor
    // place the surface on the overlay layer anew.
    zwlr_layer_surface_v1_set_layer(layerSurface_, ZWLR_LAYER_SHELL_V1_LAYER_TOP);
    wl_surface_commit(surface_);
    zwlr_layer_surface_v1_set_layer(layerSurface_, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY);
    wl_surface_commit(surface_);
}

void LayerShellOverlaySurface::setHoles(const std::vector<QRect>& globalHoles,
                                        const std::vector<QRect>& globalClickZones)
{
    // The global rectangles are kept so that placeHoles can place them again after a resize or a
    // move of the output.
    globalHoles_ = globalHoles;
    globalClickZones_ = globalClickZones;
    const QRegion previous = holes_;
    const QRegion previousZones = clickZones_;
    placeHoles();
    // Changed holes need new pixels. Changed click zones alone need only the input region, and
    // only once a frame is shown; the first redraw sets the regions itself.
    if (holes_ != previous)
        redraw();
    else if (clickZones_ != previousZones && hasShownFrame_)
        commitRegions();
}

void LayerShellOverlaySurface::followOutput()
{
    placeHoles();
    // Buffers made at the old scale have the wrong pixel size.
    if (output_.scale() != bufferScale_)
        dropBuffers();
    redraw();
}

void LayerShellOverlaySurface::placeHoles()
{
    const QPoint origin = output_.logicalGeometry().topLeft();
    // Before the first configure, size_ is empty and the output's logical size stands in for it.
    const QRect whole(QPoint(0, 0), size_.isEmpty() ? output_.logicalGeometry().size() : size_);
    holes_ = QRegion();
    for (const QRect& hole : globalHoles_)
        holes_ += hole.translated(-origin) & whole;
    clickZones_ = QRegion();
    for (const QRect& zone : globalClickZones_)
        clickZones_ += zone.translated(-origin) & whole;
}

void LayerShellOverlaySurface::configure(uint32_t serial, QSize size)
{
    // The acknowledgement must precede the next commit, which redraw makes.
    zwlr_layer_surface_v1_ack_configure(layerSurface_, serial);
    isConfigured_ = true;
    if (size != size_) {
        size_ = size;
        // A new size makes every buffer the wrong size; the holes are clipped again to it.
        dropBuffers();
        placeHoles();
    }
    // The acknowledgement takes effect with the next commit.
    redraw();
}

void LayerShellOverlaySurface::dropBuffers()
{
    // A buffer the compositor still holds may be destroyed as long as its
    // memory is not written again; it is only unmapped.
    slots_.clear();
    // With no frame shown, the next redraw damages the whole buffer.
    hasShownFrame_ = false;
    redrawWhenReleased_ = false;
}

void LayerShellOverlaySurface::redraw()
{
    // Nothing can be attached before the compositor sends a size.
    if (!isConfigured_ || size_.isEmpty())
        return;
    Slot* slot = freeSlot();
    if (!slot) {
        // All buffers are held by the compositor; the release callback in freeSlot redraws later.
        redrawWhenReleased_ = true;
        return;
    }
    const QRegion target = holesInBuffer();
    // Each buffer remembers the holes drawn into it, so only the difference is painted. Example:
    // drawn hole A, target B: A−B becomes black and B−A becomes transparent.
    for (const QRect& rect : slot->drawnHoles - target)
        slot->buffer->fill(rect, kBlack);
    for (const QRect& rect : target - slot->drawnHoles)
        slot->buffer->fill(rect, kTransparent);
    slot->drawnHoles = target;

    // Damage is what changed on screen since the last frame, which is the symmetric difference of
    // the holes; the first frame damages the whole buffer.
    const QRegion damage = hasShownFrame_ ? shownHoles_ ^ target : QRegion(QRect(QPoint(0, 0), slot->buffer->size()));
    for (const QRect& rect : damage)
        wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
    wl_surface_set_buffer_scale(surface_, bufferScale_);
    wl_surface_attach(surface_, slot->buffer->buffer(), 0, 0);
    setRegions();
    requestFrame();
    wl_surface_commit(surface_);
    // The buffer stays busy until the compositor releases it, so it is not drawn into while shown.
    slot->buffer->markBusy();
    shownHoles_ = target;
    hasShownFrame_ = true;
}

LayerShellOverlaySurface::Slot* LayerShellOverlaySurface::freeSlot()
{
    // A buffer the compositor has released is reused first.
    for (Slot& slot : slots_) {
        if (!slot.buffer->isBusy())
            return &slot;
    }
    if (slots_.size() >= kMostBuffers)
        return nullptr;
    bufferScale_ = output_.scale();
    // The buffer is sized in pixels. Example: 1920x1080 logical at scale 2 gives 3840x2160.
    const QSize pixels = size_ * bufferScale_;
    auto buffer = WaylandShmBuffer::create(connection_.shm(), pixels, [this] {
        // Runs when the compositor releases this buffer. It flushes itself because the release
        // arrives during event dispatch, not from a caller that flushes.
        if (std::exchange(redrawWhenReleased_, false)) {
            redraw();
            connection_.flush();
        }
    });
    if (!buffer)
        return nullptr;
    // Fresh memory is all zero: transparent everywhere, one hole over all.
    slots_.push_back(Slot{std::move(buffer), QRegion(QRect(QPoint(0, 0), pixels))});
    return &slots_.back();
}

QRegion LayerShellOverlaySurface::holesInBuffer() const
{
    QRegion pixels;
    // Scales logical hole rectangles to buffer pixels by the integer buffer scale.
    for (const QRect& hole : holes_)
        pixels += QRect(hole.topLeft() * bufferScale_, hole.size() * bufferScale_);
    return pixels;
}

// What is not a hole is opaque; the pointer lands on the surface there and
// in the click zones.
void LayerShellOverlaySurface::setRegions()
{
    wl_region* region = wl_compositor_create_region(connection_.compositor());
    // One region serves twice: the opaque region is the whole surface minus the holes, and the
    // input region adds the click zones to it. The set requests copy the region, so it can be
    // destroyed at once.
    wl_region_add(region, 0, 0, size_.width(), size_.height());
    for (const QRect& hole : holes_)
        wl_region_subtract(region, hole.x(), hole.y(), hole.width(), hole.height());
    wl_surface_set_opaque_region(surface_, region);
    for (const QRect& zone : clickZones_)
        wl_region_add(region, zone.x(), zone.y(), zone.width(), zone.height());
    wl_surface_set_input_region(surface_, region);
    wl_region_destroy(region);
}

// The pixels stay: only where the pointer lands changes.
void LayerShellOverlaySurface::commitRegions()
{
    // Regions are double-buffered surface state and take effect only with a commit.
    setRegions();
    wl_surface_commit(surface_);
}

void LayerShellOverlaySurface::requestFrame()
{
    // Only one frame callback is kept; a newer commit replaces the older request.
    if (frame_)
        wl_callback_destroy(frame_);
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &frameListener, this);
}

void LayerShellOverlaySurface::frameDone()
{
    wl_callback_destroy(frame_);
    frame_ = nullptr;
    // The owner checks whether every surface now shows its holes.
    frameShown_();
}

} // namespace vesk::platform
