// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SerialQueue.h"
#include "logging/VeskLogger.h"
#include "platform/Workspace.h"
#include "platform/xdg/XdgLauncher.h"

#include <functional>
#include <memory>
#include <optional>

namespace vesk::platform {

class XdgApplicationProcesses;
class XdgInstalledApplications;

// What a Linux desktop's workspace opens: installed applications through
// their entries' Exec lines (an application already running without
// documents to open is activated instead), URLs and folders through
// xdg-open. Completions run on a thread of the opener's own. Main thread
// only otherwise.
class XdgApplicationOpener {
public:
    // `launched` runs after processes have started and been added to `processes`.
    XdgApplicationOpener(const XdgInstalledApplications& applications, XdgLauncher launcher,
                         std::shared_ptr<XdgApplicationProcesses> processes, const QString& queueLabel,
                         std::function<void()> launched);

    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const;
    void launch(const QUrl& applicationURL, const QList<QUrl>& documents, const OpenConfiguration& configuration,
                OpenCompletion completion);
    bool openURL(const QUrl& url);
    // Opens the folder of the first file: the desktop's file browsers take no
    // common request to select files.
    void activateFileViewerSelecting(const QList<QUrl>& fileURLs);
    // Blocks until the completions handed to the opener's thread so far have run.
    void waitForCompletions();

private:
    void complete(OpenCompletion completion, std::optional<ProcessID> pid, std::optional<QString> error);

    const XdgInstalledApplications& applications_;
    XdgLauncher launcher_;
    std::shared_ptr<XdgApplicationProcesses> processes_;
    std::function<void()> launched_;
    SerialQueue completionQueue_;
    VeskLogger logger_;
};

} // namespace vesk::platform
