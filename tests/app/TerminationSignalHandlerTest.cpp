// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignalHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace vesk;

namespace {

// Delivers events until `done` holds or a second has passed (the notifier
// needs a turn of the event loop; nothing here waits for a timer).
template <typename Predicate>
bool processEventsUntil(Predicate done)
{
    // One second counted from here; each turn processes pending events for at most 10 ms, so a
    // wakeup queued by the handler is picked up soon after it arrives.
    QDeadlineTimer deadline(1000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks `done` again instead of trusting the loop, so a predicate that became true on the last
    // turn counts even when the deadline has also run out.
    return done();
}

// A handler, not yet installed, that records its calls and the thread they run on.
class TerminationSignalHandlerTest : public ::testing::Test {
protected:
    // The first callback increments this; the second appends the signal number it got to
    // `terminations`, in the order of the calls.
    int sigterms = 0;
    std::vector<int> terminations;
    // Both callbacks overwrite it, so it ends up holding the thread of whichever ran last; tests
    // compare it with the main thread's id.
    Qt::HANDLE callbackThread = nullptr;
    // Only constructed here; each test decides whether it installs this handler or its own.
    TerminationSignalHandler handler{[this] {
                                         ++sigterms;
                                         callbackThread = QThread::currentThreadId();
                                     },
                                     [this](int signal) {
                                         terminations.push_back(signal);
                                         callbackThread = QThread::currentThreadId();
                                     }};
};

TEST_F(TerminationSignalHandlerTest, SigtermRunsItsCallbackThenAsksForTerminationOnTheMainThread)
{
    ASSERT_TRUE(handler.install());

    // The handler is already installed when `raise` delivers SIGTERM, so a zero count right after
    // it shows the callbacks wait for the event loop.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(sigterms, 0) << "nothing runs in signal context";
    // Only a turn of the event loop runs the callbacks, which is why the wait processes events.
    ASSERT_TRUE(processEventsUntil([&] { return !terminations.empty(); }));
    EXPECT_EQ(sigterms, 1);
    EXPECT_EQ(terminations, std::vector<int>{SIGTERM});
    EXPECT_EQ(callbackThread, QThread::currentThreadId());
}

TEST_F(TerminationSignalHandlerTest, EachSignalThatEndsAProcessAsksForTermination)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        // The fixture's handler is never installed in this test, so `sigterms` stays 0. Each `own`
        // is destroyed at the end of its iteration, which lets the next one install (see the last
        // test).
        TerminationSignalHandler own([] {}, [&](int received) { terminations.push_back(received); });
        ASSERT_TRUE(own.install());
        ASSERT_EQ(::raise(signal), 0);
        ASSERT_TRUE(processEventsUntil([&] { return !terminations.empty(); })) << signal;
        EXPECT_EQ(terminations, std::vector<int>{signal});
        terminations.clear();
    }
    EXPECT_EQ(sigterms, 0);
    // signalName turns a signal number into its name.
    EXPECT_EQ(TerminationSignalHandler::signalName(SIGHUP), "SIGHUP");
}

TEST_F(TerminationSignalHandlerTest, ASignalFromAnotherThreadReachesTheMainThread)
{
    ASSERT_TRUE(handler.install());

    // `raise` on this new thread delivers SIGINT there; the callback must still run on the thread
    // that processes events.
    std::unique_ptr<QThread> sender(QThread::create([] { ::raise(SIGINT); }));
    sender->start();
    // Joins the sender before events are processed, so the signal has been sent by then.
    sender->wait();
    ASSERT_TRUE(processEventsUntil([&] { return terminations.size() == 1; }));
    EXPECT_EQ(callbackThread, QThread::currentThreadId());
}

// A termination that hangs can still be cut short: the second signal takes
// its default action.
TEST_F(TerminationSignalHandlerTest, ASecondSignalBeforeTheProcessHasEndedEndsItAtOnce)
{
    // The threadsafe style re-executes the test binary for the child instead of forking the
    // running process, which may already have Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT}) {
        // In the child the first `raise` reaches the handler and the second takes the default
        // action; `_Exit(0)` runs only if the second did not kill it, and a normal exit fails
        // KilledBySignal.
        EXPECT_EXIT(
            {
                TerminationSignalHandler own([] {}, [](int) {});
                own.install();
                ::raise(signal);
                ::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
    }
}

TEST_F(TerminationSignalHandlerTest, WritingToAClosedPipeFailsInsteadOfEndingTheProcess)
{
    // A pipe with no reader raises SIGPIPE on write, and its default action ends the process; once
    // it is ignored, the write only fails.
    TerminationSignalHandler::ignoreBrokenPipes();
    int fds[2];
    // Closing the read end leaves the pipe without a reader.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // Cleared so that EPIPE can only come from the write below.
    errno = 0;
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}

TEST_F(TerminationSignalHandlerTest, OneHandlerAtATimeAndThePreviousActionsComeBack)
{
    // The actions in place before any handler, compared against while a handler is installed and
    // after it is gone.
    std::vector<struct sigaction> before(4);
    const int handled[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    for (int i = 0; i < 4; ++i)
        ::sigaction(handled[i], nullptr, &before[i]);
    {
        TerminationSignalHandler first([] {}, [](int) {});
        ASSERT_TRUE(first.install());
        // A second install of the same object fails, and so does any other object while `first`
        // holds the signals.
        EXPECT_FALSE(first.install());
        TerminationSignalHandler second([] {}, [](int) {});
        EXPECT_FALSE(second.install());
        EXPECT_FALSE(second.isInstalled());

        for (int i = 0; i < 4; ++i) {
            struct sigaction during { };
            ::sigaction(handled[i], nullptr, &during);
            // While `first` is installed, each of the four signals has a handler other than the
            // saved one.
            EXPECT_NE(during.sa_handler, before[i].sa_handler) << handled[i];
        }
    }
    // `first` has left its scope, so its destructor has run; each saved handler must be back.
    for (int i = 0; i < 4; ++i) {
        struct sigaction after { };
        ::sigaction(handled[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << handled[i];
    }

    // With no handler installed, a new one can install again.
    TerminationSignalHandler third([] {}, [](int) {});
    EXPECT_TRUE(third.install());
}

} // namespace
