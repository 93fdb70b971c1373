// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgProcessRegistry.h"

#include "platform/xdg/XdgInstalledApplications.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <unistd.h>

namespace vesk::platform {

XdgProcessRegistry::XdgProcessRegistry(ProcessID ownPID, std::shared_ptr<const Clock> clock)
    : ownPID_(ownPID)
    , clock_(std::move(clock))
{
}

// Asked for each allowed application many times a second in a session: a
// handful of the system's calls, no more.
bool XdgProcessRegistry::isAlive(ProcessID pid)
{
    // Signal 0 only checks that the process exists; EPERM means it exists under another user, so
    // it still counts.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    // A process that has ended but is not reaped yet (where nothing reaps
    // orphans, as in some containers) still answers signals.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    // Without a readable stat file, the answer from kill stands.
    if (file < 0)
        return true;
    // The state follows the command, which is at most 16 bytes long.
    char start[128];
    const ssize_t size = ::read(file, start, sizeof start);
    ::close(file);
    // A failed read returns -1, which is clamped to an empty line.
    const std::string_view line(start, size_t(std::max<ssize_t>(size, 0)));
    // Searches from the end because the command may hold ')'. Example "123 (bash) S ...": ')' is
    // at 9, the state at 11, 'S'. With no ')' rfind gives npos, and npos + 2 wraps to 1.
    const size_t state = line.rfind(')') + 2;
    // An empty or cut line counts as alive; only a readable 'Z' counts as ended.
    return state <= 1 || state >= line.size() || line[state] != 'Z';
}

std::optional<quint64> XdgProcessRegistry::readStartTime(ProcessID pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command's closing parenthesis, the state first:
    // the start time is the 22nd field of the line, the 20th of these.
    const QByteArray line = stat.readLine(4096);
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    // ok is set only when field 19 parses as a number, so a short or garbled line gives none.
    const quint64 ticks = fields.size() > 19 ? fields.at(19).toULongLong(&ok) : 0;
    return ok ? std::optional(ticks) : std::nullopt;
}

quint64 XdgProcessRegistry::bootTime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const quint64 hertz = quint64(sysconf(_SC_CLK_TCK));
    // Converts to clock ticks: at 100 ticks a second, 5.25 s gives 500 + 25 = 525; subtracting a
    // startTime gives a process's age in ticks.
    return quint64(now.tv_sec) * hertz + quint64(now.tv_nsec) * hertz / 1000000000u;
}

std::optional<quint64> XdgProcessRegistry::startTime(ProcessID pid) const
{
    const auto it = records_.find(pid);
    // The start time read once, when the process was taken in.
    return it == records_.end() ? std::nullopt : it->second.startTime;
}

bool XdgProcessRegistry::signal(ProcessID pid, int signalNumber)
{
    // Never a process group, init, or a number that names nothing.
    return pid > 1 && ::kill(pid, signalNumber) == 0;
}

void XdgProcessRegistry::takeIn(ProcessID pid, std::optional<QString> applicationID, bool launchedByVesk, bool tied)
{
    // Callers check records_ first, since emplace would keep an older record. The order counter
    // only grows, which gives processes() the intake order. onLaunched runs once the record
    // exists, for window owners as well as launched processes.
    records_.emplace(pid, Record{nextOrder_++, std::move(applicationID), launchedByVesk, readStartTime(pid), tied});
    if (onLaunched)
        onLaunched(pid);
}

void XdgProcessRegistry::addLaunched(ProcessID pid, const QString& applicationID)
{
    if (const auto it = records_.find(pid); it != records_.end()) {
        // Already taken in through its windows: it now stays while alive, but keeps the id
        // identify gave it.
        it->second.launchedByVesk = true;
        return;
    }
    takeIn(pid, applicationID, true);
}

void XdgProcessRegistry::update(const std::vector<ProcessID>& windowOwners,
                                const std::function<Identity(ProcessID)>& identify)
{
    for (const ProcessID pid : windowOwners) {
        // identify runs only for processes not yet known, so each process is identified once.
        if (records_.contains(pid))
            continue;
        Identity identity = identify(pid);
        takeIn(pid, std::move(identity.applicationID), false, identity.tied);
    }
    const auto ownsWindows = [&windowOwners](ProcessID pid) {
        return std::find(windowOwners.begin(), windowOwners.end(), pid) != windowOwners.end();
    };
    for (auto it = records_.begin(); it != records_.end();) {
        const ProcessID pid = it->first;
        // A process Vesk did not launch is dropped once it owns no windows, even while it still
        // runs; Vesk's own process stays once taken in.
        const bool stays = ownsWindows(pid) || pid == ownPID_ || (it->second.launchedByVesk && isAlive(pid));
        it = stays ? std::next(it) : records_.erase(it);
    }
    followQuitRequests(windowOwners);
}

void XdgProcessRegistry::followQuitRequests(const std::vector<ProcessID>& windowOwners)
{
    const QDateTime now = clock_->now();
    for (auto it = quitRequested_.begin(); it != quitRequested_.end();) {
        const auto& [pid, requestedAt] = *it;
        // Example: asked at t; at t+800 ms with its windows gone and the process alive, it gets
        // SIGTERM; at t+2000 ms the request has lapsed and is dropped without a signal.
        const bool lapsed = requestedAt.msecsTo(now) > quitRequestLifetime;
        const bool hasWindows = std::find(windowOwners.begin(), windowOwners.end(), pid) != windowOwners.end();
        if (!lapsed && hasWindows) {
            ++it;
            continue;
        }
        // Its windows have closed as asked, yet the process lingers.
        if (!lapsed && isAlive(pid))
            signal(pid, SIGTERM);
        it = quitRequested_.erase(it);
    }
}

bool XdgProcessRegistry::needsPolling(const std::vector<ProcessID>& windowOwners) const
{
    // A launched process without windows can end without any window change, so only polling
    // notices it.
    if (!quitRequested_.empty())
        return true;
    for (const auto& [pid, record] : records_) {
        if (record.launchedByVesk && std::find(windowOwners.begin(), windowOwners.end(), pid) == windowOwners.end())
            return true;
    }
    return false;
}

std::vector<ProcessID> XdgProcessRegistry::processes() const
{
    std::vector<std::pair<quint64, ProcessID>> ordered;
    for (const auto& [pid, record] : records_)
        ordered.emplace_back(record.order, pid);
    // Each order value is unique, so the sort gives the intake order.
    std::sort(ordered.begin(), ordered.end());
    std::vector<ProcessID> pids;
    for (const auto& entry : ordered)
        pids.push_back(entry.second);
    return pids;
}

std::optional<QString> XdgProcessRegistry::applicationID(ProcessID pid) const
{
    const auto it = records_.find(pid);
    return it == records_.end() ? std::nullopt : it->second.applicationID;
}

std::optional<ProcessID> XdgProcessRegistry::runningProcess(const QString& applicationID) const
{
    // Walks in intake order, so the earliest process with the id wins; at() finds each pid, since
    // processes() takes them from records_.
    for (const ProcessID pid : processes()) {
        if (records_.at(pid).applicationID == applicationID)
            return pid;
    }
    return std::nullopt;
}

bool XdgProcessRegistry::isUntied(ProcessID pid) const
{
    const auto it = records_.find(pid);
    // An unknown process counts as not untied.
    return it != records_.end() && !it->second.tied;
}

std::optional<QString> XdgProcessRegistry::entryName(ProcessID pid, const XdgInstalledApplications& applications) const
{
    const auto id = applicationID(pid);
    if (!id || isUntied(pid))
        return std::nullopt;
    if (const auto application = applications.application(*id); application && !application->entry.name.isEmpty())
        return application->entry.name;
    // An id with no installed entry, or whose entry has no Name, falls back to the id itself.
    return *id;
}

QString XdgProcessRegistry::commandName(ProcessID pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readLine(256)).trimmed();
    return {};
}

bool XdgProcessRegistry::terminate(ProcessID pid, const std::function<bool()>& closeWindows)
{
    if (!isRunning(pid) || pid == ownPID_)
        return false;
    // Noted first: a desktop may tell of the closed windows before the request returns.
    quitRequested_.insert_or_assign(pid, clock_->now());
    // True once windows were asked to close; the SIGTERM, if any, comes later from
    // followQuitRequests.
    if (closeWindows())
        return true;
    // No windows to close: the request is dropped and SIGTERM goes at once; the result is whether
    // kill succeeded.
    quitRequested_.erase(pid);
    return signal(pid, SIGTERM);
}

bool XdgProcessRegistry::forceTerminate(ProcessID pid)
{
    // Same guards as terminate, but no windows are asked and no request is noted.
    if (!isRunning(pid) || pid == ownPID_)
        return false;
    return signal(pid, SIGKILL);
}

} // namespace vesk::platform
