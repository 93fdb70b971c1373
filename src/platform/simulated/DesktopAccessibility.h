// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AccessibilityBackend.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace vesk::platform {

class SimulatedDesktop;

// The simulated desktop's applications and windows for the accessibility API
// (`WindowAccessibility`). An application's window list holds its standard
// windows on the active Spaces and its minimised ones, not those on other
// Spaces. An application that has ended is gone, and one that hangs does not
// answer (cannotComplete). Every window with title-bar buttons has them at the
// same places (`buttonFrame`); zoom toggles full screen. The hit test finds
// the window that would take a click at the point.
class DesktopAccessibility final : public AccessibilityBackend {
public:
    explicit DesktopAccessibility(SimulatedDesktop& desktop);

    bool isTrusted() const override;
    // A prompt is counted by the desktop.
    bool promptForTrust() override;

    AXError applicationStatus(ProcessID pid) const override;
    AXError windowStatus(ProcessID pid, WindowNumber window) const override;

    std::vector<WindowNumber> windows(ProcessID pid) const override;
    std::optional<WindowNumber> mainWindow(ProcessID pid) const override;
    std::optional<QString> applicationTitle(ProcessID pid) const override;
    bool isFrontmost(ProcessID pid) const override;
    bool isHidden(ProcessID pid) const override;
    bool activate(ProcessID pid) override;
    bool setHidden(ProcessID pid, bool hidden) override;
    bool makeMain(ProcessID pid, WindowNumber window) override;

    AccessibleWindow window(WindowNumber window) const override;
    QRectF buttonFrame(WindowNumber window, AXElement::Kind button) const override;
    QString zoomButtonSubrole() const override { return AXName::fullScreenButton; }
    std::optional<WindowNumber> windowAt(ProcessID pid, const QPointF& point) const override;

    AXError setFrame(WindowNumber window, const std::optional<QPointF>& position,
                     const std::optional<QSizeF>& size) override;
    bool setMinimized(WindowNumber window, bool minimized) override;
    bool setFullScreen(WindowNumber window, bool fullScreen) override;
    // A minimised window is not raised.
    bool raise(WindowNumber window) override;
    // Removes the window.
    bool cancel(WindowNumber window) override;
    bool pressButton(WindowNumber window, AXElement::Kind button) override;

    std::optional<AXError> refusal(const AXElement& element, const QString& attribute) override;

    // A title-bar button's frame (top-left system) for a window's bounds.
    static QRectF buttonFrame(AXElement::Kind button, const QRectF& windowBounds);

    // Fault injection: setting the attribute on the element (an application
    // or a window) answers `error` once `successesFirst` more settings of it
    // have gone through, until the refusals are cleared.
    void refuseSetting(const AXElement& element, const QString& attribute, AXError error, int successesFirst = 0);
    void clearRefusals() { refusals_.clear(); }

private:
    struct Refusal {
        AXError error = AXError::cannotComplete;
        int successesLeft = 0;
    };
    using RefusalKey = std::tuple<AXElement::Kind, ProcessID, WindowNumber, QString>;

    SimulatedDesktop& desktop_;
    std::map<RefusalKey, Refusal> refusals_;
};

} // namespace vesk::platform
