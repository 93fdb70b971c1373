// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateService.h"

#include "core/TextFormat.h"
#include "update/UpdateAddress.h"

namespace vesk {

// Members are built in the order they are declared, and that order is needed here: the model
// exists before the driver that takes it, and the driver exists before the factory is handed it to
// build the updater. start() runs last, while both handlers are still empty, so what it learns is
// only stored, not announced.
SoftwareUpdateService::SoftwareUpdateService(const UpdaterFactory& makeUpdater, const char* notUpdatedHere)
    : automaticUpdatesOffReason_(notUpdatedHere)
    , viewModel_(std::make_unique<SoftwareUpdateViewModel>())
    , logger_(QStringLiteral("SoftwareUpdateService"))
    , driver_(std::make_unique<VeskUpdaterDriver>(*viewModel_))
    , updater_(makeUpdater(*driver_))
{
    // Phase changes are narrowed to changes of isUpdateWaiting. The handler is called only when
    // that value flips, so two phases in a row that both count as waiting cause no call. The model
    // is the connection's context, so the connection ends with it.
    QObject::connect(viewModel_.get(), &SoftwareUpdateViewModel::phaseChanged, viewModel_.get(), [this] {
        const bool waiting = viewModel_->isUpdateWaiting();
        if (waiting == wasUpdateWaiting_)
            return;
        wasUpdateWaiting_ = waiting;
        if (updateWaitingChanged_)
            updateWaitingChanged_(waiting);
    });
    start();
}

SoftwareUpdateService::~SoftwareUpdateService()
{
    // The observer lambda captures this service; clearing it first means no later report from the
    // updater reaches a service that is being destroyed.
    updater_->observeCanCheckForUpdates({});
}

void SoftwareUpdateService::start()
{
    // startUpdater gives an error text when it fails and none when it starts.
    if (const std::optional<QString> error = updater_->startUpdater()) {
        // A run given no feed on purpose (a scripted run) checks nothing, and
        // an installation Vesk does not update (the package manager's) is
        // expected not to start the updater; only a feed that is there and
        // still fails is an error.
        const std::optional<QUrl> feed = updater_->feedURL();
        // A failure counts as expected when there is no feed or when this installation is not
        // updated here. Only a feed that exists and still fails is logged as an error.
        const bool expected = !feed || automaticUpdatesOffReason_;
        logger_.log(expected ? VeskLogLevel::info : VeskLogLevel::error,
                    QStringLiteral("Failed to start updater — ") + *error);
        // With a feed but no reason yet, the reason becomes whatever feedAddressRefusal says about
        // that address. The two setters below then hold the automatic switches off for the rest of
        // the run.
        if (!automaticUpdatesOffReason_ && feed)
            automaticUpdatesOffReason_ = feedAddressRefusal(*feed);
    } else {
        const std::optional<QUrl> feed = updater_->feedURL();
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Updater started — feed=") + (feed ? feed->toString() : QStringLiteral("nil")));
    }
    // The observer is registered whether or not the updater started. Repeated reports of the same
    // value are dropped before they reach canCheckChanged_.
    updater_->observeCanCheckForUpdates([this](bool canCheck) {
        if (canCheckForUpdates_ == canCheck)
            return;
        canCheckForUpdates_ = canCheck;
        if (canCheckChanged_)
            canCheckChanged_(canCheck);
    });
}

void SoftwareUpdateService::setCanCheckForUpdatesChangedHandler(std::function<void(bool)> handler)
{
    canCheckChanged_ = std::move(handler);
}

void SoftwareUpdateService::setUpdateWaitingChangedHandler(std::function<void(bool)> handler)
{
    updateWaitingChanged_ = std::move(handler);
}

void SoftwareUpdateService::checkForUpdates()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("User-initiated update check"));
    updater_->checkForUpdates();
}

void SoftwareUpdateService::setAutomaticallyChecksForUpdates(bool stored)
{
    // What reaches the updater is the stored choice and no off reason. For example, stored true
    // with a reason set sends false, and the log records the value that was sent.
    const bool checks = stored && !automaticUpdatesOffReason_;
    updater_->setAutomaticallyChecksForUpdates(checks);
    logger_.log(VeskLogLevel::info, QStringLiteral("automaticallyChecksForUpdates set to ") + boolText(checks));
}

void SoftwareUpdateService::setAutomaticallyDownloadsUpdates(bool stored)
{
    const bool downloads = stored && !automaticUpdatesOffReason_;
    updater_->setAutomaticallyDownloadsUpdates(downloads);
    logger_.log(VeskLogLevel::info, QStringLiteral("automaticallyDownloadsUpdates set to ") + boolText(downloads));
}

} // namespace vesk
