// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vesk {

namespace {

// One request and its answers, one line each.
constexpr char requestLine[] = "main-window";
// Limit in bytes on a buffered line: once more than this is waiting without a newline, both reader
// and server stop, so a peer cannot make either buffer grow unchecked.
constexpr int longestLine = 32;

// Maps an answer to its wire word. Answer::none has no word of its own and falls through to
// "none".
QByteArray answerLine(InstanceChannel::Answer answer)
{
    switch (answer) {
    case InstanceChannel::Answer::shown:
        return "shown";
    case InstanceChannel::Answer::inSession:
        return "in-session";
    case InstanceChannel::Answer::ending:
        return "ending";
    case InstanceChannel::Answer::noWindow:
        return "no-window";
    case InstanceChannel::Answer::none:
        break;
    }
    return "none";
}

// Only the four real answers are tried, so "none", an empty line after a timeout and any unknown
// word all come back as Answer::none.
InstanceChannel::Answer answerFromLine(const QByteArray& line)
{
    for (const InstanceChannel::Answer answer : {InstanceChannel::Answer::shown, InstanceChannel::Answer::inSession,
                                                 InstanceChannel::Answer::ending, InstanceChannel::Answer::noWindow}) {
        if (line == answerLine(answer))
            return answer;
    }
    return InstanceChannel::Answer::none;
}

// Reads one line of at most `longestLine` bytes, waiting until `deadline`;
// empty when none comes.
QByteArray readLine(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    // Each wait gets only what is left of the shared deadline. Once that is spent, the remaining
    // time is zero, the wait ends at once, and an empty line is returned.
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestLine
            || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return {};
    }
    // The trim drops the newline, so "shown\n" compares equal to "shown".
    return socket.readLine(longestLine + 1).trimmed();
}

} // namespace

QString InstanceChannel::socketPath(const QString& dataFolder)
{
    // canonicalFilePath resolves links but is empty for a folder that does not exist yet. The
    // absolute, cleaned path still gives relative spellings such as "a/../b" the same name.
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath();
    const QString name = QDir::cleanPath(canonical.isEmpty() ? folder.absoluteFilePath() : canonical);
    // Hashing keeps the socket name short and free of path separators; 24 hex characters are the
    // first 96 bits of the SHA-256 digest.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // This gives a path of the form <runtime>/vesk-<24 hex>.socket, the same for the asking start
    // and the listening holder.
    return QDir(runtime).filePath(QStringLiteral("vesk-%1.socket").arg(QString::fromLatin1(digest)));
}

InstanceChannel::Answer InstanceChannel::askForMainWindow(const QString& dataFolder, int timeoutMilliseconds)
{
    // One deadline covers connecting, writing and reading, so the whole exchange takes at most
    // timeoutMilliseconds (3000 by default), not three times that.
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QLocalSocket socket;
    socket.connectToServer(socketPath(dataFolder));
    // Fails when nobody listens at the path; InstanceClaim then gives the holder time to release
    // the lock.
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return Answer::none;
    socket.write(QByteArray(requestLine) + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return Answer::none;
    return answerFromLine(readLine(socket, deadline));
}

InstanceChannel::InstanceChannel(const QString& dataFolder, std::function<Answer()> bringMainWindow, QObject* parent)
    : QObject(parent)
    , path_(socketPath(dataFolder))
    , bringMainWindow_(std::move(bringMainWindow))
    , server_(new QLocalServer(this))
{
    // UserAccessOption limits connections to the socket to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel()
{
    server_->close();
}

bool InstanceChannel::listen(QString* error)
{
    // The folder's lock is ours: a socket at the path is a dead holder's.
    QLocalServer::removeServer(path_);
    if (server_->listen(path_))
        return true;
    *error = QStringLiteral("Cannot listen on %1 for later starts: %2").arg(path_, server_->errorString());
    return false;
}

void InstanceChannel::accept()
{
    // One newConnection signal can stand for several clients, so every pending connection is
    // drained.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(*socket); });
        // Bytes already buffered when the connection is accepted are answered now, rather than
        // waiting for a further readyRead.
        if (socket->bytesAvailable() > 0)
            answer(*socket);
    }
}

// Anything but the one request, or a line too long, ends the connection
// unanswered.
void InstanceChannel::answer(QLocalSocket& socket)
{
    // An incomplete line waits for more data, unless it is already over the limit.
    if (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestLine)
            socket.abort();
        return;
    }
    const QByteArray line = socket.readLine(longestLine + 1);
    if (line.trimmed() != requestLine) {
        socket.abort();
        return;
    }
    // `bringMainWindow_` must be set: it is called once per valid request, and its answer goes
    // back as one line.
    socket.write(answerLine(bringMainWindow_()) + '\n');
    socket.flush();
    // Pending bytes are written before the socket closes, and the disconnected signal connected in
    // accept then deletes the socket.
    socket.disconnectFromServer();
}

} // namespace vesk
