// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeedbackTestScene.h"

#include "core/FileIO.h"
#include "feedback/BugReportEndpoint.h"

#include <QFile>

namespace vesk::test {
namespace {

// Shared helpers on top of the feedback scene: a send that blocks until its completion callback
// has run, and a reader for the expected request bodies kept in the test data folder.
class WorkerBugReportSenderTest : public FeedbackTestScene {
protected:
    // Sends and waits for the completion; the error it gave, if any.
    std::optional<BugReportSendError> sendAndWait(WorkerBugReportSender& sender, const BugReport& report,
                                                  const std::optional<QString>& attachment = std::nullopt)
    {
        // The callback can fire only while the scheduler runs its queued work, so completion is
        // tracked by a flag that the wait loop below polls.
        bool done = false;
        std::optional<BugReportSendError> result;
        sender.send(report, attachment, [&](std::optional<BugReportSendError> error) {
            done = true;
            result = error;
        });
        // Each poll first runs the scheduler's pending work, then checks the flag. If waitFor
        // gives up, the failure is recorded here and result is still empty, which reads like
        // success to the caller.
        EXPECT_TRUE(waitFor([&] {
            scheduler.runPending();
            return done;
        }));
        return result;
    }

    // Reads a file from the folder named by VESK_FEEDBACK_TEST_DATA. A file that cannot be opened
    // fails the test with its name and yields an empty array.
    static QByteArray golden(const QString& name)
    {
        QFile file(QStringLiteral(VESK_FEEDBACK_TEST_DATA) + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
};

TEST_F(WorkerBugReportSenderTest, BodyMatchesTheGoldenFileByteForByte)
{
    const QString attachment = QDir(temporary()).filePath("app-launch.md.gz");
    // The explicit length of 28 keeps the embedded NUL and the bytes after it. The CRLF and the
    // dash-prefixed text inside check that the body carries the file unchanged, even where it
    // looks like multipart syntax.
    ASSERT_EQ(writeFileAtomically(attachment, QByteArray("\x1f\x8b\x08 not really\r\n--gzip\0bytes", 28)),
              std::nullopt);

    auto sender = this->sender();
    EXPECT_EQ(sendAndWait(*sender, report(QStringLiteral(" a@b.de\n")), attachment), std::nullopt);

    ASSERT_EQ(server.requests().size(), 1u);
    const LocalHttpServer::Request& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/");
    // The boundary is new for each request, so it is checked only by its shape. It is then put in
    // place of the BOUNDARY placeholder in the golden file before the byte-for-byte comparison.
    const QByteArray boundary = boundaryOf(request);
    EXPECT_TRUE(QRegularExpression("^vesk-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QString::fromLatin1(boundary))
                    .hasMatch())
        << boundary.toStdString();
    EXPECT_EQ(request.body, golden("multipart-with-contact-and-log.golden").replace("BOUNDARY", boundary));
    EXPECT_TRUE(
        capture.contains(QStringLiteral("send: POST %1 category=Feedback hasLog=true").arg(server.url().toString())));
    EXPECT_TRUE(capture.contains("send: success (HTTP 200)"));
}

TEST_F(WorkerBugReportSenderTest, AnAnswerLongerThanTheCapIsCutOffAndItsStatusStillDecides)
{
    auto sender = this->sender();
    // 64 times the cap, so the answer is far beyond what the sender may read. A 503 answer must
    // still fail even though its body is never read.
    constexpr qint64 streamed = 64 * WorkerBugReportSender::maximumAnswerBytes;
    for (const auto& [status, announcesLength, result] :
         {std::tuple{200, false, std::optional<BugReportSendError>()},
          std::tuple{200, true, std::optional<BugReportSendError>()},
          std::tuple{503, false, std::optional<BugReportSendError>(BugReportSendError::transportFailed)}}) {
        SCOPED_TRACE(::testing::Message() << "status " << status << ", length announced " << announcesLength);
        server.enqueue(LocalHttpServer::streamed(streamed, announcesLength, status));
        // The count taken before this send, so the wait below is satisfied only by a cut-off
        // caused by this send.
        const int cutOff = server.streamsCutOff();
        capture.clear();
        EXPECT_EQ(sendAndWait(*sender, report(std::nullopt)), result);
        // The server counts a stream as cut off when the client stops reading before its end. A
        // rising count shows that the sender gave up early instead of reading everything.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.streamsCutOff() > cutOff; }, 5000))
            << "the sender read the whole answer";
        EXPECT_TRUE(capture.contains("send: answer not read — The answer is larger than 65536 bytes"));
    }
}

TEST_F(WorkerBugReportSenderTest, ContactFieldOnlyWhenGivenAndEachRequestHasItsOwnBoundary)
{
    auto sender = this->sender();
    // Three cases: no contact, a blank contact and a padded contact. The blank one must be left
    // out like a missing one, and the padded one must be sent trimmed.
    for (const std::optional<QString>& contact :
         {std::optional<QString>(), std::optional<QString>(" \t"), std::optional<QString>(" x@y.de ")})
        sendAndWait(*sender, report(contact));

    ASSERT_EQ(server.requests().size(), 3u);
    const QList<QByteArray> seven{"category",  "title",        "description", "appVersion",
                                  "osVersion", "monitorCount", "timestamp"};
    EXPECT_EQ(partNames(server.requests()[0]), seven);
    EXPECT_EQ(partNames(server.requests()[1]), seven);
    const QList<QByteArray> eight{"category",   "title",     "description",  "contactEmail",
                                  "appVersion", "osVersion", "monitorCount", "timestamp"};
    EXPECT_EQ(partNames(server.requests()[2]), eight);
    EXPECT_EQ(partBody(server.requests()[2], "contactEmail"), "x@y.de");
    // Two requests from one sender must not share a boundary.
    EXPECT_NE(boundaryOf(server.requests()[0]), boundaryOf(server.requests()[1]));
}

TEST_F(WorkerBugReportSenderTest, MissingAttachmentIsLeftOutButTheRequestGoesOut)
{
    auto sender = this->sender();
    // The attachment path names a file that was never written.
    EXPECT_EQ(sendAndWait(*sender, report(), QDir(temporary()).filePath("gone.md.gz")), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(partBody(server.requests()[0], "log").has_value());
    // hasLog in the log line is true even though no log part is sent: as this test expects, the
    // flag follows the attachment having been given, not the file being read.
    EXPECT_TRUE(capture.contains("hasLog=true"));
}

TEST_F(WorkerBugReportSenderTest, OnlyStatusesFrom200To299Succeed)
{
    auto sender = this->sender();
    // The statuses cover both edges of the 200–299 range plus common failures. Each send takes its
    // answer from the server's queue in this order.
    for (int status : {200, 299, 199, 300, 404, 500}) {
        server.enqueueStatus(status);
        const std::optional<BugReportSendError> error = sendAndWait(*sender, report());
        const bool succeeded = status >= 200 && status <= 299;
        EXPECT_EQ(error, succeeded ? std::nullopt : std::optional(BugReportSendError::transportFailed)) << status;
        EXPECT_TRUE(capture.contains(succeeded ? QStringLiteral("send: success (HTTP %1)").arg(status)
                                               : QStringLiteral("send: HTTP %1").arg(status)))
            << status;
    }
}

TEST_F(WorkerBugReportSenderTest, SlowServerTimesOutAfterFifteenSeconds)
{
    // hold keeps the connection open without answering, so only the timeout can end the send.
    server.enqueue({200, {}, LocalHttpServer::Response::Kind::hold});
    auto sender = this->sender();
    bool done = false;
    std::optional<BugReportSendError> result;
    sender->send(report(), std::nullopt, [&](std::optional<BugReportSendError> error) {
        done = true;
        result = error;
    });
    // Waiting for the request first makes sure the send is under way before the scheduler's clock
    // is moved.
    ASSERT_TRUE(server.waitForRequests(1));
    // Just short of the timeout nothing may complete. The short real wait gives a wrongly fired
    // completion time to show up.
    scheduler.advance(WorkerBugReportSender::requestTimeoutSeconds - 0.1);
    QTest::qWait(20);
    EXPECT_FALSE(done);
    // The last 0.1 s reaches the timeout exactly, and that must end the send as a transport
    // failure.
    scheduler.advance(0.1);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(result, BugReportSendError::transportFailed);
    EXPECT_TRUE(capture.contains("send: network error — "));
}

TEST_F(WorkerBugReportSenderTest, UnconfiguredEndpointSendsNothing)
{
    // An empty endpoint and text that does not parse as a usable URL both count as not configured.
    // Neither case sends a request or reaches the server.
    for (const QString& endpoint : {QString(), QStringLiteral("::not a url")}) {
        auto sender = senderTo(endpoint);
        EXPECT_EQ(sendAndWait(*sender, report()), BugReportSendError::notConfigured);
    }
    EXPECT_EQ(capture.count("send: worker URL not configured"), 2);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace vesk::test

namespace vesk::test {
namespace {

TEST(BugReportEndpointTest, EnvironmentReplacesTheBuiltInAddress)
{
    // The variable is saved first so that it can be restored at the end of the test.
    const QByteArray saved = qgetenv(bugReportEndpointVariable);
    qunsetenv(bugReportEndpointVariable);
    // With the variable unset, the built-in address is used.
    EXPECT_EQ(bugReportEndpointText(), "https://reports.vesk.app");
    qputenv(bugReportEndpointVariable, "http://127.0.0.1:8080");
    EXPECT_EQ(bugReportEndpointText(), "http://127.0.0.1:8080");
    // A variable that is set but empty gives empty text instead of falling back to the built-in
    // address.
    qputenv(bugReportEndpointVariable, "");
    EXPECT_EQ(bugReportEndpointText(), "");
    // The other tests' sends stay on this machine.
    qputenv(bugReportEndpointVariable, saved);
}

} // namespace
} // namespace vesk::test
