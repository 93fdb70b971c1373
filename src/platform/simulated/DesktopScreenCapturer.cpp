// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopScreenCapturer.h"

#include "platform/simulated/DesktopAccessibility.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QCryptographicHash>
#include <QPainter>

namespace vesk::platform {

// Holds only a reference, so the SimulatedDesktop must outlive this capturer.
DesktopScreenCapturer::DesktopScreenCapturer(const SimulatedDesktop& desktop) : desktop_(desktop)
{
}

QColor DesktopScreenCapturer::windowColour(const QString& applicationKey)
{
    // Hashing the key gives each application the same colour on every run and every capture.
    const QByteArray digest = QCryptographicHash::hash(applicationKey.toUtf8(), QCryptographicHash::Sha256);
    // The first two digest bytes form a 16-bit number, reduced to a hue in 0..359. For example,
    // bytes 0x01 and 0x02 give 258, and 258 % 360 is hue 258.
    const int hue = (quint8(digest[0]) << 8 | quint8(digest[1])) % 360;
    // Saturation and value are fixed, so applications differ only by hue.
    return QColor::fromHsv(hue, 110, 215).toRgb();
}

QColor DesktopScreenCapturer::wallpaperColour()
{
    return QColor(38, 52, 78);
}

QImage DesktopScreenCapturer::capture(int displayIndex) const
{
    // An out-of-range index gives a null image rather than a failed assertion.
    if (displayIndex < 0 || displayIndex >= int(desktop_.displays().size()))
        return QImage();
    const DesktopDisplay& display = desktop_.displays()[displayIndex];
    // A display whose bounds round to an empty rect also gives a null image, never a zero-sized
    // one.
    if (display.bounds.toRect().isEmpty())
        return QImage();
    // The image has one pixel per point of the display's bounds, whatever the display's scale.
    QImage image(display.bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // Any part of the display that no window covers stays opaque black.
    image.fill(Qt::black);
    QPainter painter(&image);
    paintDisplay(painter, displayIndex, [](const DesktopWindow&) { return true; });
    // Ends painting before the image is handed out, instead of waiting for the painter's
    // destructor.
    painter.end();
    return image;
}

void DesktopScreenCapturer::paintDisplay(QPainter& painter, int displayIndex, const WindowFilter& includes) const
{
    if (displayIndex < 0 || displayIndex >= int(desktop_.displays().size()))
        return;
    const QRectF displayBounds = desktop_.displays()[displayIndex].bounds;
    // Saves the painter's state so the opacity and render hint set below do not leak into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto frontToBack = desktop_.windowsFrontToBack();
    // The list runs front to back, so walking it in reverse paints back windows first and front
    // ones over them.
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
        const DesktopWindow& window = **it;
        // The window's bounds widened by its shadow margins are tested, so a shadow that reaches
        // onto this display still gets drawn. The filter is asked last, only for windows that
        // would otherwise be painted.
        if (!desktop_.isOnScreen(window) || window.alpha <= 0
            || !window.bounds.marginsAdded(QMarginsF(window.shadowMargins)).intersects(displayBounds)
            || !includes(window))
            continue;
        painter.setOpacity(window.alpha);
        // Moves the window from desktop-wide coordinates into the display's own. A display at
        // (1920, 0) with a window at (2000, 100) draws it at (80, 100).
        drawWindow(painter, window, window.bounds.translated(-displayBounds.topLeft()));
    }
    painter.restore();
}

std::vector<QImage> DesktopScreenCapturer::captureAll() const
{
    std::vector<QImage> images;
    // Gives one entry per display in display order, so an index into the result matches a display
    // index, including null images.
    for (int i = 0; i < int(desktop_.displays().size()); ++i)
        images.push_back(capture(i));
    return images;
}

void DesktopScreenCapturer::drawWindow(QPainter& painter, const DesktopWindow& window, const QRectF& rect) const
{
    // Windows of this process are drawn only through their registered renderer, at the size
    // including shadow margins. Without a renderer, nothing is drawn for them.
    if (window.ownerPID == desktop_.ownPID()) {
        if (const auto* renderer = desktop_.ownWindowRenderer(window.number)) {
            const QRectF drawn = rect.marginsAdded(QMarginsF(window.shadowMargins));
            const QImage content = (*renderer)(drawn.size().toSize());
            if (!content.isNull())
                painter.drawImage(drawn, content);
        }
        return;
    }
    // Desktop elements are painted as the flat wallpaper, with no title bar.
    if (window.desktopElement) {
        painter.fillRect(rect, wallpaperColour());
        return;
    }
    const DesktopApplication* app = desktop_.application(window.ownerPID);
    // The colour key is the bundle identifier, else the application name. For an unknown owner it
    // is the PID as text, so all windows of one application share a colour.
    const QString key = app ? app->bundleIdentifier.value_or(app->name) : QString::number(window.ownerPID);
    const QColor colour = windowColour(key);
    painter.fillRect(rect, colour);
    // No title bar is drawn for windows without buttons, or for windows shorter than
    // kTitleBarHeight (28 points).
    if (!window.hasTitleBarButtons || rect.height() < kTitleBarHeight)
        return;
    const QRectF titleBar(rect.topLeft(), QSizeF(rect.width(), kTitleBarHeight));
    painter.fillRect(titleBar, colour.darker(125));
    const QColor buttons[] = {QColor(236, 95, 86), QColor(244, 190, 79), QColor(98, 197, 85)};
    const AXElement::Kind kinds[] = {AXElement::Kind::closeButton, AXElement::Kind::minimizeButton,
                                     AXElement::Kind::zoomButton};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(buttons[i]);
        // Frames come from DesktopAccessibility::buttonFrame, so the painted buttons sit where the
        // accessibility elements report them. Colours and kinds pair up by index.
        painter.drawEllipse(DesktopAccessibility::buttonFrame(kinds[i], rect));
    }
    painter.setPen(Qt::white);
    // The 70-point left inset keeps the title clear of the three buttons.
    painter.drawText(titleBar.adjusted(70, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, window.title);
}

} // namespace vesk::platform
