// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceMonitorService.h"

#include "platform/RunningApplication.h"

namespace vesk {

namespace {
const QString prefix = QStringLiteral("[SpaceMonitorService] ");
}

SpaceMonitorService::SpaceMonitorService(platform::Workspace& workspace) : workspace_(workspace)
{
}

SpaceMonitorService::~SpaceMonitorService()
{
    deactivate();
}

void SpaceMonitorService::activate(SpaceChangeHandler onSpaceChange)
{
    // The first handler stays in place; the handler passed to a second activate() is discarded.
    if (isActive_) {
        logger_.log(VeskLogLevel::warning, prefix + QStringLiteral("activate called while already active"));
        return;
    }
    onSpaceChange_ = std::move(onSpaceChange);
    // The count restarts for every activation, so the first change after activation is reported as
    // 1.
    spaceChangesSinceActivation_ = 0;
    isActive_ = true;
    // deactivate(), which the destructor runs, removes the observer.
    observer_ = workspace_.addObserver(platform::WorkspaceNotification::activeSpaceDidChange,
                                       [this](const auto&) { handleActiveSpaceChange(); });
    logger_.log(VeskLogLevel::info, prefix + QStringLiteral("activated"));
}

void SpaceMonitorService::deactivate()
{
    // The observer is checked too, so a leftover observer is removed even if isActive_ is already
    // false.
    if (!isActive_ && !observer_)
        return;
    if (observer_)
        workspace_.removeObserver(*observer_);
    observer_.reset();
    onSpaceChange_ = {};
    isActive_ = false;
    spaceChangesSinceActivation_ = 0;
    logger_.log(VeskLogLevel::info, prefix + QStringLiteral("deactivated"));
}

void SpaceMonitorService::handleActiveSpaceChange()
{
    // Drops a notification delivered after deactivation.
    if (!isActive_)
        return;
    // Counted before the handler runs: the third change since activation reaches the handler with
    // changesSinceActivation 3.
    ++spaceChangesSinceActivation_;
    const auto frontmost = workspace_.frontmostApplication();
    // With no frontmost application the ID is nullopt, logged as "nil" and passed on empty.
    const std::optional<QString> frontmostBundleID = frontmost ? frontmost->bundleIdentifier() : std::nullopt;
    logger_.log(VeskLogLevel::warning, prefix
                                           + QStringLiteral("active space changed — frontmost=%1, sinceActivation=%2")
                                                 .arg(frontmostBundleID.value_or(QStringLiteral("nil")),
                                                      QString::number(spaceChangesSinceActivation_)));
    // A copy: the callback may deactivate the monitor.
    if (const SpaceChangeHandler handler = onSpaceChange_)
        handler(SpaceChangeContext{frontmostBundleID, spaceChangesSinceActivation_});
}

} // namespace vesk
