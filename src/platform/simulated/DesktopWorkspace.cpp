// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopWorkspace.h"

#include "core/Scheduler.h"
#include "platform/simulated/DesktopRunningApplication.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWorkspace, "vesk.platform.workspace")

namespace vesk::platform {

namespace {

WindowSpec defaultWindow(const QString& title)
{
    WindowSpec spec;
    spec.title = title;
    spec.bounds = QRectF(120, 120, 960, 640);
    return spec;
}

} // namespace

// The observers get a delivery function that hands each notification to the desktop's scheduler
// with async, so handlers run on a later scheduler turn rather than inside post.
DesktopWorkspace::DesktopWorkspace(SimulatedDesktop& desktop)
    : desktop_(desktop)
    , completionQueue_(QStringLiteral("vesk.platform.workspace-completions"))
    , observers_([&desktop](std::function<void()> delivery) { desktop.scheduler().async(std::move(delivery)); })
{
    // The desktop's signals are relayed as workspace notifications. The lambdas capture this but
    // use the desktop as their context object, so the connections are kept here for the destructor
    // to cut.
    desktopConnections_ = {
        QObject::connect(&desktop_, &SimulatedDesktop::applicationLaunched, &desktop_,
                         [this](ProcessID pid) { post(WorkspaceNotification::didLaunchApplication, pid); }),
        QObject::connect(&desktop_, &SimulatedDesktop::applicationActivated, &desktop_,
                         [this](ProcessID pid) { post(WorkspaceNotification::didActivateApplication, pid); }),
        QObject::connect(&desktop_, &SimulatedDesktop::activeSpaceChanged, &desktop_,
                         [this] { post(WorkspaceNotification::activeSpaceDidChange, std::nullopt); }),
    };
}

DesktopWorkspace::~DesktopWorkspace()
{
    for (const QMetaObject::Connection& connection : desktopConnections_)
        QObject::disconnect(connection);
}

// Each call builds fresh wrappers that refer to the desktop by pid. Applications the desktop still
// lists but has marked terminated are left out.
std::vector<std::shared_ptr<RunningApplication>> DesktopWorkspace::runningApplications() const
{
    std::vector<std::shared_ptr<RunningApplication>> running;
    for (const DesktopApplication& app : desktop_.applications()) {
        if (!app.terminated)
            running.push_back(std::make_shared<DesktopRunningApplication>(desktop_, app.pid));
    }
    return running;
}

std::shared_ptr<RunningApplication> DesktopWorkspace::runningApplication(ProcessID pid) const
{
    // Null both for a pid the desktop does not know and for one whose application has terminated.
    const DesktopApplication* app = desktop_.application(pid);
    if (!app || app->terminated)
        return nullptr;
    return std::make_shared<DesktopRunningApplication>(desktop_, pid);
}

std::shared_ptr<RunningApplication> DesktopWorkspace::frontmostApplication() const
{
    // A frontmost pid whose application has terminated also yields null, through
    // runningApplication.
    if (const auto pid = desktop_.frontmostPID())
        return runningApplication(*pid);
    return nullptr;
}

std::optional<QString> DesktopWorkspace::bundleIdentifierOfProcess(ProcessID pid) const
{
    return desktop_.bundleIdentifierOfProcess(pid);
}

std::optional<QUrl> DesktopWorkspace::urlForApplication(const QString& bundleIdentifier) const
{
    const BundleSpec* bundle = desktop_.bundleForIdentifier(bundleIdentifier);
    if (!bundle)
        return std::nullopt;
    return desktop_.urlForPlatformPath(bundle->path);
}

void DesktopWorkspace::openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration,
                                       OpenCompletion completion)
{
    launch(applicationURL, {}, configuration, std::move(completion));
}

void DesktopWorkspace::open(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration,
                            OpenCompletion completion)
{
    launch(applicationURL, urls, configuration, std::move(completion));
}

bool DesktopWorkspace::openURL(const QUrl& url)
{
    // Every URL is recorded, invalid ones included; the result only reports whether the URL is
    // valid, and nothing is opened.
    openedURLs_.append(url);
    return url.isValid();
}

void DesktopWorkspace::activateFileViewerSelecting(const QList<QUrl>& fileURLs)
{
    revealedFileSelections_.push_back(fileURLs);
}

WorkspaceObserverToken DesktopWorkspace::addObserver(WorkspaceNotification name, WorkspaceNotificationHandler handler)
{
    return observers_.add(name, std::move(handler));
}

void DesktopWorkspace::removeObserver(WorkspaceObserverToken token)
{
    observers_.remove(token);
}

void DesktopWorkspace::post(WorkspaceNotification name, std::optional<ProcessID> pid)
{
    std::shared_ptr<RunningApplication> application;
    // Notifications without a process, such as activeSpaceDidChange, reach observers with a null
    // application.
    if (pid)
        application = std::make_shared<DesktopRunningApplication>(desktop_, *pid);
    observers_.post(name, application);
}

bool DesktopWorkspace::waitForCompletions()
{
    // The count is read once, before the sync. Blocks handed over after that read may or may not
    // have run, and the next wait covers them. Example: three completions handed over and none
    // waited through, so one sync runs and waitedThrough becomes 3; a second call with nothing new
    // returns false at once.
    const std::uint64_t handedOver = handedOver_.load();
    if (handedOver == waitedThrough_.load())
        return false;
    // The queue is serial, so this empty block runs only after every block queued before it; when
    // sync returns, those completions have run.
    completionQueue_.sync([] {});
    waitedThrough_.store(handedOver);
    return true;
}

void DesktopWorkspace::runOnSystemThread(std::function<void()> work)
{
    ++handedOver_;
    completionQueue_.async(std::move(work));
}

void DesktopWorkspace::complete(const OpenCompletion& completion, std::optional<ProcessID> pid,
                                std::optional<QString> error)
{
    // Without a completion nothing is queued and the hand-over count stays the same.
    if (!completion)
        return;
    std::shared_ptr<RunningApplication> application;
    if (pid)
        application = std::make_shared<DesktopRunningApplication>(desktop_, *pid);
    // The application wrapper is built on the calling thread; only the call to the completion
    // moves to the completion queue.
    runOnSystemThread([completion, application, error] { completion(application, error); });
}

void DesktopWorkspace::launch(const QUrl& applicationURL, const QList<QUrl>& documents,
                              const OpenConfiguration& configuration, OpenCompletion completion)
{
    // Every request is recorded before any lookup, so failing requests appear in openRequests too.
    requests_.push_back(OpenRequest{documents, applicationURL, configuration});
    const auto path = desktop_.platformPathForURL(applicationURL);
    const BundleSpec* bundle = path ? desktop_.bundleAtPath(*path) : nullptr;
    if (!bundle) {
        qCWarning(lcWorkspace) << "Open failed, no application at" << applicationURL.toString();
        // Fails both when the URL maps to no platform path and when no bundle is at that path. The
        // message names the application by the base name of the URL path, e.g. a path ending in
        // Notes.app gives "Notes".
        complete(completion, std::nullopt,
                 QStringLiteral("The application \"%1\" could not be found.")
                     .arg(QFileInfo(applicationURL.path()).completeBaseName()));
        return;
    }
    // The lambdas below capture this copy, not a pointer into the desktop's bundle list.
    const BundleSpec spec = *bundle;
    if (spec.launch.launchError) {
        // A scripted launch error completes with no process and nothing is scheduled.
        complete(completion, std::nullopt, *spec.launch.launchError);
        return;
    }

    // A running instance is the first non-terminated application with the same bundle path.
    const DesktopApplication* existing = nullptr;
    for (const DesktopApplication& app : desktop_.applications()) {
        if (!app.terminated && app.bundlePath == spec.path) {
            existing = &app;
            break;
        }
    }
    const bool newWindowOfRunning = configuration.arguments.contains(QStringLiteral("--new-window"));
    // Cases: running and no new instance asked for means reuse; running, new instance asked for,
    // and --new-window given also means reuse; running and a new instance asked for without the
    // flag means a new process; nothing running means a new process.
    if (existing && (!configuration.createsNewApplicationInstance || newWindowOfRunning)) {
        const ProcessID pid = existing->pid;
        // Reuse happens on the next scheduler turn, without the launch delay. Each scheduled block
        // checks the desktop guard and does nothing once the desktop is gone.
        desktop_.scheduler().async([this, guard = QPointer<SimulatedDesktop>(&desktop_), pid, spec, documents,
                                    configuration, completion, newWindowOfRunning] {
            if (!guard)
                return;
            // The application may have quit between the request and this turn.
            const DesktopApplication* app = desktop_.application(pid);
            if (!app || app->terminated) {
                complete(completion, std::nullopt, QStringLiteral("The application quit while it was being opened."));
                return;
            }
            // Unlike a fresh launch, this path activates even when the configuration hides.
            if (configuration.activates)
                desktop_.activate(pid, 0);
            // A running application opens the documents, and a new window when
            // it has none or is asked for one.
            if (!documents.isEmpty() || newWindowOfRunning || desktop_.windowsOf(pid).empty())
                scheduleWindows(pid, spec.launch, documents, configuration.activates);
            // Completes with the running pid even when no new window is scheduled.
            complete(completion, pid, std::nullopt);
        });
        return;
    }

    // A fresh process starts only after the bundle's launch delay, 0.1 by default.
    desktop_.scheduler().asyncAfter(spec.launch.launchDelay, [this, guard = QPointer<SimulatedDesktop>(&desktop_), spec,
                                                              documents, configuration, completion] {
        if (!guard)
            return;
        ApplicationSpec app;
        app.bundleIdentifier = spec.bundleIdentifier;
        app.bundlePath = spec.path;
        // The display name wins over the bundle name when one is given.
        app.name = spec.displayName.value_or(spec.name);
        app.activationPolicy = spec.launch.activationPolicy;
        app.hidden = configuration.hides;
        app.quitBehaviour = spec.launch.quitBehaviour;
        app.quitDelay = spec.launch.quitDelay;
        const ProcessID pid = desktop_.addRunningApplication(app);
        // A hidden launch is never activated, even when activation is asked for.
        if (configuration.activates && !configuration.hides)
            desktop_.activate(pid, 0);
        scheduleWindows(pid, spec.launch, documents, configuration.activates);
        // The completion is queued as soon as the process exists, before its windows, which follow
        // after the window delay.
        complete(completion, pid, std::nullopt);
    });
}

void DesktopWorkspace::scheduleWindows(ProcessID pid, const LaunchBehaviour& behaviour, const QList<QUrl>& documents,
                                       bool activates)
{
    // Never means no windows and no timer at all.
    if (behaviour.appearance == WindowAppearance::never)
        return;
    desktop_.scheduler().asyncAfter(behaviour.windowDelay, [this, guard = QPointer<SimulatedDesktop>(&desktop_), pid,
                                                            behaviour, documents, activates] {
        if (!guard)
            return;
        const DesktopApplication* app = desktop_.application(pid);
        // The application may have quit during the window delay; then no windows appear.
        if (!app || app->terminated)
            return;
        std::vector<WindowSpec> windows;
        // The first scripted window serves as the template, or the default window titled after the
        // application when none is scripted.
        const WindowSpec templateWindow =
            behaviour.windows.empty() ? defaultWindow(app->name) : behaviour.windows.front();
        // With documents, each one gets a copy of the template titled by its file name, or by the
        // whole URL when that has no file name. Without documents, all scripted windows appear, or
        // the single default one.
        if (!documents.isEmpty()) {
            for (const QUrl& document : documents) {
                WindowSpec window = templateWindow;
                const QString name = document.fileName();
                window.title = name.isEmpty() ? document.toString() : name;
                windows.push_back(window);
            }
        } else {
            windows = behaviour.windows.empty() ? std::vector<WindowSpec>{templateWindow} : behaviour.windows;
        }
        // Taken by value so the display and space overrides below do not change the behaviour's
        // list.
        for (WindowSpec window : windows) {
            if (behaviour.appearance == WindowAppearance::onOtherSpace && !desktop_.displays().empty()) {
                // The display index is clamped into range, e.g. display 5 with two displays
                // becomes 1.
                const int display = std::clamp(window.display.value_or(0), 0, int(desktop_.displays().size()) - 1);
                const DesktopDisplay& d = desktop_.displays()[display];
                // other is a position in the display's spaceIDs, not a Space ID: the first Space
                // that is not the active one.
                int other = -1;
                for (int i = 0; i < int(d.spaceIDs.size()); ++i) {
                    if (d.spaceIDs[i] != d.activeSpaceID) {
                        other = i;
                        break;
                    }
                }
                // A display with only its active Space gets a new Space, and the window goes to
                // its last position.
                if (other < 0) {
                    desktop_.addSpace(display);
                    other = int(desktop_.displays()[display].spaceIDs.size()) - 1;
                }
                window.display = display;
                window.space = other;
            }
            desktop_.addWindow(pid, window);
        }
        qCInfo(lcWorkspace) << "Windows appeared — pid=" << pid << ", count=" << windows.size();
        // Windows scripted onto another Space stay there: the launch does not follow them.
        if (activates && desktop_.frontmostPID() == pid && behaviour.appearance != WindowAppearance::onOtherSpace)
            desktop_.activate(pid, 0);
    });
}

} // namespace vesk::platform
