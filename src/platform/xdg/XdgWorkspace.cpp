// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgWorkspace.h"

#include "platform/xdg/XdgApplicationProcesses.h"
#include "platform/xdg/XdgProcessRegistry.h"
#include "platform/xdg/XdgRunningApplication.h"

namespace vesk::platform {

namespace {

// Period of poll_ in milliseconds, a quarter second.
constexpr int pollIntervalMs = 250;

} // namespace

XdgWorkspace::XdgWorkspace(std::shared_ptr<XdgApplicationProcesses> processes,
                           const XdgInstalledApplications& applications, XdgLauncher launcher,
                           const QString& queueLabel)
    : processes_(std::move(processes))
    , opener_(applications, std::move(launcher), processes_, queueLabel, [this] { update(); })
    , observers_([this](std::function<void()> delivery) {
        // Each delivery is queued on context_ instead of run at once, so handlers run later from
        // the event loop, never inside post(); context_ is declared before observers_, so it
        // already exists here.
        QMetaObject::invokeMethod(&context_, std::move(delivery), Qt::QueuedConnection);
    })
{
    // The processes already running and the active one are no news for anyone.
    processes_->update();
    // The callbacks are set only after the first update, so processes found at construction and
    // the one already active post no launch or activation.
    processes_->onLaunched = [this](ProcessID pid) { post(WorkspaceNotification::didLaunchApplication, pid); };
    processes_->onActivated = [this](ProcessID pid) { post(WorkspaceNotification::didActivateApplication, pid); };
    // Only configured here; update() starts and stops the timer.
    poll_.setInterval(pollIntervalMs);
    // context_ as receiver ties the connection's life to the workspace's own object.
    QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { update(); });
}

XdgWorkspace::~XdgWorkspace() = default;

void XdgWorkspace::update()
{
    // Taking in the processes may fire onLaunched or onActivated and so post notifications before
    // the desktop's hook runs.
    processes_->update();
    processesUpdated();
    // Starting an active QTimer restarts its interval, so the comparison keeps a running timer
    // from having its next tick postponed by each update.
    if (processes_->needsPolling() != poll_.isActive()) {
        if (processes_->needsPolling())
            poll_.start();
        else
            poll_.stop();
    }
}

std::shared_ptr<RunningApplication> XdgWorkspace::handle(ProcessID pid) const
{
    // A new handle for each call; handles of one pid share the processes but hold them only
    // weakly.
    return std::make_shared<XdgRunningApplication>(processes_, pid);
}

std::vector<std::shared_ptr<RunningApplication>> XdgWorkspace::runningApplications() const
{
    std::vector<std::shared_ptr<RunningApplication>> running;
    // One handle per process the registry lists, in its order.
    for (const ProcessID pid : processes_->processes())
        running.push_back(handle(pid));
    return running;
}

std::shared_ptr<RunningApplication> XdgWorkspace::runningApplication(ProcessID pid) const
{
    // Null for a pid not running, rather than a handle that reads as terminated.
    return processes_->isRunning(pid) ? handle(pid) : nullptr;
}

std::shared_ptr<RunningApplication> XdgWorkspace::frontmostApplication() const
{
    const auto pid = processes_->activeProcess();
    // Null when the registry has no active process.
    return pid ? handle(*pid) : nullptr;
}

std::optional<QString> XdgWorkspace::bundleIdentifierOfProcess(ProcessID pid) const
{
    return processes_->applicationID(pid);
}

std::optional<QUrl> XdgWorkspace::urlForApplication(const QString& bundleIdentifier) const
{
    return opener_.urlForApplication(bundleIdentifier);
}

void XdgWorkspace::openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration,
                                   OpenCompletion completion)
{
    // An empty URL list launches the application without documents.
    opener_.launch(applicationURL, {}, configuration, std::move(completion));
}

void XdgWorkspace::open(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration,
                        OpenCompletion completion)
{
    opener_.launch(applicationURL, urls, configuration, std::move(completion));
}

bool XdgWorkspace::openURL(const QUrl& url)
{
    return opener_.openURL(url);
}

void XdgWorkspace::activateFileViewerSelecting(const QList<QUrl>& fileURLs)
{
    opener_.activateFileViewerSelecting(fileURLs);
}

void XdgWorkspace::waitForCompletions()
{
    opener_.waitForCompletions();
}

WorkspaceObserverToken XdgWorkspace::addObserver(WorkspaceNotification name, WorkspaceNotificationHandler handler)
{
    // Stamps the observer with the current boot time, the clock the processes' start times are
    // read on; the desktop hears of it afterwards.
    const WorkspaceObserverToken token = observers_.add(name, std::move(handler), XdgProcessRegistry::bootTime());
    observersChanged();
    return token;
}

void XdgWorkspace::removeObserver(WorkspaceObserverToken token)
{
    observers_.remove(token);
    observersChanged();
}

bool XdgWorkspace::isObserved(WorkspaceNotification name) const
{
    return observers_.isObserved(name);
}

// A process that ran before an observer came is not launched for it.
void XdgWorkspace::post(WorkspaceNotification name, std::optional<ProcessID> pid)
{
    // A notification about no process carries a null application.
    const std::shared_ptr<RunningApplication> application = pid ? handle(*pid) : nullptr;
    const std::optional<quint64> started =
        name == WorkspaceNotification::didLaunchApplication && pid ? processes_->startTime(*pid) : std::nullopt;
    observers_.post(name, application, started);
}

} // namespace vesk::platform
