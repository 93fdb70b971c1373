// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/ProcessDockCommandRunner.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Passes the script to /bin/sh -c with "sh" as $0, so any extra arguments arrive in the script as
// $1, $2 and so on.
DockCommandResult shell(const QString& script, const QStringList& arguments = {})
{
    return ProcessDockCommandRunner().run("/bin/sh", QStringList{"-c", script, "sh"} + arguments);
}

TEST(ProcessDockCommandRunnerTest, ReturnsTheExitStatusAndBothOutputs)
{
    EXPECT_EQ(shell("printf 'out\\n'; printf 'err\\n' >&2; exit 3"), (DockCommandResult{3, "out\n", "err\n"}));
    EXPECT_EQ(shell("true"), (DockCommandResult{0, "", ""}));
}

TEST(ProcessDockCommandRunnerTest, ArgumentsReachTheToolOneByOneWithoutAShell)
{
    // Spaces, a dollar sign, a semicolon and an empty string each reach printf as one literal
    // argument; the expected "||" shows the empty argument is kept rather than dropped.
    const DockCommandResult result =
        ProcessDockCommandRunner().run("/usr/bin/printf", {"%s|", "two words", "$HOME", "a;b", ""});
    EXPECT_EQ(result, (DockCommandResult{0, "two words|$HOME|a;b||", ""}));
}

TEST(ProcessDockCommandRunnerTest, ATalkativeToolDoesNotBlockOnFullPipes)
{
    // Far more than a pipe holds, on both outputs at once.
    const DockCommandResult result =
        shell("head -c 2000000 /dev/zero | tr '\\0' a; head -c 2000000 /dev/zero | tr '\\0' b >&2");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput.size(), 2000000);
    EXPECT_EQ(result.standardError.size(), 2000000);
}

TEST(ProcessDockCommandRunnerTest, AToolThatCannotStartFailsWithTheReason)
{
    // A launch failure still yields a result: status 1, no stdout, and a non-empty stderr carrying
    // the reason.
    const DockCommandResult result = ProcessDockCommandRunner().run("/nonexistent/defaults", {"read"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_FALSE(result.standardError.isEmpty());
}

TEST(ProcessDockCommandRunnerTest, OutputThatIsNotUtf8ReadsAsEmpty)
{
    // Undecodable stdout comes back empty while stderr still decodes; the second call shows valid
    // multibyte UTF-8 decodes intact.
    EXPECT_EQ(shell("printf '\\377\\376'; printf 'fine' >&2"), (DockCommandResult{0, "", "fine"}));
    EXPECT_EQ(shell("printf 'gr\\303\\274n'"), (DockCommandResult{0, QString::fromUtf8("grün"), ""}));
}

TEST(ProcessDockCommandRunnerTest, AToolEndedByASignalHasFailed)
{
    // The shell kills itself, and only a non-zero status is required, not a particular value.
    EXPECT_NE(shell("kill -9 $$").exitStatus, 0);
}

} // namespace
