// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/wayland/WaylandShmBuffer.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;

namespace vesk::platform {

class WaylandConnection;
class WaylandOutput;

// One of Vesk's own windows (a bar, the HUD, a prompt, a panel) shown above
// the black overlay: a layer surface of its own on the overlay layer (see
// `shown` for sway 1.7), whose pixels are the widget's, drawn by Qt into shared
// memory where Qt repaints the widget. No ordinary window of a
// client comes above an overlay-layer surface, so the widget itself is never
// shown through Qt's own connection (Qt::WA_DontShowOnScreen, set here): it
// stays a live widget whose layout, timers and input work as ever, its
// geometry taken as a place in the compositor's logical space. The surface
// follows the widget's moves, resizes, shows and hides; it is on the output
// that holds the widget's top-left corner. Made before the widget is first
// shown, so that the widget's window never comes on Qt's own display.
class WaylandOwnWindowSurface final : public QObject {
    Q_OBJECT
public:
    WaylandOwnWindowSurface(WaylandConnection& connection, QWidget& widget);
    ~WaylandOwnWindowSurface() override;

    // The widget whose surface `surface` is; none for any other surface.
    static QWidget* widgetOf(wl_surface* surface);

    QWidget* widget() const { return widget_; }
    // The compositor hands the surface the keyboard when it is clicked (a
    // panel with fields to type in): on demand, or exclusive where the layer
    // shell predates that (KWin 5.27, which gives a clicked window the
    // keyboard all the same). sway 1.7 keeps the keyboard on the surface after
    // a click elsewhere until this is turned off.
    void setTakesKeyboard(bool takes);
    // The surface takes the keyboard at once and keeps it while it is shown
    // (exclusive), whatever is clicked, until this is turned off.
    void setHoldsKeyboard(bool holds);
    // Clicks go through the surface to what lies below it.
    void setIgnoresPointer(bool ignores);
    // The room the window's shadow takes around its frame: clicks there go
    // through to what lies below, as on the shadow of a window of X11's.
    void setShadowMargins(const QMargins& margins);
    // Shows the window anew, above the surfaces of the overlay layer shown
    // since, where the compositor stacks a surface shown later above (KWin,
    // sway 1.10; not sway 1.7): a new surface, the old one going once the new
    // one has its first frame, so that the window never leaves the screen.
    // KWin 5.27 raises the black over it when the black is clicked.
    void raise();

signals:
    // The first frame since the widget was shown is committed: the surface is
    // on the overlay layer, where a compositor may stack it below the black
    // (LayerShellOverlay::sinkBelowLaterSurfaces).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const zwlr_layer_surface_v1_listener layerSurfaceListener;

    // The surface a raise replaces, until the new one has its first frame.
    struct Retired {
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layerSurface = nullptr;
        std::vector<std::unique_ptr<WaylandShmBuffer>> buffers;
    };

    void watchTree(QWidget& root);
    void noteRepainted(QWidget& painted, const QRegion& region);
    void map();
    void unmap();
    void dropRetired();
    const WaylandOutput* outputAt(QPoint point) const;
    void followWidget();
    void place();
    void setKeyboardInteractivity();
    void setInputRegion();
    void configure(uint32_t serial);
    void redraw();
    void render(WaylandShmBuffer& buffer, const QRegion& region);
    WaylandShmBuffer* freeBuffer(QSize pixelSize);

    WaylandConnection& connection_;
    QPointer<QWidget> widget_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layerSurface_ = nullptr;
    wl_output* output_ = nullptr;
    QPoint outputOrigin_;
    int scale_ = 1;
    bool isConfigured_ = false;
    bool redrawWhenReleased_ = false;
    bool redrawPosted_ = false;
    bool isRendering_ = false;
    // Where the widget changed since the last frame (the widget's coordinates).
    QRegion damage_;
    bool hasCommittedFrame_ = false;
    bool takesKeyboard_ = false;
    bool holdsKeyboard_ = false;
    bool ignoresPointer_ = false;
    QMargins shadowMargins_;
    std::vector<std::unique_ptr<WaylandShmBuffer>> buffers_;
    // The buffer of the last frame committed.
    WaylandShmBuffer* front_ = nullptr;
    Retired retired_;
};

} // namespace vesk::platform
