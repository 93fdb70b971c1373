// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QLocalSocket;

namespace vesk::platform {

// A client of sway's IPC (the i3 IPC: each message a header of "i3-ipc", the
// payload's length and its type, both 32-bit in the machine's order, then a
// JSON payload) on $SWAYSOCK, on Qt's event loop. It holds two connections:
// one for requests, whose replies come in the order the requests were sent,
// and one subscribed to events, so that an event never comes between a
// request and its reply. A lost connection (sway ends or restarts) is
// reported once, with `lost`; nothing is sent after it. Main thread only.
class SwayIpc final : public QObject {
    Q_OBJECT
public:
    enum class Message : quint32 {
        runCommand = 0,
        getWorkspaces = 1,
        subscribe = 2,
        getOutputs = 3,
        getTree = 4,
        getMarks = 5,
        getVersion = 7,
        getBindingModes = 8,
        sendTick = 10,
        getBindingState = 12,
    };
    // The event types: the high bit set, the rest the event's number.
    enum class Event : quint32 {
        workspace = 0x80000000,
        mode = 0x80000002,
        window = 0x80000003,
        binding = 0x80000005,
        shutdown = 0x80000006,
        tick = 0x80000007,
    };
    using ReplyHandler = std::function<void(const QJsonDocument& reply)>;
    using PayloadHandler = std::function<void(const QByteArray& payload)>;

    explicit SwayIpc(QObject* parent = nullptr);
    ~SwayIpc() override;

    // $SWAYSOCK, empty when it is not set.
    static QString socketPathFromEnvironment();

    // Connects both connections to the socket; false (logged) when it cannot
    // be reached within the time.
    bool open(const QString& socketPath, int timeoutMilliseconds = 2000);
    bool isOpen() const { return requests_ != nullptr && !lost_; }

    // Sends a request; its reply goes to `onReply` in the order the requests
    // were sent. A request the lost connection leaves unanswered gets none.
    void send(Message type, const QByteArray& payload, ReplyHandler onReply = {});
    // The same, the reply's JSON handed over as sway sent it.
    void sendForPayload(Message type, const QByteArray& payload, PayloadHandler onReply);
    // Sends a request and waits for its reply, at most the time; replies to
    // earlier requests are handed to their handlers first. None when the
    // connection is lost or the time is up (a reply that comes later is
    // dropped in its turn).
    std::optional<QJsonDocument> call(Message type, const QByteArray& payload = {}, int timeoutMilliseconds = 2000);
    // Runs a command list (";" and "," separated) and says whether each
    // command succeeded; a failing one is logged with sway's error.
    bool runCommand(const QString& command, int timeoutMilliseconds = 2000);

    // Subscribes to the events and waits for sway's answer, so that every
    // event of those types from then on is heard as `event`.
    bool subscribe(const std::vector<Event>& events, int timeoutMilliseconds = 2000);

signals:
    void event(vesk::platform::SwayIpc::Event type, const QJsonObject& payload);
    void lost();

private:
    struct Frame {
        quint32 type = 0;
        QByteArray payload;
    };

    QLocalSocket* connectSocket(const QString& socketPath, int timeoutMilliseconds);
    static QByteArray frameOf(quint32 type, const QByteArray& payload);
    static std::optional<Frame> takeFrame(QByteArray& buffer);
    void readReplies();
    void readEvents();
    bool waitUntil(QLocalSocket* socket, const std::function<bool()>& done, int timeoutMilliseconds);
    void loseConnection(const QString& reason);

    QLocalSocket* requests_ = nullptr;
    QLocalSocket* events_ = nullptr;
    QByteArray requestBuffer_;
    QByteArray eventBuffer_;
    std::deque<PayloadHandler> pending_;
    std::optional<bool> subscribeAnswer_;
    bool lost_ = false;
    VeskLogger logger_{QStringLiteral("SwayIpc")};
};

} // namespace vesk::platform
