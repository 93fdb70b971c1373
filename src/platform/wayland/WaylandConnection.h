// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"
#include "platform/wayland/WaylandOutput.h"
#include "platform/wayland/WaylandSeat.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

struct wl_callback_listener;
struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_registry_listener;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

// The surfaces travel in signals by their pointer only.
Q_DECLARE_OPAQUE_POINTER(wl_surface*)

namespace vesk::platform {

// Vesk's own connection to the Wayland compositor, beside Qt's: the globals
// it uses (wl_compositor, wl_shm, the seats, the outputs with xdg-output,
// the layer shell) and the outputs as they come and go. Its socket is read
// from Qt's event loop; every handler runs on the main thread, and whatever
// a turn asked of the compositor is sent before the loop sleeps again. A
// lost compositor is said once (`lost`); from then on nothing is sent.
class WaylandConnection final : public QObject {
    Q_OBJECT
public:
    // A connection to `socket` (a name in $XDG_RUNTIME_DIR or an absolute
    // path; empty: $WAYLAND_DISPLAY); none when there is no compositor.
    static std::unique_ptr<WaylandConnection> open(const QString& socket = {});
    ~WaylandConnection() override;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    // None when the compositor offers no layer shell (GNOME).
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    // The globals are bound and the outputs there at the start described.
    bool isReady() const { return isReady_; }
    bool isLost() const { return isLost_; }
    // The outputs whose place is known, in the order they came.
    std::vector<const WaylandOutput*> outputs() const;

    // Sends what is pending; `done` runs once the compositor has handled
    // every request sent before (never when the connection is lost first).
    void sync(std::function<void()> done);
    // Sends what is pending now (it is sent before the loop sleeps anyway).
    void flush();

signals:
    void ready();
    void outputAdded(const vesk::platform::WaylandOutput& output);
    void outputChanged(const vesk::platform::WaylandOutput& output);
    // Before the output goes.
    void outputRemoved(const vesk::platform::WaylandOutput& output);
    // The pointer over this connection's surfaces, at the point in the
    // surface (it came onto the surface or moved on it, or left it); a
    // pointer button pressed or released there, by its Linux input code.
    void pointerMoved(wl_surface* surface, QPointF point);
    void pointerLeft(wl_surface* surface);
    void pointerPressed(wl_surface* surface, QPointF point, quint32 button);
    void pointerReleased(wl_surface* surface, QPointF point, quint32 button);
    void lost();

private:
    struct PendingSync;
    static const wl_registry_listener registryListener;
    static const wl_callback_listener syncListener;

    explicit WaylandConnection(wl_display* display);
    void bindGlobal(uint32_t name, const char* interface, uint32_t version);
    void removeGlobal(uint32_t name);
    void addOutput(uint32_t name, uint32_t version);
    void becomeReady();
    void readEvents();
    void dispatchPending();
    void reportLost();
    void finishSync(void* pendingSync);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    std::vector<std::unique_ptr<WaylandSeat>> seats_;
    std::vector<std::unique_ptr<PendingSync>> pendingSyncs_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    bool isReady_ = false;
    bool isLost_ = false;
    VeskLogger logger_{QStringLiteral("WaylandConnection")};
};

} // namespace vesk::platform
