// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgApplicationOpener.h"

#include "logging/VeskLogOnce.h"
#include "platform/xdg/XdgApplicationProcesses.h"
#include "platform/xdg/XdgApplicationsFolder.h"
#include "platform/xdg/XdgInstalledApplications.h"
#include "platform/xdg/XdgRunningApplication.h"

#include <QFileInfo>
#include <QProcess>

namespace vesk::platform {

XdgApplicationOpener::XdgApplicationOpener(const XdgInstalledApplications& applications, XdgLauncher launcher,
                                           std::shared_ptr<XdgApplicationProcesses> processes,
                                           const QString& queueLabel, std::function<void()> launched)
    : applications_(applications)
    , launcher_(std::move(launcher))
    , processes_(std::move(processes))
    , launched_(std::move(launched))
    , completionQueue_(queueLabel)
    , logger_(QStringLiteral("XdgApplicationOpener"))
{
}

std::optional<QUrl> XdgApplicationOpener::urlForApplication(const QString& bundleIdentifier) const
{
    // Only ids found by the last scan get a URL; the entry does not have to be shown in menus.
    if (!applications_.application(bundleIdentifier))
        return std::nullopt;
    return XdgApplicationsFolder::bundleURL(bundleIdentifier);
}

void XdgApplicationOpener::launch(const QUrl& applicationURL, const QList<QUrl>& documents,
                                  const OpenConfiguration& configuration, OpenCompletion completion)
{
    const std::optional<XdgApplication> application = applications_.application(applicationURL);
    if (!application) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Open failed, no application at %1").arg(applicationURL.toString()));
        // The message names the bundle without its suffix: "/Applications/org.x.App.app" gives
        // "org.x.App".
        complete(std::move(completion), std::nullopt,
                 QStringLiteral("The application \"%1\" could not be found.")
                     .arg(QFileInfo(applicationURL.path()).completeBaseName()));
        return;
    }
    // A running application is brought up; documents go to its Exec line,
    // which hands them to the running instance where the application does so.
    const std::optional<ProcessID> running = processes_->runningProcess(application->id);
    // An existing process is reused only when there are no documents and no new instance is asked
    // for; otherwise a launch follows even if the application runs.
    if (running && documents.isEmpty() && !configuration.createsNewApplicationInstance) {
        // Activation is asked for with no ActivationOption flags set.
        if (configuration.activates)
            processes_->activate(*running, 0);
        complete(std::move(completion), running, std::nullopt);
        return;
    }
    if (configuration.hides) {
        // As a function-local static, this note is shared by every opener in the process, so it is
        // written once overall.
        static VeskLogOnce logged;
        logged.log(logger_, VeskLogLevel::info,
                   QStringLiteral("Launching hidden is not possible here: the application's windows show"));
    }
    // The hides request is not passed on; the launch goes ahead with the documents and extra
    // arguments.
    const XdgLaunchResult result = launcher_.launch(*application, documents, configuration.arguments);
    // A launch that reports no error but starts no process also fails. Its message falls back to
    // one naming the entry's Name.
    if (result.error || result.processIDs.empty()) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Launch failed: %1").arg(result.error.value_or(QString())));
        complete(std::move(completion), std::nullopt,
                 result.error.value_or(
                     QStringLiteral("The application \"%1\" could not be launched.").arg(application->entry.name)));
        return;
    }
    // Every process is registered before launched_ and the completion run, so both already see the
    // application as running.
    for (const qint64 pid : result.processIDs)
        processes_->addLaunched(ProcessID(pid), application->id);
    if (launched_)
        launched_();
    // With several processes, the completion gets only the first one.
    complete(std::move(completion), ProcessID(result.processIDs.front()), std::nullopt);
}

void XdgApplicationOpener::complete(OpenCompletion completion, std::optional<ProcessID> pid,
                                    std::optional<QString> error)
{
    // Without a completion nothing is queued, and no running-application handle is made.
    if (!completion)
        return;
    const std::shared_ptr<RunningApplication> application =
        pid ? std::make_shared<XdgRunningApplication>(processes_, *pid) : nullptr;
    // The completion and its arguments are captured by value and run later on completionQueue_,
    // not on the caller's thread.
    completionQueue_.async(
        [completion = std::move(completion), application, error] { completion(application, error); });
}

void XdgApplicationOpener::waitForCompletions()
{
    // The empty block returns only after every completion queued before it has run, because the
    // queue runs its tasks one at a time.
    completionQueue_.sync([] {});
}

bool XdgApplicationOpener::openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // True means only that xdg-open was started, not that the URL was opened.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

void XdgApplicationOpener::activateFileViewerSelecting(const QList<QUrl>& fileURLs)
{
    // Only the first URL matters; if it is not a local file, nothing is opened.
    if (fileURLs.isEmpty() || !fileURLs.front().isLocalFile())
        return;
    static VeskLogOnce logged;
    logged.log(logger_, VeskLogLevel::info,
               QStringLiteral("The file browser opens the folder; it is not asked to select the files"));
    // absolutePath gives the folder holding the file, not the file's own path.
    const QString folder = QFileInfo(fileURLs.front().toLocalFile()).absolutePath();
    QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString()});
}

} // namespace vesk::platform
