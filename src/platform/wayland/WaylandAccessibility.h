// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/AccessibilityBackend.h"
#include "platform/PendingFrames.h"
#include "platform/wayland/CompositorWindow.h"

#include <map>
#include <optional>
#include <vector>

namespace vesk::platform {

class CompositorWindows;

// The compositor's windows for the accessibility API (`WindowAccessibility`).
// An application is a process id that runs; its windows are its windows in
// the compositor's list, popups aside, on the workspace shown and those put
// away, front to back. A window's number is given when it is first seen and
// stays its own for its life. Frames are the compositor's logical ones, with
// decorations. Changes are requests: they return at once and the
// compositor's list shows the outcome when it has carried them out. The
// compositor asks no permission: the process is always trusted.
//
// What the compositor cannot do for one window stands in as the nearest: it
// puts away a whole process, so only a process's single window is minimised
// (another is refused); raising activates; no window has title-bar buttons
// the API can place, nor full screen (refused). Each is said once in the log.
class WaylandAccessibility final : public AccessibilityBackend {
public:
    explicit WaylandAccessibility(CompositorWindows& windows);

    bool isTrusted() const override { return true; }
    bool promptForTrust() override { return true; }

    AXError applicationStatus(ProcessID pid) const override;
    AXError windowStatus(ProcessID pid, WindowNumber window) const override;

    std::vector<WindowNumber> windows(ProcessID pid) const override;
    // The focused window when it is the application's, else its front-most
    // window that is not put away.
    std::optional<WindowNumber> mainWindow(ProcessID pid) const override;
    // The app id of its front window.
    std::optional<QString> applicationTitle(ProcessID pid) const override;
    bool isFrontmost(ProcessID pid) const override;
    // Whether it has windows and every one is put away.
    bool isHidden(ProcessID pid) const override;
    bool activate(ProcessID pid) override;
    // Puts the whole process away, or brings it back.
    bool setHidden(ProcessID pid, bool hidden) override;
    bool makeMain(ProcessID pid, WindowNumber window) override;

    AccessibleWindow window(WindowNumber window) const override;
    QRectF buttonFrame(WindowNumber, AXElement::Kind) const override { return {}; }
    QString zoomButtonSubrole() const override { return AXName::zoomButton; }
    std::optional<WindowNumber> windowAt(ProcessID pid, const QPointF& point) const override;

    AXError setFrame(WindowNumber window, const std::optional<QPointF>& position,
                     const std::optional<QSizeF>& size) override;
    bool setMinimized(WindowNumber window, bool minimized) override;
    bool setFullScreen(WindowNumber window, bool fullScreen) override;
    // Activates the window; one put away is not raised.
    bool raise(WindowNumber window) override;
    // Asks the window to close.
    bool cancel(WindowNumber window) override;
    // Close closes, minimise minimises as setMinimized does; zoom is refused.
    bool pressButton(WindowNumber window, AXElement::Kind button) override;

    // Full screen, and minimising a window of a process that has others.
    std::optional<AXError> refusal(const AXElement& element, const QString& attribute) override;
    void noteStandIn(StandIn standIn) const override;

private:
    std::vector<CompositorWindow> accessibleWindows(ProcessID pid) const;
    std::optional<CompositorWindow> find(WindowNumber window) const;
    std::optional<CompositorWindow> mainCompositorWindow(ProcessID pid) const;
    WindowNumber number(const QString& id) const;
    // Whether minimising the window puts away no other window of its process.
    bool isOnlyWindowOfItsProcess(const CompositorWindow& window) const;
    void noteNearest(const QString& what, const QString& message) const;

    CompositorWindows& windows_;
    // The numbers given so far, both ways.
    mutable std::map<QString, WindowNumber> numbers_;
    mutable std::map<WindowNumber, QString> ids_;
    mutable WindowNumber nextNumber_ = 1;
    PendingFrames pending_;
    mutable VeskLogOnce nearestLog_;
    VeskLogger logger_{QStringLiteral("WaylandAccessibility")};
};

} // namespace vesk::platform
