// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/AccessibilityBackend.h"
#include "platform/PendingFrames.h"
#include "platform/x11/X11ManagedWindow.h"
#include "platform/x11/X11RootMapping.h"

#include <QRect>
#include <QRectF>

#include <functional>
#include <vector>

namespace vesk::platform {

class X11TitleBarButtons;
class X11WindowCache;
class X11WindowControl;

// The window manager's windows for the accessibility API
// (`WindowAccessibility`). An application is a process id that runs; its
// windows are its managed normal and dialog windows on the current desktop (or
// on all of them) and its minimised ones, front to back. Frames are in the
// top-left system of the platform interfaces, in logical pixels
// (`rootMapping()` takes them from the root window's; none given: the same).
// Changes are requests to the window manager: they return at once and the
// window cache shows the outcome when it has carried them out, but for a
// window's position and size, which are read back (a placement the manager
// did not carry out fails). The X server asks no permission: the process is
// always trusted.
//
// A window's title-bar buttons are where `buttons` places them, from the
// window manager's layout: a window of a manager whose layout is unknown has
// none. Zoom maximises (or restores) the window; full screen is EWMH's.
class X11Accessibility final : public AccessibilityBackend {
public:
    X11Accessibility(const X11WindowCache& cache, X11WindowControl& control, const X11TitleBarButtons& buttons,
                     std::function<const X11RootMapping&()> rootMapping = {});

    bool isTrusted() const override { return true; }
    bool promptForTrust() override { return true; }

    AXError applicationStatus(ProcessID pid) const override;
    AXError windowStatus(ProcessID pid, WindowNumber window) const override;

    std::vector<WindowNumber> windows(ProcessID pid) const override;
    // The active window when it is the application's, else its front-most
    // window that is not minimised.
    std::optional<WindowNumber> mainWindow(ProcessID pid) const override;
    // The WM_CLASS class of its front window.
    std::optional<QString> applicationTitle(ProcessID pid) const override;
    // Whether the active window is the application's.
    bool isFrontmost(ProcessID pid) const override;
    // Whether it has windows and every one is minimised.
    bool isHidden(ProcessID pid) const override;
    // Activates its main window.
    bool activate(ProcessID pid) override;
    // Iconifies (or maps) each of its windows.
    bool setHidden(ProcessID pid, bool hidden) override;
    // Activates the window.
    bool makeMain(ProcessID pid, WindowNumber window) override;

    // A window with a top frame extent has a title bar.
    AccessibleWindow window(WindowNumber window) const override;
    QRectF buttonFrame(WindowNumber window, AXElement::Kind button) const override;
    QString zoomButtonSubrole() const override { return AXName::zoomButton; }
    // The front-most of the application's shown windows that holds the point.
    std::optional<WindowNumber> windowAt(ProcessID pid, const QPointF& point) const override;

    AXError setFrame(WindowNumber window, const std::optional<QPointF>& position,
                     const std::optional<QSizeF>& size) override;
    bool setMinimized(WindowNumber window, bool minimized) override;
    bool setFullScreen(WindowNumber window, bool fullScreen) override;
    // A minimised window is not raised.
    bool raise(WindowNumber window) override;
    // Asks the window to close (_NET_CLOSE_WINDOW).
    bool cancel(WindowNumber window) override;
    // Close closes, minimise iconifies, zoom toggles maximised.
    bool pressButton(WindowNumber window, AXElement::Kind button) override;

    // Where X11 has no counterpart, says once what stands in for it.
    void noteStandIn(StandIn standIn) const override;

private:
    std::vector<const X11ManagedWindow*> accessibleWindows(ProcessID pid) const;
    const X11ManagedWindow* windowOf(ProcessID pid, WindowNumber window) const;
    const X11ManagedWindow& managed(WindowNumber window) const;
    const X11ManagedWindow* mainManagedWindow(ProcessID pid) const;
    const X11RootMapping& mapping() const;
    QRectF topLeftFrame(const QRect& rootRect) const;
    void noteNearest(const QString& what, const QString& message) const;

    const X11WindowCache& cache_;
    X11WindowControl& control_;
    const X11TitleBarButtons& buttons_;
    std::function<const X11RootMapping&()> rootMapping_;
    PendingFrames pending_;
    mutable VeskLogOnce nearestLog_;
    VeskLogger logger_{QStringLiteral("X11Accessibility")};
};

} // namespace vesk::platform
