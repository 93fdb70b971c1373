// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Accessibility.h"

namespace vesk::platform {

class AccessibilityBackend;

// The accessibility API over a desktop's applications and windows: the
// elements, their attributes and actions, with the API's error codes, read
// and changed through the desktop's backend. Without trust every call answers
// apiDisabled. An application's "AXWindows" are the backend's windows of it,
// front to back; a window with a title bar is a standard window, and its
// title-bar buttons are where the backend places them ("AXFullScreenButton"
// is the zoom button). A window that is not writable refuses every change
// and action but raising with cannotComplete.
class WindowAccessibility final : public Accessibility {
public:
    explicit WindowAccessibility(AccessibilityBackend& backend) : backend_(backend) { }

    bool isProcessTrusted() const override;
    bool isProcessTrustedWithOptions(bool prompt) override;

    AXElement createApplication(ProcessID pid) const override;
    AXError copyAttributeValue(const AXElement& element, const QString& attribute, QVariant* value) const override;
    AXError setAttributeValue(const AXElement& element, const QString& attribute, const QVariant& value) override;
    AXError performAction(const AXElement& element, const QString& action) override;
    // The backend's window of the application under the point (its title-bar
    // button when the point lies on one).
    AXError copyElementAtPosition(const AXElement& application, const QPointF& point,
                                  AXElement* element) const override;

private:
    AXError check(const AXElement& element) const;
    AXError copyApplicationAttribute(const AXElement& element, const QString& attribute, QVariant* value) const;
    AXError copyWindowAttribute(const AXElement& element, const QString& attribute, QVariant* value) const;
    AXError copyButtonAttribute(const AXElement& element, const QString& attribute, QVariant* value) const;
    AXError setApplicationAttribute(const AXElement& element, const QString& attribute, const QVariant& value);
    AXError setWindowAttribute(const AXElement& element, const QString& attribute, const QVariant& value);
    AXError performWindowAction(const AXElement& element, const QString& action);
    AXError pressButton(const AXElement& button);

    AccessibilityBackend& backend_;
};

} // namespace vesk::platform
