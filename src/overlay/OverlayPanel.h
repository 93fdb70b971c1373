// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "logging/VeskLogger.h"
#include "overlay/OwnWindowRegistration.h"
#include "platform/ScreenProviding.h"

#include <QRegion>
#include <QWidget>

#include <vector>

namespace vesk {

class OverlayContentView;

// The black panel that covers one display above nearly every other window,
// with transparent holes over the allowed windows. It ignores the mouse:
// clicks through a hole reach the window below, and the click blocker stops
// the others.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    // `quartzFrame` is the same display in the top-left system, where the
    // panel is placed on the desktop.
    OverlayPanel(const platform::ScreenInfo& screen, const Rect& quartzFrame, const platform::ScreenProviding& screens,
                 platform::OwnWindowRegistering* ownWindows);
    ~OverlayPanel() override;

    // One level above the shielding level.
    static int windowLevel();

    const Rect& cocoaFrame() const { return cocoaFrame_; }
    OverlayContentView* contentView() const;
    const std::vector<Rect>& passthroughRects() const { return passthroughRects_; }
    // Writes the holes to the panel and its view; when they changed, cuts them
    // out of the shape and repaints where a hole opened or closed.
    void setPassthroughRects(const std::vector<Rect>& rects);

    // Brings the panel in front without activating the application.
    void orderFrontRegardless();
    void orderOut();
    // Orders the panel in and logs it with its display's name.
    void showOnScreen();

    const VeskLogger& logger() const { return logger_; }
    // The panel's number in the desktop's window list once it was ordered in.
    std::optional<quint32> windowNumber() const { return registration_.windowNumber(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cutHolesOutOfShape();
    // The holes in widget coordinates, whole pixels.
    QRegion holeRegion(const std::vector<Rect>& rects) const;

    VeskLogger logger_{QStringLiteral("OverlayPanel")};
    std::vector<Rect> passthroughRects_;
    bool hasShape_ = false; // the holes have been cut out of the shape once
    // The window system paints the panel's black itself wherever a part of
    // it comes into sight: it is painted only when it comes on screen.
    bool blackPaintedByWindowSystem_ = false;
    bool paintedSinceExposed_ = false;
    Rect cocoaFrame_;
    const platform::ScreenProviding& screens_;
    OwnWindowRegistration registration_;
    OverlayContentView* contentView_ = nullptr;
};

} // namespace vesk
