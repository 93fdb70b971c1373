// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopDisplayWindow.h"

#include <QPainter>

namespace vesk::platform {

DesktopDisplayWindow::DesktopDisplayWindow(const DesktopScreenCapturer& capturer, int displayIndex, const QRect& bounds,
                                           DesktopScreenCapturer::WindowFilter drawn)
    : capturer_(capturer)
    , displayIndex_(displayIndex)
    , drawn_(std::move(drawn))
{
    // Staying at the bottom keeps this window beneath the others as a backdrop, and without a
    // frame its contents cover exactly the display's bounds.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    setTitle(QStringLiteral("Desktop"));
    setGeometry(bounds);
}

void DesktopDisplayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The black fill shows wherever the capturer paints nothing.
    painter.fillRect(QRect(QPoint(), size()), Qt::black);
    // The filter given at construction decides which windows appear on every repaint.
    capturer_.paintDisplay(painter, displayIndex_, drawn_);
}

} // namespace vesk::platform
