// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "platform/OwnWindowRegistering.h"
#include "platform/OwnWindowSpec.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace vesk {

// How an overlay panel lists itself: a panel on every space that never becomes
// key, at `level`, over one display's bottom-left (Cocoa) frame; a black one
// lets the window system paint its black itself.
platform::OwnWindowSpec overlayPanelWindowSpec(const QString& title, int level, const Rect& cocoaFrame,
                                               bool ignoresMouseEvents, bool black = false);

// A panel's window flags, with the window manager bypassed where the desktop
// keeps our panels unmanaged.
Qt::WindowFlags panelWindowFlags(Qt::WindowFlags flags, const platform::OwnWindowRegistering* ownWindows);

// Whether a panel can stand below the applications' windows. Where the
// desktop keeps our panels unmanaged it cannot: a compositing window manager
// paints every unmanaged window above the managed ones. There the overlay
// alone covers the screen, and the panels meant to lie below the
// applications (the backing, the black desktop) are not shown.
bool panelsCanStandBelowApplications(const platform::OwnWindowRegistering* ownWindows);

// Keeps one of our panels listed in the window list at its level: listed
// while ordered in, kept but not visible while ordered out, removed when the
// panel goes away. A screen capture draws the panel from the widget. Without
// a registry it does nothing.
class OwnWindowRegistration {
public:
    OwnWindowRegistration(platform::OwnWindowRegistering* ownWindows, platform::OwnWindowSpec spec, QWidget* widget);
    ~OwnWindowRegistration();
    OwnWindowRegistration(const OwnWindowRegistration&) = delete;
    OwnWindowRegistration& operator=(const OwnWindowRegistration&) = delete;

    void orderIn();
    void orderOut();
    // The panel takes the keyboard (once ordered in).
    void makeKey();
    // The panel moved or changed size (bottom-left frame).
    void setFrame(const Rect& cocoaFrame);
    // The panel's shape changed (widget coordinates).
    void setShape(const QRegion& shape);
    // Takes the panel out of the window list before it goes; ordering it in
    // again lists it anew.
    void remove();
    std::optional<quint32> windowNumber() const { return number_; }

private:
    void publish();

    platform::OwnWindowRegistering* ownWindows_;
    platform::OwnWindowSpec spec_;
    QPointer<QWidget> widget_;
    std::optional<quint32> number_;
    QRegion shape_;
};

} // namespace vesk
