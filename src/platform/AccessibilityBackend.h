// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AXElement.h"
#include "platform/AXError.h"
#include "platform/AccessibleWindow.h"
#include "platform/Identifiers.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace vesk::platform {

// A desktop's applications and windows, as `WindowAccessibility` reads and
// changes them: one per desktop. An application is its pid; a window is named
// by its number and asked for only once `windowStatus` has found it to be its
// application's. Frames are in the top-left system. A change answers whether
// the desktop took it.
class AccessibilityBackend {
public:
    // What the API puts in place of something a desktop lacks; a desktop may
    // say once what stands in for it.
    enum class StandIn { zoomButtonForFullScreenButton, buttonPlacement };

    virtual ~AccessibilityBackend() = default;

    virtual bool isTrusted() const = 0;
    // Asks the user for trust; whether it is given.
    virtual bool promptForTrust() = 0;

    // Success, or why the element cannot be reached (invalidUIElement when it
    // is gone, cannotComplete when its application does not answer).
    virtual AXError applicationStatus(ProcessID pid) const = 0;
    virtual AXError windowStatus(ProcessID pid, WindowNumber window) const = 0;

    // The application's windows, front to back.
    virtual std::vector<WindowNumber> windows(ProcessID pid) const = 0;
    virtual std::optional<WindowNumber> mainWindow(ProcessID pid) const = 0;
    // None when the application has no title to show.
    virtual std::optional<QString> applicationTitle(ProcessID pid) const = 0;
    virtual bool isFrontmost(ProcessID pid) const = 0;
    virtual bool isHidden(ProcessID pid) const = 0;
    virtual bool activate(ProcessID pid) = 0;
    virtual bool setHidden(ProcessID pid, bool hidden) = 0;
    // Makes the window its application's main (and focused) window.
    virtual bool makeMain(ProcessID pid, WindowNumber window) = 0;

    virtual AccessibleWindow window(WindowNumber window) const = 0;
    // A title-bar button's frame; empty when the window has no such button.
    virtual QRectF buttonFrame(WindowNumber window, AXElement::Kind button) const = 0;
    // The subrole of the zoom button: what pressing it does on this desktop.
    virtual QString zoomButtonSubrole() const = 0;
    // The front-most of the application's windows that takes a click at the point.
    virtual std::optional<WindowNumber> windowAt(ProcessID pid, const QPointF& point) const = 0;

    // Moves and resizes the window; a position or a size alone keeps the other.
    virtual AXError setFrame(WindowNumber window, const std::optional<QPointF>& position,
                             const std::optional<QSizeF>& size) = 0;
    virtual bool setMinimized(WindowNumber window, bool minimized) = 0;
    virtual bool setFullScreen(WindowNumber window, bool fullScreen) = 0;
    virtual bool raise(WindowNumber window) = 0;
    // Takes the window away (its cancel action).
    virtual bool cancel(WindowNumber window) = 0;
    virtual bool pressButton(WindowNumber window, AXElement::Kind button) = 0;

    // An error the desktop answers setting the attribute with before trying it.
    virtual std::optional<AXError> refusal(const AXElement&, const QString&) { return std::nullopt; }
    virtual void noteStandIn(StandIn) const { }
};

} // namespace vesk::platform
