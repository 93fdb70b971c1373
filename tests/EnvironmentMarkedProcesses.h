// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <vector>

namespace vesk::test {

// The processes (other than this one) whose environment holds `marker`, a
// "NAME=value" line a test gave what it started: a session bus's services, a
// compositor's clients, which outlive the process that started them.
std::vector<pid_t> processesWithEnvironment(const QByteArray& marker);
// Asks them to end, and kills those still there after five seconds.
void stopProcessesWith(const QByteArray& marker);

} // namespace vesk::test
