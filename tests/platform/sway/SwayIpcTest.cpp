// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>

#include <algorithm>

using namespace vesk::platform;

using SwayIpcTest = SwayFixture;

// Requests sent one after another, some answered by handlers and one waited
// for, are answered in the order sent, each with its own reply.
TEST_P(SwayIpcTest, RepliesComeInTheOrderSent)
{
    QStringList answered;
    ipc_.send(SwayIpc::Message::getVersion, {}, [&](const QJsonDocument& reply) {
        answered << (reply.object().contains(QStringLiteral("human_readable")) ? QStringLiteral("version") : "?");
    });
    ipc_.send(SwayIpc::Message::getWorkspaces, {},
              [&](const QJsonDocument& reply) { answered << (reply.isArray() ? QStringLiteral("workspaces") : "?"); });
    const std::optional<QJsonDocument> mode = ipc_.call(SwayIpc::Message::getBindingState);
    answered << QStringLiteral("waited");
    ipc_.send(SwayIpc::Message::runCommand, "nop first; nop second",
              [&](const QJsonDocument& reply) { answered << QStringLiteral("commands %1").arg(reply.array().size()); });

    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->object().value(QStringLiteral("name")).toString(), QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 4; }, 5000)) << answered.join(", ").toStdString();
    EXPECT_EQ(answered.join(", ").toStdString(), "version, workspaces, waited, commands 2");
    EXPECT_FALSE(ipc_.runCommand(QStringLiteral("no-such-command")));
}

// Events of the subscribed types come with their payload; a tick's is the
// text the client sent.
TEST_P(SwayIpcTest, HearsTheSubscribedEvents)
{
    QSignalSpy events(&ipc_, &SwayIpc::event);
    ASSERT_TRUE(ipc_.subscribe({SwayIpc::Event::tick}));
    ASSERT_TRUE(ipc_.call(SwayIpc::Message::sendTick, "vesk tick"));

    const auto tickHeard = [&] {
        return std::any_of(events.begin(), events.end(), [](const QList<QVariant>& event) {
            return event[0].value<SwayIpc::Event>() == SwayIpc::Event::tick
                   && event[1].toJsonObject().value(QStringLiteral("payload")).toString() == "vesk tick";
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(tickHeard, 5000));
}

// sway ending loses the connection: said once, and what is asked then gets
// no answer. sway (1.7 and 1.10 alike) closes without the shutdown event it
// was subscribed to: the lost connection is all there is to hear.
TEST_P(SwayIpcTest, AnEndOfSwayIsReportedOnce)
{
    QStringList heard;
    QObject::connect(&ipc_, &SwayIpc::event, &ipc_, [&](SwayIpc::Event type, const QJsonObject& payload) {
        if (type == SwayIpc::Event::shutdown)
            heard << payload.value(QStringLiteral("change")).toString();
    });
    QObject::connect(&ipc_, &SwayIpc::lost, &ipc_, [&] { heard << QStringLiteral("lost"); });
    ASSERT_TRUE(ipc_.subscribe({SwayIpc::Event::shutdown}));
    bool answered = false;
    ipc_.send(SwayIpc::Message::runCommand, "exit");
    ipc_.send(SwayIpc::Message::getVersion, {}, [&](const QJsonDocument&) { answered = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("lost")); }, 10000));
    EXPECT_FALSE(ipc_.call(SwayIpc::Message::getTree));
    EXPECT_FALSE(ipc_.runCommand(QStringLiteral("nop")));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.join(", ").toStdString(), "lost");
    EXPECT_FALSE(answered);
    EXPECT_FALSE(ipc_.isOpen());
}

// The round trip of a request, measured: the figure is printed for the record.
TEST_P(SwayIpcTest, MeasuresTheRoundTrip)
{
    std::vector<qint64> microseconds;
    QElapsedTimer timer;
    for (int round = 0; round < 40; ++round) {
        timer.start();
        ASSERT_TRUE(ipc_.call(SwayIpc::Message::getVersion));
        microseconds.push_back(timer.nsecsElapsed() / 1000);
    }
    std::vector<qint64> trees;
    for (int round = 0; round < 40; ++round) {
        timer.start();
        ASSERT_TRUE(windows_.refresh());
        trees.push_back(timer.nsecsElapsed() / 1000);
    }
    std::sort(microseconds.begin(), microseconds.end());
    std::sort(trees.begin(), trees.end());
    std::cout << releaseName().toStdString() << ": get_version round trip median "
              << microseconds[microseconds.size() / 2] << " us, get_tree read median " << trees[trees.size() / 2]
              << " us" << std::endl;
}

INSTANTIATE_FOR_EVERY_SWAY(SwayIpcTest);
