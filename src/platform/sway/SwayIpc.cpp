// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLocalSocket>

#include <cstring>
#include <memory>

namespace vesk::platform {

namespace {

// The header is 14 bytes: 6 of magic, then 4 of payload length, then 4 of type.
const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr qsizetype headerSize = 6 + 4 + 4;
// Set in the type of an event frame; the subscribe answer on the same connection lacks it.
constexpr quint32 eventBit = 0x80000000;

// The names sway's subscribe request takes. The empty fallback is reached only for a value outside
// the enum.
QString eventName(SwayIpc::Event event)
{
    switch (event) {
    case SwayIpc::Event::workspace:
        return QStringLiteral("workspace");
    case SwayIpc::Event::mode:
        return QStringLiteral("mode");
    case SwayIpc::Event::window:
        return QStringLiteral("window");
    case SwayIpc::Event::binding:
        return QStringLiteral("binding");
    case SwayIpc::Event::shutdown:
        return QStringLiteral("shutdown");
    case SwayIpc::Event::tick:
        return QStringLiteral("tick");
    }
    return {};
}

} // namespace

SwayIpc::SwayIpc(QObject* parent) : QObject(parent)
{
}

SwayIpc::~SwayIpc()
{
    // Their closing as children is no loss to report.
    for (QLocalSocket* socket : {requests_, events_}) {
        if (socket)
            socket->disconnect(this);
    }
}

QString SwayIpc::socketPathFromEnvironment()
{
    return qEnvironmentVariable("SWAYSOCK");
}

bool SwayIpc::open(const QString& socketPath, int timeoutMilliseconds)
{
    // The events connection is tried only when the requests one connected. If either fails, both
    // are deleted, so isOpen stays false.
    requests_ = connectSocket(socketPath, timeoutMilliseconds);
    events_ = requests_ ? connectSocket(socketPath, timeoutMilliseconds) : nullptr;
    if (!events_) {
        delete requests_;
        requests_ = nullptr;
        return false;
    }
    connect(requests_, &QLocalSocket::readyRead, this, &SwayIpc::readReplies);
    connect(events_, &QLocalSocket::readyRead, this, &SwayIpc::readEvents);
    for (QLocalSocket* socket : {requests_, events_}) {
        connect(socket, &QLocalSocket::disconnected, this,
                [this] { loseConnection(QStringLiteral("sway closed the connection")); });
        // The socket is captured so that its own error text is logged.
        connect(socket, &QLocalSocket::errorOccurred, this, [this, socket] { loseConnection(socket->errorString()); });
    }
    return true;
}

QLocalSocket* SwayIpc::connectSocket(const QString& socketPath, int timeoutMilliseconds)
{
    // Parented to this, so any socket left is deleted with the client.
    auto* socket = new QLocalSocket(this);
    socket->connectToServer(socketPath);
    if (socket->waitForConnected(timeoutMilliseconds))
        return socket;
    logger_.log(VeskLogLevel::warning,
                QStringLiteral("sway's IPC socket %1 cannot be reached: %2").arg(socketPath, socket->errorString()));
    delete socket;
    return nullptr;
}

QByteArray SwayIpc::frameOf(quint32 type, const QByteArray& payload)
{
    // Length and type are copied as raw quint32 bytes in the machine's order. For example, a
    // 2-byte payload of type 2 makes a 16-byte frame.
    QByteArray frame = magic;
    const auto length = static_cast<quint32>(payload.size());
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(reinterpret_cast<const char*>(&type), sizeof type);
    frame.append(payload);
    return frame;
}

std::optional<SwayIpc::Frame> SwayIpc::takeFrame(QByteArray& buffer)
{
    // Below 14 bytes, the header is incomplete. Nothing is taken, and the bytes wait for the next
    // read.
    if (buffer.size() < headerSize)
        return std::nullopt;
    quint32 length = 0;
    Frame frame;
    std::memcpy(&length, buffer.constData() + magic.size(), sizeof length);
    std::memcpy(&frame.type, buffer.constData() + magic.size() + 4, sizeof frame.type);
    // The payload has not fully arrived. The buffer stays untouched, so the frame is parsed again
    // once more bytes come.
    if (buffer.size() < headerSize + qsizetype(length))
        return std::nullopt;
    frame.payload = buffer.mid(headerSize, length);
    // Only this frame's bytes are removed; any bytes after them begin the next frame.
    buffer.remove(0, headerSize + length);
    return frame;
}

void SwayIpc::send(Message type, const QByteArray& payload, ReplyHandler onReply)
{
    // Payload that is not JSON becomes a null document. An empty handler still takes a slot, so
    // the replies stay matched.
    sendForPayload(type, payload, [onReply = std::move(onReply)](const QByteArray& reply) {
        if (onReply)
            onReply(QJsonDocument::fromJson(reply));
    });
}

void SwayIpc::sendForPayload(Message type, const QByteArray& payload, PayloadHandler onReply)
{
    // Before open or after the loss, the request is dropped and its handler is never called.
    if (!isOpen())
        return;
    // Handlers wait in a FIFO that readReplies pops one per reply frame. This pairing relies on
    // sway answering in request order.
    pending_.push_back(std::move(onReply));
    requests_->write(frameOf(static_cast<quint32>(type), payload));
    requests_->flush();
}

std::optional<QJsonDocument> SwayIpc::call(Message type, const QByteArray& payload, int timeoutMilliseconds)
{
    // Shared, so that after a timeout the handler still queued in pending_ writes into a live
    // object when the late reply arrives.
    auto reply = std::make_shared<std::optional<QJsonDocument>>();
    send(type, payload, [reply](const QJsonDocument& document) { *reply = document; });
    if (!waitUntil(
            requests_, [&reply] { return reply->has_value(); }, timeoutMilliseconds))
        return std::nullopt;
    return *reply;
}

bool SwayIpc::runCommand(const QString& command, int timeoutMilliseconds)
{
    const std::optional<QJsonDocument> reply = call(Message::runCommand, command.toUtf8(), timeoutMilliseconds);
    if (!reply) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("sway did not answer the command \"%1\"").arg(command));
        return false;
    }
    bool allSucceeded = true;
    // sway answers with one outcome object per command of the list. For example, "floating enable,
    // kill" gives two.
    for (const QJsonValue& outcome : reply->array()) {
        if (outcome.toObject().value(QStringLiteral("success")).toBool())
            continue;
        allSucceeded = false;
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("sway refused the command \"%1\": %2")
                        .arg(command, outcome.toObject().value(QStringLiteral("error")).toString()));
    }
    // An empty outcome array counts as failure, as if no command ran.
    return allSucceeded && !reply->array().isEmpty();
}

bool SwayIpc::subscribe(const std::vector<Event>& events, int timeoutMilliseconds)
{
    if (!isOpen())
        return false;
    QJsonArray names;
    for (Event event : events)
        names.append(eventName(event));
    // Reset before writing, so an answer to an earlier subscription is not taken for this one.
    subscribeAnswer_.reset();
    events_->write(
        frameOf(static_cast<quint32>(Message::subscribe), QJsonDocument(names).toJson(QJsonDocument::Compact)));
    events_->flush();
    if (!waitUntil(
            events_, [this] { return subscribeAnswer_.has_value(); }, timeoutMilliseconds))
        return false;
    // An answer came but said no. The refusal is logged and false returned.
    if (!*subscribeAnswer_)
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("sway refused the subscription to %1")
                        .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact))));
    return *subscribeAnswer_;
}

bool SwayIpc::waitUntil(QLocalSocket* socket, const std::function<bool()>& done, int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!done()) {
        if (lost_ || deadline.hasExpired())
            return false;
        // Waits at most the time left. The loop checks `done` and the deadline again, whether data
        // came or not.
        socket->waitForReadyRead(int(deadline.remainingTime()));
        // Read here too: inside a handler of readyRead, Qt does not emit it again.
        socket == requests_ ? readReplies() : readEvents();
    }
    return true;
}

void SwayIpc::readReplies()
{
    if (lost_)
        return;
    requestBuffer_ += requests_->readAll();
    while (std::optional<Frame> frame = takeFrame(requestBuffer_)) {
        // A reply with no queued handler means the replies are out of step with the requests. The
        // connection is treated as lost.
        if (pending_.empty()) {
            loseConnection(QStringLiteral("a reply to no request"));
            return;
        }
        // Taken off the queue before it runs, so a handler that sends a new request queues behind
        // it correctly.
        PayloadHandler handler = std::move(pending_.front());
        pending_.pop_front();
        if (handler)
            handler(frame->payload);
        // A handler may have caused the loss; the frames still buffered are then left unread.
        if (lost_)
            return;
    }
}

void SwayIpc::readEvents()
{
    if (lost_)
        return;
    eventBuffer_ += events_->readAll();
    while (std::optional<Frame> frame = takeFrame(eventBuffer_)) {
        const QJsonDocument document = QJsonDocument::fromJson(frame->payload);
        // With the high bit, the frame type is already the Event value. Without it, the frame is
        // the answer to subscribe.
        if (frame->type & eventBit)
            emit event(static_cast<Event>(frame->type), document.object());
        else
            subscribeAnswer_ = document.object().value(QStringLiteral("success")).toBool();
        if (lost_)
            return;
    }
}

void SwayIpc::loseConnection(const QString& reason)
{
    if (lost_)
        return;
    // Set first, so a second error or disconnect returns at once. Queued handlers are discarded
    // uncalled.
    lost_ = true;
    pending_.clear();
    logger_.log(VeskLogLevel::warning, QStringLiteral("The connection to sway is lost: %1").arg(reason));
    emit lost();
}

} // namespace vesk::platform
