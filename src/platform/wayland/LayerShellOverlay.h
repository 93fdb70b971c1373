// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"
#include "platform/wayland/LayerShellOverlaySurface.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

struct wl_surface;

namespace vesk::platform {

class WaylandConnection;
class WaylandOutput;

// The black over every output of a Wayland compositor with the layer shell
// (sway and the wlroots compositors, KWin): one overlay-layer surface per
// output, above every window, black but for the holes. A click outside the
// holes lands on the overlay and is reported (`clickSwallowed`); one inside
// reaches the window beneath. Outputs that come get their surface, those
// that go take it with them. It stays until it is deleted, or until the
// process ends: the compositor drops the surfaces of a client that is gone,
// crashed or not. Idle, it keeps no timer and wakes nothing. It goes before
// its connection.
class LayerShellOverlay final : public QObject {
    Q_OBJECT
public:
    explicit LayerShellOverlay(WaylandConnection& connection);
    ~LayerShellOverlay() override;

    // The compositor offers the layer shell (GNOME does not).
    static bool isAvailable(const WaylandConnection& connection);

    // The holes, in the compositor's logical space (top-left origin, the
    // outputs where xdg-output places them). Only what changed is redrawn.
    // `clickZones`: parts of the holes that show what is beneath but whose
    // clicks still land on the overlay (an allowed window's title-bar
    // buttons, whose clicks are the session's to act on).
    void setHoles(const std::vector<QRect>& holes, const std::vector<QRect>& clickZones = {});
    const std::vector<QRect>& holes() const { return holes_; }
    const std::vector<QRect>& clickZones() const { return clickZones_; }
    // sway 1.7 stacks a layer surface shown later below those already on its
    // layer (sway 1.10 and KWin above them): there, Vesk's own windows shown
    // after the black come out under it, and this puts the black back under
    // them. Elsewhere it would put the black over them.
    void sinkBelowLaterSurfaces();
    // The names of the outputs the overlay covers.
    std::vector<QString> coveredOutputs() const;
    // The buffers all surfaces hold (they are made once per output size).
    int bufferCount() const;
    // A point of one of the overlay's surfaces in the logical space; none
    // for any other surface.
    std::optional<QPointF> globalPoint(wl_surface* surface, QPointF surfacePoint) const;

signals:
    // A pointer button pressed on the black, at its point in the logical
    // space; the button by its Linux input code (BTN_LEFT...).
    void clickSwallowed(QPointF globalPoint, quint32 button);
    // Every surface's last change is on screen.
    void holesShown();

private:
    void cover(const WaylandOutput& output);
    void uncover(const WaylandOutput& output);
    void follow(const WaylandOutput& output);
    void surfaceClosed(const LayerShellOverlaySurface& surface);
    void takePress(wl_surface* surface, QPointF point, quint32 button);
    void reportIfShown();

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<LayerShellOverlaySurface>> surfaces_;
    std::vector<QRect> holes_;
    std::vector<QRect> clickZones_;
    VeskLogger logger_{QStringLiteral("LayerShellOverlay")};
};

} // namespace vesk::platform
