// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceTransitionProbeService.h"
#include "DesktopSpecs.h"
#include "LogCapture.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

using namespace vesk;

namespace {

// The chat application is allowed, but its sample below shows count=0: it has no window on screen
// in this scene.
const QString editorID = QStringLiteral("com.example.editor");
const QString chatID = QStringLiteral("com.example.chat");

// The probe with its default providers over the simulated desktop, in virtual time.
class SpaceTransitionProbeServiceTest : public platform::testing::DesktopTestScene {
protected:
    void SetUp() override
    {
        DesktopTestScene::SetUp();
        // The reader must exist before the probe, because the default providers are built from
        // *reader and from the scene's screens, workspace and scheduler.
        reader.emplace(desktop->interfaces().windowList, test::bundleIdentifierLookup(*desktop));
        probe.emplace(scheduler, SpaceTransitionProbeService::defaultInterval,
                      SpaceTransitionProbeService::defaultProviders(*reader, desktop->interfaces().screens,
                                                                    desktop->workspace(), scheduler));
    }

    QStringList samples() const
    {
        // Keeps only the probe's sample lines, in log order. The "burst started" and "burst ended"
        // lines are left out, so the size is the number of samples taken.
        QStringList lines;
        for (const QString& line : logs.messages("SpaceTransitionProbeService")) {
            if (line.startsWith("[SpaceTransitionProbeService] sample — "))
                lines.append(line);
        }
        return lines;
    }

    std::optional<WindowSnapshotReader> reader;
    std::optional<SpaceTransitionProbeService> probe;
    test::LogCapture logs;
};

TEST_F(SpaceTransitionProbeServiceTest, ATenSecondBurstSamplesAtOnceAndEveryHalfSecondUntilItsEnd)
{
    const platform::WindowNumber notes = firstWindowOf(editorID);
    const platform::WindowNumber draft =
        desktop->addWindow(pidOf(editorID), window("draft.txt", QRectF(700, 300, 500, 400)));
    probe->activate({editorID, chatID});
    // The burst samples at once, before any virtual time passes, so sample=1 is already logged.
    probe->startBurst("reveal:com.example.editor", 10.0);

    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] burst started — reason=reveal:com.example.editor, "
                              "duration=10.0s, allowed=[\"com.example.chat\", \"com.example.editor\"]"));
    ASSERT_EQ(samples().size(), 1);
    // The allowed identifiers are listed in sorted order in both the started line and the sample.
    // Each entry gives its on-screen window count and numbers, here notes then draft.
    EXPECT_EQ(samples()[0], QStringLiteral("[SpaceTransitionProbeService] sample — reason=reveal:com.example.editor, "
                                           "sample=1, frontmost=com.example.browser, "
                                           "allowedOnScreen=[com.example.chat{count=0,ids=[]}; "
                                           "com.example.editor{count=2,ids=[%1,%2]}]")
                                .arg(notes)
                                .arg(draft));

    // Ticks come every half second, so 10 s holds 20 ticks. Added to the immediate sample that
    // gives 21, with the tick at exactly 10.0 still sampling.
    scheduler.advance(10.0);
    EXPECT_EQ(samples().size(), 21);
    EXPECT_TRUE(samples().back().contains("sample=21"));
    EXPECT_FALSE(logs.contains("burst ended"));
    // The tick at 10.5 falls past the burst's end. It takes no sample and only ends the burst.
    scheduler.advance(0.5);
    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] burst ended — reason=reveal:com.example.editor, "
                              "samples=21"));
    EXPECT_FALSE(probe->isBursting());
    // Once the burst has ended, further time adds no samples.
    scheduler.advance(5);
    EXPECT_EQ(samples().size(), 21);
}

TEST_F(SpaceTransitionProbeServiceTest, ANegativeDurationSamplesOnceAndEndsAtTheFirstTick)
{
    probe->activate({editorID});
    // A negative duration is logged as given and still takes the immediate sample. The first tick,
    // at 0.5, is already past the end.
    probe->startBurst("reveal:x", -3);
    EXPECT_TRUE(logs.contains("duration=-3.0s"));
    EXPECT_EQ(samples().size(), 1);
    scheduler.advance(0.5);
    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] burst ended — reason=reveal:x, samples=1"));
    EXPECT_EQ(samples().size(), 1);
}

TEST_F(SpaceTransitionProbeServiceTest, ANewBurstStartsOverOnTheRunningTimer)
{
    probe->activate({editorID});
    probe->startBurst("first", 10);
    // By 1.2 the first burst has sampled at 0, 0.5 and 1.0.
    scheduler.advance(1.2);
    // The new burst replaces the reason and restarts the sample count at 1. Its 1.0 s runs from
    // 1.2 to 2.2, so with the samples at 1.5 and 2.0 it reaches 3 before the tick at 2.5.
    probe->startBurst("second", 1.0);
    EXPECT_TRUE(samples().back().contains("reason=second, sample=1,"));
    // The timer keeps its beat: ticks at 1.5 and 2.0 sample, the one at 2.5 ends the burst.
    scheduler.advance(1.3);
    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] burst ended — reason=second, samples=3"));
}

TEST_F(SpaceTransitionProbeServiceTest, OnlyAnActiveProbeSamplesOrTakesNewIdentifiers)
{
    // While inactive, a burst is only logged as ignored, and the identifier update logs nothing.
    // That leaves exactly one line.
    probe->startBurst("reveal:x", 10);
    probe->updateAllowedBundleIDs({editorID});
    EXPECT_EQ(logs.messages("SpaceTransitionProbeService"),
              QStringList{"[SpaceTransitionProbeService] burst ignored while inactive — reason=reveal:x"});

    probe->activate({chatID});
    // The second activate logs a warning, yet the sample below lists only the editor. The
    // identifiers from this call replace the chat identifier.
    probe->activate({editorID});
    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] activate called while already active"));
    probe->startBurst("reveal:y", 10);
    EXPECT_TRUE(samples().back().endsWith("allowedOnScreen=[com.example.editor{count=1,ids=["
                                          + QString::number(firstWindowOf(editorID)) + "]}]"));

    // Deactivating also stops a running burst. The two seconds that follow add no sample to the
    // one taken for reveal:y.
    probe->deactivate();
    EXPECT_FALSE(probe->isActive());
    EXPECT_FALSE(probe->isBursting());
    EXPECT_TRUE(logs.contains("[SpaceTransitionProbeService] deactivated"));
    scheduler.advance(2);
    EXPECT_EQ(samples().size(), 1);
}

} // namespace
