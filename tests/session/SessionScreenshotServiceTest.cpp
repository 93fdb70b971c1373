// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionScreenshotService.h"
#include "core/FileIO.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/CompositeDisplayScreenshotCapturer.h"
#include "session/UserDesktopDirectoryProvider.h"

#include "DesktopSpecs.h"
#include "LogCapture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// A capturer that counts its calls and hands out a fixed image.
class CountingCapturer final : public SessionScreenshotImageCapturing {
public:
    // Takes the image by value and moves it in, so every captureImage call hands back the same
    // picture; the second test passes a null QImage to drive the capture-failure path.
    explicit CountingCapturer(QImage image) : image_(std::move(image)) { }
    QImage captureImage() const override
    {
        // calls is mutable because the interface declares captureImage const; the test reads it
        // after the service has taken ownership of the capturer.
        ++calls;
        return image_;
    }
    mutable int calls = 0;

private:
    QImage image_;
};

// Reports no Desktop folder at all, which drives the service's first failure path before any
// capture happens.
class NoDesktopFolder final : public SessionScreenshotDirectoryProviding {
public:
    std::optional<QString> desktopDirectory() const override { return std::nullopt; }
};

// A simulated desktop in virtual time: a 1440 × 900 display (its visible
// frame below the menu bar) and, right of it with the top edges level, a
// lower one of 1280 × 720, with the editor in front. A marker window sits in
// the top-left corner of each display.
class SessionScreenshotServiceTest : public ::testing::Test {
protected:
    SessionScreenshotServiceTest()
    {
        // Only the visible frame is shortened below; the saved image in the first test is still
        // 900 rows tall, so the capture covers the full frame and not the visible one.
        platform::DisplaySpec main = test::display(1, QRectF(0, 0, 1440, 900));
        main.visibleFrame = QRectF(0, 0, 1440, 875);
        desktop.addDisplay(main);
        platform::ApplicationSpec editor;
        editor.bundleIdentifier = QStringLiteral("com.example.editor");
        desktop.activate(desktop.addRunningApplication(editor), 0);
        // Placed at x 1440 so its left edge meets the first display's right edge; 1440 + 1280 =
        // 2720 is the width the first test expects, and its 720 height leaves a strip below it.
        desktop.addDisplay(test::display(2, QRectF(1440, 0, 1280, 720)));
        platform::ApplicationSpec markers;
        markers.bundleIdentifier = QStringLiteral("com.example.marker");
        // Each marker covers the top 100 rows and left 200 columns of its display, so (50, 50) and
        // (1500, 50) fall inside one while (50, 850) and (1500, 700) do not.
        markers.windows = {windowAt(QRectF(0, 0, 200, 100)), windowAt(QRectF(1440, 0, 200, 100))};
        desktop.addRunningApplication(markers);
        // Clears any fault injector left by an earlier test; the destructor clears it again, so
        // the full-disk case in the second test cannot leak into later tests.
        setFileWriteFaultInjector({});
    }
    ~SessionScreenshotServiceTest() override { setFileWriteFaultInjector({}); }

    static platform::WindowSpec windowAt(QRectF quartzBounds)
    {
        platform::WindowSpec spec;
        spec.title = QStringLiteral("Marker");
        spec.bounds = quartzBounds;
        return spec;
    }

    // A fresh capturer per call because the service takes ownership through unique_ptr; both
    // interfaces come from the same simulated desktop, so display changes show up in later
    // captures.
    std::unique_ptr<CompositeDisplayScreenshotCapturer> displayCapturer()
    {
        return std::make_unique<CompositeDisplayScreenshotCapturer>(desktop.interfaces().screens,
                                                                    desktop.interfaces().screenCapture);
    }

    test::LogCapture logs;
    QTemporaryDir root;
    ManualScheduler scheduler;
    // Declared after scheduler and root, so both already exist when the desktop is built from
    // them; members initialise in declaration order.
    platform::SimulatedDesktop desktop{scheduler, root.path()};

    // The fixture never creates this folder: the first test relies on the service making it on
    // demand.
    QString desktopFolder() const { return root.filePath(QStringLiteral("Desktop")); }
    // Whole seconds only; the file name in the first test is built from this time, and the third
    // test adds 400 ms, which stays within the same second.
    const QDateTime requestDate = QDateTime(QDate(2026, 3, 8), QTime(14, 3, 9));
    // The colour the simulated capturer paints for the marker application's windows, read once so
    // the pixel checks compare against it.
    const QRgb marker = platform::DesktopScreenCapturer::windowColour(QStringLiteral("com.example.marker")).rgb();
};

} // namespace

// The service owns both parts: the real composite capturer over the simulated displays and a
// provider pointed at a Desktop folder that does not exist yet.
TEST_F(SessionScreenshotServiceTest, SavesBothDisplaysUprightWithTheGapBelowTheSmallerOneBlack)
{
    SessionScreenshotService service(displayCapturer(),
                                     std::make_unique<UserDesktopDirectoryProvider>(desktopFolder()));
    const SessionScreenshotCapturing::Result result = service.captureAndSave(requestDate);
    ASSERT_TRUE(result.filePath) << result.errorDescription.toStdString();
    // The name carries the request time down to the second, as date and time joined by an
    // underscore with dashes between the fields.
    EXPECT_EQ(*result.filePath,
              QDir(desktopFolder()).filePath(QStringLiteral("vesk-screenshot-2026-03-08_14-03-09.png")))
        << "the Desktop folder is created when it is missing";
    EXPECT_TRUE(logs.contains(QStringLiteral("Saved session screenshot to ") + *result.filePath));

    const QImage saved(*result.filePath, "PNG");
    // 2720 is the two widths side by side and 900 the taller display's height: the union of both
    // frames.
    ASSERT_EQ(saved.size(), QSize(2720, 900));
    // The markers stand at the top of each display: the picture is upright.
    EXPECT_EQ(saved.pixel(50, 50), marker);
    EXPECT_EQ(saved.pixel(1500, 50), marker);
    // Points near the bottom of each display, below the 100-row markers; a vertically flipped
    // image would put the marker colour here.
    EXPECT_NE(saved.pixel(50, 850), marker);
    EXPECT_NE(saved.pixel(1500, 700), marker);
    // (2000, 800) lies inside the union's bounds but on neither display, since the second one
    // spans only rows 0 to 719.
    EXPECT_EQ(saved.pixel(2000, 800), qRgb(0, 0, 0)) << "below the smaller display";
    EXPECT_EQ(saved.pixel(2719, 899), qRgb(0, 0, 0));
}

TEST_F(SessionScreenshotServiceTest, AskForTheFolderFirstAndReportEveryFailure)
{
    // A valid 10 × 10 image, so only the missing folder can make this first call fail.
    auto counting = std::make_unique<CountingCapturer>(QImage(10, 10, QImage::Format_ARGB32_Premultiplied));
    // The reference is taken before the unique_ptr moves into the service, so the call count can
    // still be read afterwards.
    CountingCapturer& capturer = *counting;
    SessionScreenshotService withoutFolder(std::move(counting), std::make_unique<NoDesktopFolder>());
    const auto noFolder = withoutFolder.captureAndSave(requestDate);
    EXPECT_FALSE(noFolder.filePath);
    EXPECT_EQ(noFolder.errorDescription, QStringLiteral("Desktop directory unavailable"));
    EXPECT_EQ(capturer.calls, 0) << "nothing is captured without a folder";
    EXPECT_TRUE(logs.contains(QStringLiteral("Failed to save screenshot — Desktop directory unavailable")));

    // A null QImage makes the capture fail while the folder is available, isolating the second
    // failure path.
    SessionScreenshotService withoutImage(std::make_unique<CountingCapturer>(QImage()),
                                          std::make_unique<UserDesktopDirectoryProvider>(desktopFolder()));
    const auto noImage = withoutImage.captureAndSave(requestDate);
    // The description returned to the caller differs from the text checked in the log next.
    EXPECT_EQ(noImage.errorDescription, QStringLiteral("Failed to capture screenshot"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Failed to capture screenshot image")));

    // From here every file write fails with this message until the fixture destructor clears the
    // injector.
    setFileWriteFaultInjector([](const QString&) { return QStringLiteral("No space left on device"); });
    SessionScreenshotService fullDisk(displayCapturer(),
                                      std::make_unique<UserDesktopDirectoryProvider>(desktopFolder()));
    const auto notWritten = fullDisk.captureAndSave(requestDate);
    EXPECT_FALSE(notWritten.filePath);
    EXPECT_FALSE(notWritten.errorDescription.isEmpty());
    // No success line may appear in the log across all three failing calls.
    EXPECT_FALSE(logs.contains(QStringLiteral("Saved session screenshot")));
}

TEST_F(SessionScreenshotServiceTest, ARequestInTheSameSecondReplacesTheFile)
{
    SessionScreenshotService service(displayCapturer(),
                                     std::make_unique<UserDesktopDirectoryProvider>(desktopFolder()));
    ASSERT_TRUE(service.captureAndSave(requestDate).filePath);
    // Afterwards only a 1440 × 900 display remains, as the last check shows, so the second file
    // differs in size from the first.
    desktop.removeDisplay(1);
    // 400 ms later is still the same second, so the name repeats and the earlier file is
    // overwritten: the folder holds exactly one file.
    const auto second = service.captureAndSave(requestDate.addMSecs(400));
    ASSERT_TRUE(second.filePath);
    EXPECT_EQ(QDir(desktopFolder()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QImage(*second.filePath).size(), QSize(1440, 900));
}

TEST_F(SessionScreenshotServiceTest, ADisplayWithoutCaptureIsLeftOutOfTheUnion)
{
    // The first display's bounds go; only the second one's remain.
    class SecondOnly final : public platform::ScreenCapturing {
    public:
        explicit SecondOnly(const platform::ScreenCapturing& all) : all_(all) { }
        // Display index 0 yields a null image, as if that display could not be captured.
        QImage capture(int displayIndex) const override { return displayIndex == 1 ? all_.capture(1) : QImage(); }
        // The first entry is null; the composite must drop that display, so the result is the 1280
        // × 720 second display alone, placed at the image origin.
        std::vector<QImage> captureAll() const override { return {QImage(), all_.capture(1)}; }

    private:
        const platform::ScreenCapturing& all_;
    } secondOnly(desktop.interfaces().screenCapture);
    const QImage image = CompositeDisplayScreenshotCapturer(desktop.interfaces().screens, secondOnly).captureImage();
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // (50, 50) falls in the second display's marker, which confirms the remaining display was
    // shifted to the image origin.
    EXPECT_EQ(image.pixel(50, 50), marker);
}
