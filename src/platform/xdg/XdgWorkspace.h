// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"
#include "platform/WorkspaceObservers.h"
#include "platform/xdg/XdgApplicationOpener.h"
#include "platform/xdg/XdgLauncher.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace vesk::platform {

class XdgApplicationProcesses;
class XdgInstalledApplications;

// The workspace of a Linux desktop over its running processes
// (XdgApplicationProcesses): a running application's handle is an
// XdgRunningApplication, applications launch through their entries' Exec
// lines (XdgApplicationOpener). A launch reaches an observer only for a
// process that started after the observer was added. The notifications (a
// process taken in, the active process changing) reach their observers on the
// main queue. A desktop calls update() whenever its state changes; the
// processes are looked at every quarter second besides while they need it.
// Main thread only otherwise.
class XdgWorkspace : public Workspace {
public:
    ~XdgWorkspace() override;

    std::vector<std::shared_ptr<RunningApplication>> runningApplications() const override;
    std::shared_ptr<RunningApplication> runningApplication(ProcessID pid) const override;
    std::shared_ptr<RunningApplication> frontmostApplication() const override;
    // From the processes, never from /proc.
    std::optional<QString> bundleIdentifierOfProcess(ProcessID pid) const override;
    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override;

    void openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void open(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration,
              OpenCompletion completion) override;
    // Through xdg-open.
    bool openURL(const QUrl& url) override;
    // Opens the folder of the first file (XdgApplicationOpener).
    void activateFileViewerSelecting(const QList<QUrl>& fileURLs) override;

    WorkspaceObserverToken addObserver(WorkspaceNotification name, WorkspaceNotificationHandler handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    // Blocks until the completions handed to the workspace's thread so far have run.
    void waitForCompletions();

protected:
    // `queueLabel` names the completions' thread.
    XdgWorkspace(std::shared_ptr<XdgApplicationProcesses> processes, const XdgInstalledApplications& applications,
                 XdgLauncher launcher, const QString& queueLabel);

    // Takes in the desktop's state.
    void update();
    // With no application for a notification about none.
    void post(WorkspaceNotification name, std::optional<ProcessID> pid);
    bool isObserved(WorkspaceNotification name) const;
    // The notifications' receiver on the main thread, for the desktop's own too.
    QObject& context() { return context_; }

    // What the desktop does once the processes are taken in.
    virtual void processesUpdated() { }
    // What the desktop does when an observer comes or goes.
    virtual void observersChanged() { }

private:
    std::shared_ptr<RunningApplication> handle(ProcessID pid) const;

    std::shared_ptr<XdgApplicationProcesses> processes_;
    XdgApplicationOpener opener_;
    QObject context_;
    // Looks at launched processes without windows and pending quit requests.
    QTimer poll_;
    // Their times on the processes' boot clock.
    WorkspaceObservers observers_;
};

} // namespace vesk::platform
