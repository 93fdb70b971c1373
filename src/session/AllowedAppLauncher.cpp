// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AllowedAppLauncher.h"

#include "core/MainThread.h"
#include "core/TextFormat.h"

#include <QPointer>

namespace vesk {

AllowedAppLauncher::AllowedAppLauncher(const SessionServices& services, SessionState& state,
                                       const AllowedAppLookup& lookup, Scheduler& scheduler)
    : services_(services)
    , state_(state)
    , lookup_(lookup)
    , scheduler_(scheduler)
{
}

// True only when the application neither ran when the session began nor runs now in a
// not-terminated instance; either one makes a launch merely bring up what was already there.
bool AllowedAppLauncher::wouldStartApplication(const QString& bundleID) const
{
    return !state_.initiallyRunningAllowedBundleIDs.contains(bundleID)
           && lookup_.runningApplication(bundleID) == nullptr;
}

void AllowedAppLauncher::launchInitialAllowlist(const std::set<QString>& allowedBundleIDs,
                                                const std::map<QString, QUrl>& appURLs)
{
    for (const QString& bundleID : allowedBundleIDs) {
        // Decided before the open, since once the open is under way the application runs and this
        // check would answer false.
        const bool trackAsVeskStarted = wouldStartApplication(bundleID);
        std::optional<QUrl> url;
        // A URL the caller passes wins over the workspace's lookup.
        if (const auto it = appURLs.find(bundleID); it != appURLs.end())
            url = it->second;
        else
            url = services_.workspace->urlForApplication(bundleID);
        // An application without a location is logged and skipped; the rest of the allowlist still
        // launches.
        if (!url) {
            logger_.log(VeskLogLevel::warning, QStringLiteral("Could not find URL for app: ") + bundleID);
            continue;
        }
        launch(bundleID, *url, QStringLiteral("initialAllowlist"), trackAsVeskStarted);
    }
}

void AllowedAppLauncher::launch(const QString& bundleID, const QUrl& url, const QString& source,
                                bool trackAsVeskStarted)
{
    WorkspaceOpenConfiguration configuration;
    configuration.activates = true;
    // Stored before the open, so AllowedAppLookup::applicationURL finds this location from now on,
    // even if the launch then fails.
    state_.appURLsByBundleID[bundleID] = url;
    // The lifecycle the launch belongs to travels with the completion, which compares it with the
    // one active when the completion runs.
    const std::optional<QUuid> launchLifecycleID = state_.activeLifecycleID;
    // A completion that arrives after the launcher is gone finds the pointer null and does
    // nothing.
    const QPointer<AllowedAppLauncher> self(this);
    services_.workspace->openApplication(
        url, configuration,
        [self, bundleID, source, trackAsVeskStarted, launchLifecycleID,
         &scheduler = scheduler_](std::shared_ptr<RunningApplicationControlling>, std::optional<QString> error) {
            auto complete = [self, bundleID, source, trackAsVeskStarted, launchLifecycleID, error] {
                if (self)
                    self->handleCompletion(bundleID, source, trackAsVeskStarted, launchLifecycleID, error);
            };
            // The workspace may complete on its own thread; the completion is then moved onto the
            // scheduler's queue, so that handleCompletion and the session state are only touched
            // on the main thread.
            if (isMainThread())
                complete();
            else
                scheduler.async(complete);
        });
}

void AllowedAppLauncher::handleCompletion(const QString& bundleID, const QString& source, bool trackAsVeskStarted,
                                          const std::optional<QUuid>& launchLifecycleID,
                                          const std::optional<QString>& error)
{
    // A failed launch is only logged: nothing is tracked, and the URL stored by launch() stays.
    if (error) {
        logger_.log(VeskLogLevel::error, QStringLiteral("Failed to launch %1: %2").arg(bundleID, *error));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Launched allowed app: %1, source=%2, trackAsVeskStarted=%3")
                                        .arg(bundleID, source, boolText(trackAsVeskStarted)));
    if (!trackAsVeskStarted)
        return;
    // A launch made in lifecycle A that completes after lifecycle B began is not tracked, so a new
    // session never counts an application an earlier one started.
    if (launchLifecycleID == state_.activeLifecycleID) {
        state_.veskStartedBundleIDs.insert(bundleID);
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Tracked VESK-started app — bundleID=%1, source=%2").arg(bundleID, source));
    } else {
        logger_.log(VeskLogLevel::debug, QStringLiteral("Ignoring stale VESK-started tracking — bundleID=%1, source=%2")
                                             .arg(bundleID, source));
    }
}

} // namespace vesk
