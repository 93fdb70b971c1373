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
    , processes_(ownPID, std::move(clock))
{
    processes_.onLaunched = [this](ProcessID pid) {
        if (onLaunched)
            onLaunched(pid);
    };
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

// A program no desktop entry describes still has windows to hide and to
// keep out of the holes: it is known by a name no entry can have, and it is
// never one the user allows.
XdgProcessRegistry::Identity X11ApplicationRegistry::identify(ProcessID pid, xcb_window_t window) const
{
    std::optional<QString> applicationID = match(pid, window);
    const X11ManagedWindow* managed = cache_.window(window);
    const bool untied = !applicationID && pid != ownPID_ && managed;
    return {untied ? std::optional(untiedApplicationID(*managed)) : std::move(applicationID), !untied};
}

void X11ApplicationRegistry::addLaunched(ProcessID pid, const QString& applicationID)
{
    processes_.addLaunched(pid, applicationID);
}

void X11ApplicationRegistry::update()
{
    std::map<ProcessID, xcb_window_t> firstWindow;
    for (const X11ManagedWindow& window : cache_.windows()) {
        if (window.owner() != 0)
            firstWindow.emplace(window.owner(), window.id);
    }
    processes_.update(windowOwners(firstWindow),
                      [this, &firstWindow](ProcessID pid) { return identify(pid, firstWindow.at(pid)); });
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

std::vector<ProcessID> X11ApplicationRegistry::windowOwners(const std::map<ProcessID, xcb_window_t>& firstWindow)
{
    std::vector<ProcessID> owners;
    for (const auto& entry : firstWindow)
        owners.push_back(entry.first);
    return owners;
}

bool X11ApplicationRegistry::needsPolling() const
{
    std::vector<ProcessID> owners;
    for (const ProcessID pid : processes()) {
        if (!windowsOf(pid).empty())
            owners.push_back(pid);
    }
    return processes_.needsPolling(owners);
}

std::optional<QString> X11ApplicationRegistry::applicationID(ProcessID pid) const
{
    if (pid == kWindowlessProgramOwner)
        return kUntiedApplicationPrefix + QStringLiteral("windowless");
    return processes_.applicationID(pid);
}

std::optional<ProcessID> X11ApplicationRegistry::activeProcess() const
{
    const X11ManagedWindow* window = cache_.window(cache_.activeWindow());
    if (!window || !isRunning(window->owner()))
        return std::nullopt;
    return window->owner();
}

std::optional<ProcessID> X11ApplicationRegistry::focusedProcess() const
{
    const X11ManagedWindow* window = cache_.window(cache_.focusWindow());
    if (!window || !isRunning(window->owner()))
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

QString X11ApplicationRegistry::localizedName(ProcessID pid) const
{
    if (const std::optional<QString> name = processes_.entryName(pid, applications_))
        return *name;
    for (const xcb_window_t id : windowsOf(pid)) {
        const X11ManagedWindow* window = cache_.window(id);
        if (!window->className.isEmpty())
            return window->className;
    }
    return XdgProcessRegistry::commandName(pid);
}

ActivationPolicy X11ApplicationRegistry::activationPolicy(ProcessID pid) const
{
    // A desktop shell's own windows (docks, desktops, notifications) make no
    // application the user switches to, nor does a program Vesk cannot tie
    // to an entry: it is hidden, never offered.
    bool anyWindow = false;
    if (processes_.isUntied(pid))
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
    const auto shown = std::find_if(windows.begin(), windows.end(), [this, current](xcb_window_t id) {
        return cache_.window(id)->isOnDesktop(current);
    });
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
    return processes_.terminate(pid, [this, pid] {
        const std::vector<xcb_window_t> windows = windowsOf(pid);
        for (const xcb_window_t id : windows)
            control_.close(id);
        return !windows.empty();
    });
}

} // namespace vesk::platform
