// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/VeskUpdaterDriver.h"

#include "core/TextFormat.h"

#include <utility>

namespace vesk {

namespace {

using platform::UserUpdateChoice;

// Calls a held block once and empties it first, so that a block that reaches
// back into the driver finds it empty.
template <typename Block, typename... Args>
void callAndEmpty(Block& block, Args... args)
{
    // An empty block is skipped, so each choice may be made when nothing is pending.
    if (Block taken = std::exchange(block, nullptr))
        taken(args...);
}

} // namespace

VeskUpdaterDriver::VeskUpdaterDriver(SoftwareUpdateViewModel& viewModel) : viewModel_(viewModel)
{
}

void VeskUpdaterDriver::installUpdate()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("User chose to install the available update"));
    // Does nothing unless the update-found question is pending; installReply_ is left for the
    // later install step.
    callAndEmpty(updateFoundReply_, UserUpdateChoice::install);
}

void VeskUpdaterDriver::installAndRelaunch()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("User chose to install & relaunch"));
    // Answers only the ready-to-install question, which showReadyToInstallAndRelaunch fills, or
    // showUpdateFound when the update is already installing.
    callAndEmpty(installReply_, UserUpdateChoice::install);
}

void VeskUpdaterDriver::dismissUpdateFlow()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("User dismissed the update flow"));
    // Each held block is emptied before it runs, and the model hears of the dismissal last, after
    // every reply, cancellation and acknowledgement has been given.
    callAndEmpty(updateFoundReply_, UserUpdateChoice::dismiss);
    callAndEmpty(installReply_, UserUpdateChoice::dismiss);
    callAndEmpty(checkCancellation_);
    callAndEmpty(downloadCancellation_);
    callAndEmpty(acknowledgement_);
    viewModel_.updateDialogDismissed();
}

void VeskUpdaterDriver::showUpdatePermissionRequest(std::function<void(platform::UpdatePermissionResponse)> reply)
{
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Update permission requested — auto-granting (handled in Settings)"));
    // The permission is answered at once with {true, false}, synchronously and without asking the
    // user.
    reply(platform::UpdatePermissionResponse{true, false});
}

void VeskUpdaterDriver::showUserInitiatedUpdateCheck(Action cancellation)
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("User-initiated update check shown"));
    // The cancellation is kept until a result arrives; showUpdateFound and showUpdateNotFound drop
    // it then without calling it.
    checkCancellation_ = std::move(cancellation);
    viewModel_.checkStarted();
}

void VeskUpdaterDriver::showUpdateFound(const platform::UpdateFeedItem& item, platform::UserUpdateState state,
                                        Reply reply)
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update found — version=%1, display=%2")
                                        .arg(item.versionString, item.displayVersionString));
    updateFoundReply_ = std::move(reply);
    // The check has finished, so its cancellation is dropped without being called.
    checkCancellation_ = nullptr;
    const SoftwareUpdateViewModel::UpdateInfo info{item.displayVersionString, item.versionString, item.contentLength,
                                                   item.itemDescription};
    // An update already in the installing stage skips the question: the reply moves to
    // installReply_ so that installAndRelaunch answers it, and `info` goes unused.
    if (state.stage == platform::UserUpdateState::Stage::installing) {
        installReply_ = std::exchange(updateFoundReply_, nullptr);
        viewModel_.readyToInstall();
    } else {
        viewModel_.updateFound(info);
    }
}

void VeskUpdaterDriver::showUpdateReleaseNotes(const QByteArray&)
{
    // The downloaded notes are discarded; the panel gets itemDescription through UpdateInfo
    // instead.
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Release notes download received (ignored — using update feed description)"));
}

void VeskUpdaterDriver::showUpdateReleaseNotesFailedToDownload(const QString& errorDescription)
{
    logger_.log(VeskLogLevel::warning, QStringLiteral("Release notes failed to download — ") + errorDescription);
}

void VeskUpdaterDriver::showUpdateNotFound(const QString& errorDescription, Action acknowledgement)
{
    logger_.log(VeskLogLevel::info, QStringLiteral("No update found — ") + errorDescription);
    // Held until dismissUpdateFlow calls it when the panel closes.
    acknowledgement_ = std::move(acknowledgement);
    checkCancellation_ = nullptr;
    viewModel_.noUpdateFound();
}

void VeskUpdaterDriver::showUpdaterError(const QString& errorDescription, Action acknowledgement)
{
    logger_.log(VeskLogLevel::error, QStringLiteral("Updater error — ") + errorDescription);
    // The acknowledgement waits for dismissUpdateFlow, like the one from showUpdateNotFound.
    acknowledgement_ = std::move(acknowledgement);
    viewModel_.updateFailed(errorDescription);
}

void VeskUpdaterDriver::showDownloadInitiated(Action cancellation)
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("Download initiated"));
    downloadCancellation_ = std::move(cancellation);
    // The model starts with an expected length of 0, which is replaced once
    // showDownloadDidReceiveExpectedContentLength reports the size.
    viewModel_.downloadStarted(0);
}

void VeskUpdaterDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t expectedContentLength)
{
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("Download expected content length — %1").arg(expectedContentLength));
    viewModel_.downloadStarted(expectedContentLength);
}

void VeskUpdaterDriver::showDownloadDidReceiveDataOfLength(std::uint64_t length)
{
    // Forwards the length of each new piece of data to the model, without logging it.
    viewModel_.downloadProgressed(length);
}

void VeskUpdaterDriver::showDownloadDidStartExtractingUpdate()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("Extraction started"));
    // The download is over once extraction starts, so its cancellation is dropped without being
    // called.
    downloadCancellation_ = nullptr;
    viewModel_.extractionStarted();
}

void VeskUpdaterDriver::showExtractionReceivedProgress(double fraction)
{
    // Extraction progress is only logged; the model is not told of it.
    logger_.log(VeskLogLevel::debug, QStringLiteral("Extraction progress — %1").arg(fraction));
}

void VeskUpdaterDriver::showReadyToInstallAndRelaunch(Reply reply)
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Ready to install & relaunch"));
    // Held until installAndRelaunch or dismissUpdateFlow answers it.
    installReply_ = std::move(reply);
    viewModel_.readyToInstall();
}

// The retry action is ignored and the model does not change.
void VeskUpdaterDriver::showInstallingUpdate(bool applicationTerminated, Action)
{
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Installing update — applicationTerminated=") + boolText(applicationTerminated));
}

void VeskUpdaterDriver::showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement)
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update installed and relaunched=") + boolText(relaunched));
    // Acknowledged at once instead of being held, and only when an action was given.
    if (acknowledgement)
        acknowledgement();
}

void VeskUpdaterDriver::showUpdateInFocus()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("Bring update dialog to focus"));
    viewModel_.setPresented(true);
}

void VeskUpdaterDriver::dismissUpdateInstallation()
{
    logger_.log(VeskLogLevel::debug,
                QStringLiteral("the update framework requested dismissal of the update installation"));
    // Every slot is cleared without being called, unlike in dismissUpdateFlow, so nothing goes
    // back to the updater.
    updateFoundReply_ = nullptr;
    installReply_ = nullptr;
    checkCancellation_ = nullptr;
    downloadCancellation_ = nullptr;
    acknowledgement_ = nullptr;
    viewModel_.updateDialogDismissed();
}

} // namespace vesk
