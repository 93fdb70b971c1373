// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11Extensions.h"

#include <QObject>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <functional>
#include <map>
#include <memory>

class QAbstractNativeEventFilter;
class QSocketNotifier;

namespace vesk::platform {

// One connection to the X server with the atoms interned and the extensions
// probed once, and the one place a refused request is said. When the
// application runs on Qt's xcb platform it shares Qt's connection and sees
// its events through a native event filter; otherwise (tests, the offscreen
// platform) it opens its own connection and reads the socket from the event
// loop. Either way, events reach the handlers on the main thread, and after
// each batch `eventsDispatched` tells that the batch is over.
class X11Connection final : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // Qt's connection under the xcb platform, else an own one to $DISPLAY;
    // none when there is no X server.
    static std::unique_ptr<X11Connection> forApplication();
    // An own connection to a display (":3"; empty: $DISPLAY); none when it fails.
    static std::unique_ptr<X11Connection> open(const QString& displayName = {});
    // The screen $DISPLAY names, the one Qt's connection draws on.
    static int defaultScreenNumber();
    ~X11Connection() override;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    const X11Atoms& atoms() const { return atoms_; }
    // The extensions with the versions the server granted this connection.
    const X11Extensions& extensions() const { return extensions_; }
    int screenNumber() const { return screenNumber_; }
    // The display this connects to (":3"); empty for $DISPLAY.
    const QString& displayName() const { return displayName_; }
    xcb_window_t root() const;
    bool sharesQtConnection() const { return filter_ != nullptr; }
    // The window was made on this connection: its id lies in the range the
    // server gave this client, which no other client can make windows in.
    bool madeWindow(xcb_window_t window) const;
    bool hasError() const;

    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);

    // Hands every event xcb has already read to the handlers (an own
    // connection also reads what waits on the socket), then ends the batch.
    void dispatchEvents();
    void flush();
    // Waits for the answer to a checked request (one sent with its
    // `_checked` form): true when the server took it; else false, and the
    // error is said in the log by name with `what` was asked.
    bool check(xcb_void_cookie_t cookie, const QString& what) const;
    // The same on a connection of its own (one another thread reads).
    static bool check(xcb_connection_t* connection, xcb_void_cookie_t cookie, const QString& what);
    // The sequence number of a no-op request sent now: the difference of
    // two, less one, is the number of requests sent in between.
    unsigned int markRequestSequence();

signals:
    void eventsDispatched();

private:
    class NativeEventFilter;

    X11Connection(xcb_connection_t* connection, int screenNumber, bool ownsConnection, QString displayName);
    void handle(const xcb_generic_event_t& event);
    // A configure notify the root passes on for one of its children: Qt's
    // event filter keeps it from Qt.
    bool isChildConfigureNotify(const xcb_generic_event_t& event) const;
    // Hands out events xcb has read already; true when there were some.
    bool takeQueuedEvents();
    void finishBatchLater();
    void finishBatch();
    void watchOwnSocket();
    void finishBatchesEveryTurn();

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    bool ownsConnection_ = false;
    QString displayName_;
    xcb_ewmh_connection_t ewmh_{};
    X11Atoms atoms_;
    X11Extensions extensions_;
    std::map<int, EventHandler> handlers_;
    int nextHandlerID_ = 1;
    bool batchPending_ = false;
    VeskLogger logger_{QStringLiteral("X11Connection")};
    bool batchScheduled_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QAbstractNativeEventFilter> filter_;
    QMetaObject::Connection aboutToBlock_;
    QMetaObject::Connection awake_;
};

} // namespace vesk::platform
