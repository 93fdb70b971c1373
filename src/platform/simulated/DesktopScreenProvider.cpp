// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopScreenProvider.h"

#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

namespace {
ScreenInfo screenInfo(const DesktopDisplay& display)
{
    // Copies the display's ID, frame, visible frame, name and scale, in that order.
    return ScreenInfo{display.displayID, display.frame, display.visibleFrame, display.name, display.scale};
}
} // namespace

std::vector<ScreenInfo> DesktopScreenProvider::screens() const
{
    std::vector<ScreenInfo> result;
    // Screens come in the desktop's display order.
    for (const DesktopDisplay& display : desktop_.displays())
        result.push_back(screenInfo(display));
    return result;
}

std::optional<ScreenInfo> DesktopScreenProvider::mainScreen() const
{
    const auto index = desktop_.mainDisplayIndex();
    // A desktop with no main display index gives no main screen.
    if (!index)
        return std::nullopt;
    return screenInfo(desktop_.displays()[*index]);
}

QMetaObject::Connection DesktopScreenProvider::observeScreenParameters(QObject* receiver,
                                                                       std::function<void()> handler) const
{
    // Returns the connection so the caller can disconnect it. Qt also drops it when the receiver
    // is destroyed.
    return QObject::connect(&desktop_, &SimulatedDesktop::screenParametersChanged, receiver, std::move(handler));
}

std::optional<QRectF> DesktopScreenProvider::displayBounds(quint32 displayID) const
{
    for (const DesktopDisplay& display : desktop_.displays()) {
        if (display.displayID == displayID) {
            // A known display that does not report bounds gives an empty rect, unlike an unknown
            // ID, which gives nullopt.
            if (!display.reportsBounds)
                return QRectF();
            return display.bounds;
        }
    }
    return std::nullopt;
}

} // namespace vesk::platform
