// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenChangeObserving.h"
#include "platform/ScreenLayout.h"
#include "platform/ScreenProviding.h"

#include <QObject>

namespace vesk::platform {

class WaylandConnection;

// The compositor's outputs as the displays, followed as they come, go, move
// and change their scale; each at its logical geometry in the compositor's
// space, its visible frame the same (a client is not told the room other
// programs' panels keep for themselves). Wayland names no primary output: the
// primary display is the output at the compositor's logical origin, else the
// first that came. The coordinate systems start at its corners (ScreenLayout).
class WaylandScreenProvider final : public QObject, public ScreenProviding, public ScreenChangeObserving {
    Q_OBJECT
public:
    explicit WaylandScreenProvider(const WaylandConnection& connection);

    std::vector<ScreenInfo> screens() const override { return layout_.screens(); }
    // The primary display: a client is not told where its windows are.
    std::optional<ScreenInfo> mainScreen() const override;
    std::optional<QRectF> displayBounds(quint32 displayID) const override { return layout_.displayBounds(displayID); }
    QMetaObject::Connection observeScreenParameters(QObject* receiver, std::function<void()> handler) const override;

    // The displays in the compositor's logical space, read again on every change.
    const ScreenLayout& layout() const { return layout_; }

signals:
    void screenParametersChanged();

private:
    void readOutputs();

    const WaylandConnection& connection_;
    ScreenLayout layout_;
};

} // namespace vesk::platform
