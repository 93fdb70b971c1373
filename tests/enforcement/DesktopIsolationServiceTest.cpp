// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/DesktopIsolationService.h"

#include "LogCapture.h"
#include "core/UserDefaults.h"
#include "enforcement/BlackDesktopPanel.h"
#include "platform/WindowLevel.h"
#include "platform/simulated/DesktopCommandRunner.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopTestScene.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace vesk;
using namespace vesk::platform;

namespace {

// Two displays (1440 × 900 and, to its right, 1920 × 1080), an editor and a
// browser on the first.
class DesktopIsolationServiceTest : public platform::testing::DesktopTestScene {
protected:
    void SetUp() override
    {
        // The base SetUp builds the default two-display scene used here.
        DesktopTestScene::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Defaults are stored under the temporary folder, which QTemporaryDir removes with the
        // fixture, so stored keys do not carry over from one test to the next.
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.path());
        const PlatformInterfaces platform = desktop->interfaces();
        // The service takes the screens, their change notifications and our own windows from the
        // simulated platform, along with the defaults above.
        isolation = std::make_unique<DesktopIsolationService>(scheduler, platform.screens, platform.screenChanges,
                                                              platform.ownWindows, *defaults);
    }

    QStringList isolationLog() const { return logs.messages(QStringLiteral("DesktopIsolationService")); }
    QStringList panelLog() const { return logs.messages(QStringLiteral("BlackDesktopPanel")); }
    // The level of the last "Emergency desktop isolation restore requested".
    std::optional<QtMsgType> restoreRequestLevel() const
    {
        // Walks all entries so that the level of the last matching message wins; returns nullopt
        // when none was logged.
        std::optional<QtMsgType> level;
        for (const test::LogCapture::Entry& entry : logs.entries()) {
            if (entry.message == QStringLiteral("Emergency desktop isolation restore requested"))
                level = entry.type;
        }
        return level;
    }

    // The frames (bottom-left) of Vesk's black desktop panels in the window list, left to right.
    std::vector<QRectF> listedPanelFrames() const
    {
        std::vector<QRectF> frames;
        for (const OwnWindowInfo& window : desktop->ownWindows()) {
            // Only visible windows at the panel level count; other own windows are ignored.
            if (window.level == BlackDesktopPanel::windowLevel() && window.visible)
                frames.push_back(window.frame);
        }
        // Sorted by x, so the first frame belongs to the leftmost display, even one at negative x.
        std::sort(frames.begin(), frames.end(), [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
        return frames;
    }

    void setLegacyBackup(const QByteArray& json)
    {
        // Writes the given bytes under the legacy backup key, so recovery reads them as a stored
        // backup.
        defaults->setData(DesktopIsolationService::legacyWallpaperBackupKey, json);
    }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DesktopIsolationService> isolation;
    test::LogCapture logs;
};

TEST_F(DesktopIsolationServiceTest, EveryDesktopGetsABlackPanelBehindTheWindows)
{
    isolation->activate();
    // One panel per display, each covering that display's whole frame.
    ASSERT_EQ(isolation->panels().size(), 2u);
    EXPECT_EQ(listedPanelFrames(), (std::vector<QRectF>{desktop->displays()[0].frame, desktop->displays()[1].frame}));
    // Panels sit at the desktop-icon level, below ordinary windows.
    EXPECT_EQ(BlackDesktopPanel::windowLevel(), windowLevelForKey(WindowLevelKey::desktopIcon));
    EXPECT_EQ(isolationLog(),
              (QStringList{"Activating desktop isolation for 2 screen(s)", "Desktop isolation active — panels=2"}));
    EXPECT_EQ(panelLog(), (QStringList{"BlackDesktopPanel created for screen: Display 1",
                                       "Black desktop panel shown on screen: Display 1",
                                       "BlackDesktopPanel created for screen: Display 2",
                                       "Black desktop panel shown on screen: Display 2"}));

    // Windows stay in front; the desktop picture is hidden; clicks reach the desktop below.
    const QImage first = desktop->interfaces().screenCapture.capture(0);
    // The capture is also saved next to the test binary for inspection; nothing reads it back.
    first.save(QDir(QCoreApplication::applicationDirPath()).filePath("desktop-isolation-display-1.png"));
    // Both corners of the first display show black, while the editor window at (200, 300) keeps
    // its own colour.
    EXPECT_EQ(first.pixel(1400, 880), QColor(Qt::black).rgb());
    EXPECT_EQ(first.pixel(1200, 30), QColor(Qt::black).rgb());
    EXPECT_EQ(first.pixel(200, 300), DesktopScreenCapturer::windowColour("com.example.editor").rgb());
    // Hit-testing the bottom-right corner finds Finder's window, so the panel lets clicks through
    // to the desktop beneath it.
    const DesktopWindow* underPointer = desktop->windowAt(QPointF(1400, 880));
    ASSERT_TRUE(underPointer);
    EXPECT_EQ(desktop->application(underPointer->ownerPID)->bundleIdentifier, kFinderBundleIdentifier);

    // A second activate only logs and keeps the two panels.
    isolation->activate();
    EXPECT_EQ(isolationLog().last(), "activate called while desktop isolation is already active");
    EXPECT_EQ(isolation->panels().size(), 2u);
}

TEST_F(DesktopIsolationServiceTest, TheBlackPanelsFollowADisplayThatIsUnplugged)
{
    isolation->activate();
    // Removing a display starts a 0.3 s debounce. At 0.29 s both panels remain and a sync is
    // pending; at 0.30 s the sync drops one panel.
    desktop->removeDisplay(1);
    scheduler.advance(0.29);
    EXPECT_EQ(isolation->panels().size(), 2u);
    EXPECT_TRUE(isolation->hasPendingScreenSync());
    scheduler.advance(0.01);
    EXPECT_EQ(isolation->panels().size(), 1u);
    EXPECT_EQ(listedPanelFrames(), std::vector<QRectF>{desktop->displays()[0].frame});
    EXPECT_EQ(isolationLog().last(), "screenParametersChanged: synced desktop panels — added=0, removed=1, total=1");
    EXPECT_EQ(panelLog().last(), "Black desktop panel dismissed");

    // A display added on the left, at x = -1280, gets a panel after the same 0.3 s.
    desktop->addDisplay(display(3, QRectF(-1280, 0, 1280, 800)));
    scheduler.advance(0.3);
    EXPECT_EQ(isolationLog().last(), "screenParametersChanged: synced desktop panels — added=1, removed=0, total=2");
    EXPECT_EQ(listedPanelFrames().size(), 2u);
}

TEST_F(DesktopIsolationServiceTest, ChangesInQuickSuccessionLeadToOneSync)
{
    isolation->activate();
    // Changes at 0, 0.2 and 0.4 s each restart the 0.3 s timer, so the single sync comes at 0.7 s
    // rather than at 0.3 s.
    desktop->removeDisplay(1);
    scheduler.advance(0.2);
    desktop->addDisplay(display(3, QRectF(1440, 0, 1280, 800)));
    scheduler.advance(0.2);
    // Index 1 is display 3 by now, and resizing it only refits its panel. The sync therefore
    // reports one panel added (display 3) and one removed (display 2).
    desktop->updateDisplay(1, display(3, QRectF(1440, 0, 1600, 900)));
    scheduler.advance(0.29);
    EXPECT_EQ(isolationLog().filter("synced desktop panels").size(), 0);
    scheduler.advance(0.01);
    EXPECT_EQ(isolationLog().filter("synced desktop panels"),
              QStringList{"screenParametersChanged: synced desktop panels — added=1, removed=1, total=2"});
    // Each of the three changes is logged even though they share one sync.
    EXPECT_EQ(isolationLog().count("Screen parameters changed — debouncing desktop panel sync"), 3);
}

TEST_F(DesktopIsolationServiceTest, ADisplayThatChangesResolutionKeepsItsPanelRefitted)
{
    isolation->activate();
    // Kept to check that the same panel object survives the change.
    BlackDesktopPanel* panel = isolation->panels()[1];
    // Display 2 grows from 1920 × 1080 to 2560 × 1440. Its panel is refitted in place, so the sync
    // adds and removes nothing.
    desktop->updateDisplay(1, display(2, QRectF(1440, 0, 2560, 1440)));
    scheduler.advance(0.3);
    ASSERT_EQ(isolation->panels().size(), 2u);
    EXPECT_EQ(isolation->panels()[1], panel);
    EXPECT_EQ(toQRectF(panel->frame()), desktop->displays()[1].frame);
    EXPECT_EQ(listedPanelFrames()[1], desktop->displays()[1].frame);
    const QImage second = desktop->interfaces().screenCapture.capture(1);
    // A point near the new bottom-right corner, outside the old size, is black.
    EXPECT_EQ(second.pixel(2500, 1400), QColor(Qt::black).rgb());
    EXPECT_EQ(panel->geometry(), QRect(1440, 0, 2560, 1440));
    EXPECT_EQ(isolationLog().last(), "screenParametersChanged: synced desktop panels — added=0, removed=0, total=2");
}

TEST_F(DesktopIsolationServiceTest, DeactivationCancelsAPendingSyncBeforeTheTeardown)
{
    isolation->activate();
    // The removal leaves a sync pending when deactivate runs.
    desktop->removeDisplay(1);
    logs.clear();
    isolation->deactivate();
    scheduler.advance(1.0);
    EXPECT_TRUE(listedPanelFrames().empty());
    // The removed display is listed as "unknown". The start line still sees the pending sync, and
    // the finish line reports it cancelled, so the second that follows brings no sync.
    EXPECT_EQ(isolationLog(),
              (QStringList{"desktopIsolationDeactivateStart — reason=deactivate, isActive=true, panelCountBefore=2, "
                           "screens=[\"Display 1\", \"unknown\"], pendingScreenSync=true",
                           "deactivate: dismissed 2 black desktop panel(s)",
                           "desktopIsolationDeactivateFinished — reason=deactivate, panelCountAfter=0, "
                           "pendingScreenSyncCancelled=true"}));

    // Later screen changes reach nothing.
    desktop->addDisplay(display(4, QRectF(1440, 0, 800, 600)));
    // After deactivate, no screen change produces panels or log lines.
    scheduler.advance(1.0);
    EXPECT_TRUE(isolation->panels().empty());
    EXPECT_EQ(isolationLog().size(), 3);
}

TEST_F(DesktopIsolationServiceTest, WithoutDisplaysActivationIsRefused)
{
    desktop->removeDisplay(1);
    desktop->removeDisplay(0);
    // With no displays left, activate only logs and stays inactive.
    isolation->activate();
    EXPECT_FALSE(isolation->isActive());
    EXPECT_EQ(isolationLog(), QStringList{"activate skipped — no NSScreens available"});
}

TEST_F(DesktopIsolationServiceTest, TheLegacyWallpaperBackupIsLoggedAndRemovedNeverRestored)
{
    setLegacyBackup(R"([{"displayID":1,"originalWallpaperPath":"/Library/Desktop Pictures/Hill.heic"},)"
                    R"({"displayID":2,"originalWallpaperPath":"/Users/me/Pictures/cat.png"}])");
    // The backup is logged entry by entry and its key removed, but no wallpaper is set: the
    // command runner records no command.
    isolation->recoverIfNeeded();
    EXPECT_FALSE(defaults->objectExists(DesktopIsolationService::legacyWallpaperBackupKey));
    EXPECT_EQ(isolationLog(),
              (QStringList{"recoverIfNeeded: found legacy wallpaper backup for 2 display(s) — clearing without restore "
                           "because VESK must never write desktop wallpaper again; entries=[display=1, "
                           "path=/Library/Desktop Pictures/Hill.heic; display=2, path=/Users/me/Pictures/cat.png]",
                           "recoverIfNeeded: cleared legacy wallpaper backup key"}));
    EXPECT_TRUE(desktop->commandRunner().history().empty());

    logs.clear();
    // A second recovery finds the key gone.
    isolation->recoverIfNeeded();
    EXPECT_EQ(isolationLog(), QStringList{"recoverIfNeeded: no legacy wallpaper backup found"});
}

TEST_F(DesktopIsolationServiceTest, AnUnreadableLegacyBackupStaysForNextTime)
{
    // A negative display ID, a missing path and bytes that are not JSON each make the backup
    // unreadable.
    for (const QByteArray& unreadable : {QByteArray(R"([{"displayID":-1,"originalWallpaperPath":"/a"}])"),
                                         QByteArray(R"([{"displayID":1}])"), QByteArray("not json")}) {
        setLegacyBackup(unreadable);
        isolation->emergencyRestore();
        // An unreadable backup is left byte for byte under its key and reported as absent.
        EXPECT_EQ(defaults->dataForKey(DesktopIsolationService::legacyWallpaperBackupKey), unreadable);
        EXPECT_EQ(isolationLog().last(), "emergencyRestore: no legacy wallpaper backup found");
    }
}

TEST_F(DesktopIsolationServiceTest, AnEmergencyRestoreAfterANormalStopFindsNothing)
{
    isolation->activate();
    isolation->deactivate();
    logs.clear();
    // After a normal stop, the restore request is logged at info level and finds neither panels
    // nor a backup.
    isolation->emergencyRestore();
    EXPECT_EQ(isolationLog(),
              (QStringList{"Emergency desktop isolation restore requested", "emergencyRestore: nothing to deactivate",
                           "emergencyRestore: no legacy wallpaper backup found"}));
    EXPECT_EQ(restoreRequestLevel(), QtInfoMsg) << "nothing was left to restore: no warning";
}

TEST_F(DesktopIsolationServiceTest, AnEmergencyRestoreTakesTheRunningIsolationDown)
{
    isolation->activate();
    // With panels still up, the same request is logged as a warning and dismisses both panels.
    isolation->emergencyRestore();
    EXPECT_FALSE(isolation->isActive());
    EXPECT_TRUE(listedPanelFrames().empty());
    EXPECT_TRUE(isolationLog().contains("emergencyRestore: dismissed 2 black desktop panel(s)"));
    EXPECT_EQ(restoreRequestLevel(), QtWarningMsg) << "panels were left up";
}

TEST_F(DesktopIsolationServiceTest, ACallFromAnotherThreadWaitsUntilTheMainThreadHasDoneIt)
{
    isolation->activate();
    // Baseline length of the main queue, used to notice when the worker's call has been queued.
    const int queuedBefore = scheduler.pendingCount();
    std::atomic<bool> returned = false;
    bool activeWhenReturned = true;
    // deactivate called from another thread queues its work on the main scheduler and blocks until
    // that work has run.
    std::thread worker([&] {
        isolation->deactivate();
        activeWhenReturned = isolation->isActive();
        returned = true;
    });
    // The work waits on the main queue, and the caller with it.
    for (int i = 0; i < 5000 && scheduler.pendingCount() == queuedBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above waited up to 5000 times 1 ms. By now the queue must have grown, while the
    // worker is still blocked and isolation is still active.
    ASSERT_GT(scheduler.pendingCount(), queuedBefore);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(isolation->isActive());

    // Running the queued work on this thread lets deactivate finish; join then makes the worker's
    // plain bool safe to read.
    scheduler.runPending();
    worker.join();
    EXPECT_FALSE(activeWhenReturned);
    EXPECT_TRUE(listedPanelFrames().empty());
}

TEST_F(DesktopIsolationServiceTest, ADebounceThatOutlivesTheServiceDoesNothing)
{
    isolation->activate();
    desktop->removeDisplay(1);
    // The service is destroyed with a sync still pending; when the debounce time passes, nothing
    // runs and no panel is left.
    isolation.reset();
    scheduler.advance(1.0);
    EXPECT_TRUE(listedPanelFrames().empty());
}

} // namespace
