// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/AllowedAppLookup.h"

#include <QFileInfo>

namespace vesk {

AllowedAppLookup::AllowedAppLookup(const WorkspaceControlling& workspace, const SessionState& state)
    : workspace_(workspace)
    , state_(state)
{
}

std::set<QString> AllowedAppLookup::runningAllowedBundleIDs(const std::set<QString>& bundleIDs) const
{
    std::set<QString> running;
    // Nothing to match, so the running applications are not listed at all.
    if (bundleIDs.empty())
        return running;
    for (const auto& app : workspace_.runningApplications()) {
        const auto bundleID = app->bundleIdentifier();
        // Applications without an identifier, terminated ones and those whose activation policy is
        // not regular are left out, even when the identifier is allowed.
        if (bundleID && bundleIDs.contains(*bundleID) && !app->isTerminated()
            && app->activationPolicy() == ApplicationActivationPolicy::regular)
            running.insert(*bundleID);
    }
    return running;
}

std::shared_ptr<RunningApplicationControlling> AllowedAppLookup::runningApplication(const QString& bundleID) const
{
    for (const auto& app : workspace_.runningApplications()) {
        // An application without an identifier never equals the given one; the first match in the
        // workspace's order wins.
        if (app->bundleIdentifier() == bundleID && !app->isTerminated())
            return app;
    }
    return nullptr;
}

std::shared_ptr<RunningApplicationControlling> AllowedAppLookup::runningApplication(const QString& bundleID,
                                                                                    qint32 processID) const
{
    for (const auto& app : workspace_.runningApplications()) {
        // Both the process and the identifier must match, so a process number now used by another
        // bundle does not count.
        if (app->processIdentifier() == processID && app->bundleIdentifier() == bundleID && !app->isTerminated())
            return app;
    }
    return nullptr;
}

std::optional<QUrl> AllowedAppLookup::applicationURL(const QString& bundleID) const
{
    // The location stored when the session launched the application comes before the workspace's
    // answer.
    if (const auto it = state_.appURLsByBundleID.find(bundleID); it != state_.appURLsByBundleID.end())
        return it->second;
    return workspace_.urlForApplication(bundleID);
}

std::pair<QString, QString> AllowedAppLookup::displayNameEntry(const QString& bundleID) const
{
    const auto url = applicationURL(bundleID);
    if (!url)
        return {bundleID, bundleID};
    // For a local file such as "/Applications/Notes.app" this gives "Notes.app", then "Notes"; a
    // URL that is not a local file gives an empty name.
    QString name = QFileInfo(url->toLocalFile()).fileName();
    if (name.endsWith(QStringLiteral(".app")))
        name.chop(4);
    // An empty name, as from a URL that is not a local file, falls back to the identifier.
    return {bundleID, name.isEmpty() ? bundleID : name};
}

StageVeskControlling::DisplayNames AllowedAppLookup::displayNames(const std::set<QString>& bundleIDs) const
{
    StageVeskControlling::DisplayNames names;
    // One entry per identifier, each built as displayNameEntry builds it.
    for (const QString& bundleID : bundleIDs)
        names.insert(displayNameEntry(bundleID));
    return names;
}

} // namespace vesk
