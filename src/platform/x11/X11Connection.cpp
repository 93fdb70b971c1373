// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Connection.h"

#include "platform/x11/X11Reply.h"
#include "platform/x11/X11RequestError.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <vector>

namespace vesk::platform {

// Qt reads the events of its own connection; every one passes here first.
class X11Connection::NativeEventFilter final : public QAbstractNativeEventFilter {
public:
    explicit NativeEventFilter(X11Connection& connection) : connection_(connection) { }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto& event = *static_cast<const xcb_generic_event_t*>(message);
        connection_.handle(event);
        return connection_.isChildConfigureNotify(event);
    }

private:
    X11Connection& connection_;
};

namespace {

constexpr int maximumEventsPerTurn = 1000;

} // namespace

int X11Connection::defaultScreenNumber()
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    const X11Reply<char> ownedHost(host);
    return screen;
}

std::unique_ptr<X11Connection> X11Connection::forApplication()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* shared = x11->connection())
            return std::unique_ptr<X11Connection>(new X11Connection(shared, defaultScreenNumber(), false, {}));
    }
    return open();
}

std::unique_ptr<X11Connection> X11Connection::open(const QString& displayName)
{
    int screen = 0;
    const QByteArray name = displayName.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, screen, true, displayName));
}

bool X11Connection::madeWindow(xcb_window_t window) const
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber, bool ownsConnection, QString displayName)
    : connection_(connection)
    , screenNumber_(screenNumber)
    , ownsConnection_(ownsConnection)
    , displayName_(std::move(displayName))
{
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    atoms_ = X11Atoms::intern(connection_, screenNumber_);
    xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
    extensions_ = X11Extensions::probe(connection_, !ownsConnection_);
    if (ownsConnection_) {
        watchOwnSocket();
    } else {
        filter_ = std::make_unique<NativeEventFilter>(*this);
        QCoreApplication::instance()->installNativeEventFilter(filter_.get());
    }
    finishBatchesEveryTurn();
}

X11Connection::~X11Connection()
{
    QObject::disconnect(aboutToBlock_);
    QObject::disconnect(awake_);
    if (filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
    notifier_.reset();
    xcb_ewmh_connection_wipe(&ewmh_);
    if (ownsConnection_)
        xcb_disconnect(connection_);
}

void X11Connection::watchOwnSocket()
{
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Connection::dispatchEvents);
}

// The events of one turn of the event loop are one batch, finished when the
// next turn starts, also one that never sleeps: Qt hands its events over one
// by one, and a request that waits for its reply reads the events that came
// before it into xcb's queue, where the socket no longer shows them.
void X11Connection::finishBatchesEveryTurn()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    auto finish = [this] {
        if (!hasError())
            finishBatch();
    };
    aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, finish);
    awake_ = connect(dispatcher, &QAbstractEventDispatcher::awake, this, finish);
}

xcb_window_t X11Connection::root() const
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; it.rem > 0 && i < screenNumber_; ++i)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11Connection::hasError() const
{
    return xcb_connection_has_error(connection_) != 0;
}

int X11Connection::addEventHandler(EventHandler handler)
{
    const int id = nextHandlerID_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void X11Connection::removeEventHandler(int id)
{
    handlers_.erase(id);
}

void X11Connection::handle(const xcb_generic_event_t& event)
{
    batchPending_ = true;
    // A request sent without a check reports its error here, as an event.
    if (event.response_type == 0) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("X error: ")
                        + X11RequestError::describe(reinterpret_cast<const xcb_generic_error_t&>(event)));
    }
    // A handler may add or remove handlers: the event goes to those there
    // when it came that are still there, each found anew after the one before.
    if (handlers_.empty())
        return;
    const int newest = handlers_.rbegin()->first;
    for (auto it = handlers_.begin(); it != handlers_.end() && it->first <= newest;) {
        const int id = it->first;
        it->second(event);
        it = handlers_.upper_bound(id);
    }
}

void X11Connection::dispatchEvents()
{
    if (ownsConnection_) {
        // A client that changes its windows without pause must not keep the
        // event loop here: the rest waits for the next turn.
        for (int taken = 0; taken < maximumEventsPerTurn; ++taken) {
            const X11Reply<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
            if (!event)
                break;
            handle(*event);
        }
        if (hasError())
            notifier_->setEnabled(false);
    }
    finishBatch();
}

// Qt hears of the root's children changing only because the desktop asked for
// it, and takes every configure notify of the root for its screens changing:
// it asks the server for all of them anew, a dozen round trips before a moved
// window's news reaches anyone. Its own windows tell their changes themselves.
bool X11Connection::isChildConfigureNotify(const xcb_generic_event_t& event) const
{
    if ((event.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return false;
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    return configure.event == root() && configure.window != root();
}

bool X11Connection::takeQueuedEvents()
{
    if (!ownsConnection_)
        return false; // Qt reads its own connection
    int taken = 0;
    for (; taken < maximumEventsPerTurn; ++taken) {
        const X11Reply<xcb_generic_event_t> event(xcb_poll_for_queued_event(connection_));
        if (!event)
            break;
        handle(*event);
    }
    return taken > 0;
}

void X11Connection::finishBatchLater()
{
    if (batchScheduled_)
        return;
    batchScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            batchScheduled_ = false;
            finishBatch();
        },
        Qt::QueuedConnection);
}

void X11Connection::finishBatch()
{
    takeQueuedEvents();
    if (batchPending_) {
        batchPending_ = false;
        emit eventsDispatched();
    }
    // What the turn asked of the server (an overlay's new shape, the pointer
    // asked ahead) goes out now, in one write, not whenever the connection
    // is flushed next. Nothing to send costs no system call.
    xcb_flush(connection_);
    // Whoever heard of the batch may have waited for replies, which queues
    // the events that came meanwhile: they are the next batch, one turn of
    // the event loop later (which does not sleep while it is pending).
    if (takeQueuedEvents() || batchPending_)
        finishBatchLater();
}

void X11Connection::flush()
{
    xcb_flush(connection_);
}

bool X11Connection::check(xcb_void_cookie_t cookie, const QString& what) const
{
    return check(connection_, cookie, what);
}

bool X11Connection::check(xcb_connection_t* connection, xcb_void_cookie_t cookie, const QString& what)
{
    const X11Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (!error)
        return true;
    VeskLogger(QStringLiteral("X11Connection"))
        .log(VeskLogLevel::warning, QStringLiteral("X error in %1: %2").arg(what, X11RequestError::describe(*error)));
    return false;
}

unsigned int X11Connection::markRequestSequence()
{
    return xcb_no_operation(connection_).sequence;
}

} // namespace vesk::platform
