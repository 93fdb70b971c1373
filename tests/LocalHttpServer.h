// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

class QTcpSocket;

namespace vesk::test {

// A real HTTP/1.1 server on 127.0.0.1 (a free port) for network tests: it
// records every request and answers each with the next scripted response
// (200 with an empty JSON object when none is left). Runs on the thread's
// event loop; wait for requests with waitForRequests. As a proxy (a client
// told to use it for http), it records requests for other hosts too: their
// path is then the whole address ("http://updates.example/feed.json").
class LocalHttpServer final : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Response {
        enum class Kind { answer, hold, stream };
        int status = 200;
        QByteArray body = "{}";
        // hold: never answer, so that the client gives up. stream: a body of
        // `streamBytes` bytes written a little at a time as the client takes
        // them, then the connection closes.
        Kind kind = Kind::answer;
        qint64 streamBytes = 0;
        // stream: whether the header announces the length.
        bool announcesLength = false;
        // answer: not empty, sent as the Location header (a redirect with a 3xx status).
        QByteArray location = {};
    };

    // A streamed answer of `bytes` bytes.
    static Response streamed(qint64 bytes, bool announcesLength, int status = 200)
    {
        return Response{status, {}, Response::Kind::stream, bytes, announcesLength};
    }

    // A redirect to `location` (absolute, or relative to the request's address).
    static Response redirect(const QByteArray& location, int status = 302)
    {
        Response response{status, {}};
        response.location = location;
        return response;
    }

    LocalHttpServer();
    ~LocalHttpServer() override;

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path = QStringLiteral("/")) const;
    void enqueue(Response response) { responses_.push_back(std::move(response)); }
    void enqueueStatus(int status) { enqueue(Response{status}); }
    const std::vector<Request>& requests() const { return requests_; }
    // Runs the event loop until `count` requests have arrived, at most the timeout.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000);
    // Streamed answers whose client closed the connection before the whole
    // body was written.
    int streamsCutOff() const { return streamsCutOff_; }
    // The body bytes of streamed answers handed to the system so far.
    qint64 bytesStreamed() const { return bytesStreamed_; }

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void stream(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    std::deque<Response> responses_;
    std::vector<Request> requests_;
    int streamsCutOff_ = 0;
    qint64 bytesStreamed_ = 0;
};

// A server on a thread of its own, as a fast server on another machine is:
// it answers the first request on 127.0.0.1 with a 200 whose body (`bytes`
// spaces, no length announced) it writes as fast as the client's system
// takes it, whatever the client's event loop does, until the client closes.
class FlatOutStreamServer {
public:
    explicit FlatOutStreamServer(qint64 bytes);
    ~FlatOutStreamServer();
    FlatOutStreamServer(const FlatOutStreamServer&) = delete;
    FlatOutStreamServer& operator=(const FlatOutStreamServer&) = delete;

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path = QStringLiteral("/")) const;
    // The body bytes the system has taken so far.
    qint64 bytesSent() const { return bytesSent_; }
    // Whether the client closed before the whole body was sent.
    bool cutOff() const { return cutOff_; }

private:
    void serve();

    qint64 bytes_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<qint64> bytesSent_{0};
    std::atomic<bool> cutOff_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace vesk::test
