// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowAccessibility.h"
#include "platform/simulated/DesktopTestScene.h"

namespace vesk::platform::testing {

// The test scene's desktop through the accessibility API.
class DesktopAccessibilityScene : public DesktopTestScene {
protected:
    // Gives accessibility tests short ways into the scene's desktop. ax() is its
    // WindowAccessibility, and app and windowElement turn a bundle ID into an application element
    // or a first-window element through pidOf and firstWindowOf. read copies one attribute and
    // fails the test, naming the attribute, unless the answer is success.
    WindowAccessibility& ax() { return desktop->accessibility(); }

    AXElement app(const QString& bundleID) { return ax().createApplication(pidOf(bundleID)); }

    AXElement windowElement(const QString& bundleID)
    {
        return AXElement{AXElement::Kind::window, pidOf(bundleID), firstWindowOf(bundleID)};
    }

    QVariant read(const AXElement& element, const QString& attribute)
    {
        QVariant value;
        EXPECT_EQ(ax().copyAttributeValue(element, attribute, &value), AXError::success) << attribute.toStdString();
        return value;
    }
};

} // namespace vesk::platform::testing
