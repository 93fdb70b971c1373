// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"

#include <QMetaType>
#include <QString>

namespace vesk::platform {

// An accessibility element: an application, one of its windows, or one of a
// window's three title-bar buttons.
struct AXElement {
    // Elements are told apart only by kind, pid and window, so a title-bar button is named by its
    // kind together with the pid and number of the window that holds it.
    enum class Kind { application, window, closeButton, minimizeButton, zoomButton };
    Kind kind = Kind::application;
    // Default construction gives an application element with pid 0 and window 0.
    ProcessID pid = 0;
    WindowNumber window = 0;

    // Defaulted comparison: two elements are equal exactly when kind, pid and window all match.
    bool operator==(const AXElement&) const = default;
};

// Attribute and action names, as the platform spells them.
namespace AXName {
// Each name is an inline constant, so all translation units share one QString. The spelling must
// match the platform's exactly, because these strings are passed unchanged as attribute names.
inline const QString windows = QStringLiteral("AXWindows");
inline const QString mainWindow = QStringLiteral("AXMainWindow");
inline const QString focusedWindow = QStringLiteral("AXFocusedWindow");
inline const QString frontmost = QStringLiteral("AXFrontmost");
inline const QString hidden = QStringLiteral("AXHidden");
inline const QString role = QStringLiteral("AXRole");
inline const QString subrole = QStringLiteral("AXSubrole");
inline const QString title = QStringLiteral("AXTitle");
inline const QString parent = QStringLiteral("AXParent");
inline const QString position = QStringLiteral("AXPosition");
inline const QString size = QStringLiteral("AXSize");
inline const QString minimized = QStringLiteral("AXMinimized");
inline const QString fullScreen = QStringLiteral("AXFullScreen");
inline const QString main = QStringLiteral("AXMain");
inline const QString focused = QStringLiteral("AXFocused");
inline const QString closeButton = QStringLiteral("AXCloseButton");
inline const QString minimizeButton = QStringLiteral("AXMinimizeButton");
inline const QString zoomButton = QStringLiteral("AXZoomButton");
inline const QString fullScreenButton = QStringLiteral("AXFullScreenButton");
// These last three are action names for performAction, not attribute names.
inline const QString raiseAction = QStringLiteral("AXRaise");
inline const QString pressAction = QStringLiteral("AXPress");
inline const QString cancelAction = QStringLiteral("AXCancel");
} // namespace AXName

} // namespace vesk::platform

// Registers the struct with Qt's meta-type system so it can travel inside a QVariant, which is how
// Accessibility hands back elements and element lists.
Q_DECLARE_METATYPE(vesk::platform::AXElement)
