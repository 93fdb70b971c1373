// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateViewModel.h"

#include <algorithm>

namespace vesk {

namespace {

// Stores `value` in `field` and emits `changed` only when it differs.
template <typename T, typename Signal>
void assign(SoftwareUpdateViewModel* model, T& field, const T& value, Signal changed)
{
    // The comparison uses the field type's operator==; for UpdateInfo that is the defaulted
    // memberwise comparison, so finding the same update again emits nothing.
    if (field == value)
        return;
    field = value;
    // The signal is passed as a member-function pointer so one template serves every field. The
    // field is written before the signal goes out, so a slot that reads the getter sees the new
    // value.
    emit(model->*changed)();
}

} // namespace

SoftwareUpdateViewModel::SoftwareUpdateViewModel() = default;

bool SoftwareUpdateViewModel::isUpdateWaiting() const
{
    // Phases idle, checking, upToDate and error count as no update waiting.
    return phase_ == Phase::available || phase_ == Phase::downloading || phase_ == Phase::ready;
}

void SoftwareUpdateViewModel::setPhase(Phase phase)
{
    assign(this, phase_, phase, &SoftwareUpdateViewModel::phaseChanged);
}

void SoftwareUpdateViewModel::setPresented(bool presented)
{
    assign(this, isPresented_, presented, &SoftwareUpdateViewModel::isPresentedChanged);
}

void SoftwareUpdateViewModel::setProgress(double progress)
{
    assign(this, progress_, progress, &SoftwareUpdateViewModel::progressChanged);
}

void SoftwareUpdateViewModel::setDownloadedBytes(std::uint64_t bytes)
{
    assign(this, downloadedBytes_, bytes, &SoftwareUpdateViewModel::downloadedBytesChanged);
}

void SoftwareUpdateViewModel::setUpdateInfo(const std::optional<UpdateInfo>& info)
{
    assign(this, updateInfo_, info, &SoftwareUpdateViewModel::updateInfoChanged);
}

void SoftwareUpdateViewModel::setErrorMessage(const std::optional<QString>& message)
{
    assign(this, errorMessage_, message, &SoftwareUpdateViewModel::errorMessageChanged);
}

void SoftwareUpdateViewModel::setExpectedContentLength(std::uint64_t length)
{
    assign(this, expectedContentLength_, length, &SoftwareUpdateViewModel::expectedContentLengthChanged);
}

void SoftwareUpdateViewModel::checkStarted()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update check started (user-initiated)"));
    // The previous update info is kept here. Only the error message is cleared, so a new check
    // after a failure shows no stale text.
    setPhase(Phase::checking);
    setProgress(0);
    setDownloadedBytes(0);
    setErrorMessage(std::nullopt);
    setPresented(true);
}

void SoftwareUpdateViewModel::updateFound(const UpdateInfo& info)
{
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Update available — version=%1, bytes=%2").arg(info.version).arg(info.contentLength));
    // The info and expected length are set before the phase. A slot that reacts to phaseChanged
    // with available already finds the new version and size.
    setUpdateInfo(info);
    setExpectedContentLength(info.contentLength);
    setProgress(0);
    setDownloadedBytes(0);
    setPhase(Phase::available);
    setPresented(true);
}

void SoftwareUpdateViewModel::noUpdateFound()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("No update available — up to date"));
    // Update info and error message are left as they were. Only updateDialogDismissed clears both.
    setPhase(Phase::upToDate);
    setPresented(true);
}

void SoftwareUpdateViewModel::updateFailed(const QString& message)
{
    logger_.log(VeskLogLevel::error, QStringLiteral("Update error — ") + message);
    // The message is stored before the phase turns to error, so the error section has its text
    // when it is shown.
    setErrorMessage(message);
    setPhase(Phase::error);
    setPresented(true);
}

void SoftwareUpdateViewModel::downloadStarted(std::uint64_t expectedBytes)
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update download started — expectedBytes=%1").arg(expectedBytes));
    // Zero stands for an unknown size, and the length from updateFound is kept. For example,
    // updateFound with 50'000'000 bytes followed by downloadStarted(0) keeps 50'000'000 as the
    // divisor.
    if (expectedBytes != 0)
        setExpectedContentLength(expectedBytes);
    setDownloadedBytes(0);
    setProgress(0);
    setPhase(Phase::downloading);
}

void SoftwareUpdateViewModel::downloadProgressed(std::uint64_t receivedBytes)
{
    // receivedBytes is one chunk and is added to the running total. With an expected 50'000'000, a
    // total of 12'500'000 gives progress 0.25, and an overshoot is clamped to 1.0. With no known
    // length, progress stays where it was.
    setDownloadedBytes(downloadedBytes_ + receivedBytes);
    if (expectedContentLength_ != 0)
        setProgress(std::min(static_cast<double>(downloadedBytes_) / static_cast<double>(expectedContentLength_), 1.0));
    // After the first chunk this emits nothing, because assign drops equal values.
    setPhase(Phase::downloading);
}

void SoftwareUpdateViewModel::extractionStarted()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update extracting"));
    // Extraction has no phase of its own, so it shows as downloading with a full bar.
    setProgress(1.0);
    setPhase(Phase::downloading);
}

void SoftwareUpdateViewModel::readyToInstall()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("Update ready to install"));
    setProgress(1.0);
    setPhase(Phase::ready);
    // This presents the panel again even if the host set it hidden during the download.
    setPresented(true);
}

void SoftwareUpdateViewModel::updateDialogDismissed()
{
    logger_.log(VeskLogLevel::debug, QStringLiteral("Update dialog dismissed"));
    // Every field returns to its initial value except expectedContentLength, which the next
    // updateFound overwrites.
    setPresented(false);
    setPhase(Phase::idle);
    setProgress(0);
    setDownloadedBytes(0);
    setUpdateInfo(std::nullopt);
    setErrorMessage(std::nullopt);
}

} // namespace vesk
