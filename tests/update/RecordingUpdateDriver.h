// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/UpdateUserDriver.h"

#include <QStringList>

#include <optional>

namespace vesk::test {

// Records every call of the updater as one line ("found 1.2.0", "data 512")
// and keeps the last reply and actions so that a test can answer them.
class RecordingUpdateDriver final : public platform::UpdateUserDriver {
public:
    // One entry per call, in call order. Tests wait on `contains()` and read `last()`, so an entry
    // written twice still shows up only as its latest position.
    QStringList calls;
    // Holds the reply from the most recent showUpdateFound. It stays empty until the updater
    // offers a version, and calling it is how a test answers the offer.
    Reply foundReply;
    // Holds the reply from the most recent showReadyToInstallAndRelaunch. A test calls it to let
    // the downloaded archive be installed.
    Reply installReply;
    Action checkCancellation;
    Action downloadCancellation;
    // Both showUpdateNotFound and showUpdaterError overwrite this, so it holds the acknowledgement
    // of whichever came last.
    Action acknowledgement;
    std::optional<platform::UpdateFeedItem> foundItem;
    // Written by both the not-found and the error path and never cleared, so it may still hold an
    // earlier run's text.
    QString lastError;

    // The permission callback is dropped, so a permission request is recorded but never answered.
    void showUpdatePermissionRequest(std::function<void(platform::UpdatePermissionResponse)>) override
    {
        calls << QStringLiteral("permission");
    }
    void showUserInitiatedUpdateCheck(Action cancellation) override
    {
        calls << QStringLiteral("check");
        checkCancellation = std::move(cancellation);
    }
    void showUpdateFound(const platform::UpdateFeedItem& item, platform::UserUpdateState, Reply reply) override
    {
        calls << QStringLiteral("found ") + item.versionString;
        foundItem = item;
        foundReply = std::move(reply);
    }
    void showUpdateReleaseNotes(const QByteArray&) override { calls << QStringLiteral("notes"); }
    void showUpdateReleaseNotesFailedToDownload(const QString&) override { calls << QStringLiteral("notes failed"); }
    void showUpdateNotFound(const QString& error, Action ack) override
    {
        calls << QStringLiteral("not found");
        lastError = error;
        acknowledgement = std::move(ack);
    }
    void showUpdaterError(const QString& error, Action ack) override
    {
        calls << QStringLiteral("error");
        lastError = error;
        acknowledgement = std::move(ack);
    }
    void showDownloadInitiated(Action cancellation) override
    {
        calls << QStringLiteral("download");
        downloadCancellation = std::move(cancellation);
    }
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override
    {
        calls << QStringLiteral("expected %1").arg(length);
    }
    // Every chunk adds to receivedBytes, but "data" is appended only when the last entry is not
    // already "data". For example, chunks of 100, 200 and 300 bytes in a row give one "data" line
    // and 600 bytes. Any other call in between starts a new "data" line.
    void showDownloadDidReceiveDataOfLength(std::uint64_t length) override
    {
        receivedBytes += length;
        if (!calls.endsWith(QStringLiteral("data")))
            calls << QStringLiteral("data");
    }
    void showDownloadDidStartExtractingUpdate() override { calls << QStringLiteral("extracting"); }
    // Extraction progress is neither counted nor recorded.
    void showExtractionReceivedProgress(double) override { }
    void showReadyToInstallAndRelaunch(Reply reply) override
    {
        calls << QStringLiteral("ready");
        installReply = std::move(reply);
    }
    // The flag and the action passed here are ignored. Only the fact of the call is recorded.
    void showInstallingUpdate(bool, Action) override { calls << QStringLiteral("installing"); }
    void showUpdateInstalledAndRelaunched(bool, Action) override { calls << QStringLiteral("installed"); }
    void showUpdateInFocus() override { calls << QStringLiteral("focus"); }
    void dismissUpdateInstallation() override { calls << QStringLiteral("dismissed"); }

    // A running sum over every download this driver has seen. Nothing resets it.
    std::uint64_t receivedBytes = 0;
};

} // namespace vesk::test
