// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/ChromiumWindowMaterializer.h"

namespace vesk {

// An empty isSupported makes materialize fall back to the fixed bundle list.
ChromiumWindowMaterializer::ChromiumWindowMaterializer(std::shared_ptr<WorkspaceControlling> workspace,
                                                       std::function<bool(const QString&)> isSupported)
    : workspace_(std::move(workspace))
    , isSupported_(std::move(isSupported))
{
}

// The list is built on first use. A bundle identifier must match one of its six entries exactly.
const std::set<QString>& ChromiumWindowMaterializer::supportedBundleIDs()
{
    static const std::set<QString> ids{
        QStringLiteral("com.google.Chrome"),     QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"), QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.vivaldi.Vivaldi"),   QStringLiteral("com.operasoftware.Opera"),
    };
    return ids;
}

const QStringList& ChromiumWindowMaterializer::launchArguments()
{
    // Every new instance gets these arguments, so it opens one new window on a blank page.
    static const QStringList arguments{QStringLiteral("--new-window"), QStringLiteral("about:blank")};
    return arguments;
}

WindowMaterializationOutcome ChromiumWindowMaterializer::materialize(const QString& bundleID,
                                                                     const std::optional<QUrl>& applicationURL,
                                                                     const QString& reason)
{
    // Support is checked before the URL. An unsupported application without a URL therefore
    // reports unsupported, logged only at debug level. For example, "org.example.App" with no
    // isSupported function returns unsupported.
    if (isSupported_ ? !isSupported_(bundleID) : !supportedBundleIDs().contains(bundleID)) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Materialization unsupported — bundleID=%1, reason=%2").arg(bundleID, reason));
        return WindowMaterializationOutcome::unsupported();
    }
    const QString missingURL = QStringLiteral("missing app URL");
    // A supported application without an application URL cannot be opened. The failure carries the
    // text "missing app URL".
    if (!applicationURL) {
        logger_.log(VeskLogLevel::warning, QStringLiteral("Materialization failed — bundleID=%1, reason=%2, error=%3")
                                               .arg(bundleID, reason, missingURL));
        return WindowMaterializationOutcome::failed(missingURL);
    }
    // A new instance is requested, so the arguments go with a launch even while the application
    // already runs.
    WorkspaceOpenConfiguration configuration;
    configuration.activates = true;
    configuration.createsNewApplicationInstance = true;
    configuration.arguments = launchArguments();
    logger_.log(VeskLogLevel::info,
                QStringLiteral(
                    "Materialization requested — bundleID=%1, reason=%2, appURL=%3, strategy=chromiumNewWindow")
                    .arg(bundleID, reason, applicationURL->path()));
    // The completion captures a copy of the logger and both strings, not this. It can therefore
    // run after the materializer is gone. The running application it receives is ignored.
    workspace_->openApplication(
        *applicationURL, configuration,
        [logger = logger_, bundleID, reason](const std::shared_ptr<RunningApplicationControlling>&,
                                             const std::optional<QString>& error) {
            if (error)
                logger.log(VeskLogLevel::error,
                           QStringLiteral("Materialization openApplication failed — bundleID=%1, reason=%2, error=%3")
                               .arg(bundleID, reason, *error));
            else
                logger.log(VeskLogLevel::info,
                           QStringLiteral("Materialization openApplication completed — bundleID=%1, reason=%2")
                               .arg(bundleID, reason));
        });
    // Returns requested as soon as the open is issued. Whether the open succeeded is only ever
    // logged.
    return WindowMaterializationOutcome::requested();
}

} // namespace vesk
