// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandWorkspace.h"

#include "platform/wayland/CompositorWindows.h"
#include "platform/wayland/WaylandApplicationRegistry.h"
#include "platform/xdg/XdgProcessRegistry.h"
#include "platform/xdg/XdgRunningApplication.h"

namespace vesk::platform {

namespace {

constexpr int pollIntervalMs = 250;

} // namespace

WaylandWorkspace::WaylandWorkspace(CompositorWindows& windows, const XdgInstalledApplications& applications,
                                   XdgLauncher launcher, ProcessID ownPID, std::shared_ptr<const Clock> clock)
    : windows_(windows)
    , registry_(std::make_shared<WaylandApplicationRegistry>(windows, applications, ownPID, std::move(clock)))
    , opener_(applications, std::move(launcher), registry_,
              QStringLiteral("vesk.platform.wayland.workspace-completions"), [this] { update(); })
    , observers_([this](std::function<void()> delivery) {
        QMetaObject::invokeMethod(&context_, std::move(delivery), Qt::QueuedConnection);
    })
{
    // The processes already running and the active one are no news for anyone.
    registry_->update();
    registry_->onLaunched = [this](ProcessID pid) { post(WorkspaceNotification::didLaunchApplication, pid); };
    registry_->onActivated = [this](ProcessID pid) { post(WorkspaceNotification::didActivateApplication, pid); };
    poll_.setInterval(pollIntervalMs);
    QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { update(); });
    windows_.observeChanges(&context_, [this] { update(); });
}

WaylandWorkspace::~WaylandWorkspace()
{
    if (workspaceHeld_)
        windows_.holdWorkspace(false);
}

void WaylandWorkspace::update()
{
    registry_->update();
    if (registry_->needsPolling() != poll_.isActive()) {
        if (registry_->needsPolling())
            poll_.start();
        else
            poll_.stop();
    }
}

std::shared_ptr<RunningApplication> WaylandWorkspace::handle(ProcessID pid) const
{
    return std::make_shared<XdgRunningApplication>(registry_, pid);
}

std::vector<std::shared_ptr<RunningApplication>> WaylandWorkspace::runningApplications() const
{
    std::vector<std::shared_ptr<RunningApplication>> running;
    for (const ProcessID pid : registry_->processes())
        running.push_back(handle(pid));
    return running;
}

std::shared_ptr<RunningApplication> WaylandWorkspace::runningApplication(ProcessID pid) const
{
    return registry_->isRunning(pid) ? handle(pid) : nullptr;
}

std::shared_ptr<RunningApplication> WaylandWorkspace::frontmostApplication() const
{
    const auto pid = registry_->activeProcess();
    return pid ? handle(*pid) : nullptr;
}

std::optional<QString> WaylandWorkspace::bundleIdentifierOfProcess(ProcessID pid) const
{
    return registry_->applicationID(pid);
}

std::optional<QUrl> WaylandWorkspace::urlForApplication(const QString& bundleIdentifier) const
{
    return opener_.urlForApplication(bundleIdentifier);
}

void WaylandWorkspace::openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration,
                                       OpenCompletion completion)
{
    opener_.launch(applicationURL, {}, configuration, std::move(completion));
}

void WaylandWorkspace::open(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration,
                            OpenCompletion completion)
{
    opener_.launch(applicationURL, urls, configuration, std::move(completion));
}

bool WaylandWorkspace::openURL(const QUrl& url)
{
    return opener_.openURL(url);
}

void WaylandWorkspace::activateFileViewerSelecting(const QList<QUrl>& fileURLs)
{
    opener_.activateFileViewerSelecting(fileURLs);
}

void WaylandWorkspace::waitForCompletions()
{
    opener_.waitForCompletions();
}

WorkspaceObserverToken WaylandWorkspace::addObserver(WorkspaceNotification name, WorkspaceNotificationHandler handler)
{
    const WorkspaceObserverToken token = observers_.add(name, std::move(handler), XdgProcessRegistry::bootTime());
    followSpaceWatchers();
    return token;
}

void WaylandWorkspace::removeObserver(WorkspaceObserverToken token)
{
    observers_.remove(token);
    followSpaceWatchers();
}

void WaylandWorkspace::followSpaceWatchers()
{
    const bool watched = observers_.isObserved(WorkspaceNotification::activeSpaceDidChange);
    if (watched == workspaceHeld_)
        return;
    workspaceHeld_ = watched;
    windows_.holdWorkspace(watched);
}

// A process that ran before an observer came is not launched for it.
void WaylandWorkspace::post(WorkspaceNotification name, ProcessID pid)
{
    const std::optional<quint64> started =
        name == WorkspaceNotification::didLaunchApplication ? registry_->startTime(pid) : std::nullopt;
    observers_.post(name, handle(pid), started);
}

} // namespace vesk::platform
