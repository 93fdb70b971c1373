// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "platform/Workspace.h"
#include "platform/WorkspaceObservers.h"
#include "platform/xdg/XdgApplicationOpener.h"
#include "platform/xdg/XdgLauncher.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace vesk::platform {

class CompositorWindows;
class WaylandApplicationRegistry;
class XdgInstalledApplications;

// The workspace of a desktop over a Wayland compositor. A running application
// is a process with windows in the compositor's list, or one Vesk launched
// while it lives (WaylandApplicationRegistry); the frontmost is the focused
// window's process. A launch reaches an observer only for a process that
// started after the observer was added. Applications launch through their
// entries' Exec lines (XdgApplicationOpener). The notifications (a process
// taken in, the focused window's process changing) reach their observers on
// the main queue. While someone watches the active Space (the Space monitor,
// for as long as a session runs) the compositor holds the workspace
// (CompositorWindows::holdWorkspace); the compositor tells of no switch, so
// none is posted. Main thread only otherwise.
class WaylandWorkspace final : public Workspace {
public:
    WaylandWorkspace(CompositorWindows& windows, const XdgInstalledApplications& applications, XdgLauncher launcher,
                     ProcessID ownPID, std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~WaylandWorkspace() override;

    std::vector<std::shared_ptr<RunningApplication>> runningApplications() const override;
    std::shared_ptr<RunningApplication> runningApplication(ProcessID pid) const override;
    std::shared_ptr<RunningApplication> frontmostApplication() const override;
    // From the registry, never from /proc.
    std::optional<QString> bundleIdentifierOfProcess(ProcessID pid) const override;
    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override;

    void openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void open(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration,
              OpenCompletion completion) override;
    bool openURL(const QUrl& url) override;
    void activateFileViewerSelecting(const QList<QUrl>& fileURLs) override;

    WorkspaceObserverToken addObserver(WorkspaceNotification name, WorkspaceNotificationHandler handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    // Blocks until the completions handed to the workspace's thread so far have run.
    void waitForCompletions();

private:
    void update();
    void followSpaceWatchers();
    void post(WorkspaceNotification name, ProcessID pid);
    std::shared_ptr<RunningApplication> handle(ProcessID pid) const;

    CompositorWindows& windows_;
    std::shared_ptr<WaylandApplicationRegistry> registry_;
    XdgApplicationOpener opener_;
    // The notifications' and the poll's receiver on the main thread.
    QObject context_;
    // Looks at launched processes without windows and pending quit requests.
    QTimer poll_;
    // Their times on the registry's boot clock.
    WorkspaceObservers observers_;
    bool workspaceHeld_ = false;
};

} // namespace vesk::platform
