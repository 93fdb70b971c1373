// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/CompositeDisplayScreenshotCapturer.h"

#include "core/Geometry.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace vesk {

namespace {

// One display's capture, already scaled to one pixel per point, with the display's top-left
// bounds.
struct DisplaySnapshot {
    Rect bounds; // top-left (Quartz), points
    QImage image;
};

// The display's top-left bounds: the system's, else its bottom-left frame
// flipped at the top edge of the primary display.
Rect quartzBounds(const platform::ScreenInfo& screen, const platform::ScreenProviding& screens,
                  const platform::ScreenInfo& primary)
{
    // The system's bounds by display ID are used first; without an ID, or when that lookup gives
    // nothing, the frame is flipped instead.
    if (screen.displayID) {
        if (const auto bounds = screens.displayBounds(*screen.displayID))
            return rectFromQRectF(*bounds);
    }
    const QRectF& frame = screen.frame;
    // For a primary frame of (0, 0, 1440, 900) and a display frame at y 900, 1080 high, the bottom
    // is 1980, so y becomes 900 - 1980 = -1080, above the primary display.
    return Rect{frame.x(), primary.frame.bottom() - frame.bottom(), frame.width(), frame.height()};
}

int wholePoints(double length)
{
    // Rounds up and never gives less than one: 1439.5 gives 1440, 0 gives 1.
    return std::max(1, int(std::ceil(length)));
}

} // namespace

CompositeDisplayScreenshotCapturer::CompositeDisplayScreenshotCapturer(const platform::ScreenProviding& screens,
                                                                       const platform::ScreenCapturing& capture)
    : screens_(screens)
    , capture_(capture)
{
}

QImage CompositeDisplayScreenshotCapturer::captureImage() const
{
    const std::vector<platform::ScreenInfo> displays = screens_.screens();
    std::vector<DisplaySnapshot> snapshots;
    // Capture index i is paired with the i-th entry of the screen list.
    for (int index = 0; index < int(displays.size()); ++index) {
        QImage image = capture_.capture(index);
        if (image.isNull())
            continue;
        // The first screen in the list serves as the primary for flipping; the list is not empty
        // here, since the loop ran.
        const Rect bounds = quartzBounds(displays[size_t(index)], screens_, displays.front());
        const QSize onePixelPerPoint(wholePoints(bounds.width), wholePoints(bounds.height));
        // A 2880×1800 capture of a 1440×900-point display is scaled down to 1440×900, ignoring
        // aspect ratio.
        if (image.size() != onePixelPerPoint)
            image = image.scaled(onePixelPerPoint, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        snapshots.push_back({bounds, std::move(image)});
    }
    if (snapshots.empty())
        return QImage();

    // The union covers only the kept displays, so a display whose capture failed does not widen
    // the composite.
    Rect all = Rect::null();
    for (const DisplaySnapshot& snapshot : snapshots)
        all = all.united(snapshot.bounds);
    const int width = int(std::ceil(all.width));
    const int height = int(std::ceil(all.height));
    // A degenerate union gives a null image instead of a zero-sized composite.
    if (width < 1 || height < 1)
        return QImage();

    QImage composite(width, height, QImage::Format_ARGB32_Premultiplied);
    if (composite.isNull())
        return QImage();
    // Black fill, so gaps between displays stay black.
    composite.fill(Qt::black);
    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DisplaySnapshot& snapshot : snapshots) {
        // Each capture is placed relative to the union's origin: a display at y -1080, with the
        // union starting at -1080, lands at row 0. Later displays paint over earlier ones.
        const QRectF target(snapshot.bounds.x - all.x, snapshot.bounds.y - all.y, snapshot.bounds.width,
                            snapshot.bounds.height);
        painter.drawImage(target, snapshot.image);
    }
    // The painter is ended before the image is returned.
    painter.end();
    return composite;
}

} // namespace vesk
