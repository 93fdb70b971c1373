// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentMarkedProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace vesk::test {

std::vector<pid_t> processesWithEnvironment(const QByteArray& marker)
{
    std::vector<pid_t> found;
    // Only the numeric entries of /proc are processes; this process is skipped so that a test
    // carrying the marker never stops itself.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // The environ file is NUL-separated, so the marker must match one whole "NAME=value"
        // entry; a process whose file cannot be opened is left out.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found.push_back(pid);
    }
    return found;
}

void stopProcessesWith(const QByteArray& marker)
{
    for (const pid_t pid : processesWithEnvironment(marker))
        ::kill(pid, SIGTERM);
    // Polls every 20 ms, for up to 5000 ms, for the marked processes to end.
    QDeadlineTimer deadline(5000);
    while (!processesWithEnvironment(marker).empty() && !deadline.hasExpired())
        QThread::msleep(20);
    // A fresh scan, so only the processes still present after the wait get SIGKILL.
    for (const pid_t pid : processesWithEnvironment(marker))
        ::kill(pid, SIGKILL);
}

} // namespace vesk::test
