// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateViewModel.h"

#include "LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using Phase = SoftwareUpdateViewModel::Phase;
using Info = SoftwareUpdateViewModel::UpdateInfo;

// The test data: display version "1.2", version "1.2.0", 1000 bytes and release notes. The notes
// are optional; the test at 117 clears them. Tests compare against this value and expect 1000 as
// the expected length.
const Info info{QStringLiteral("1.2"), QStringLiteral("1.2.0"), 1000, QStringLiteral("<p>Neu</p>")};

TEST(SoftwareUpdateViewModelTest, ReportingOperationsShowThePanelAndLog)
{
    test::LogCapture log;
    SoftwareUpdateViewModel model;
    // Starting a check moves to checking and presents the panel. It is logged as user-initiated,
    // as the log check at 47 expects.
    model.checkStarted();
    EXPECT_EQ(model.phase(), Phase::checking);
    EXPECT_TRUE(model.isPresented());

    model.updateFound(info);
    EXPECT_EQ(model.phase(), Phase::available);
    EXPECT_EQ(model.updateInfo(), info);
    EXPECT_EQ(model.expectedContentLength(), 1000u);

    model.updateFailed(QStringLiteral("kaputt"));
    EXPECT_EQ(model.phase(), Phase::error);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("kaputt"));
    EXPECT_EQ(model.updateInfo(), info) << "an error keeps the update info";

    model.checkStarted();
    // Besides keeping the info, the new check clears the previous error message.
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.updateInfo(), info) << "a new check keeps the update info";

    model.noUpdateFound();
    EXPECT_EQ(model.phase(), Phase::upToDate);
    model.readyToInstall();
    EXPECT_EQ(model.phase(), Phase::ready);
    // Ready sets progress to 1.0 even though no bytes were reported.
    EXPECT_EQ(model.progress(), 1.0);

    // One log line per reporting call, in call order; both checks log the same line.
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateViewModel")),
              (QStringList{"Update check started (user-initiated)", "Update available — version=1.2.0, bytes=1000",
                           "Update error — kaputt", "Update check started (user-initiated)",
                           "No update available — up to date", "Update ready to install"}));
}

TEST(SoftwareUpdateViewModelTest, ProgressIsTheShareOfTheExpectedLengthCappedAtOne)
{
    SoftwareUpdateViewModel model;
    model.updateFound(info);
    // The panel is hidden first, so the test can show that starting a download does not present it
    // again.
    model.setPresented(false);
    model.downloadStarted(0);
    EXPECT_EQ(model.expectedContentLength(), 1000u) << "0 keeps the length from the update info";
    EXPECT_FALSE(model.isPresented()) << "a download does not bring the panel back";
    model.downloadProgressed(250);
    EXPECT_DOUBLE_EQ(model.progress(), 0.25);
    // A nonzero length replaces 1000 and resets the byte count. Adding 250 then gives 250 / 500 =
    // 0.5, not 500 / 500.
    model.downloadStarted(500);
    model.downloadProgressed(250);
    EXPECT_DOUBLE_EQ(model.progress(), 0.5);
    // Bytes add up: 250 + 400 = 650, and 650 / 500 = 1.3 is capped to 1.0. The phase stays
    // downloading.
    model.downloadProgressed(400);
    EXPECT_EQ(model.downloadedBytes(), 650u);
    EXPECT_DOUBLE_EQ(model.progress(), 1.0);
    EXPECT_EQ(model.phase(), Phase::downloading);
}

TEST(SoftwareUpdateViewModelTest, WithoutAnExpectedLengthOnlyTheBytesCountUp)
{
    SoftwareUpdateViewModel model;
    // With no update info and a length of 0, there is nothing to divide by. Progress stays 0 while
    // the bytes still add up to 300 + 200 = 500.
    model.downloadStarted(0);
    model.downloadProgressed(300);
    model.downloadProgressed(200);
    EXPECT_EQ(model.progress(), 0.0);
    EXPECT_EQ(model.downloadedBytes(), 500u);
    // Extraction sets progress to 1.0 but leaves the phase at downloading.
    model.extractionStarted();
    EXPECT_EQ(model.progress(), 1.0);
    EXPECT_EQ(model.phase(), Phase::downloading);
}

TEST(SoftwareUpdateViewModelTest, DismissalResetsAllButTheExpectedLength)
{
    SoftwareUpdateViewModel model;
    model.updateFound(info);
    // Bytes count even without downloadStarted, so the dismissal has a nonzero count to reset.
    model.downloadProgressed(100);
    model.updateFailed(QStringLiteral("x"));
    model.updateDialogDismissed();
    EXPECT_EQ(model.phase(), Phase::idle);
    EXPECT_FALSE(model.isPresented());
    EXPECT_EQ(model.progress(), 0.0);
    EXPECT_EQ(model.downloadedBytes(), 0u);
    EXPECT_EQ(model.updateInfo(), std::nullopt);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // The expected length of 1000, set by updateFound, survives the dismissal.
    EXPECT_EQ(model.expectedContentLength(), 1000u);
}

TEST(SoftwareUpdateViewModelTest, NotifiesOnlyOnChange)
{
    SoftwareUpdateViewModel model;
    QSignalSpy presented(&model, &SoftwareUpdateViewModel::isPresentedChanged);
    QSignalSpy phase(&model, &SoftwareUpdateViewModel::phaseChanged);
    QSignalSpy infoSpy(&model, &SoftwareUpdateViewModel::updateInfoChanged);
    // Setting the values the model already holds (not presented, idle) sends no signal.
    model.setPresented(false);
    model.setPhase(Phase::idle);
    EXPECT_EQ(presented.count(), 0);
    EXPECT_EQ(phase.count(), 0);
    model.updateFound(info);
    // A second, equal updateFound changes nothing, so each of the three signals fires once.
    model.updateFound(info);
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(phase.count(), 1);
    EXPECT_EQ(infoSpy.count(), 1);
    Info withoutNotes = info;
    withoutNotes.releaseNotesHTML.reset();
    // Info without notes compares unequal to info with notes, so the info signal fires again.
    model.updateFound(withoutNotes);
    EXPECT_EQ(infoSpy.count(), 2) << "absent notes differ from present ones";
}

} // namespace
} // namespace vesk
