// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11TakeBackLimit.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk::platform::testing {
namespace {

using Answer = X11TakeBackLimit::Answer;

// Asks the same limit each time in order and keeps the answers in that order, so each ask sees the
// state the earlier ones left.
std::vector<Answer> ask(X11TakeBackLimit& limit, const std::vector<double>& times)
{
    std::vector<Answer> answers;
    for (const double time : times)
        answers.push_back(limit.ask(time));
    return answers;
}

TEST(X11TakeBackLimitTest, AFifthTakeBackWithinASecondStopsThemUntilResumed)
{
    X11TakeBackLimit limit;
    // 10.0 to 10.9 are four within one second and are answered; 10.95 is a fifth within a second
    // of 10.0, so stop; later asks give stopped, even at 30.0, until resume.
    EXPECT_EQ(ask(limit, {10.0, 10.1, 10.2, 10.9, 10.95, 11.5, 30.0}),
              (std::vector<Answer>{Answer::takeBack, Answer::takeBack, Answer::takeBack, Answer::takeBack, Answer::stop,
                                   Answer::stopped, Answer::stopped}));
    EXPECT_TRUE(limit.isStopped());

    limit.resume();
    EXPECT_FALSE(limit.isStopped());
    // After resume the count starts again: 30.1 to 30.4 are answered, and 30.5 is the fifth within
    // a second, so stop.
    EXPECT_EQ(ask(limit, {30.1, 30.2, 30.3, 30.4, 30.5}),
              (std::vector<Answer>{Answer::takeBack, Answer::takeBack, Answer::takeBack, Answer::takeBack,
                                   Answer::stop}));
}

// Any second holds four at most, wherever it starts.
TEST(X11TakeBackLimitTest, TakeBacksSpreadOverTheSecondsAreAllAnswered)
{
    X11TakeBackLimit limit;
    std::vector<double> times;
    // Asks 0.26 s apart put four in 0.78 s and five in 1.04 s, so no second holds five.
    for (int i = 0; i < 20; ++i)
        times.push_back(5.0 + 0.26 * i);
    for (const Answer answer : ask(limit, times))
        EXPECT_EQ(answer, Answer::takeBack);

    X11TakeBackLimit edge;
    // 2.0 lies exactly one second after 1.0 and is still answered, so 1.0 no longer counts; 2.05
    // is the fifth within a second of 1.5.
    EXPECT_EQ(ask(edge, {1.0, 1.5, 1.6, 1.7, 2.0, 2.05}),
              (std::vector<Answer>{Answer::takeBack, Answer::takeBack, Answer::takeBack, Answer::takeBack,
                                   Answer::takeBack, Answer::stop}));
}

} // namespace
} // namespace vesk::platform::testing
