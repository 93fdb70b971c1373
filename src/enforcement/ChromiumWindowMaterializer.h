// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enforcement/WindowMaterializing.h"
#include "enforcement/WorkspaceControlling.h"
#include "logging/VeskLogger.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <set>

namespace vesk {

// Makes a browser of the Chromium family show a window: the workspace opens
// it again as a new instance with the arguments for a new, blank window.
// Every other application is unsupported. A desktop that knows its browsers
// otherwise (by desktop file or program) says which ones are. The open request's outcome arrives
// later, on the workspace's thread, and is only logged.
class ChromiumWindowMaterializer final : public WindowMaterializing {
public:
    // `isSupported` none: the bundle identifiers below.
    explicit ChromiumWindowMaterializer(std::shared_ptr<WorkspaceControlling> workspace,
                                        std::function<bool(const QString& bundleID)> isSupported = {});

    WindowMaterializationOutcome materialize(const QString& bundleID, const std::optional<QUrl>& applicationURL,
                                             const QString& reason) override;

    static const std::set<QString>& supportedBundleIDs();
    // "--new-window", "about:blank".
    static const QStringList& launchArguments();

private:
    std::shared_ptr<WorkspaceControlling> workspace_;
    std::function<bool(const QString&)> isSupported_;
    VeskLogger logger_{QStringLiteral("ChromiumWindowMaterializer")};
};

} // namespace vesk
