// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk::test {

namespace {

// The reason texts for the statuses listed; any other status is sent with the word "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free port; url() reads it back through serverPort().
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal may stand for several.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Each socket's bytes go to readFrom, which buffers them until a whole request is
            // there.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer is dropped with the socket, and deleteLater avoids deleting the
                // socket inside its own signal.
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer()
{
    // Connections still open close with the server: their handlers must not
    // reach the members, which go first.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

QUrl LocalHttpServer::url(const QString& path) const
{
    // `path` should begin with "/", since it is appended right after the port.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

bool LocalHttpServer::waitForRequests(std::size_t count, int timeoutMs)
{
    // Runs the event loop until enough requests were parsed or timeoutMs passes; true when the
    // count was reached.
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
}

void LocalHttpServer::readFrom(QTcpSocket* socket)
{
    // operator[] creates an empty buffer for a socket seen for the first time.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // The headers are not complete yet, so the next readyRead tries again.
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // The request line "GET /feed HTTP/1.1" gives method GET and path /feed; missing parts become
    // empty.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines without a name; the names are lowercased, so lookups such as
        // content-length ignore case.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length means no body, and so does a non-numeric value, which converts to
    // 0.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // Waits for the whole body: with the headers ending at offset 100 and a length of 20, 124
    // bytes are needed.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Removing the consumed request leaves any following bytes in the buffer.
    buffer.remove(0, headerEnd + 4 + length);
    requests_.push_back(std::move(request));
    answer(socket);
}

void LocalHttpServer::answer(QTcpSocket* socket)
{
    Response response;
    // Queued responses are used in order, one per request; with none queued, a default Response is
    // sent.
    if (!responses_.empty()) {
        response = responses_.front();
        responses_.pop_front();
    }
    // A held response writes nothing and leaves the connection open.
    if (response.kind == Response::Kind::hold)
        return;
    if (response.kind == Response::Kind::stream)
        return stream(socket, response);
    const QByteArray location = response.location.isEmpty() ? QByteArray() : "Location: " + response.location + "\r\n";
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                  + "\r\nContent-Type: application/json\r\n" + location + "Content-Length: "
                  + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body);
    // Each answer closes the connection once its bytes are written, as its Connection: close
    // header says.
    socket->disconnectFromHost();
}

// Only a few chunks are ever waiting in the socket, so the server's memory
// stays small however long the answer is.
void LocalHttpServer::stream(QTcpSocket* socket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                      + "\r\nContent-Type: application/json\r\n";
    // Without announcesLength, the client learns where the body ends only from the close.
    if (response.announcesLength)
        head += "Content-Length: " + QByteArray::number(response.streamBytes) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    static constexpr qint64 chunkSize = 16 * 1024;
    auto remaining = std::make_shared<qint64>(response.streamBytes);
    // `remaining` is shared with the disconnect handler below, so both see one count; the 16 KiB
    // chunk of spaces is built once.
    auto writeMore = [this, socket, remaining, chunk = QByteArray(chunkSize, ' ')] {
        // Tops up the socket only while fewer than 64 KiB wait to be written; each bytesWritten
        // signal calls this again.
        while (*remaining > 0 && socket->bytesToWrite() < 4 * chunkSize) {
            const qint64 size = std::min(*remaining, chunkSize);
            socket->write(chunk.constData(), size);
            *remaining -= size;
            bytesStreamed_ += size;
        }
        // Closes only once every byte has been queued.
        if (*remaining == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, writeMore);
    // A disconnect before every byte was queued counts as a stream cut off.
    connect(socket, &QTcpSocket::disconnected, this, [this, remaining] {
        if (*remaining > 0)
            ++streamsCutOff_;
    });
    // The first call starts the writes; bytesWritten drives the rest.
    writeMore();
}

FlatOutStreamServer::FlatOutStreamServer(qint64 bytes) : bytes_(bytes)
{
    // A plain blocking socket served on a thread of its own, so it sends without Qt's event loop
    // running.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 picks a free port, which getsockname reads back; on any failure the
    // constructor returns without setting port_ or starting the thread.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FlatOutStreamServer::~FlatOutStreamServer()
{
    // stopping_ is set first so that serve's poll loops, which check it every 50 ms, end and the
    // join returns.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    // The listener is closed only after the thread has stopped using it.
    if (listener_ >= 0)
        ::close(listener_);
}

QUrl FlatOutStreamServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

void FlatOutStreamServer::serve()
{
    // Waits a little at a time, so that the destructor is never kept waiting long.
    const auto ready = [this](int fd, short events) {
        while (!stopping_) {
            pollfd entry{fd, events, 0};
            if (::poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    };
    // Serves a single connection, and then the thread ends.
    if (!ready(listener_, POLLIN))
        return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    QByteArray request;
    char buffer[4096];
    // Reads until the end of the headers; the request is not parsed, and any body is ignored.
    while (!request.contains("\r\n\r\n") && ready(client, POLLIN)) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, got);
    }
    // There is no Content-Length, so the body ends only with the close.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    ::send(client, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL);
    const QByteArray chunk(64 * 1024, ' ');
    // Sends 64 KiB chunks until bytes_ are out: 100000 bytes give sends of 65536 and then 34464,
    // unless a send takes less.
    while (bytesSent_ < bytes_ && ready(client, POLLOUT)) {
        const auto size = static_cast<size_t>(std::min<qint64>(chunk.size(), bytes_ - bytesSent_));
        const ssize_t sent = ::send(client, chunk.constData(), size, MSG_NOSIGNAL);
        // A failed send, such as when the client has closed, marks the stream as cut off.
        if (sent <= 0) {
            cutOff_ = true;
            break;
        }
        bytesSent_ += sent;
    }
    ::close(client);
}

} // namespace vesk::test
