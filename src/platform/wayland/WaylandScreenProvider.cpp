// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandScreenProvider.h"

#include "platform/wayland/WaylandConnection.h"

#include <algorithm>

namespace vesk::platform {

WaylandScreenProvider::WaylandScreenProvider(const WaylandConnection& connection) : connection_(connection)
{
    // Every added, changed or removed output rebuilds the whole display list from the connection.
    connect(&connection_, &WaylandConnection::outputAdded, this, &WaylandScreenProvider::readOutputs);
    connect(&connection_, &WaylandConnection::outputChanged, this, &WaylandScreenProvider::readOutputs);
    // Signalled once the output has left the connection's list.
    connect(&connection_, &WaylandConnection::outputRemoved, this, &WaylandScreenProvider::readOutputs);
    // Outputs the connection already knows are read at once, so layout_ is filled before any
    // signal arrives.
    readOutputs();
}

void WaylandScreenProvider::readOutputs()
{
    std::vector<ScreenLayout::Display> displays;
    for (const WaylandOutput* output : connection_.outputs()) {
        const QRectF geometry(output->logicalGeometry());
        // The logical geometry serves as both the frame and the visible frame.
        displays.push_back({output->name(), geometry, geometry, double(output->scale())});
    }
    const auto atOrigin = std::find_if(displays.begin(), displays.end(), [](const ScreenLayout::Display& display) {
        return display.geometry.topLeft() == QPointF(0, 0);
    });
    // The rotation moves only the output at the origin to the front and keeps the others in their
    // order: [A, B, C] with C at (0,0) becomes [C, A, B]. When no output is at the origin, the
    // first one stays first.
    if (atOrigin != displays.end())
        std::rotate(displays.begin(), atOrigin, atOrigin + 1);
    // The signal goes out only when setDisplays returns true.
    if (layout_.setDisplays(std::move(displays)))
        emit screenParametersChanged();
}

std::optional<ScreenInfo> WaylandScreenProvider::mainScreen() const
{
    // With no outputs there is no main screen.
    if (layout_.displays().empty())
        return std::nullopt;
    // The front display, which readOutputs has placed at the origin when an output is there.
    return layout_.screenInfo(layout_.displays().front());
}

QMetaObject::Connection WaylandScreenProvider::observeScreenParameters(QObject* receiver,
                                                                       std::function<void()> handler) const
{
    return connect(this, &WaylandScreenProvider::screenParametersChanged, receiver, std::move(handler));
}

} // namespace vesk::platform
