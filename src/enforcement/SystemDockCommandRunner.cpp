// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemDockCommandRunner.h"

#include "platform/CommandRunning.h"

namespace vesk {

SystemDockCommandRunner::SystemDockCommandRunner(platform::CommandRunning& commands) : commands_(commands)
{
}

// Forwards the path and arguments unchanged and returns the runner's result as is, with no checks
// or logging.
DockCommandResult SystemDockCommandRunner::run(const QString& executablePath, const QStringList& arguments)
{
    return commands_.run(executablePath, arguments);
}

} // namespace vesk
