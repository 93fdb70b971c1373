// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceChannel.h"
#include "app/InstanceClaim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace vesk;

namespace {

using Answer = InstanceChannel::Answer;

// Runs `ask` on another thread, as a later start does from its own process,
// while this thread's event loop lets the channel answer.
template <typename Ask>
auto whileAnswering(Ask ask)
{
    // askForMainWindow waits for its reply, so it runs on a separate thread. std::launch::async
    // forces a real thread; a deferred task would run only inside get(), on this thread, while the
    // channel here could not answer.
    auto result = std::async(std::launch::async, ask);
    // The future is polled with a zero wait. Between polls, up to 10 ms of this thread's events
    // run, which lets the channel accept the connection and reply. get() is reached only once the
    // result is ready.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

Answer askForMainWindow(const QString& folder)
{
    // The 20000 limit only bounds a hang; a working channel replies well before it.
    return whileAnswering([folder] { return InstanceChannel::askForMainWindow(folder, 20000); });
}

// Each test gets a fresh temporary directory with a "data" folder in it, so the socket path
// derived from that folder differs from test to test.
class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both checks stop the test early. folder_ was already set from directory_ when the
        // fixture was built, so a failed temporary directory would leave it pointing nowhere
        // usable.
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(QDir().mkpath(folder_));
    }

    QTemporaryDir directory_;
    // This member is initialised from directory_, which works because members are built in
    // declaration order and directory_ is declared first. Swapping these two lines would read an
    // unconstructed directory.
    const QString folder_ = directory_.filePath("data");
};

TEST_F(InstanceChannelTest, TheRunningInstanceAnswersWithWhatItDid)
{
    // Each pass builds a new channel on the same folder, and that channel is destroyed at the end
    // of the pass. The next listen() on the same path must succeed again.
    for (const Answer answer : {Answer::shown, Answer::inSession, Answer::ending, Answer::noWindow}) {
        int requests = 0;
        // The handler counts its calls, so the check below shows that one request reaches the
        // application exactly once.
        InstanceChannel channel(folder_, [&] {
            ++requests;
            return answer;
        });
        QString error;
        ASSERT_TRUE(channel.listen(&error)) << error.toStdString();

        EXPECT_EQ(askForMainWindow(folder_), answer);
        EXPECT_EQ(requests, 1);
    }
    // Once the instance is gone nobody answers, at once.
    EXPECT_EQ(InstanceChannel::askForMainWindow(folder_, 20000), Answer::none);
}

TEST_F(InstanceChannelTest, TheSocketIsTheUsersOwnAndOnePerDataFolder)
{
    // The path depends only on the normalised folder. A trailing slash, a detour through "..", and
    // a relative name read against the working folder all give the same path, while another folder
    // gives a different one.
    const QString path = InstanceChannel::socketPath(folder_);
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).absoluteFilePath());
    EXPECT_EQ(InstanceChannel::socketPath(folder_ + "/"), path);
    EXPECT_EQ(InstanceChannel::socketPath(directory_.filePath("other/../data")), path);
    const QString workingFolder = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back at once. EXPECT rather
    // than ASSERT keeps a failed check from skipping the restore.
    QDir::setCurrent(directory_.path());
    EXPECT_EQ(InstanceChannel::socketPath(QStringLiteral("data")), path);
    QDir::setCurrent(workingFolder);
    EXPECT_NE(InstanceChannel::socketPath(directory_.filePath("other")), path);

    InstanceChannel channel(folder_, [] { return Answer::shown; });
    QString error;
    ASSERT_TRUE(channel.listen(&error)) << error.toStdString();
    // Masking out the group and other read and write bits must leave nothing set.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << "only the user reaches it";
}

// An instance that was killed leaves its socket behind; the next holder of
// the lock listens in its place.
TEST_F(InstanceChannelTest, ASocketLeftBehindIsReplaced)
{
    const QString path = InstanceChannel::socketPath(folder_);
    // An ordinary empty file is put at the socket path before anyone listens. listen() must still
    // succeed and answer over it.
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    InstanceChannel channel(folder_, [] { return Answer::shown; });
    QString error;
    ASSERT_TRUE(channel.listen(&error)) << error.toStdString();
    EXPECT_EQ(askForMainWindow(folder_), Answer::shown);
}

// Only the one request is answered; anything else, or a line without end,
// is dropped without reaching the application.
TEST_F(InstanceChannelTest, AnythingButTheRequestIsDroppedUnanswered)
{
    int requests = 0;
    // No malformed input may call this handler; the count must stay 0.
    InstanceChannel channel(folder_, [&] {
        ++requests;
        return Answer::shown;
    });
    QString error;
    ASSERT_TRUE(channel.listen(&error)) << error.toStdString();

    for (const QByteArray& request :
         {QByteArray("quit\n"), QByteArray("main-window-and-more\n"), QByteArray(4096, 'x')}) {
        // The path is copied into the lambda, so the worker thread never touches the channel
        // object, which lives on this thread.
        const QByteArray reply = whileAnswering([path = channel.path(), request] {
            QLocalSocket socket;
            socket.connectToServer(path);
            // A failed connection returns a non-empty marker. That fails the check below instead
            // of passing as an empty reply.
            if (!socket.waitForConnected(20000))
                return QByteArray("not connected");
            socket.write(request);
            socket.waitForBytesWritten(20000);
            // The channel closes the connection; whatever came before is the reply.
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(20000)) { }
            return socket.readAll();
        });
        // left(30) keeps the failure message short for the 4096-byte input.
        EXPECT_EQ(reply, QByteArray()) << request.left(30).toStdString();
    }
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(askForMainWindow(folder_), Answer::shown) << "still answers a proper request";
}

TEST_F(InstanceChannelTest, AStartTakesTheFreeLockOrHandsOverToItsHolder)
{
    int asked = 0;
    // Each asker built here counts its calls and returns a fixed answer. In place of the real
    // channel, it decides what make() hears from the lock's holder.
    auto answering = [&asked](Answer answer) {
        return [&asked, answer](const QString&) {
            ++asked;
            return answer;
        };
    };
    // On a free folder the claim takes the lock without asking anyone.
    InstanceClaim first = InstanceClaim::make(folder_, 0, answering(Answer::shown));
    ASSERT_EQ(first.outcome, InstanceClaim::Outcome::locked);
    ASSERT_TRUE(first.lock);
    EXPECT_EQ(asked, 0) << "a free folder asks nobody";

    // Each answer maps to an outcome and an exact message. shown and inSession hand over, while
    // noWindow, ending and none refuse. ending and none share the busy-lock text, and its process
    // number is this process's own, since this process holds the first lock.
    const struct {
        Answer answer;
        InstanceClaim::Outcome outcome;
        QString message;
    } cases[] = {
        {Answer::shown, InstanceClaim::Outcome::handedOver,
         "Vesk is already running with the data folder " + folder_ + "; its main window was brought to the front"},
        {Answer::inSession, InstanceClaim::Outcome::handedOver,
         "Vesk is already running with the data folder " + folder_
             + " and is in a focus session; its main window comes back when the session ends"},
        {Answer::noWindow, InstanceClaim::Outcome::refused,
         "Vesk is already running with the data folder " + folder_
             + " and has no window on a display to bring forward; end it to start Vesk here"},
        {Answer::ending, InstanceClaim::Outcome::refused,
         QStringLiteral("Vesk is already running with the data folder %1 (process %2); "
                        "this instance ends without opening the store")
             .arg(folder_)
             .arg(QCoreApplication::applicationPid())},
        {Answer::none, InstanceClaim::Outcome::refused,
         QStringLiteral("Vesk is already running with the data folder %1 (process %2); "
                        "this instance ends without opening the store")
             .arg(folder_)
             .arg(QCoreApplication::applicationPid())},
    };
    for (const auto& [answer, outcome, message] : cases) {
        asked = 0;
        const InstanceClaim second = InstanceClaim::make(folder_, 0, answering(answer));
        EXPECT_EQ(second.outcome, outcome) << message.toStdString();
        // While first holds the lock, no second claim gets it, and each claim asks exactly once.
        EXPECT_FALSE(second.lock);
        EXPECT_EQ(second.message, message);
        EXPECT_EQ(asked, 1);
    }

    // Over the real channel of the lock's holder.
    InstanceChannel channel(folder_, [] { return Answer::shown; });
    QString error;
    ASSERT_TRUE(channel.listen(&error)) << error.toStdString();
    // Without an asker, make() queries the real channel, so it has to run off this thread for the
    // channel to answer.
    const InstanceClaim overChannel = whileAnswering([folder = folder_] { return InstanceClaim::make(folder, 0); });
    EXPECT_EQ(overChannel.outcome, InstanceClaim::Outcome::handedOver) << overChannel.message.toStdString();

    // An instance that ended lets the next start have the lock.
    first.lock.reset();
    const InstanceClaim afterwards = InstanceClaim::make(folder_, 0, answering(Answer::shown));
    EXPECT_EQ(afterwards.outcome, InstanceClaim::Outcome::locked);
}

} // namespace
