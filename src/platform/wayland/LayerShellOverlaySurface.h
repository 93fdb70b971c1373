// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/WaylandShmBuffer.h"

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_callback;
struct wl_callback_listener;
struct wl_surface;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;

namespace vesk::platform {

class WaylandConnection;
class WaylandOutput;

// The overlay on one output: a layer surface on the overlay layer over the
// whole output, black but for the holes, which are fully transparent and let
// the pointer through; the rest of the output takes the pointer. Each change
// redraws only what changed, into a buffer the compositor has released
// (a few per surface, made once for the output's size).
class LayerShellOverlaySurface {
public:
    // `frameShown` runs when the compositor has shown the last commit,
    // `closed` when the compositor took the surface away (this object is
    // then to be deleted, and nothing else of it called).
    LayerShellOverlaySurface(WaylandConnection& connection, const WaylandOutput& output,
                             std::function<void()> frameShown,
                             std::function<void(const LayerShellOverlaySurface& surface)> closed);
    ~LayerShellOverlaySurface();
    LayerShellOverlaySurface(const LayerShellOverlaySurface&) = delete;
    LayerShellOverlaySurface& operator=(const LayerShellOverlaySurface&) = delete;

    const WaylandOutput& output() const { return output_; }
    wl_surface* surface() const { return surface_; }
    // The holes in the compositor's logical space, and the parts of them
    // whose clicks still land on the surface; only their parts on this
    // output count.
    void setHoles(const std::vector<QRect>& globalHoles, const std::vector<QRect>& globalClickZones);
    // Puts the surface under the other surfaces of the overlay layer where the
    // compositor stacks a surface that comes into a layer below those there
    // (sway 1.7): through the top layer and back, in one batch of requests.
    void sinkInLayer();
    // The output moved or changed its scale: the holes fall elsewhere on it.
    void followOutput();
    // The compositor has shown the surface with its current holes.
    bool showsItsHoles() const { return isConfigured_ && !frame_ && !redrawWhenReleased_; }
    int bufferCount() const { return int(slots_.size()); }

private:
    // A buffer with the holes its pixels show now (buffer pixels).
    struct Slot {
        std::unique_ptr<WaylandShmBuffer> buffer;
        QRegion drawnHoles;
    };
    static const zwlr_layer_surface_v1_listener layerSurfaceListener;
    static const wl_callback_listener frameListener;

    void configure(uint32_t serial, QSize size);
    void placeHoles();
    void redraw();
    Slot* freeSlot();
    void dropBuffers();
    QRegion holesInBuffer() const;
    void setRegions();
    void commitRegions();
    void requestFrame();
    void frameDone();

    WaylandConnection& connection_;
    const WaylandOutput& output_;
    std::function<void()> frameShown_;
    std::function<void(const LayerShellOverlaySurface& surface)> closed_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    wl_callback* frame_ = nullptr;
    QSize size_; // logical, as the compositor configured it
    int bufferScale_ = 1;
    bool isConfigured_ = false;
    bool redrawWhenReleased_ = false;
    std::vector<QRect> globalHoles_;
    std::vector<QRect> globalClickZones_;
    QRegion holes_;              // surface coordinates
    QRegion clickZones_;         // surface coordinates
    QRegion shownHoles_;         // buffer pixels, as last committed
    bool hasShownFrame_ = false; // since the buffers were last made
    std::vector<Slot> slots_;
};

} // namespace vesk::platform
