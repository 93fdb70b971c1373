// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/LayerShellOverlay.h"

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"

#include <algorithm>

namespace vesk::platform {

LayerShellOverlay::LayerShellOverlay(WaylandConnection& connection) : connection_(connection)
{
    // Without the layer shell no signal is connected and no surface is ever made. setHoles still
    // stores the holes.
    if (!isAvailable(connection_)) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral(
                        "The Wayland compositor offers no layer shell: the overlay cannot cover the outputs"));
        return;
    }
    connect(&connection_, &WaylandConnection::outputAdded, this, &LayerShellOverlay::cover);
    connect(&connection_, &WaylandConnection::outputChanged, this, &LayerShellOverlay::follow);
    connect(&connection_, &WaylandConnection::outputRemoved, this, &LayerShellOverlay::uncover);
    connect(&connection_, &WaylandConnection::pointerPressed, this, &LayerShellOverlay::takePress);
    // Outputs already known are covered here; later ones arrive through outputAdded.
    for (const WaylandOutput* output : connection_.outputs())
        cover(*output);
}

LayerShellOverlay::~LayerShellOverlay()
{
    // The surfaces' destroy requests are sent with the flush while the connection still exists.
    surfaces_.clear();
    connection_.flush();
}

bool LayerShellOverlay::isAvailable(const WaylandConnection& connection)
{
    // The compositor makes surfaces and regions, and shm backs the buffers; without any one of
    // these three nothing can be drawn.
    return connection.layerShell() && connection.compositor() && connection.shm();
}

void LayerShellOverlay::setHoles(const std::vector<QRect>& holes, const std::vector<QRect>& clickZones)
{
    // Unchanged lists cost no redraw and no flush.
    if (holes == holes_ && clickZones == clickZones_)
        return;
    holes_ = holes;
    clickZones_ = clickZones;
    // Each surface clips the global rectangles to its own output.
    for (const auto& surface : surfaces_)
        surface->setHoles(holes_, clickZones_);
    // Requests are only queued until flushed.
    connection_.flush();
}

void LayerShellOverlay::sinkBelowLaterSurfaces()
{
    for (const auto& surface : surfaces_)
        surface->sinkInLayer();
    connection_.flush();
}

std::vector<QString> LayerShellOverlay::coveredOutputs() const
{
    std::vector<QString> names;
    for (const auto& surface : surfaces_)
        names.push_back(surface->output().name());
    return names;
}

int LayerShellOverlay::bufferCount() const
{
    int count = 0;
    for (const auto& surface : surfaces_)
        count += surface->bufferCount();
    return count;
}

// The callbacks capture this; they stay valid because the overlay owns every surface. The new
// surface gets the current holes first, and draws once the compositor configures it.
void LayerShellOverlay::cover(const WaylandOutput& output)
{
    auto surface = std::make_unique<LayerShellOverlaySurface>(
        connection_, output, [this] { reportIfShown(); },
        [this](const LayerShellOverlaySurface& closed) { surfaceClosed(closed); });
    surface->setHoles(holes_, clickZones_);
    surfaces_.push_back(std::move(surface));
    logger_.log(VeskLogLevel::info, QStringLiteral("Overlay shown on output: ") + output.name());
    connection_.flush();
}

void LayerShellOverlay::uncover(const WaylandOutput& output)
{
    // Surfaces are matched to outputs by address, not by name.
    std::erase_if(surfaces_, [&output](const auto& surface) { return &surface->output() == &output; });
}

void LayerShellOverlay::follow(const WaylandOutput& output)
{
    const auto surface = std::find_if(surfaces_.begin(), surfaces_.end(),
                                      [&output](const auto& candidate) { return &candidate->output() == &output; });
    // An output whose surface the compositor closed is covered again when it changes (enabled anew).
    if (surface == surfaces_.end()) {
        cover(output);
        return;
    }
    (*surface)->followOutput();
    connection_.flush();
}

// The compositor may close a surface (its output is going or switched off);
// the output's removal, or its next change, follows.
void LayerShellOverlay::surfaceClosed(const LayerShellOverlaySurface& surface)
{
    logger_.log(VeskLogLevel::info,
                QStringLiteral("The compositor closed the overlay on output: ") + surface.output().name());
    // The surface is matched by address and removed from surfaces_; a later change of its output
    // covers it again through follow.
    std::erase_if(surfaces_, [&surface](const auto& candidate) { return candidate.get() == &surface; });
}

std::optional<QPointF> LayerShellOverlay::globalPoint(wl_surface* surface, QPointF surfacePoint) const
{
    const auto found = std::find_if(surfaces_.begin(), surfaces_.end(),
                                    [surface](const auto& candidate) { return candidate->surface() == surface; });
    if (found == surfaces_.end())
        return std::nullopt;
    // Adds the output's logical top-left. Example: output at (1920,0), surface point (10,20) gives
    // (1930,20).
    return surfacePoint + (*found)->output().logicalGeometry().topLeft();
}

void LayerShellOverlay::takePress(wl_surface* surface, QPointF point, quint32 button)
{
    // Presses on surfaces that are not the overlay's are dropped.
    if (const auto global = globalPoint(surface, point))
        emit clickSwallowed(*global, button);
}

void LayerShellOverlay::reportIfShown()
{
    // Each surface calls this when its frame is shown. The signal waits until every surface shows
    // its last change, so one slow output delays it.
    const bool allShown =
        std::all_of(surfaces_.begin(), surfaces_.end(), [](const auto& surface) { return surface->showsItsHoles(); });
    if (allShown)
        emit holesShown();
}

} // namespace vesk::platform
