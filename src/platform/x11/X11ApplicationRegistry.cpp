// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ApplicationRegistry.h"

#include "platform/x11/X11PopupWindows.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowControl.h"
#include "platform/xdg/XdgApplicationMatcher.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <signal.h>
#include <unistd.h>

namespace vesk::platform {

X11ApplicationRegistry::X11ApplicationRegistry(const X11WindowCache& cache, X11WindowControl& control,
                                               const XdgInstalledApplications& applications, ProcessID ownPID,
                                               std::shared_ptr<const Clock> clock)
    : cache_(cache)
    , control_(control)
    , applications_(applications)
    , ownPID_(ownPID)
    , clock_(std::move(clock))
{
}

bool X11ApplicationRegistry::isAlive(ProcessID pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    // A process that has ended but is not reaped yet (where nothing reaps
    // orphans, as in some containers) still answers signals.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readLine(1024);
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state <= 1 || state >= line.size() || line.at(state) != 'Z';
}

std::optional<quint64> X11ApplicationRegistry::readStartTime(ProcessID pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command's closing parenthesis, the state first:
    // the start time is the 22nd field of the line, the 20th of these.
    const QByteArray line = stat.readLine(4096);
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const quint64 ticks = fields.size() > 19 ? fields.at(19).toULongLong(&ok) : 0;
    return ok ? std::optional(ticks) : std::nullopt;
}

quint64 X11ApplicationRegistry::bootTime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const quint64 hertz = quint64(sysconf(_SC_CLK_TCK));
    return quint64(now.tv_sec) * hertz + quint64(now.tv_nsec) * hertz / 1000000000u;
}

std::optional<quint64> X11ApplicationRegistry::startTime(ProcessID pid) const
{
    const auto it = records_.find(pid);
    return it == records_.end() ? std::nullopt : it->second.startTime;
}

bool X11ApplicationRegistry::signal(ProcessID pid, int signalNumber)
{
    // Never a process group, init, or a number that names nothing.
    return pid > 1 && ::kill(pid, signalNumber) == 0;
}

std::optional<QString> X11ApplicationRegistry::match(ProcessID pid, xcb_window_t window) const
{
    const X11ManagedWindow* managed = cache_.window(window);
    XdgWindowOwner owner;
    if (managed) {
        owner.wmClassInstance = managed->instanceName;
        owner.wmClass = managed->className;
    }
    owner.process = XdgProcessInfo::read(pid);
    return XdgApplicationMatcher::match(*applications_.catalog(), owner);
}

QString X11ApplicationRegistry::untiedApplicationID(const X11ManagedWindow& window)
{
    return kUntiedApplicationPrefix + (window.className.isEmpty() ? window.instanceName : window.className);
}

void X11ApplicationRegistry::takeIn(ProcessID pid, std::optional<QString> applicationID, bool launchedByVesk,
                                    bool tied)
{
    records_.emplace(pid, Record{nextOrder_++, std::move(applicationID), launchedByVesk, readStartTime(pid), tied});
    if (onLaunched)
        onLaunched(pid);
}

// A program no desktop entry describes still has windows to hide and to
// keep out of the holes: it is known by a name no entry can have, and it is
// never one the user allows.
void X11ApplicationRegistry::takeInWindowsProcess(ProcessID pid, xcb_window_t window)
{
    std::optional<QString> applicationID = match(pid, window);
    const X11ManagedWindow* managed = cache_.window(window);
    const bool untied = !applicationID && pid != ownPID_ && managed;
    takeIn(pid, untied ? std::optional(untiedApplicationID(*managed)) : std::move(applicationID), false, !untied);
}

void X11ApplicationRegistry::addLaunched(ProcessID pid, const QString& applicationID)
{
    if (const auto it = records_.find(pid); it != records_.end()) {
        it->second.launchedByVesk = true;
        return;
    }
    takeIn(pid, applicationID, true);
}

void X11ApplicationRegistry::update()
{
    std::map<ProcessID, xcb_window_t> firstWindow;
    for (const X11ManagedWindow& window : cache_.windows()) {
        if (window.owner() != 0)
            firstWindow.emplace(window.owner(), window.id);
    }
    for (const auto& [pid, window] : firstWindow) {
        if (!records_.contains(pid))
            takeInWindowsProcess(pid, window);
    }
    for (auto it = records_.begin(); it != records_.end();) {
        const ProcessID pid = it->first;
        const bool stays = firstWindow.contains(pid) || pid == ownPID_ || (it->second.launchedByVesk && isAlive(pid));
        it = stays ? std::next(it) : records_.erase(it);
    }
    followQuitRequests(firstWindow);
    forgetAnsweredIconifies();
    const std::optional<ProcessID> active = activeProcess();
    const bool activated = active != activePID_;
    if (activated) {
        if (activePID_ && !askedToHide_.contains(*activePID_))
            previousActivePID_ = activePID_;
        activePID_ = active;
        if (active && onActivated)
            onActivated(*active);
    }
    // A hidden program given the keyboard is as good as activated, named
    // active anew or not: the session decides about it again.
    const std::optional<ProcessID> focused = focusedProcess();
    if (focused != focusedPID_) {
        focusedPID_ = focused;
        if (focused && askedToHide_.contains(*focused) && !(activated && focused == active) && onActivated)
            onActivated(*focused);
    }
}

void X11ApplicationRegistry::followQuitRequests(const std::map<ProcessID, xcb_window_t>& firstWindow)
{
    const QDateTime now = clock_->now();
    for (auto it = quitRequested_.begin(); it != quitRequested_.end();) {
        const auto& [pid, requestedAt] = *it;
        const bool lapsed = requestedAt.msecsTo(now) > quitRequestLifetime;
        if (!lapsed && firstWindow.contains(pid)) {
            ++it;
            continue;
        }
        // Its windows have closed as asked, yet the process lingers.
        if (!lapsed && isAlive(pid))
            signal(pid, SIGTERM);
        it = quitRequested_.erase(it);
    }
}

bool X11ApplicationRegistry::needsPolling() const
{
    if (!quitRequested_.empty())
        return true;
    for (const auto& [pid, record] : records_) {
        if (record.launchedByVesk && windowsOf(pid).empty())
            return true;
    }
    return false;
}

std::vector<ProcessID> X11ApplicationRegistry::processes() const
{
    std::vector<std::pair<quint64, ProcessID>> ordered;
    for (const auto& [pid, record] : records_)
        ordered.emplace_back(record.order, pid);
    std::sort(ordered.begin(), ordered.end());
    std::vector<ProcessID> pids;
    for (const auto& entry : ordered)
        pids.push_back(entry.second);
    return pids;
}

std::optional<QString> X11ApplicationRegistry::applicationID(ProcessID pid) const
{
    if (pid == kWindowlessProgramOwner)
        return kUntiedApplicationPrefix + QStringLiteral("windowless");
    const auto it = records_.find(pid);
    return it == records_.end() ? std::nullopt : it->second.applicationID;
}

std::optional<ProcessID> X11ApplicationRegistry::runningProcess(const QString& applicationID) const
{
    for (const ProcessID pid : processes()) {
        if (records_.at(pid).applicationID == applicationID)
            return pid;
    }
    return std::nullopt;
}

std::optional<ProcessID> X11ApplicationRegistry::activeProcess() const
{
    const X11ManagedWindow* window = cache_.window(cache_.activeWindow());
    if (!window || !records_.contains(window->owner()))
        return std::nullopt;
    return window->owner();
}

std::optional<ProcessID> X11ApplicationRegistry::focusedProcess() const
{
    const X11ManagedWindow* window = cache_.window(cache_.focusWindow());
    if (!window || !records_.contains(window->owner()))
        return std::nullopt;
    return window->owner();
}

std::vector<xcb_window_t> X11ApplicationRegistry::windowsOf(ProcessID pid) const
{
    std::vector<xcb_window_t> windows;
    // The stacking list is rebuilt after a batch of events; a window it still
    // holds may be gone already.
    for (const X11ManagedWindow& window : cache_.windows()) {
        if (window.owner() == pid && cache_.window(window.id))
            windows.push_back(window.id);
    }
    return windows;
}

std::vector<xcb_window_t> X11ApplicationRegistry::hideableWindowsOf(ProcessID pid) const
{
    std::vector<xcb_window_t> windows = windowsOf(pid);
    std::erase_if(windows, [this](xcb_window_t id) {
        const X11WindowType type = cache_.window(id)->type;
        return type != X11WindowType::normal && type != X11WindowType::dialog;
    });
    return windows;
}

bool X11ApplicationRegistry::isUntied(ProcessID pid) const
{
    const auto it = records_.find(pid);
    return it != records_.end() && !it->second.tied;
}

QString X11ApplicationRegistry::localizedName(ProcessID pid) const
{
    if (const auto id = applicationID(pid); id && !isUntied(pid)) {
        if (const auto application = applications_.application(*id); application && !application->entry.name.isEmpty())
            return application->entry.name;
        return *id;
    }
    for (const xcb_window_t id : windowsOf(pid)) {
        const X11ManagedWindow* window = cache_.window(id);
        if (!window->className.isEmpty())
            return window->className;
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readLine(256)).trimmed();
    return {};
}

ActivationPolicy X11ApplicationRegistry::activationPolicy(ProcessID pid) const
{
    // A desktop shell's own windows (docks, desktops, notifications) make no
    // application the user switches to, nor does a program Vesk cannot tie
    // to an entry: it is hidden, never offered.
    bool anyWindow = false;
    if (isUntied(pid))
        return windowsOf(pid).empty() ? ActivationPolicy::prohibited : ActivationPolicy::accessory;
    for (const xcb_window_t id : windowsOf(pid)) {
        const X11ManagedWindow* window = cache_.window(id);
        if ((window->type == X11WindowType::normal || window->type == X11WindowType::dialog) && !window->skipTaskbar)
            return ActivationPolicy::regular;
        anyWindow = true;
    }
    if (anyWindow)
        return ActivationPolicy::accessory;
    const auto id = applicationID(pid);
    const auto application = id ? applications_.application(*id) : std::nullopt;
    return application && application->shown ? ActivationPolicy::regular : ActivationPolicy::prohibited;
}

bool X11ApplicationRegistry::isHidden(ProcessID pid) const
{
    const std::vector<xcb_window_t> windows = hideableWindowsOf(pid);
    if (windows.empty())
        return false;
    for (const xcb_window_t id : windows) {
        if (!cache_.window(id)->isMinimized())
            return false;
    }
    return true;
}

bool X11ApplicationRegistry::activate(ProcessID pid, int activationOptions)
{
    const std::vector<xcb_window_t> windows = windowsOf(pid);
    if (!isRunning(pid) || windows.empty())
        return false;
    // Without the option the application's frontmost window comes up; with it
    // every other one is raised first, keeping their order, and the frontmost
    // goes on top. The frontmost is the one on the desktop shown when the
    // application has one there: activation does not carry the user to
    // another desktop. Without one there its frontmost window is brought over
    // first, since activating it where it is would switch desktops (and
    // while the desktop is held, the switch is taken back again).
    const quint32 current = cache_.currentDesktop();
    const auto shown = std::find_if(windows.begin(), windows.end(),
                                    [this, current](xcb_window_t id) { return cache_.window(id)->isOnDesktop(current); });
    const xcb_window_t front = shown == windows.end() ? windows.front() : *shown;
    if (shown == windows.end())
        control_.moveToDesktop(front, current);
    if (activationOptions & ActivateAllWindows) {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (*it != front)
                control_.raise(*it);
        }
    }
    return control_.activate(front);
}

bool X11ApplicationRegistry::hide(ProcessID pid)
{
    if (windowsOf(pid).empty())
        return false;
    askedToHide_.insert(pid);
    const bool hadFocus = activeProcess() == pid || focusedProcess() == pid;
    const bool hidden = iconify(hideableWindowsOf(pid));
    if (hadFocus)
        giveFocusBack(pid);
    return hidden;
}

// A hidden program keeps no focus: the keys would go to what the user cannot
// see (a window the manager cannot iconify, or one it leaves focused). With
// no program before it to take them (its last window closed, say), Vesk
// keeps them.
void X11ApplicationRegistry::giveFocusBack(ProcessID hidden)
{
    // The hidden program's activation may not have been taken in yet.
    for (const std::optional<ProcessID>& candidate : {activePID_, previousActivePID_}) {
        if (!candidate || *candidate == hidden || !isRunning(*candidate) || askedToHide_.contains(*candidate))
            continue;
        if (activate(*candidate, 0)) {
            logger_.log(VeskLogLevel::debug,
                        QStringLiteral("Focus given back to process %1 from a hidden one").arg(*candidate));
            return;
        }
    }
    control_.focusOwnWindow();
    logger_.log(VeskLogLevel::debug, QStringLiteral("Focus taken from a hidden process to Vesk's own window"));
}

bool X11ApplicationRegistry::iconify(const std::vector<xcb_window_t>& windows)
{
    // A window the manager left in sight once is not asked again (nor waited for).
    std::vector<xcb_window_t> asked;
    std::vector<xcb_window_t> refused;
    for (const xcb_window_t id : windows) {
        if (cache_.window(id)->hidden)
            continue;
        (managerIconifies_ && !unansweredIconifies_.contains(id) ? asked : refused).push_back(id);
    }
    for (const xcb_window_t id : asked)
        control_.minimize(id);
    std::vector<xcb_window_t> shown = awaitIconified(asked);
    // A manager that iconifies does so for every window it is asked about
    // (a window it does iconify later proves it does after all).
    if (!shown.empty()) {
        unansweredIconifies_.insert(shown.begin(), shown.end());
        noticeRefusedIconify();
    }
    if (!refused.empty()) {
        const std::vector<xcb_window_t> stillShown = control_.shownOf(refused);
        shown.insert(shown.end(), stillShown.begin(), stillShown.end());
    }
    return shown.empty();
}

std::vector<xcb_window_t> X11ApplicationRegistry::awaitIconified(std::vector<xcb_window_t> windows) const
{
    const QDeadlineTimer deadline(hideReadBackTime);
    while (!windows.empty() && !(windows = control_.shownOf(windows)).empty() && !deadline.hasExpired())
        QThread::msleep(5);
    return windows;
}

void X11ApplicationRegistry::noticeRefusedIconify()
{
    managerIconifies_ = false;
    cannotIconifyLog_.log(logger_, VeskLogLevel::warning,
                          QStringLiteral("The window manager does not iconify windows: hidden "
                                         "applications stay under the overlay"));
}

void X11ApplicationRegistry::forgetAnsweredIconifies()
{
    for (auto it = unansweredIconifies_.begin(); it != unansweredIconifies_.end();) {
        const X11ManagedWindow* window = cache_.window(*it);
        if (window && !window->hidden) {
            ++it;
            continue;
        }
        // Iconified after all, only later than the wait: the manager does iconify.
        if (window && !managerIconifies_) {
            managerIconifies_ = true;
            logger_.log(VeskLogLevel::debug, QStringLiteral("The window manager iconified a window late"));
        }
        it = unansweredIconifies_.erase(it);
    }
}

bool X11ApplicationRegistry::unhide(ProcessID pid)
{
    askedToHide_.erase(pid);
    bool any = false;
    for (const xcb_window_t id : hideableWindowsOf(pid)) {
        if (cache_.window(id)->hidden)
            any = control_.restore(id) || any;
    }
    return any;
}

bool X11ApplicationRegistry::terminate(ProcessID pid)
{
    if (!isRunning(pid) || pid == ownPID_)
        return false;
    const std::vector<xcb_window_t> windows = windowsOf(pid);
    if (windows.empty())
        return signal(pid, SIGTERM);
    for (const xcb_window_t id : windows)
        control_.close(id);
    quitRequested_.insert_or_assign(pid, clock_->now());
    return true;
}

bool X11ApplicationRegistry::forceTerminate(ProcessID pid)
{
    if (!isRunning(pid) || pid == ownPID_)
        return false;
    return signal(pid, SIGKILL);
}

} // namespace vesk::platform
