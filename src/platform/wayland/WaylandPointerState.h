// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerStateProviding.h"

#include <QObject>
#include <QPointF>

#include <cstdint>
#include <functional>

struct wl_surface;

namespace vesk::platform {

class LayerShellOverlay;
class WaylandConnection;
class WaylandScreenProvider;

// The pointer as a Wayland compositor lets Vesk see it: only over Vesk's own
// surfaces (the overlay's black and Vesk's own windows), from the seat's
// enter, motion and button events there. Elsewhere (in a hole, over another
// client's window) the compositor tells nothing: the location is where the
// pointer was last seen over Vesk's surfaces (where it left them), the
// compositor's origin before it ever came; no button is down. A button
// pressed on Vesk's surfaces is followed until its release, which the
// compositor sends to the same surface. Main thread only.
class WaylandPointerState final : public QObject, public PointerStateProviding {
    Q_OBJECT
public:
    // The displays place the compositor's points in the bottom-left system;
    // `overlay` is the black while one is shown, none otherwise.
    WaylandPointerState(WaylandConnection& connection, std::function<const LayerShellOverlay*()> overlay,
                        const WaylandScreenProvider& screens);

    QPointF mouseLocation() const override;
    bool isMouseButtonDown(int button) const override;
    QMetaObject::Connection observeButtonChanges(QObject* receiver, std::function<void()> handler) const override;

signals:
    // The left, right or centre button went down or up over Vesk's surfaces.
    void buttonsChanged();

private:
    void follow(wl_surface* surface, QPointF surfacePoint);
    void takeButton(wl_surface* surface, QPointF surfacePoint, quint32 button, bool pressed);
    void letGoOfButtons();

    std::function<const LayerShellOverlay*()> overlay_;
    const WaylandScreenProvider& screens_;
    QPointF location_;
    // Bit n: button n (0 left, 1 right, 2 centre) is down.
    std::uint8_t buttons_ = 0;
};

} // namespace vesk::platform
