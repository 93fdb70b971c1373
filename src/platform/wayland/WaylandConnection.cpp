// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandConnection.h"

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vesk::platform {

namespace {

// The versions whose requests and events this client knows.
constexpr uint32_t kCompositorVersion = 4; // damage_buffer
constexpr uint32_t kShmVersion = 1;
constexpr uint32_t kOutputVersion = 4; // name
constexpr uint32_t kXdgOutputManagerVersion = 3;
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kLayerShellVersion = 4; // keyboard focus on demand

// Recovers the connection from a listener's user data; the constructor registers the registry
// listener with `this` as that data.
WaylandConnection* self(void* data)
{
    return static_cast<WaylandConnection*>(data);
}

// Binds at the lower of the compositor's offered version and the one this client knows. An output
// offered at version 3 is bound at 3, and one offered at 6 at 4, so the proxy never carries
// requests or events newer than the code handles.
void* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t known)
{
    return wl_registry_bind(registry, name, interface, std::min(offered, known));
}

} // namespace

// Captureless lambdas convert to the plain function pointers libwayland expects; each one forwards
// the announcement or removal to the connection passed as data.
const wl_registry_listener WaylandConnection::registryListener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { self(data)->bindGlobal(name, interface, version); },
    .global_remove = [](void* data, wl_registry*, uint32_t name) { self(data)->removeGlobal(name); },
};

// One outstanding wl_display_sync. Its own address is the callback listener's data, so finishSync
// can find it in pendingSyncs_ and free it.
struct WaylandConnection::PendingSync {
    WaylandConnection* connection;
    wl_callback* callback;
    std::function<void()> done;
};

const wl_callback_listener WaylandConnection::syncListener = {
    .done = [](void* data, wl_callback*, uint32_t) { static_cast<PendingSync*>(data)->connection->finishSync(data); },
};

// An empty socket passes null, and libwayland then uses $WAYLAND_DISPLAY. `name` must outlive the
// call because constData points into it.
std::unique_ptr<WaylandConnection> WaylandConnection::open(const QString& socket)
{
    const QByteArray name = socket.toLocal8Bit();
    wl_display* display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return nullptr;
    return std::unique_ptr<WaylandConnection>(new WaylandConnection(display));
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display)
{
    // One descriptor is watched two ways. Reading is always on; writing is on only while a flush
    // is cut short by a full socket (see flush).
    const int fd = wl_display_get_fd(display_);
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &WaylandConnection::flush);

    // The registry's globals arrive only once this request reaches the compositor, which the flush
    // in the first sync below ensures.
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // The first sync ends the globals, the second the outputs' descriptions
    // the globals asked for.
    sync([this] { sync([this] { becomeReady(); }); });
}

// The notifiers go first, so no read or flush starts during teardown. Outstanding syncs lose their
// callbacks without running `done`. Outputs and seats go before the registry and display they were
// bound through.
WaylandConnection::~WaylandConnection()
{
    readNotifier_.reset();
    writeNotifier_.reset();
    for (const auto& pending : pendingSyncs_)
        wl_callback_destroy(pending->callback);
    outputs_.clear();
    seats_.clear();
    // Below the version that has a destroy request, only the client-side proxy is freed and
    // nothing is sent.
    if (layerShell_ && zwlr_layer_shell_v1_get_version(layerShell_) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(layerShell_);
    else if (layerShell_)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
    if (xdgOutputManager_)
        zxdg_output_manager_v1_destroy(xdgOutputManager_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    // A last flush sends the destroy requests; it is skipped once the socket has failed.
    if (!isLost_)
        wl_display_flush(display_);
    wl_display_disconnect(display_);
}

std::vector<const WaylandOutput*> WaylandConnection::outputs() const
{
    // Outputs still waiting for their description are left out, and the rest keep the order of
    // outputs_.
    std::vector<const WaylandOutput*> described;
    for (const auto& output : outputs_) {
        if (output->isDescribed())
            described.push_back(output.get());
    }
    return described;
}

void WaylandConnection::sync(std::function<void()> done)
{
    // Once lost, no request is sent and `done` is dropped without running.
    if (isLost_)
        return;
    auto pending = std::make_unique<PendingSync>(PendingSync{this, wl_display_sync(display_), std::move(done)});
    wl_callback_add_listener(pending->callback, &syncListener, pending.get());
    pendingSyncs_.push_back(std::move(pending));
    flush();
}

void WaylandConnection::finishSync(void* data)
{
    const auto sync = std::find_if(pendingSyncs_.begin(), pendingSyncs_.end(),
                                   [data](const auto& pending) { return pending.get() == data; });
    // The entry is moved out before erasing, so it stays alive while `done` runs. `done` may call
    // sync again, as the constructor's nested sync does, which pushes onto pendingSyncs_.
    std::unique_ptr<PendingSync> finished = std::move(*sync);
    pendingSyncs_.erase(sync);
    wl_callback_destroy(finished->callback);
    finished->done();
}

void WaylandConnection::bindGlobal(uint32_t name, const char* interface, uint32_t version)
{
    const std::string_view type(interface);
    // The compositor, shm, layer shell and xdg-output manager are bound once, at their first
    // announcement, and later ones are ignored. Every output and seat announced is bound.
    if (type == wl_compositor_interface.name && !compositor_) {
        compositor_ =
            static_cast<wl_compositor*>(bind(registry_, name, &wl_compositor_interface, version, kCompositorVersion));
    } else if (type == wl_shm_interface.name && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(registry_, name, &wl_shm_interface, version, kShmVersion));
    } else if (type == zwlr_layer_shell_v1_interface.name && !layerShell_) {
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(
            bind(registry_, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion));
    } else if (type == zxdg_output_manager_v1_interface.name && !xdgOutputManager_) {
        xdgOutputManager_ = static_cast<zxdg_output_manager_v1*>(
            bind(registry_, name, &zxdg_output_manager_v1_interface, version, kXdgOutputManagerVersion));
        // addOutput hands each output xdgOutputManager_ even while it is still null, so outputs
        // announced before the manager are handed it here when it arrives.
        for (const auto& output : outputs_)
            output->describeWith(xdgOutputManager_);
    } else if (type == wl_output_interface.name) {
        addOutput(name, version);
    } else if (type == wl_seat_interface.name) {
        // The seat's pointer events become this connection's signals; a button event is split by
        // `pressed` into pointerPressed or pointerReleased.
        auto* seat = static_cast<wl_seat*>(bind(registry_, name, &wl_seat_interface, version, kSeatVersion));
        seats_.push_back(std::make_unique<WaylandSeat>(
            seat, name,
            WaylandSeat::PointerHandlers{
                .moved = [this](wl_surface* surface, QPointF point) { emit pointerMoved(surface, point); },
                .left = [this](wl_surface* surface) { emit pointerLeft(surface); },
                .button =
                    [this](wl_surface* surface, QPointF point, uint32_t button, bool pressed) {
                        if (pressed)
                            emit pointerPressed(surface, point, button);
                        else
                            emit pointerReleased(surface, point, button);
                    },
            }));
    }
}

void WaylandConnection::addOutput(uint32_t name, uint32_t version)
{
    auto* output = static_cast<wl_output*>(bind(registry_, name, &wl_output_interface, version, kOutputVersion));
    outputs_.push_back(
        std::make_unique<WaylandOutput>(output, name, [this](const WaylandOutput& described, bool isFirst) {
            // The first complete description is told as outputAdded, and each later one as
            // outputChanged.
            if (isFirst)
                emit outputAdded(described);
            else
                emit outputChanged(described);
        }));
    outputs_.back()->describeWith(xdgOutputManager_);
}

void WaylandConnection::removeGlobal(uint32_t name)
{
    // A removed name is looked for among the outputs first, then among the seats. Removal of the
    // other bound globals is not acted on.
    const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                     [name](const auto& candidate) { return candidate->globalName() == name; });
    if (output != outputs_.end()) {
        std::unique_ptr<WaylandOutput> removed = std::move(*output);
        outputs_.erase(output);
        // outputRemoved is emitted only for an output whose description was complete, which is
        // when outputAdded was emitted for it. `removed` keeps the output alive during the signal
        // and frees it at the end of the scope.
        if (removed->isDescribed())
            emit outputRemoved(*removed);
        return;
    }
    std::erase_if(seats_, [name](const auto& seat) { return seat->globalName() == name; });
}

void WaylandConnection::becomeReady()
{
    // The flag is set before emitting, so slots that call isReady() see true.
    isReady_ = true;
    emit ready();
}

// The socket has something to read: read it into the queue and hand it out.
// Nothing else reads this display, so a read prepared here is never taken
// by another reader; when events wait in the queue already, they go first.
void WaylandConnection::readEvents()
{
    if (isLost_)
        return;
    // prepare_read fails when events already wait in the queue; then nothing is read and those are
    // dispatched first. A failed read means the socket is gone.
    if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
        reportLost();
        return;
    }
    dispatchPending();
}

void WaylandConnection::dispatchPending()
{
    if (wl_display_dispatch_pending(display_) < 0) {
        reportLost();
        return;
    }
    // What the handlers asked goes out now.
    flush();
}

void WaylandConnection::flush()
{
    if (isLost_)
        return;
    // On success the write watch is turned off, since nothing waits to be sent.
    if (wl_display_flush(display_) >= 0) {
        writeNotifier_->setEnabled(false);
        return;
    }
    // The socket is full: the rest goes once the compositor has read.
    if (errno == EAGAIN) {
        writeNotifier_->setEnabled(true);
        return;
    }
    reportLost();
}

void WaylandConnection::reportLost()
{
    // Repeat calls do nothing, so `lost` is emitted once and the log line is written once.
    if (isLost_)
        return;
    isLost_ = true;
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    const int error = wl_display_get_error(display_);
    // The display's stored error is preferred, then errno. A protocol error replaces both with its
    // code and interface, e.g. "protocol error 0 on wl_surface".
    QString reason = QString::fromLocal8Bit(std::strerror(error ? error : errno));
    const wl_interface* interface = nullptr;
    const uint32_t code = wl_display_get_protocol_error(display_, &interface, nullptr);
    if (interface)
        reason = QStringLiteral("protocol error %1 on %2").arg(code).arg(QString::fromUtf8(interface->name));
    logger_.log(VeskLogLevel::error, QStringLiteral("The connection to the Wayland compositor is lost: ") + reason);
    emit lost();
}

} // namespace vesk::platform
