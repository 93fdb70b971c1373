// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenChangeObserving.h"
#include "platform/ScreenLayout.h"
#include "platform/ScreenProviding.h"
#include "platform/x11/X11RootMapping.h"

#include <QObject>

#include <xcb/xcb.h>

class QScreen;

namespace vesk::platform {

class X11Connection;

// The displays of the X desktop, the primary one first, followed as they
// come, go and change. With a connection they are the monitors the server
// shows (RandR monitors, else Xinerama heads, else the whole root window:
// X11Head), each at the scale of Qt's screen that holds it; Qt may see fewer
// screens than that, as under Xinerama. Without one they are Qt's screens.
//
// Both coordinate systems start at a corner of the primary display: the
// top-left bounds at its top-left corner (Qt's global coordinates less
// `primaryOrigin()`; `rootMapping()` relates them to the root window's
// pixels), the bottom-left frames at its bottom-left corner (ScreenLayout). A
// display keeps its number for as long as the process runs (by its name).
class X11ScreenProvider final : public QObject, public ScreenProviding, public ScreenChangeObserving {
    Q_OBJECT
public:
    explicit X11ScreenProvider(X11Connection* connection = nullptr);
    ~X11ScreenProvider() override;

    std::vector<ScreenInfo> screens() const override;
    // The display of the window with the keyboard focus, else the primary one.
    std::optional<ScreenInfo> mainScreen() const override;
    std::optional<QRectF> displayBounds(quint32 displayID) const override;
    QMetaObject::Connection observeScreenParameters(QObject* receiver, std::function<void()> handler) const override;

    // The primary display's top-left corner in Qt's global coordinates.
    QPointF primaryOrigin() const { return layout_.primaryOrigin(); }
    // Between the root window and the top-left system, display by display
    // (read again on every change of the displays).
    const X11RootMapping& rootMapping() const { return mapping_; }
    QRectF topLeftFromGlobal(const QRectF& globalRect) const { return layout_.topLeftFromGlobal(globalRect); }
    // Between the bottom-left system and the top-left one of the bounds.
    QRectF topLeftRect(const QRectF& bottomLeftRect) const { return layout_.topLeftRect(bottomLeftRect); }
    QRectF bottomLeftRect(const QRectF& topLeftRect) const { return layout_.bottomLeftRect(topLeftRect); }

signals:
    void screenParametersChanged();

private:
    struct Display {
        QString name;
        QRect rootRect;
        // Qt's global coordinates.
        QRectF geometry;
        QRectF availableGeometry;
        double scale = 1.0;

        bool operator==(const Display&) const = default;
    };

    void watch(QScreen* screen);
    void screensChanged();
    void handleEvent(const xcb_generic_event_t& event);
    std::vector<Display> readDisplays() const;
    std::vector<Display> serverDisplays() const;
    static std::vector<Display> qtDisplays();
    std::optional<QRect> workArea() const;
    X11RootMapping readRootMapping() const;
    void setLayout();

    X11Connection* connection_;
    int eventHandler_ = 0;
    std::uint8_t randrFirstEvent_ = 0;
    std::vector<Display> displays_;
    ScreenLayout layout_;
    X11RootMapping mapping_;
};

} // namespace vesk::platform
