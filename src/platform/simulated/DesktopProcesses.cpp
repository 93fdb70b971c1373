// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopProcesses.h"

#include "core/Scheduler.h"
#include "platform/DefaultsDomains.h"
#include "platform/PresentationOptionsControlling.h"
#include "platform/simulated/DesktopDisplayLayout.h"
#include "platform/simulated/DesktopOwnProcess.h"
#include "platform/simulated/DesktopOwnWindows.h"
#include "platform/simulated/DesktopWindowStack.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace vesk::platform {

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "vesk.platform.desktop")

bool isStandardWindow(const DesktopWindow& window)
{
    // Standard windows are the ones that count for picking a frontmost application, a main window
    // and a Space to switch to.
    return window.layer == 0 && !window.desktopElement;
}

} // namespace

DesktopProcesses::DesktopProcesses(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

ProcessID DesktopProcesses::nextPID()
{
    // A pid is taken when it is Vesk's or any listed application's, terminated ones included, so
    // pids are never handed out twice.
    auto inUse = [this](ProcessID pid) {
        return pid == desktop_.ownPID()
               || std::any_of(applications_.begin(), applications_.end(),
                              [pid](const DesktopApplication& a) { return a.pid == pid; });
    };
    // Example: with nextPID_ at 500 and pids 500 and 501 taken, 502 is returned and nextPID_ is
    // left at 503.
    while (inUse(nextPID_))
        ++nextPID_;
    return nextPID_++;
}

ProcessID DesktopProcesses::addRunningApplication(const ApplicationSpec& spec)
{
    DesktopApplication app;
    // A requested pid is honoured only when it is positive, not Vesk's and not used by any listed
    // application, terminated ones included; otherwise a fresh pid is taken.
    const bool pidFree = spec.pid && *spec.pid > 0 && !application(*spec.pid) && *spec.pid != desktop_.ownPID();
    app.pid = pidFree ? *spec.pid : nextPID();
    app.bundleIdentifier = spec.bundleIdentifier;
    app.bundlePath = spec.bundlePath;
    // The bundle is looked up by its path when one is given, otherwise by identifier.
    const BundleSpec* bundle = spec.bundlePath         ? desktop_.bundleAtPath(*spec.bundlePath)
                               : spec.bundleIdentifier ? desktop_.bundleForIdentifier(*spec.bundleIdentifier)
                                                       : nullptr;
    // A given path is kept as is; a path is filled in only from a bundle found by identifier.
    if (bundle && !app.bundlePath)
        app.bundlePath = bundle->path;
    // The name falls back from the spec's name to the bundle's name, then to the identifier, then
    // to "process".
    app.name = !spec.name.isEmpty()                ? spec.name
               : bundle && !bundle->name.isEmpty() ? bundle->name
                                                   : spec.bundleIdentifier.value_or(QStringLiteral("process"));
    app.activationPolicy = spec.activationPolicy;
    app.hidden = spec.hidden;
    app.quitBehaviour = spec.quitBehaviour;
    app.quitDelay = spec.quitDelay;
    app.accessibilityResponsive = spec.accessibilityResponsive;
    applications_.push_back(app);
    // Windows are added after the entry is listed and before the launch signal, so observers of
    // the signal see them.
    for (const WindowSpec& window : spec.windows)
        desktop_.windowStack().addWindow(app.pid, window);
    qCInfo(lcDesktop) << "Application launched — pid=" << app.pid
                      << ", bundleID=" << app.bundleIdentifier.value_or(QStringLiteral("none"));
    emit desktop_.applicationLaunched(app.pid);
    return app.pid;
}

const DesktopApplication* DesktopProcesses::application(ProcessID pid) const
{
    for (const DesktopApplication& app : applications_) {
        if (app.pid == pid)
            return &app;
    }
    return nullptr;
}

DesktopApplication* DesktopProcesses::mutableApplication(ProcessID pid)
{
    return const_cast<DesktopApplication*>(application(pid));
}

const DesktopApplication* DesktopProcesses::runningApplication(const QString& bundleIdentifier) const
{
    for (const DesktopApplication& app : applications_) {
        // The first running application with the identifier; terminated entries with it are
        // skipped.
        if (!app.terminated && app.bundleIdentifier == bundleIdentifier)
            return &app;
    }
    return nullptr;
}

std::optional<QString> DesktopProcesses::bundleIdentifierOfProcess(ProcessID pid) const
{
    const DesktopApplication* app = application(pid);
    // A terminated process has no identifier here, although its entry is still listed.
    if (!app || app->terminated)
        return std::nullopt;
    return app->bundleIdentifier;
}

void DesktopProcesses::adoptOwnProcess(ProcessID previous, const OwnApplicationSpec& spec)
{
    DesktopApplication* app = mutableApplication(previous);
    // Without an entry under the previous pid, a new entry is listed for Vesk.
    if (!app) {
        DesktopApplication entry;
        entry.pid = spec.pid;
        applications_.push_back(entry);
        app = &applications_.back();
    }
    app->pid = spec.pid;
    app->bundleIdentifier = spec.bundleIdentifier;
    app->name = spec.name;
    app->activationPolicy = ActivationPolicy::regular;
    // Vesk's windows move to the new pid, and the frontmost mark follows them.
    desktop_.windowStack().transferWindows(previous, spec.pid);
    if (frontmostPID_ == previous)
        frontmostPID_ = spec.pid;
    desktop_.windowStack().bumpRevision();
}

bool DesktopProcesses::activate(ProcessID pid, int activationOptions)
{
    DesktopApplication* app = mutableApplication(pid);
    // Unknown, terminated and activation-prohibited applications cannot be activated.
    if (!app || app->terminated || app->activationPolicy == ActivationPolicy::prohibited)
        return false;
    // Activating an application unhides it first.
    if (app->hidden) {
        app->hidden = false;
        emit desktop_.applicationUnhidden(pid);
    }
    // The Space switch comes before bringing windows forward, so they are raised on the Space that
    // will be shown.
    switchToSpaceOfApplicationIfNeeded(pid);
    bringApplicationWindowsToFront(pid, activationOptions & ActivateAllWindows);
    // Any other application becoming active takes the keyboard from Vesk's panels.
    if (pid != desktop_.ownPID())
        desktop_.ownWindowRegistry().resignKey();
    if (frontmostPID_ != pid) {
        const auto previous = frontmostPID_;
        frontmostPID_ = pid;
        // The deactivation of the previous frontmost application is signalled before the
        // activation, and neither when it was already in front.
        if (previous)
            emit desktop_.applicationDeactivated(*previous);
        emit desktop_.applicationActivated(pid);
    }
    // The windows change notice goes out on every successful activation, even when the application
    // was already in front.
    desktop_.windowStack().windowsDidChange();
    return true;
}

bool DesktopProcesses::hide(ProcessID pid)
{
    DesktopApplication* app = mutableApplication(pid);
    if (!app || app->terminated)
        return false;
    // Vesk cannot be hidden while its presentation options disable hiding.
    if (pid == desktop_.ownPID() && (desktop_.presentationOptions() & PresentationDisableHideApplication))
        return false;
    if (app->refusesHide)
        return false;
    // Hiding a hidden application is a success with no signal.
    if (app->hidden)
        return true;
    app->hidden = true;
    emit desktop_.applicationHidden(pid);
    // Hiding the frontmost application hands the front to another.
    if (frontmostPID_ == pid)
        chooseNewFrontmost(pid);
    desktop_.windowStack().windowsDidChange();
    return true;
}

bool DesktopProcesses::unhide(ProcessID pid)
{
    DesktopApplication* app = mutableApplication(pid);
    if (!app || app->terminated)
        return false;
    if (!app->hidden)
        return true;
    app->hidden = false;
    emit desktop_.applicationUnhidden(pid);
    desktop_.windowStack().windowsDidChange();
    return true;
}

bool DesktopProcesses::terminate(ProcessID pid)
{
    DesktopApplication* app = mutableApplication(pid);
    if (!app || app->terminated)
        return false;
    if (pid == desktop_.ownPID()) {
        // Vesk's own process goes through its delegate; true means the request was made, not that
        // the process ended.
        desktop_.ownProcess().requestOwnTermination();
        return true;
    }
    switch (app->quitBehaviour) {
    case QuitBehaviour::quits:
        finishTermination(pid);
        break;
    case QuitBehaviour::quitsLater:
        // Repeated requests while a quit is pending schedule nothing more.
        if (!app->quitPending) {
            app->quitPending = true;
            desktop_.scheduler().asyncAfter(app->quitDelay, [this, guard = QPointer<SimulatedDesktop>(&desktop_), pid] {
                // The delayed quit does nothing when the desktop is gone, or when the application
                // ended meanwhile, for example by a forced quit.
                if (!guard)
                    return;
                const DesktopApplication* current = application(pid);
                if (current && !current->terminated)
                    finishTermination(pid);
            });
        }
        break;
    case QuitBehaviour::refuses:
        // A refusal still returns true: the request reached the application.
        qCInfo(lcDesktop) << "Application refused to quit — pid=" << pid;
        break;
    }
    return true;
}

bool DesktopProcesses::forceTerminate(ProcessID pid)
{
    const DesktopApplication* app = application(pid);
    if (!app || app->terminated)
        return false;
    if (pid == desktop_.ownPID()) {
        // A forced quit of Vesk still runs its will-terminate handler and signal.
        desktop_.ownProcess().endOwnProcess();
        return true;
    }
    finishTermination(pid);
    return true;
}

void DesktopProcesses::setQuitBehaviour(ProcessID pid, QuitBehaviour behaviour, double delay)
{
    if (DesktopApplication* app = mutableApplication(pid)) {
        app->quitBehaviour = behaviour;
        app->quitDelay = delay;
    }
}

void DesktopProcesses::setAccessibilityResponsive(ProcessID pid, bool responsive)
{
    if (DesktopApplication* app = mutableApplication(pid))
        app->accessibilityResponsive = responsive;
}

void DesktopProcesses::setRefusesHide(ProcessID pid, bool refuses)
{
    if (DesktopApplication* app = mutableApplication(pid))
        app->refusesHide = refuses;
}

void DesktopProcesses::finishTermination(ProcessID pid)
{
    DesktopApplication* app = mutableApplication(pid);
    if (!app || app->terminated)
        return;
    // The entry stays listed, marked terminated, so its pid stays taken and lookups still find it.
    app->terminated = true;
    app->quitPending = false;
    // Its windows are dropped before a new frontmost application is chosen from the stacking
    // order.
    desktop_.windowStack().dropWindowsOf(pid);
    qCInfo(lcDesktop) << "Application terminated — pid=" << pid;
    if (frontmostPID_ == pid)
        chooseNewFrontmost(pid);
    // The new frontmost application's signals go out before the termination signal.
    emit desktop_.applicationTerminated(pid);
    desktop_.windowStack().windowsDidChange();
}

void DesktopProcesses::chooseNewFrontmost(ProcessID leaving)
{
    // A candidate must be running, shown, have the regular activation policy and not be the one
    // leaving.
    auto eligible = [&](const DesktopApplication* app) {
        return app && app->pid != leaving && !app->terminated && !app->hidden
               && app->activationPolicy == ActivationPolicy::regular;
    };
    const DesktopWindowStack& windows = desktop_.windowStack();
    std::optional<ProcessID> next;
    // The owner of the first on-screen standard window in stacking order wins.
    for (WindowNumber number : windows.stackingOrder()) {
        const DesktopWindow& window = *windows.window(number);
        if (windows.isOnScreen(window) && isStandardWindow(window) && eligible(application(window.ownerPID))) {
            next = window.ownerPID;
            break;
        }
    }
    if (!next) {
        // With no such window, Finder takes the front if it qualifies; otherwise no application is
        // frontmost.
        const DesktopApplication* finder = runningApplication(kFinderBundleIdentifier);
        if (eligible(finder))
            next = finder->pid;
    }
    frontmostPID_ = next;
    // The leaving application is always signalled as deactivated, even when no successor is found.
    emit desktop_.applicationDeactivated(leaving);
    if (next)
        emit desktop_.applicationActivated(*next);
}

void DesktopProcesses::bringApplicationWindowsToFront(ProcessID pid, bool allWindows)
{
    DesktopWindowStack& windows = desktop_.windowStack();
    if (!allWindows) {
        // Without the all-windows option only the main window comes forward, and nothing does when
        // there is none.
        if (const auto main = mainWindow(pid))
            windows.bringToFront(*main);
        return;
    }
    std::vector<WindowNumber> owned;
    for (WindowNumber number : windows.stackingOrder()) {
        if (windows.window(number)->ownerPID == pid)
            owned.push_back(number);
    }
    // The windows are brought forward from the last listed to the first, so the first ends
    // frontmost and their order among themselves holds.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        windows.bringToFront(*it);
}

void DesktopProcesses::switchToSpaceOfApplicationIfNeeded(ProcessID pid)
{
    // Activating an application whose windows are all on another Space moves
    // to that Space, unless the Dock was told not to.
    const QVariant swoosh = appliedDockPreferences_.value(QStringLiteral("workspaces-auto-swoosh"));
    // Only an explicit false stops the switch; an absent setting allows it.
    if (swoosh.isValid() && !swoosh.toBool())
        return;
    const DesktopWindowStack& windows = desktop_.windowStack();
    std::optional<int> target;
    for (const DesktopWindow* window : windows.windowsOf(pid)) {
        // Non-standard, minimized and ordered-out windows neither block nor choose a switch.
        if (!isStandardWindow(*window) || window->minimized || !window->orderedIn)
            continue;
        // Any qualifying window already on screen means no switch at all.
        if (windows.isOnScreen(*window))
            return;
        // The first qualifying window with a nonzero Space picks the target.
        if (!target && window->spaceID != 0)
            target = window->spaceID;
    }
    if (target)
        desktop_.displayLayout().switchToSpace(*target);
}

std::optional<WindowNumber> DesktopProcesses::mainWindow(ProcessID pid) const
{
    const DesktopApplication* app = application(pid);
    if (!app)
        return std::nullopt;
    const DesktopWindowStack& windows = desktop_.windowStack();
    // A set main window is used whenever it exists and is not minimized, even when ordered out or
    // on another Space.
    if (app->mainWindow) {
        const DesktopWindow* w = windows.window(*app->mainWindow);
        if (w && !w->minimized)
            return app->mainWindow;
    }
    for (const DesktopWindow* w : windows.windowsOf(pid)) {
        // Otherwise the first standard, unminimized, ordered-in window with Space 0 or on screen,
        // or any such window while the application is hidden.
        if (isStandardWindow(*w) && !w->minimized && w->orderedIn
            && (w->spaceID == 0 || windows.isOnScreen(*w) || app->hidden))
            return w->number;
    }
    return std::nullopt;
}

void DesktopProcesses::setMainWindow(ProcessID pid, WindowNumber number)
{
    DesktopApplication* app = mutableApplication(pid);
    DesktopWindowStack& windows = desktop_.windowStack();
    const DesktopWindow* w = windows.window(number);
    // A window that does not exist or belongs to another process is ignored.
    if (!app || !w || w->ownerPID != pid)
        return;
    app->mainWindow = number;
    windows.bringToFront(number);
    windows.windowsDidChange();
}

void DesktopProcesses::forgetMainWindow(WindowNumber number)
{
    // The window stops being the main window of every application that had it.
    for (DesktopApplication& app : applications_) {
        if (app.mainWindow == number)
            app.mainWindow.reset();
    }
}

bool DesktopProcesses::restartDock()
{
    const DesktopApplication* dock = runningApplication(kDockBundleIdentifier);
    if (!dock)
        return false;
    // The new Dock keeps only the identifier, path, name and activation policy; everything else
    // comes from a fresh spec, and it gets a new pid.
    ApplicationSpec spec;
    spec.bundleIdentifier = dock->bundleIdentifier;
    spec.bundlePath = dock->bundlePath;
    spec.name = dock->name;
    spec.activationPolicy = dock->activationPolicy;
    // The old Dock ends first, so the lookup by identifier finds the new one afterwards.
    finishTermination(dock->pid);
    addRunningApplication(spec);
    // The preferences are read at each restart, so defaults written later take effect only at the
    // next one.
    readDockPreferences();
    ++dockRestartCount_;
    emit desktop_.dockRestarted();
    return true;
}

void DesktopProcesses::readDockPreferences()
{
    // The applied preferences are replaced as a whole by the domain's current contents.
    appliedDockPreferences_ = desktop_.defaults().domain(kDockBundleIdentifier);
}

} // namespace vesk::platform
