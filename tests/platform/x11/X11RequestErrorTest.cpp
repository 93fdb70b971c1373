// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11RequestError.h"
#include "LogCapture.h"
#include "X11DesktopScene.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The fixture supplies the server connection and waitFor, which the tests below use to talk to the
// test server and to poll the log.
class X11RequestErrorTest : public X11DesktopScene { };

// A request sent without a check that the server refuses (a window that has
// gone, say) is said in the log by the error's and the request's names.
TEST_F(X11RequestErrorTest, AnUncheckedRequestsErrorIsLoggedWithTheRequestsName)
{
    vesk::test::LogCapture log;
    constexpr xcb_window_t gone = 0x3fffff;
    // Two unchecked requests on the same window that does not exist, so the log should gain one
    // BadWindow line for each, named MapWindow (8) and ConfigureWindow (12).
    xcb_map_window(connection->xcb(), gone);
    const std::uint32_t width = 10;
    xcb_configure_window(connection->xcb(), gone, XCB_CONFIG_WINDOW_WIDTH, &width);
    // Errors for unchecked requests come back later, so the requests are flushed and the log is
    // polled until both lines arrive, instead of being read at once.
    connection->flush();
    EXPECT_TRUE(waitFor([&] { return log.count("X error: ") == 2; }))
        << log.messages("X11Connection").join('\n').toStdString();
    EXPECT_EQ(log.count("X error: BadWindow (3) in MapWindow (8), resource 0x3fffff"), 1)
        << log.messages("X11Connection").join('\n').toStdString();
    EXPECT_EQ(log.count("X error: BadWindow (3) in ConfigureWindow (12), resource 0x3fffff"), 1);
}

// A checked request the server refuses is said once, by the error's and the
// request's names, with what was asked; one it takes says nothing.
TEST_F(X11RequestErrorTest, ACheckedRequestsErrorIsLoggedWithWhatWasAsked)
{
    vesk::test::LogCapture log;
    constexpr xcb_window_t gone = 0x3fffff;
    // check waits for the server's answer, returns false on an error, and logs the error with the
    // text given here as what was asked.
    EXPECT_FALSE(connection->check(xcb_map_window_checked(connection->xcb(), gone),
                                   QStringLiteral("mapping a window that has gone")));
    EXPECT_TRUE(connection->check(xcb_map_window_checked(connection->xcb(), connection->root()),
                                  QStringLiteral("mapping the root")));
    // Dispatching events afterwards would log any error that also arrived as an event, so the
    // single "X error" count proves the refused request was logged only once.
    connection->dispatchEvents();
    const QString messages = log.messages("X11Connection").join('\n');
    EXPECT_EQ(log.count("X error in mapping a window that has gone: BadWindow (3) in MapWindow (8), resource 0x3fffff"),
              1)
        << messages.toStdString();
    EXPECT_EQ(log.count("X error"), 1) << messages.toStdString();
}

// Core opcodes get their names; 120 (between GetModifierMapping at 119 and NoOperation at 127) and
// the extension major 131 are given as "major.minor" instead.
TEST(X11RequestErrorNames, NamesCoreRequestsAndErrorsAndCountsTheRest)
{
    const std::vector<std::tuple<std::uint8_t, std::uint16_t, QString>> requests{{1, 0, "CreateWindow"},
                                                                                 {20, 0, "GetProperty"},
                                                                                 {119, 0, "GetModifierMapping"},
                                                                                 {127, 0, "NoOperation"},
                                                                                 {120, 0,
                                                                                  "an extension's request 120.0"},
                                                                                 {131, 5,
                                                                                  "an extension's request 131.5"}};
    for (const auto& [major, minor, name] : requests)
        EXPECT_EQ(X11RequestError::requestName(major, minor), name) << int(major);
    EXPECT_EQ(X11RequestError::errorName(17), QStringLiteral("BadImplementation"));
    // Error code 0 and codes past the core ones, such as 150, all get the generic extension text.
    EXPECT_EQ(X11RequestError::errorName(0), QStringLiteral("an extension's error"));
    EXPECT_EQ(X11RequestError::errorName(150), QStringLiteral("an extension's error"));
}

} // namespace
} // namespace vesk::platform::testing
